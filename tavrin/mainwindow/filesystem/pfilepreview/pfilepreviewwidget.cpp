/*
 * Shows one file at a time, choosing the viewer by the item's type. Type 9 opens a board view and
 * type 7 the picture viewer, and both read a cached file that is downloaded when absent. Other
 * types get a courseware view chosen by the file suffix, which receives the file's addresses. For
 * courseware types 2, 3 and 4 a timer then checks whether the view gets anywhere and covers it
 * with a failure panel if not. m_current holds the courseware view and has to be closed before
 * another one is set.
 */
#include "pfilepreviewwidget.h"

#include "boardcwview.h"
#include "boardglobaldata.h"
#include "convertingpanel.h"
#include "coursewarebasewidget.h"
#include "coursewaretype.h"
#include "downloadstatusview.h"
#include "klocale.h"
#include "loadfailpanel.h"
#include "mmvideoplayerqtavview.h"
#include "pdfview.h"
#include "pdownloadmanager.h"
#include "pimagepreview.h"
#include "ploginmanager.h"
#include "plainboardview.h"
#include "ppathmanager.h"
#include "webmodule.h"
#include "puengine.h"
#include "viewsize.h"
#include "wyxlog.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace KX;

PFilePreviewWidget::PFilePreviewWidget(QWidget *parent) : QWidget(parent)
{
    resize(710, 400);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_viewArea = new QWidget(this);
    m_viewArea->setObjectName(QStringLiteral("widgetView"));
    m_viewArea->setStyleSheet(QStringLiteral(".QWidget{background:%1}").arg(PUEngine::getThemeColor(QStringLiteral("#F6F6F6"))));
    outer->addWidget(m_viewArea);
    m_layout = new QVBoxLayout(m_viewArea);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(PDownloadManager::getInstance(), &PDownloadManager::sigDownloadStatusChanged, this,
            &PFilePreviewWidget::onDownloadStatus);
    // The timer is only prepared here; watchCurrentView starts it for views that need watching.
    m_watch = new QTimer(this);
    m_watch->setObjectName(QStringLiteral("previewWatch"));
    m_watch->setInterval(kWatchIntervalMs);
    connect(m_watch, &QTimer::timeout, this, &PFilePreviewWidget::lookAtCurrentView);
}

// Closes the view while this object's members are still intact, instead of leaving it to the later
// deletion of child widgets.
PFilePreviewWidget::~PFilePreviewWidget() { closeCurrentView(); }

PlainBoardView *PFilePreviewWidget::boardView() const { return m_boardView; }

// The size text is part of the key, so a file whose size text changes is fetched anew under the
// same url. Both values go into one arg() call, which keeps a "%20" inside the url from being read
// as a place marker.
QString PFilePreviewWidget::cacheKey(const QString &url, const QString &sizeText)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QStringLiteral("V1%1%2").arg(url, sizeText).toLatin1(), QCryptographicHash::Md5).toHex());
}

// With key "k", "files/a.png" gives "k.png". For "files.d/a" the last dot belongs to the folder,
// the suffix would be ".d/a", and the key is used alone.
QString PFilePreviewWidget::pictureFileName(const QString &key, const QString &url)
{
    const int dot = url.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return key;
    const QString suffix = url.mid(dot);
    if (suffix.contains(QLatin1Char('/')) || suffix.contains(QLatin1Char('\\')))
        return key;
    return key + suffix;
}

// Can be called repeatedly: both the window's close signal and the destructor lead here, and a
// missing view ends it early. The timer stops first because its checks look at m_current, which is
// deleted at once and set to null.
void PFilePreviewWidget::closeCurrentView()
{
    m_watch->stop();
    if (m_failPanel)
        m_failPanel->hide();
    if (!m_current)
        return;
    m_layout->removeWidget(m_current);
    m_current->close();
    delete m_current;
    m_current = nullptr;
}

