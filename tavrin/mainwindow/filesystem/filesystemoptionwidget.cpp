/*
 * Builds the two bars of the cloud disk view: a row of action buttons with a search box, and a row
 * showing the current folder path. The button row starts in one layout, and useInClassLayout puts
 * the same widgets into another; setters switch the buttons, and an event filter handles their
 * hover icons and the refresh tooltip. In the path row a click only emits the path up to the
 * clicked part. The row itself changes when setPath is called, so whoever receives the signal has
 * to pass the new path back.
 */
#include "filesystemoptionwidget.h"

#include "customeditbox.h"
#include "customlineedit.h"
#include "klocale.h"
#include "puengine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>
#include <QCursor>

namespace KX {
namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

const QString kNewDirImage = QStringLiteral(":/Image/Content/Filesystem/icon_icould_newfolder.png");
const QString kNewDirDisabledImage = QStringLiteral(":/Image/Content/Filesystem/icon_cloud_newdir_disable.png");
const QString kDeleteImage = QStringLiteral(":/Image/Content/Filesystem/icon_icould_delete.png");
const QString kDeleteDisabledImage = QStringLiteral(":/Image/Content/Filesystem/icon_cloud_delete_disable.png");

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text, const QString &icon, QSize size)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(size);
    // The refresh button is made with neither icon nor text.
    if (!icon.isEmpty()) {
        button->setIcon(QIcon(icon));
        button->setIconSize(QSize(16, 16));
    }
    return button;
}

// The icon keeps its other pixmaps; the one given is added for that mode.
void addIconPixmap(QPushButton *button, const QString &image, QIcon::Mode mode)
{
    // icon() returns a copy, so the added pixmap shows only after the icon is set on the button
    // again.
    QIcon icon = button->icon();
    icon.addPixmap(QPixmap(image), mode);
    button->setIcon(icon);
}
} // namespace

FileSystemOptionWidget::FileSystemOptionWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FileSystemOptionWidget"));
    setFixedHeight(48);
    // Leading spaces in the button text keep it a little away from the icon.
    const QString spaces = QStringLiteral("  ");
    m_uploadBtn = makeButton(this, "FileSystemUploadBtn", spaces + ids("IDS_UPLOAD"),
                             QStringLiteral(":/Image/Content/Filesystem/icon_icloud_upload.png"), QSize(80, 28));
    m_newBtn = makeButton(this, "FileSystemOptionBtn", spaces + ids("IDS_NEW"), kNewDirImage, QSize(80, 28));
    m_deleteBtn = makeButton(this, "FileSystemOptionBtn", spaces + ids("IDS_DELETE"), kDeleteDisabledImage, QSize(80, 28));
    // Delete starts disabled and hidden, and setDeleteEnabled brings it up.
    m_deleteBtn->setEnabled(false);
    m_deleteBtn->hide();

    m_searchBox = new CustomEditBox(this);
    m_searchBox->setEditObjectName(QStringLiteral("FileSystemEditBoxLineEdit"));
    m_searchBox->clearButton()->setObjectName(QStringLiteral("SchEditBoxClearBtn"));
    m_searchBox->searchButton()->setObjectName(QStringLiteral("EditBoxSearchBtn"));
    m_searchBox->searchButton()->setFixedSize(16, 16);
    m_searchBox->setPlaceholderText(ids("IDS_SEARCH_FILE_NAME"));
    m_searchBox->setFixedSize(252, 34);
    m_searchBox->setTextEditedDelay(300);
    // The search box and the refresh button are not part of the first layout. They stay hidden
    // until useInClassLayout places and shows them, as a visible child outside the layout would
    // lie over the others.
    m_searchBox->hide();

    m_refreshBtn = makeButton(this, "RefreshBtn", QString(), QString(), QSize(26, 26));
    m_refreshBtn->hide();
    m_uploadListBtn = makeButton(this, "UploadFileListBtn", ids("IDS_UPLOAD_LIST"),
                                 QStringLiteral(":/Image/Content/Filesystem/icon_icloud_upload_black.png"), QSize(80, 28));

    for (QPushButton *button : {m_newBtn, m_deleteBtn, m_refreshBtn, m_uploadListBtn})
        button->installEventFilter(this);

    m_buttonLayout = new QHBoxLayout;
    m_buttonLayout->setSpacing(10);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->addWidget(m_uploadBtn);
    m_buttonLayout->addWidget(m_newBtn);
    m_buttonLayout->addWidget(m_deleteBtn);
    m_buttonLayout->addStretch();
    m_buttonLayout->addWidget(m_uploadListBtn);
    m_buttonLayout->addSpacing(20);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(20, 0, 0, 0);
    m_mainLayout->addSpacing(10);
    m_mainLayout->addLayout(m_buttonLayout);
    m_mainLayout->addStretch();
}

