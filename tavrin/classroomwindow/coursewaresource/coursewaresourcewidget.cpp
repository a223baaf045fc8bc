/*
 * Runs a dialog with two stacked pages, a cloud-disk file table and a tab bar above a web view,
 * and turns a pick on either into a signal. A clicked file may first need a fresh status from the
 * server. That answer and the list of source pages both arrive in onRequestFinished, which tells
 * them apart by the request ids stored when they were sent. Messages from a source page pass
 * through readPageMessage and leave as webCoursewareSelected. A picked file closes the dialog,
 * while a picked web courseware leaves it open.
 */
#include "coursewaresourcewidget.h"

#include "coursewaresourcetabbar.h"
#include "coursewaresourceurlmaker.h"
#include "fieldconverter.h"
#include "fileitem.h"
#include "filesystemtablemodel.h"
#include "filesystemtableview.h"
#include "filesystemwidget.h"
#include "klocale.h"
#include "pclouddiskmanager.h"
#include "pcoursemanager.h"
#include "pjsonutils.h"
#include "pudialogtitlebar.h"
#include "toastwidget.h"
#include "webcourseinfomsg.h"
#include "webmodule.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QButtonGroup>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <memory>

namespace KX {

namespace {
constexpr int kToastMs = 3000;
// Only the extension page answers page messages with cmd 6 ("url", "name").
constexpr int kSourcePickCmd = 6;

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QPushButton *makeTab(const QString &name, const char *textId, QWidget *parent)
{
    auto *tab = new QPushButton(ids(textId), parent);
    tab->setObjectName(name);
    tab->setFixedSize(90, 24);
    tab->setCheckable(true);
    tab->setCursor(Qt::PointingHandCursor);
    return tab;
}
} // namespace

CoursewareSourceWidget::CoursewareSourceWidget(QWidget *parent) : PUContentDialog(parent)
{
    // Once close() succeeds the dialog deletes itself through the event loop, so pointers to it
    // held elsewhere must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CoursewareSourceWidget"));
    setDialogFixedSize(730, 550);
    setContentMargin(0);

    m_fileSystem = new FileSystemWidget(this);
    m_fileSystem->setPreviewOnClick(false);
    m_fileSystem->setInClassStyle(0);
    m_fileSystem->tableView()->setChooserMode(true);

    // The stack and the tab bar start without a parent; adding them to extensionColumn below gives
    // them an owner.
    m_sourceStack = new QStackedLayout;
    m_sourceStack->setContentsMargins(0, 0, 0, 0);
    m_tabBar = new CoursewareSourceTabBar;
    auto *extension = new QFrame(this);
    extension->setObjectName(QStringLiteral("CoursewareSourceWidget_extension"));
    auto *extensionColumn = new QVBoxLayout(extension);
    extensionColumn->setContentsMargins(0, 0, 0, 0);
    extensionColumn->setSpacing(0);
    extensionColumn->addWidget(m_tabBar);
    extensionColumn->addLayout(m_sourceStack);

    // The order matters: files become page 0 and extensions page 1, the same numbers the two
    // buttons get as ids, because onIndexChanged uses the button id as the page index.
    m_pageStack = new QStackedLayout;
    m_pageStack->addWidget(m_fileSystem);
    m_pageStack->addWidget(extension);

    m_leftTab = makeTab(QStringLiteral("CoursewareSourceWidget_leftTab"), "IDS_CLOUD_COURSEWARE", this);
    m_rightTab = makeTab(QStringLiteral("CoursewareSourceWidget_rightTab"), "IDS_EXTENSIONS_COURSEWARE", this);
    m_pageButtons = new QButtonGroup(this);
    m_pageButtons->setExclusive(true);
    m_pageButtons->addButton(m_leftTab, 0);
    m_pageButtons->addButton(m_rightTab, 1);
    // Checked before idToggled is connected, so opening the dialog does not run onIndexChanged.
    // None is needed, since the first widget added to a stacked layout is already the current one.
    m_leftTab->setChecked(true);
    titleBar()->addWidget(m_leftTab);
    titleBar()->addWidget(m_rightTab);

    auto *column = new QVBoxLayout(contentWidget());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_pageStack);