void PFilePreviewWidget::setFileItem(const FileItem *item)
{
    if (!item)
        return;
    // A copy is kept because the delayed board load, the watch and the reload button use the item
    // after this call has returned.
    m_item = *item;
    closeCurrentView();
    // The picture viewer is only taken out of the layout, not deleted; showPicture adds the same
    // object again.
    if (m_imagePreview)
        m_layout->removeWidget(m_imagePreview);
    const int uid = PLoginManager::getInstance()->getInfo().uid;
    if (m_item.type == 9) {
        CoursewareInfo info;
        info.id = 1;
        info.zorder = 0;
        info.operable = true;
        info.pen_operable = true;
        info.flags = 1;
        info.uid = uid;
        info.type = 1;
        info.file_name = Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_WHITE_BOARD"));
        SetCurrDisplayWidget(CreateCWWidget(info));
        // The board view is created first and its content follows 200 ms later, read from m_item
        // at that moment. Using this widget as context cancels the call if the widget is destroyed
        // before.
        QTimer::singleShot(200, this, [this] { OnOpenFileSysFile(&m_item); });
    } else if (m_item.type == 7) {
        OnOpenFileSysFile(&m_item);
    } else {
        const WYXHttp::FileInfo &record = m_item.info;
        if (record.file_path.isEmpty())
            return;
        CoursewareInfo info;
        info.id = 2;
        info.zorder = 0;
        info.operable = true;
        info.pen_operable = true;
        info.flags = 2;
        info.uid = uid;
        info.type = GetCoursewareTypeFromFile(QFileInfo(record.file_path).suffix());
        info.net_path = record.file_path;
        info.file_name = QFileInfo(record.file_path).fileName();
        info.original_file_url = record.file_url;
        info.converted_file_url = record.trans_url;
        info.zip_file_url = record.trans_zip_url;
        // The addresses must be settled before the view is created, since it receives the info in
        // its constructor.
        PreferConvertedMediaUrl(info);
        SetCurrDisplayWidget(CreateCWWidget(info));
        // m_current is null here when no view exists for the type, because closeCurrentView
        // cleared it and SetCurrDisplayWidget ignores null.
        if (m_current && (info.type == 2 || info.type == 3 || info.type == 4))
            watchCurrentView();
    }
}

// Needs a current view. Readiness triggers a look at once instead of waiting for the next tick,
// and the connection ends when the view is deleted.
void PFilePreviewWidget::watchCurrentView()
{
    m_viewReady = false;
    m_looks = 0;
    connect(m_current, &CoursewareBaseWidget::sigCWReady, this, [this] {
        m_viewReady = true;
        lookAtCurrentView();
    });
    m_watch->start();
}

// A document or deck that cannot come would otherwise keep its spinner, or a blank page, for
// ever: look at what the view shows and put the failure panel over it when nothing will change.
void PFilePreviewWidget::lookAtCurrentView()
{
    if (!m_current) {
        m_watch->stop();
        return;
    }
    ++m_looks;
    for (LoadFailPanel *own : m_current->findChildren<LoadFailPanel *>()) {
        if (own->isVisible()) {
            // The view says so itself and offers its own reload.
            m_watch->stop();
            return;
        }
    }
    // Types 2 and 3 are the PDF views, which must have a board once ready. Type 4 is not held to
    // that.
    const bool document = m_current->GetType() == 2 || m_current->GetType() == 3;
    if (m_viewReady) {
        m_watch->stop();
        // A document opens into its page board; without one the file was not what it claimed.
        if (document && !m_current->GetBoardView()) {
            LOG_WARNING(QStringLiteral("preview failed:reason=file not openable,path=%1").arg(m_item.info.file_path));
            showFailPanel();
        }
        return;
    }
    DownloadStatusView *download = m_current->GetDownloadStatusView();
    if (download && download->isVisible())
        return; // on its way, or failed with its own retry
    ConvertingPanel *converting = m_current->GetConvertingPanel();
    if (converting && converting->isVisible()) {
        // A failed conversion is already shown by the converting panel, so watching ends without a
        // second panel on top.
        if (converting->IsFailed()) {
            m_watch->stop();
            return;
        }
        // Still converting on the server: worth waiting for. Marked converted without an
        // address that works: nothing more will come.
        if (m_item.info.trans_status == 1)
            return;
        LOG_WARNING(QStringLiteral("preview failed:reason=converted without a usable address,path=%1,trans_status=%2")
                        .arg(m_item.info.file_path)
                        .arg(m_item.info.trans_status));
        m_watch->stop();
        showFailPanel();
        return;
    }
    // If the view shows nothing from the start, the tenth look at 3-second intervals gives up
    // after about 30 seconds.
    if (m_looks >= kWatchLooks) {
        LOG_WARNING(QStringLiteral("preview failed:reason=nothing shown,path=%1").arg(m_item.info.file_path));
        m_watch->stop();
        showFailPanel();
    }
}

