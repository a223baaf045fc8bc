/*
 * Shows the extension sources as a row of exclusive tabs and reports the address of the chosen
 * one. updateTabs rebuilds the row from a list, and each TabWidget requests its two icons and
 * picks one by its checked and hover state. Addresses are built when they are needed, so they
 * carry the identity valid at that moment.
 */
#include "coursewaresourcetabbar.h"

#include "coursewaresourceurlmaker.h"
#include "downloadutils.h"
#include "pdownloadmanager.h"
#include "ppathmanager.h"
#include "wyxlog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QUrl>

namespace KX {

TabWidget::TabWidget(const WYXHttp::ExternalSource &source, QWidget *parent)
    : QPushButton(parent), m_source(source)
{
    setObjectName(QStringLiteral("CoursewareSourceTabWidget"));
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setText(m_source.name);
    // The manager is shared, so each tab hears about every download and filters by its own two
    // ids.
    connect(PDownloadManager::getInstance(), &PDownloadService::sigDownloadStatusChanged, this,
            &TabWidget::onIconDownloadStatus);
    downloadIcons();
}

QString TabWidget::sourceUrl() const
{
    return CoursewareSourceUrlMaker::makeSourceCommonUrl(QUrl(m_source.url)).toString();
}

QString TabWidget::iconCacheName(const QString &iconUrl)
{
    QString name = QUrl(iconUrl).fileName(QUrl::FullyDecoded);
    // A decoded "%2F" or "%5C" is a separator again: only what follows the last one is a name.
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // Control characters are replaced one for one, so the name keeps its length.
    for (QChar &c : name)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    // These names would point to a folder instead of a file. The hash of the whole address gives
    // the same name each time, so the cached file is found again.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("icon_") + md5Hex(iconUrl);
    return name;
}

QString TabWidget::iconCachePath(const QString &iconUrl)
{
    return PPathManager::getInstance()->joinCachePath(iconCacheName(iconUrl));
}

void TabWidget::downloadIcons()
{
    PDownloadManager *manager = PDownloadManager::getInstance();
    const QString normal = QUrl(m_source.normal_icon).toString(QUrl::FullyEncoded);
    m_normalDownload = manager->downloadFile(normal, iconCachePath(m_source.normal_icon), false);
    const QString checked = QUrl(m_source.checked_icon).toString(QUrl::FullyEncoded);
    m_checkedDownload = manager->downloadFile(checked, iconCachePath(m_source.checked_icon), false);
}

void TabWidget::onIconDownloadStatus(WYXHttp::DownloadStatusData data)
{
    // Only this tab's own requests count, and only once they are both finished and successful;
    // progress and failures leave the current icon as it is.
    if (data.id != m_normalDownload && data.id != m_checkedDownload)
        return;
    if (!data.success || !data.finished)
        return;
    onDownloadIconFinsihed(data.id.file_save_path);
}

// Both pictures are stored under the Off state, because showIcon swaps whole icons and does not
// rely on QIcon's own checked state.
void TabWidget::onDownloadIconFinsihed(QString filePath)
{
    // The service names its checked pictures so; which address a file came from does not count.
    if (filePath.contains(QLatin1String("checked")))
        m_checkedIcon.addFile(filePath, QSize(), QIcon::Normal, QIcon::Off);
    else
        m_normalIcon.addFile(filePath, QSize(), QIcon::Normal, QIcon::Off);
    // The first tab is checked before its pictures arrive: show what fits its state now.
    showIcon(isChecked() || underMouse());
}

// While just one picture has arrived it serves both states; with none, the button shows only its
// text.
void TabWidget::showIcon(bool highlighted)
{
    const QIcon &wanted = highlighted ? m_checkedIcon : m_normalIcon;
    setIcon(wanted.isNull() ? (highlighted ? m_normalIcon : m_checkedIcon) : wanted);
}

// Qt calls this from setChecked, for instance when the exclusive group releases the previous tab,
// which then falls back to its normal picture.
void TabWidget::checkStateSet()
{
    QPushButton::checkStateSet();
    showIcon(isChecked());
}

// Hovering highlights any tab, but leaving resets only an unchecked one. The event is passed on in
// each case, since the button needs it for its own hover state.
bool TabWidget::event(QEvent *e)
{
    if (e->type() == QEvent::Enter)
        showIcon(true);
    else if (e->type() == QEvent::Leave && !isChecked())
        showIcon(false);
    return QPushButton::event(e);
}

CoursewareSourceTabBar::CoursewareSourceTabBar(QWidget *parent) : QFrame(parent)
{
    setFixedSize(730, 36);
    setObjectName(QStringLiteral("CoursewareSourceTabBar"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(60);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    connect(m_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CoursewareSourceTabBar::onTabClicked);
}

// Replaces all tabs. An empty list leaves an empty row and emits nothing.
void CoursewareSourceTabBar::updateTabs(QList<WYXHttp::ExternalSource> sources)
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Old tabs leave the group first, so a checked one no longer takes part in the
            // exclusive choice. They are hidden at once but deleted later, as this may run from a
            // signal of one of them.
            m_group->removeButton(qobject_cast<QAbstractButton *>(widget));
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete the widget.
        delete item;
    }
    m_tabs.clear();
    m_layout->addStretch();
    m_layout->addStretch();
    for (const WYXHttp::ExternalSource &source : qAsConst(sources)) {
        auto *tab = new TabWidget(source, this);
        m_tabs.push_back(tab);
        m_group->addButton(tab);
        // Inserting before the last item keeps the tabs between the two stretches and in list
        // order: A goes to index 1, then B to index 2.
        m_layout->insertWidget(m_layout->count() - 1, tab);
    }
    if (m_tabs.empty())
        return;
    // setChecked does not raise buttonClicked, so the first address is announced by hand.
    m_tabs.front()->setChecked(true);
    emit tabClicked(m_tabs.front()->sourceUrl());
}

// A click on the tab already checked emits again, which lets the user reload its page.
void CoursewareSourceTabBar::onTabClicked(QAbstractButton *btn)
{
    auto *tab = qobject_cast<TabWidget *>(btn);
    if (tab && tab->isChecked())
        emit tabClicked(tab->sourceUrl());
}

} // namespace KX