    // In no layout: the label floats over the pages, and applySources places it by hand.
    m_noResources = new QLabel(this);
    m_noResources->setObjectName(QStringLiteral("CoursewareSourceWidget_noResources"));
    const QPixmap picture(QStringLiteral(":/Image/Common/no_resources.png"));
    m_noResources->setPixmap(picture);
    // Shown at half its pixel size, rounded: a 300 x 201 picture gives a 150 x 101 label, and the
    // scaled contents shrink the picture to fit.
    m_noResources->setFixedSize(qRound(picture.width() / 2.0), qRound(picture.height() / 2.0));
    m_noResources->setScaledContents(true);
    m_noResources->hide();

    FileSystemTableView *table = m_fileSystem->tableView();
    connect(m_pageButtons, &QButtonGroup::idToggled, this,
            &CoursewareSourceWidget::onIndexChanged);
    connect(table, &FileSystemTableView::rowClicked, this,
            [this, table](QModelIndex index) { slotFileSelected(index, table); });
    // The manager is shared, so answers to requests made elsewhere can arrive here too;
    // onRequestFinished drops those whose id it does not know.
    connect(PCloudDiskManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this,
            &CoursewareSourceWidget::onRequestFinished);
    connect(table, &FileSystemTableView::mouseMove, this, &CoursewareSourceWidget::slotViewMouseMove);
    connect(m_tabBar, &CoursewareSourceTabBar::tabClicked, this, &CoursewareSourceWidget::onTabClicked);
    connect(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this,
            &CoursewareSourceWidget::onRequestFinished);
}

int CoursewareSourceWidget::currentPage() const { return m_pageStack->currentIndex(); }

void CoursewareSourceWidget::toast(const char *id) { ToastWidget::showToast(this, ids(id), kToastMs); }

// The role is read at each showing, so a participant who has become the teacher finds the
// extension tab enabled the next time the dialog is shown.
void CoursewareSourceWidget::showEvent(QShowEvent *event)
{
    FileSystemTableView *table = m_fileSystem->tableView();
    table->refresh();
    // The shared model reads the filter as one cloud-disk type code; the chooser's value 200
    // matches no type and would hide every file, on the cloud-disk page too. So it is not set.
    table->clearHoverRow();
    m_rightTab->setEnabled(ZoneFrameWrapper::instance()->IsLocalTeacher());
    PUContentDialog::showEvent(event);
}

// A switch toggles two buttons, so this runs twice, and the call for the button being released is
// ignored. Entering page 1 asks for the source list unless an earlier request is still unanswered;
// once it is answered, the next visit asks again. Going back to the files hides the empty-list
// picture, which would otherwise float over the table.
void CoursewareSourceWidget::onIndexChanged(int id, bool checked)
{
    if (!checked)
        return;
    if (id == 1) {
        if (!m_sourceListPending) {
            m_sourceListPending = true;
            m_sourceListRequest = PCourseManager::getInstance()->requestExternalSource();
        }
    } else {
        m_noResources->hide();
    }
    m_pageStack->setCurrentIndex(id);
}

// Takes one of three ways: a convertible file waits for fresh information from the server, a
// folder is entered, and anything else goes straight to onFileSelected. A second convertible file
// clicked before the first answer replaces the stored id, so the first answer is ignored and only
// the later file can open. Clicks in column 0 choose nothing.
void CoursewareSourceWidget::slotFileSelected(QModelIndex index, FileSystemTableView *curview)
{
    if (!curview || !index.isValid() || index.column() == 0)
        return;
    FileItem *item = curview->itemAt(index.row());
    if (!item)
        return;
    if (isConvertibleFileType(item->type)) {
        m_fileInfoRequest = PCloudDiskManager::getInstance()->requestFileInfo(item->path, item->isPublic());
        return;
    }
    if (item->isFolderType()) {
        curview->cdDir(item->path, item->isPublic());
        return;
    }
    onFileSelected(item);
}