// The panel is created on first use and then reused. It lies outside the layout, so its geometry
// is set by hand here and in resizeEvent, and it is raised to cover the view.
void PFilePreviewWidget::showFailPanel()
{
    if (!m_failPanel) {
        m_failPanel = new LoadFailPanel(m_viewArea);
        connect(m_failPanel, &LoadFailPanel::signal_reload, this, [this] {
            // setFileItem overwrites m_item from the pointer it is given, so it gets a separate
            // copy rather than the member itself.
            const FileItem item = m_item;
            setFileItem(&item);
        });
    }
    m_failPanel->setGeometry(m_viewArea->rect());
    m_failPanel->show();
    m_failPanel->raise();
}

// Returns null for a type without a view, and for type 4 when there is no web module.
// SetCurrDisplayWidget accepts that null. New views are children of m_viewArea.
CoursewareBaseWidget *PFilePreviewWidget::CreateCWWidget(const CoursewareInfo &info)
{
    LOG_INFO(QStringLiteral("cw_info.type=%1 cw_info.id=%2").arg(info.type).arg(info.id));
    const ClassMode mode = ClassMode(0);
    switch (info.type) {
    case 1: return new BoardCWView(mode, info, m_viewArea, true);
    case 2:
    case 3: return new PDFView(mode, info, m_viewArea, true);
    case 4: {
        WebModule *web = WebModule::instance();
        return web ? web->createSlidesView(mode, info, m_viewArea, true) : nullptr;
    }
    case 5:
    case 6: return new MMVideoPlayerQtAVView(mode, info, m_viewArea);
    default: return nullptr;
    }
}

// Replaces the m_current pointer without deleting an earlier view, so closeCurrentView has to run
// first, as setFileItem does. The view gets its size before it is shown.
void PFilePreviewWidget::SetCurrDisplayWidget(CoursewareBaseWidget *widget)
{
    if (!widget)
        return;
    widget->resize(width() - 40, height());
    m_layout->addWidget(widget);
    widget->raise();
    widget->show();
    widget->OnShown();
    m_current = widget;
    QString text;
    QDebug(&text) << widget->GetCoursewareInfo();
    LOG_INFO(QStringLiteral("widget->GetCoursewareInfo()=%1").arg(text));
}

void PFilePreviewWidget::OnOpenFileSysFile(const FileItem *item)
{
    // Forgetting both expected paths keeps a late download of an earlier file from being shown in
    // place of this one, even when this one comes from the cache.
    m_boardFilePath.clear();
    m_picturePath.clear();
    if (!item || item->url.isEmpty() || (item->type != 9 && item->type != 7))
        return;
    const QString key = cacheKey(item->url, item->sizeText);
    PPathManager *paths = PPathManager::getInstance();
    const QString local = item->type == 9 ? paths->joinCacheSubPath(QStringLiteral("bs"), QStringLiteral("%1.%2").arg(key, QStringLiteral("bs")))
                                          : paths->joinCachePath(pictureFileName(key, item->url));
    LOG_INFO(QStringLiteral("filePath=%1 md5=%2 url=%3").arg(local, key, item->url));
    if (QFileInfo::exists(local)) {
        if (item->type == 9)
            doLoadDataFromFile(local);
        else
            showPicture(local);
        return;
    }
    // Only the path for this item's type is set, and this happens before the download starts.
    // onDownloadFileSucceed later compares against it to choose between board and picture.
    if (item->type == 9)
        m_boardFilePath = local;
    else
        m_picturePath = local;
    m_downloadId = PDownloadManager::getInstance()->downloadFile(item->url, local, false);
}

// The manager reports on other downloads too, so only the successful end of the one started last
// passes.
void PFilePreviewWidget::onDownloadStatus(const WYXHttp::DownloadStatusData &data)
{
    if (data.id != m_downloadId || !data.finished || !data.success)
        return;
    onDownloadFileSucceed(data.id.file_save_path);
}

