/*
 * Builds a three-button popup and keeps at most one watched button highlighted by swapping style
 * sheets. The buttons do nothing by themselves: the owner fetches them through the getters and
 * connects their clicks. Closing the widget is announced by a signal, so the owner can reset
 * whatever opened it.
 */
#include "navmenuwidget.h"
#include "putranslucency.h"

#include "klocale.h"
#include "puengine.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {
namespace {
QString styleOf(const QString &background, const QString &text)
{
    return QStringLiteral("background-color : %1;color: %2;")
        .arg(PUEngine::getThemeColor(background), PUEngine::getThemeColor(text));
}
} // namespace

NavMenuWidget::NavMenuWidget(QWidget *parent) : QFrame(parent)
{
    m_hoverStyle = styleOf(QStringLiteral("#F5F5F5"), QStringLiteral("#03C6AD"));
    m_normalStyle = styleOf(QStringLiteral("#FFFFFF"), QStringLiteral("#2E3D4B"));
    PUTranslucency::setTranslucentWindow(this, QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));

    auto *internal = new QFrame(this);
    internal->setObjectName(QStringLiteral("NavMenuWidget_internal"));
    // Three 30 pixel buttons plus 24 make 114; the equal stretches in the column split the 24 into
    // 12 above and 12 below.
    internal->setFixedSize(106, 30 * 3 + 24);

    const auto makeButton = [this, internal](const char *id) {
        auto *button = new QPushButton(Locale::GetInstance().GetStringFromID(QLatin1String(id)), internal);
        button->setObjectName(QStringLiteral("NavMenuWidget_btn"));
        button->setFixedSize(96, 30);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    m_systemSettingBtn = makeButton("IDS_SYSTEM_SETTING");
    m_quitBtn = makeButton("IDS_QUIT_ACCOUNT");
    m_aboutBtn = makeButton("IDS_ABOUT_US");
    m_quitBtn->installEventFilter(this);
    m_aboutBtn->installEventFilter(this);
    m_hoverButtons = {m_systemSettingBtn, m_quitBtn, m_aboutBtn};

    auto *column = new QVBoxLayout(internal);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    // This list sets the order on screen, which differs from the order in m_hoverButtons.
    for (QPushButton *button : {m_systemSettingBtn, m_aboutBtn, m_quitBtn})
        column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(internal, 0, Qt::AlignCenter);
}

bool NavMenuWidget::eventFilter(QObject *watched, QEvent *event)
{
    // All buttons go back to the normal style first, since leaving a button is not handled here;
    // the highlight stays until another watched button is entered.
    if (event->type() == QEvent::HoverEnter) {
        for (QPushButton *button : qAsConst(m_hoverButtons))
            button->setStyleSheet(m_normalStyle);
        if (auto *button = qobject_cast<QPushButton *>(watched))
            button->setStyleSheet(m_hoverStyle);
    }
    // The base class returns false, so the button still receives the event.
    return QFrame::eventFilter(watched, event);
}

void NavMenuWidget::closeEvent(QCloseEvent *event)
{
    // A popup dismissed by a click outside also arrives here, whereas a plain hide() does not.
    emit sigCloseMenu();
    QFrame::closeEvent(event);
}

} // namespace KX