// Returns false with a toast, and leaves the dialog open, when the file may not be opened; a null
// item is refused silently. Otherwise it emits the item and returns the result of close(). The
// item is only borrowed: after a status request it is freed as soon as onRequestFinished returns,
// so receivers must copy what they need during the signal.
bool CoursewareSourceWidget::onFileSelected(const FileItem *item)
{
    if (!item)
        return false;
    if (!item->isCourseware() && !item->isBoardFile()) {
        toast("IDS_UNSUPPORTED_FILE_TYPE");
        return false;
    }
    if (item->isMediaNotReady()) {
        toast("IDS_CONVERTING_OPEN_TIP");
        return false;
    }
    // Files that are not public skip this test, and so does the teacher.
    if (item->isPublic() && item->transStatus == 1 && !ZoneFrameWrapper::instance()->IsLocalTeacher()) {
        toast("IDS_CANNOT_OPEN_TRANSING_PUBLIC_CW");
        return false;
    }
    // Each value is put into its own string before joining, so a file name that contains "%1"
    // cannot swallow the value meant for a later field.
    const QStringList parts{QStringLiteral("item->name()=%1").arg(item->getName()),
                            QStringLiteral("item->path()=%1").arg(item->getPath()),
                            QStringLiteral("item->url()=%1").arg(item->getUrl()),
                            QStringLiteral("item->zipUrl()=%1").arg(item->zipUrl()),
                            QStringLiteral("item->transUrl()=%1").arg(item->getTransUrl())};
    LOG_INFO(parts.join(QLatin1Char(',')));
    emit fileSelected(item);
    return close();
}

void CoursewareSourceWidget::onRequestFinished(WYXHttp::FinishData data)
{
    // The stored id is null while no file request is open, so without the isNull test an answer
    // with a null id would match it.
    if (!data.uuid.isNull() && data.uuid == m_fileInfoRequest) {
        m_fileInfoRequest = QUuid();
        if (!data.success) {
            toast("IDS_FETCH_FILE_NET_ERROR");
            return;
        }
        WYXHttp::FileInfo info;
        if (data.data.canConvert<WYXHttp::FileInfo>())
            info = data.data.value<WYXHttp::FileInfo>();
        // Lives until the end of this branch. The table takes over the new status first, so it is
        // up to date even when the file then cannot be opened.
        std::unique_ptr<FileItem> fresh(FileItem::fromFileInfo(info));
        if (FileSystemTableModel *model = m_fileSystem->tableView()->fsModel())
            model->updateFileStatus(*fresh);
        if (info.file_upload_status == 1)
            toast("IDS_HANDLING_OPEN_TIP");
        else if (info.trans_status == 3)
            toast("IDS_CONVERT_FAILED");
        else
            onFileSelected(fresh.get());
        return;
    }
    if (!data.uuid.isNull() && data.uuid == m_sourceListRequest) {
        // Cleared before the success test, so after a failure the user can ask again by leaving
        // the page and coming back.
        m_sourceListPending = false;
        if (!data.success) {
            ToastWidget::showToast(this, data.msg, kToastMs);
            return;
        }
        // A payload of another type leaves the list empty, which applySources shows as no sources.
        WYXHttp::RspExternalSource sources;
        if (data.data.canConvert<WYXHttp::RspExternalSource>())
            sources = data.data.value<WYXHttp::RspExternalSource>();
        applySources(sources.list);
    }
}

void CoursewareSourceWidget::onConfigUpdated(QList<WYXHttp::ExternalSource> sources) { applySources(sources); }

// An empty list leaves the existing tabs alone and centres the picture over the dialog: a label
// 150 wide in a dialog 730 wide lands at x = 365 - 75 = 290. raise() is needed because the pages
// are its siblings and could cover it.
void CoursewareSourceWidget::applySources(const QList<WYXHttp::ExternalSource> &sources)
{
    if (sources.isEmpty()) {
        m_noResources->move(width() / 2 - m_noResources->width() / 2, height() / 2 - m_noResources->height() / 2);
        m_noResources->show();
        m_noResources->raise();
        return;
    }
    m_noResources->hide();
    m_tabBar->updateTabs(sources);
}