void PFilePreviewWidget::onDownloadFileSucceed(QString file_path)
{
    if (file_path.isEmpty())
        return;
    if (file_path == m_boardFilePath)
        doLoadDataFromFile(file_path);
    else if (file_path == m_picturePath)
        showPicture(file_path);
}

void PFilePreviewWidget::showPicture(const QString &path)
{
    if (!m_imagePreview)
        m_imagePreview = new PImagePreview(m_viewArea);
    m_layout->addWidget(m_imagePreview);
    m_imagePreview->show();
    m_imagePreview->setImage(path);
}

// Needs a current view with a board, otherwise nothing is loaded. Board heights are stored in
// units of 10800 per page and converted to pixels through pageHeight().
void PFilePreviewWidget::doLoadDataFromFile(const QString &filePath)
{
    LOG_INFO(QStringLiteral("filePath=%1").arg(filePath));
    if (filePath.isEmpty() || !m_current)
        return;
    BoardView *board = m_current->GetBoardView();
    if (!board)
        return;
    board->setScrollPosition(0);
    BoardGlobalData *global = BoardGlobalData::getInstance();
    if (!global->hasIdRange())
        global->setIdRange(0, 10000);
    // The local view size is not a member of this widget, so it is changed only for the duration
    // of the load and put back at the end. At a width of 710 the board gets 670 by 376.
    const QSize saved = GetLocalViewSize();
    const int w = width() - 40;
    SetLocalViewSize(w, w * 10800 / 19200);
    m_current->RaiseZOrder();
    if (auto *plain = qobject_cast<PlainBoardView *>(board)) {
        m_boardView = plain;
        plain->setPageToolbarVisible(false);
        plain->setWatermarkEnabled(false);
        plain->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        const int h = plain->loadDataFromFile(filePath, false);
        // Adds a margin of 108 units below the content but never goes under one page: 12000 gives
        // 12108 and 500 gives 10800. With a page height of 400 pixels, 12108 units make a scene
        // 448 pixels high.
        m_boardContentHeight = std::max(int(h + 108.0), 10800);
        const QRectF rect = plain->sceneRect();
        m_sceneHeight = m_boardContentHeight * plain->pageHeight() / 10800;
        plain->setSceneRect(rect.x(), rect.y(), w, m_sceneHeight);
    }
    SetLocalViewSize(saved.width(), saved.height());
}

void PFilePreviewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_imagePreview)
        m_imagePreview->resize(size());
    if (m_failPanel)
        m_failPanel->setGeometry(m_viewArea->rect());
    // m_boardView is a QPointer and reads null once its board is destroyed, so resizing after that
    // stops here.
    if (!m_boardView)
        return;
    const int W = event->size().width();
    const int H = event->size().height();
    int boardW = 0;
    int boardH = 0;
    // Where the full width would make a 16:9 board too tall, the height decides. For 800 by 400,
    // 450 exceeds 400, so the board becomes 711 by 400.
    if (W * 10800 / 19200 > H) {
        boardW = H * 19200 / 10800;
        boardH = H;
    } else {
        boardW = W - 40;
        boardH = W * 10800 / 19200;
    }
    // The scroll position is read before the scene changes, because it is measured against the old
    // scene height.
    const int position = m_boardView->scrollPosition();
    const QSize saved = GetLocalViewSize();
    SetLocalViewSize(boardW, boardH);
    QRectF rect = m_boardView->sceneRect();
    rect.setWidth(boardW);
    m_boardView->setSceneRect(rect);
    if (m_boardContentHeight > 0) {
        const int newHeight = m_boardView->pageHeight() * m_boardContentHeight / 10800;
        // Keeps the same part of the board in view: position 100 in a scene of 448 becomes 200
        // when the scene grows to 896. The product is computed in 64 bits, and an old height of 0
        // scrolls to the top instead of dividing by zero.
        const int scaled = m_sceneHeight > 0 ? int(qint64(position) * newHeight / m_sceneHeight) : 0;
        rect.setHeight(newHeight);
        m_boardView->setSceneRect(rect);
        m_sceneHeight = newHeight;
        m_boardView->setScrollPosition(scaled);
    }
    SetLocalViewSize(saved.width(), saved.height());
}