void FileSystemOptionWidget::setNewDirEnabled(bool enabled)
{
    m_newBtn->setEnabled(enabled);
    if (enabled)
        addIconPixmap(m_newBtn, kNewDirImage, QIcon::Normal);
    else
        addIconPixmap(m_newBtn, kNewDirDisabledImage, QIcon::Disabled);
}

void FileSystemOptionWidget::setDeleteEnabled(bool enabled)
{
    // Unlike the new-folder button, which stays visible when disabled, delete disappears
    // altogether.
    m_deleteBtn->setVisible(enabled);
    m_deleteBtn->setEnabled(enabled);
    // The button was built with the disabled image as its normal picture, so enabling has to
    // supply the other one.
    if (enabled)
        addIconPixmap(m_deleteBtn, kDeleteImage, QIcon::Normal);
    else
        addIconPixmap(m_deleteBtn, kDeleteDisabledImage, QIcon::Disabled);
}

void FileSystemOptionWidget::setUploadAndNewEnabled(bool enabled)
{
    // The upload button has no separate disabled image here, so only the new-folder button goes
    // through a setter that changes its icon.
    m_uploadBtn->setEnabled(enabled);
    setNewDirEnabled(enabled);
}

void FileSystemOptionWidget::disableUploadAndNew() { setUploadAndNewEnabled(false); }

void FileSystemOptionWidget::enableUploadAndNew() { setUploadAndNewEnabled(true); }

void FileSystemOptionWidget::clearSearchText() { m_searchBox->clear(); }

// Rearranges the existing widgets into the in-class row. With extraSpacing 6 the gap between
// upload and new is 10 + 6 = 16 and the one between search box and refresh 4 + 4 = 8; with 0 or
// less they are 10 and 4.
void FileSystemOptionWidget::useInClassLayout(int extraSpacing)
{
    // The widgets stay; only the layouts are rebuilt.
    for (QBoxLayout *layout : {static_cast<QBoxLayout *>(m_buttonLayout), static_cast<QBoxLayout *>(m_mainLayout)}) {
        // Deleting a layout item frees the item and not the widget in it, so the buttons survive.
        // The main layout also hands out m_buttonLayout itself, which must not be deleted because
        // it is filled and added again below; takeAt has released it from its parent by then.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (item->layout() != m_buttonLayout)
                delete item;
        }
    }
    // This button has no place in the new row, and left visible it would stay at its old position.
    m_uploadListBtn->hide();
    m_searchBox->setFixedSize(180, 28);
    // The style sheet picks its rules by object name, and the new name takes effect only once the
    // widget is polished again.
    PUEngine::setObjectNameAndRepolish(m_searchBox->lineEdit(), QStringLiteral("FileSystemEditBoxLineEditInClass"));

    // No automatic spacing, so the gaps are exactly the ones added by hand.
    m_buttonLayout->setSpacing(0);
    m_buttonLayout->addWidget(m_uploadBtn);
    m_buttonLayout->addSpacing(10);
    if (extraSpacing > 0)
        m_buttonLayout->addSpacing(extraSpacing);
    m_buttonLayout->addWidget(m_newBtn);
    m_buttonLayout->addSpacing(10);
    m_buttonLayout->addWidget(m_deleteBtn);
    m_buttonLayout->addStretch();
    m_buttonLayout->addWidget(m_searchBox);
    m_buttonLayout->addSpacing(4);
    if (extraSpacing > 0)
        m_buttonLayout->addSpacing(4);
    m_buttonLayout->addWidget(m_refreshBtn);
    m_buttonLayout->addSpacing(14);

    m_mainLayout->addLayout(m_buttonLayout);
    m_mainLayout->setContentsMargins(20, 0, 0, 0);
    setFixedHeight(50);
    m_searchBox->show();
    m_refreshBtn->show();
}

bool FileSystemOptionWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_newBtn || watched == m_deleteBtn) {
        auto *button = static_cast<QPushButton *>(watched);
        // Both hover cases put the enabled picture into the Active or Normal mode, so the pixmap
        // that the setters add for the Disabled mode is left alone.
        const QString image = watched == m_newBtn ? kNewDirImage : kDeleteImage;
        switch (event->type()) {
        case QEvent::EnabledChange:
            // Returning true ends the event here: a button that has just been disabled does not
            // receive it, while one being enabled does.
            if (!button->isEnabled())
                return true;
            break;
        case QEvent::Enter:
            addIconPixmap(button, image, QIcon::Active);
            break;
        case QEvent::Leave:
            addIconPixmap(button, image, QIcon::Normal);
            break;
        default:
            break;
        }
    } else if (watched == m_refreshBtn) {
        // Shown by hand so that the text appears as soon as the pointer enters, without the usual
        // tooltip delay.
        if (event->type() == QEvent::Enter)
            QToolTip::showText(QCursor::pos(), ids("IDS_REFRESH_TOOLTIP"), m_refreshBtn);
        else if (event->type() == QEvent::Leave)
            QToolTip::hideText();
    }
    return QFrame::eventFilter(watched, event);
}

