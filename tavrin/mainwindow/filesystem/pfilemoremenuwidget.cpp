/*
 * Shows a small pop-up with a rename and a delete button for one table row. The owner calls setRow
 * before showing it, and a click emits the matching signal with that row and closes the pop-up.
 * The menu does no renaming or deleting itself.
 */
#include "pfilemoremenuwidget.h"
#include "puengine.h"
#include "putranslucency.h"

#include "filesystemstyle.h"
#include "klocale.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PFileMoreMenuWidget::PFileMoreMenuWidget(QWidget *parent) : QWidget(parent)
{
    PUTranslucency::setTranslucentWindow(this, QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setStyleSheet(KX::fileSystemStyleSheet());

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("NavMenuWidget_internal"));
    m_frame->setFixedSize(120, 72);

    const auto makeButton = [this](const char *id) {
        auto *button = new QPushButton(KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)), m_frame);
        button->setObjectName(QStringLiteral("NavMenuWidget_btn"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(110, 30);
        // Makes the layout use the button's real rectangle instead of one adjusted by the platform
        // style, so the fixed heights add up.
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        return button;
    };
    m_renameBtn = makeButton("IDS_RENAME");
    m_deleteBtn = makeButton("IDS_DELETE");

    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(m_renameBtn, 0, Qt::AlignHCenter);
    column->addWidget(m_deleteBtn, 0, Qt::AlignHCenter);
    column->addStretch();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_frame, 0, Qt::AlignCenter);

    // The row is read at the click, so it is the one from the latest setRow call, or -1 if there
    // was none.
    connect(m_renameBtn, &QPushButton::clicked, this, [this] {
        emit sigRename(m_row);
        close();
    });
    connect(m_deleteBtn, &QPushButton::clicked, this, [this] {
        emit sigDelRow(m_row);
        close();
    });
}

void PFileMoreMenuWidget::setRow(int row, bool hideRename)
{
    m_row = row;
    m_renameBtn->setVisible(!hideRename);
    // A hidden button takes no space in the layout. Two 30-pixel buttons in 72 leave 6 above and
    // below; one in 38 leaves 4.
    m_frame->setFixedHeight(hideRename ? 38 : 72);
}