// Compares the clicked address with the one last loaded from a tab, not with the page the view
// shows now, so clicking the same tab again does not reload it, even if the user has followed
// links since.
void CoursewareSourceWidget::onTabClicked(QString url)
{
    if (m_sourceStack->count() > 0)
        m_sourceStack->setCurrentIndex(0);
    if (CoursewareSourceUrlMaker::isSameSource(QUrl(url), m_currentSource))
        return;
    m_currentSource = QUrl(url, QUrl::TolerantMode);
    LOG_INFO(QStringLiteral("web view load url:url=%1").arg(CoursewareSourceUrlMaker::loggableUrl(url)));
    QWidget *view = sourceWebView();
    if (!view) {
        // Nothing was loaded: the same tab may be tried again.
        m_currentSource = QUrl();
        toast("IDS_LOAD_FAILED");
        return;
    }
    WebModule::instance()->load(view, m_currentSource);
}

QWidget *CoursewareSourceWidget::sourceWebView()
{
    if (!m_sourceWebView) {
        WebModule *web = WebModule::instance();
        if (!web)
            return nullptr;
        m_sourceWebView = web->createSourceWebView(this);
        m_sourceWebView->setFixedHeight(550);
        // Index 0 is the place onTabClicked switches to. The message handler below is connected in
        // this branch only, so it is registered once per view.
        m_sourceStack->insertWidget(0, m_sourceWebView);
        m_sourceStack->setCurrentIndex(0);
        web->onPageMessage(m_sourceWebView, this, [this](WYX_DEFINES::H5Cmd cmd, const QString &json) {
            onSourceUrlRecived(cmd, json);
        });
    }
    return m_sourceWebView;
}

// Knows two message forms. For cmd 6, {"url":"u","name":"n"} gives a pick with url "u", courseName
// "n" and gameType 0, while text that is not a JSON object gives no pick. Any other cmd is read
// through the field table and counts as a pick even if nothing could be read, with the fields then
// at their defaults.
CoursewareSourceWidget::PageChoice CoursewareSourceWidget::readPageMessage(WYX_DEFINES::H5Cmd cmd,
                                                                          const QString &text)
{
    PageChoice choice;
    if (cmd == kSourcePickCmd) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (!doc.isObject())
            return choice;
        const QJsonObject object = doc.object();
        choice.picked = true;
        choice.url = PJsonUtils::getJsonValue(object, QStringLiteral("url"), false).toString();
        choice.courseName = PJsonUtils::getJsonValue(object, QStringLiteral("name"), false).toString();
        return choice;
    }
    // Built on the first call and shared by later ones.
    static const FieldConverterTable<WebCourseInfoMsg> table = [] {
        FieldConverterTable<WebCourseInfoMsg> t;
        WebCourseInfoMsg::fieldConverters(t);
        return t;
    }();
    // Whatever the text holds, the canvas hears of it and decides.
    WebCourseInfoMsg msg;
    readFields(text, table, &msg);
    choice.picked = true;
    choice.url = msg.url;
    choice.courseName = msg.courseName;
    choice.gameType = msg.gameType;
    return choice;
}

void CoursewareSourceWidget::onSourceUrlRecived(WYX_DEFINES::H5Cmd cmd, QString json)
{
    const PageChoice choice = readPageMessage(cmd, json);
    if (choice.picked)
        openWebCourseware(choice.url, choice.courseName, choice.gameType);
}

// Unlike onFileSelected this does not close the dialog, so the receiver can still refuse the pick
// and call showOnlyOneWebCoursewareTip on it.
void CoursewareSourceWidget::openWebCourseware(const QString &url, const QString &courseName, int gameType)
{
    LOG_INFO(QStringLiteral("url=%1,courseName=%2,gameType=%3")
                 .arg(CoursewareSourceUrlMaker::loggableUrl(url), courseName)
                 .arg(gameType));
    emit webCoursewareSelected(url, courseName, gameType);
}

void CoursewareSourceWidget::showOnlyOneWebCoursewareTip() { toast("IDS_WEB_COURSEWARE_CAN_ONLY_ONE"); }

// Relies on sender(), so it works only when called through a table's signal; a plain call finds no
// table and does nothing.
void CoursewareSourceWidget::slotViewMouseMove(QPoint p)
{
    auto *table = qobject_cast<FileSystemTableView *>(sender());
    if (!table)
        return;
    const QModelIndex index = table->indexAt(p);
    table->setCursor(index.isValid() && index.column() == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace KX