FileSystemTraceWidget::FileSystemTraceWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FileSystemTraceWidget"));
    setFixedHeight(22);
    // The path parts have a layout of their own, so setPath can empty it without touching the
    // count label.
    m_traceLayout = new QHBoxLayout;
    m_traceLayout->setContentsMargins(0, 0, 0, 0);
    m_traceLayout->setSpacing(0);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("FileSystemTrace_count"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_traceLayout);
    outer->addStretch();
    outer->addWidget(m_countLabel);
    outer->addSpacing(19);
}

void FileSystemTraceWidget::setFileCount(int n) { m_countLabel->setText(ids("IDS_FILE_COUNT_TIP").arg(n)); }

void FileSystemTraceWidget::setSelectedCount(int n)
{
    // Zero leaves the text as it is; going back to the total takes a call to setFileCount.
    if (n > 0)
        m_countLabel->setText(ids("IDS_SELECT_FILE_COUNT_TIP").arg(n));
}

void FileSystemTraceWidget::setPath(QString newpath)
{
    // The same path again keeps the present buttons instead of rebuilding them.
    if (newpath == m_path)
        return;
    m_path = newpath;
    // This can run inside the click of one of these very buttons, when pathChanged leads straight
    // back here. Deleting the button at once would destroy it in the middle of its own signal, so
    // it is hidden now and deleted later. The layout item is separate and can go immediately.
    while (QLayoutItem *item = m_traceLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_traces.clear();

    auto traceButton = [this](const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("FileSystemTrace_trace"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // Makes the layout use the widget's real rectangle instead of margins the platform style
        // may add, so the gaps between the parts come out as given.
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        return button;
    };
    const QString all = ids("IDS_ALL_FILES");
    QPushButton *root = traceButton(all);
    root->setMaximumWidth(48);
    root->setFixedHeight(22);
    connect(root, &QPushButton::clicked, this, [this, root] { onTraceClicked(root->text()); });
    m_traceLayout->addSpacing(20);
    m_traceLayout->addWidget(root);

    // At the top there is nowhere further up to go, so the root button is off. A path without a
    // leading "/" shows the root alone and leaves it clickable.
    if (newpath == QLatin1String("/")) {
        root->setEnabled(false);
    } else if (newpath.startsWith(QLatin1Char('/'))) {
        // "/a/b/" gives the parts a and b; skipping empty parts drops the piece after the closing
        // "/".
        const QStringList parts = newpath.mid(1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (int i = 0; i < parts.size(); ++i) {
            m_traceLayout->addSpacing(3);
            auto *arrow = new QLabel(this);
            arrow->setObjectName(QStringLiteral("FileSystemTrace_arrow"));
            arrow->setFixedSize(10, 10);
            arrow->setFocusPolicy(Qt::NoFocus);
            m_traceLayout->addWidget(arrow);
            m_traceLayout->addSpacing(3);
            QPushButton *button = traceButton(parts.at(i));
            m_traceLayout->addWidget(button);
            m_traces.append(parts.at(i));
            // The last part is the folder being shown, so it is disabled, coloured differently and
            // not connected; the parts before it lead back up.
            if (i == parts.size() - 1) {
                button->setEnabled(false);
                button->setStyleSheet(QStringLiteral("color:%1;").arg(PUEngine::getThemeColor(QStringLiteral("#999999"))));
            } else {
                connect(button, &QPushButton::clicked, this, [this, button] { onTraceClicked(button->text()); });
            }
        }
    }
    m_traceLayout->addStretch();
}

void FileSystemTraceWidget::onTraceClicked(const QString &text)
{
    if (text == ids("IDS_ALL_FILES"))
        emit pathChanged(QStringLiteral("/"));
    const int found = m_traces.indexOf(text);
    if (found < 0)
        return;
    // The path is put together from the parts up to the clicked one and ends in "/": with a, b and
    // c in the row, a click on b gives "/a/b/".
    QString path = QStringLiteral("/");
    for (int i = 0; i <= found; ++i)
        path += m_traces.at(i) + QLatin1Char('/');
    emit pathChanged(path);
}

} // namespace KX
