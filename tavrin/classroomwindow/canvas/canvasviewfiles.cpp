// Board files between the class and the disks, pictures uploaded for the other participants,
// and files opened on the canvas by their type.
#include "canvasview.h"

#include "answersheetview.h"
#include "boardview.h"
#include "classroomuploadwidget.h"
#include "coursewarebasewidget.h"
#include "coursewaresourcewidget.h"
#include "coursewaretype.h"
#include "custommsgbox.h"
#include "fileitem.h"
#include "klocale.h"
#include "localrecordcontrol.h"
#include "maintabbarview.h"
#include "maintoolbarview.h"
#include "pboardsavedialog.h"
#include "pboardsavewidget.h"
#include "pclientmanager.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileDialog>
#include <QStandardPaths>
#include <QUrl>

namespace KX {

namespace {
constexpr int kToastMs = 3000;

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

void reportEvent(int id, const QString &param1)
{
    WYXHttp::EventData event;
    event.event_id = id;
    event.param1 = param1;
    PClientManager::getInstance()->reportEvent(event);
}

// The folder name is the localized text, so the upload path depends on the interface language.
QString pictureFolder() { return QStringLiteral("/") + ids("IDS_SCREEN_SHOT") + QStringLiteral("/"); }
} // namespace

// ---- loading a board file ----

void CanvasView::doLoadDataRequested()
{
    if (!GetMainBoardView())
        return;
    // The path is empty on first use, and again after doLoadDataFromFile has gone ahead; the
    // picker then opens in the documents folder.
    if (m_dataLocalDefalutPath.isEmpty())
        m_dataLocalDefalutPath = PPathManager::getInstance()->standardLocation(QStandardPaths::DocumentsLocation);
    const QString fileName = QFileDialog::getOpenFileName(window(), ids("IDS_LOAD_DATA"), m_dataLocalDefalutPath,
                                                          QStringLiteral("Data (*.bs)"));
    // An empty name means the picker was cancelled; the remembered folder stays as it was.
    if (fileName.isEmpty())
        return;
    m_dataLocalDefalutPath = QFileInfo(fileName).absolutePath();
    LOG_INFO(QStringList({QString("fileName=%1").arg(fileName),
                          QString("m_dataLocalDefalutPath=%1").arg(m_dataLocalDefalutPath)})
                 .join(","));
    doLoadDataFromFile(fileName);
}

void CanvasView::doLoadDataFromFile(const QString &filePath)
{
    LOG_INFO(QString("filePath=%1").arg(filePath));
    // Both ways in, the file picker and a finished download, end here. Without a current
    // courseware nothing is asked and nothing is loaded.
    if (filePath.isEmpty() || !m_currentCW)
        return;
    m_dataLocalDefalutPath.clear();
    QWidget *top = window();
    // The callback may run after the canvas is gone, so it holds a guarded pointer and not a bare
    // this.
    QPointer<CanvasView> self(this);
    // Loading replaces what is on the board, so it happens only from the confirmation callback;
    // until then the board is unchanged.
    ShowCustomMsgBox(
        top, ids("IDS_TIP"), ids("IDS_LOAD_CLEAR_DATA_TOOLTIP"),
        [self, filePath] {
            if (self)
                self->clearAndLoad(filePath);
        },
        nullptr, 3, ids("IDS_CLEAR_LOAD"), ids("IDS_CANCEL"), QRect(5, 5, top->width() - 10, top->height() - 10),
        QString(), QString(), false);
}

// Brings a board to the front, scrolled to its top, and then loads the file into it. A current
// board is used as it is; otherwise the first board in the courseware list is taken.
void CanvasView::clearAndLoad(const QString &filePath)
{
    if (m_currentCW && m_currentCW->GetType() == CoursewareBoard) {
        if (BoardView *board = m_currentCW->GetBoardView())
            board->setScrollPosition(0);
        m_currentCW->RaiseZOrder();
    } else {
        for (CoursewareBaseWidget *view : GetCoursewares()) {
            if (view->GetType() != CoursewareBoard)
                continue;
            if (BoardView *board = view->GetBoardView())
                board->setScrollPosition(0);
            view->RaiseZOrder();
            LOG_INFO(QStringLiteral("switch board page"));
            SetCurrDisplayWidget(view);
            break;
        }
    }
    // Checked again after the switch: if the list held no board, the current courseware is still
    // the old one and must not receive the file.
    if (!m_currentCW || m_currentCW->GetType() != CoursewareBoard || !m_currentCW->GetBoardView()) {
        LOG_INFO(QStringLiteral("break on this line"));
        return;
    }
    m_currentCW->GetBoardView()->loadDataFromFile(filePath, true);
}

// Lets through only the finished, successful report of the awaited download. An empty url in
// m_boardDownloadId means none is awaited; progress and failures pass without effect.
void CanvasView::onDownloadStatus(const WYXHttp::DownloadStatusData &status)
{
    if (m_boardDownloadId.url.isEmpty() || !(status.id == m_boardDownloadId) || !status.finished || !status.success)
        return;
    onDownloadFileSucceed(status.id.file_save_path);
}

void CanvasView::onDownloadFileSucceed(QString file_path)
{
    // Choosing another board file replaces the awaited path, so a download for the earlier choice
    // ends here and does not overwrite the board.
    if (file_path != m_currentDownloadWBDataPath) {
        LOG_INFO(QStringList({"file is different", ":", QString("file_path=%1").arg(file_path), ",",
                              QString("m_currentDownloadWBDataPath=%1").arg(m_currentDownloadWBDataPath)})
                     .join(""));
        return;
    }
    // Loaded once: a later report of the same file is not a new request.
    m_boardDownloadId = WYXHttp::PDownloadId();
    m_currentDownloadWBDataPath.clear();
    doLoadDataFromFile(file_path);
}

// ---- saving the board ----

void CanvasView::SaveBoardData()
{
    // The board is first written to a file in the cache folder, and the dialog then works from
    // that finished file. If writing fails or the board is empty, the dialog is not shown.
    BoardView *board = GetMainBoardView();
    if (!board)
        return;
    // The canvas's own course goes first, then the current one; with neither, the course name is
    // empty and the file name rests on the time stamp.
    QSharedPointer<PCourse> course = m_course ? m_course : PCourseManager::getInstance()->getCurrentCourse();
    const QString courseName = course ? course->getBaseInfo().course_name : QString();
    const QString name = QString("%1_%2.bs").arg(SafeFileNamePart(courseName),
                                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    // Without its folder (a plain file in its place) there is no path: a bare name would be
    // joined to the file system's root.
    PPathManager *paths = PPathManager::getInstance();
    const QString folder = paths->createPath(paths->getCachePath(), QStringLiteral("bs"));
    const QString path = folder.isEmpty() ? QString() : paths->joinPathName(folder, name);
    // One number carries the outcome: -2 for no path, other negatives for a failed write, 0 for an
    // empty board, 1 or more for success. Both negative cases get the failure toast.
    const int saved = path.isEmpty() ? -2 : board->saveDataToFile(path);
    if (saved < 1) {
        // A file that could not be written is a failure, not an empty board.
        ToastWidget::showToastAt(this, ids(saved < 0 ? "IDS_SAVE_BOARD_DATA_FAILED" : "IDS_BOARD_DATA_EMPTY"), y() + 20,
                                 kToastMs);
        return;
    }
    m_boardSaveDialog->show();
    m_boardSaveDialog->setCourseName(courseName);
    m_boardSaveDialog->setBackgroundColor(BoardView::backgroundColor());
    m_boardSaveDialog->setDataFile(path);
}

// Turns the dialog's result into a toast and a usage event. The reported number is not always the
// id: 2 and 1 are reported as themselves, but 0 is reported as 3. An unknown id shows and reports
// nothing.
void CanvasView::onSaveFinished(int id, bool ok)
{
    QString msg;
    int value = -1;
    // A failure has its toast but keeps value at -1, so no event is sent.
    if (!ok) {
        msg = ids("IDS_SAVE_BOARD_DATA_FAILED");
    } else if (id == 2) {
        msg = ids("IDS_SAVE_TO_PIC_SUCCESS");
        value = 2;
    } else if (id == 1) {
        msg = ids("IDS_SAVE_TO_LOCAL_SUCCESS");
        value = 1;
    } else if (id == 0) {
        msg = ids("IDS_SAVE_TO_CLOUD_SUCCESS");
        value = 3;
    }
    if (value >= 0)
        reportEvent(10045, QString::number(value));
    LOG_INFO(QStringList({QString("msg=%1").arg(msg), QString("id=%1").arg(id), QString("ok=%1").arg(ok)}).join(","));
    if (!msg.isEmpty())
        ToastWidget::showToastAt(this, msg, y() + 20, kToastMs);
}

// ---- pictures ----

bool CanvasView::sheetTakesPictures() const
{
    // Pictures pasted or uploaded while a sheet is open belong to the sheet's own board.
    return GetAnswerSheet() != nullptr;
}

// Puts the picture on the board from the local file at once, then uploads it. The remembered
// picture and board ids let onUploadSuccess hand the resulting address to the right picture.
void CanvasView::doUploadImage(const QString &file_path)
{
    int id = -1;
    int tabId = -1;
    if (sheetTakesPictures()) {
        id = GetAnswerSheet()->insertPicture(file_path);
        tabId = GetAnswerSheet()->boardId();
    }
    // Reached without a sheet, or when the sheet answers -1. tabId is then overwritten with the
    // current tab's id, so the upload result goes to that courseware and not to the sheet.
    if (!sheetTakesPictures() || id == -1) {
        if (m_toolbar)
            m_toolbar->selectTool(1);
        if (m_tabbar) {
            tabId = m_tabbar->currentTabId();
            if (CoursewareBaseWidget *view = GetCourseware(quint16(tabId)))
                id = view->InsertPicture(file_path);
        }
    }
    // The key is the bare file name, because the upload reports another path with the same last
    // part. Names of pending pictures must therefore differ: a second insert under one name
    // replaces the first.
    m_uploadingPictures.insert(QFileInfo(file_path).fileName(), qMakePair(id, tabId));
    m_uploadWidget->uploadFiles(pictureFolder(), {file_path}, false);
    LOG_INFO(QStringList({QString("id=%1").arg(id), QString("tabId=%1").arg(tabId),
                          QString("file_path=%1").arg(file_path)})
                 .join(","));
}

// The snapshot already has its id and courseware, so nothing is inserted here; it is only recorded
// and uploaded, and finishes in onUploadSuccess like other pictures.
void CanvasView::onSnapshotToBeUploaded(int snapshot_id, int cw_id, QString icon_path)
{
    LOG_INFO(QStringList({QString("snapshot_id=%1").arg(snapshot_id), QString("cw_id=%1").arg(cw_id),
                          QString("file_path=%1").arg(icon_path)})
                 .join(","));
    m_uploadingPictures.insert(QFileInfo(icon_path).fileName(), qMakePair(snapshot_id, cw_id));
    m_uploadWidget->uploadFiles(pictureFolder(), {icon_path}, false);
}

// Serves two kinds of upload. A name found in m_uploadingPictures completes a picture already
// placed; any other file is opened as a courseware.
void CanvasView::onUploadSuccess(WYXHttp::FileInfo info)
{
    LOG_INFO(QString("file.file_path=%1").arg(info.file_path));
    const QString key = QFileInfo(info.file_path).fileName();
    const auto it = m_uploadingPictures.constFind(key);
    if (it != m_uploadingPictures.constEnd()) {
        // Both ids are copied before the entry is removed, since removal invalidates the iterator.
        const int pictureId = it->first;
        const int cwId = it->second;
        m_uploadingPictures.remove(key);
        ReleasePictureName(key);
        KX::AnswerSheetView *sheet = GetAnswerSheet();
        // The sheet is asked first, by board id, because its board has no courseware widget that
        // GetCourseware could find.
        if (sheet && sheet->boardId() == cwId) {
            sheet->onPictureUploaded(pictureId, info.file_url);
        } else if (CoursewareBaseWidget *view = cwId >= 0 ? GetCourseware(quint16(cwId)) : nullptr) {
            view->NotifyUploadResult(pictureId, info.file_url);
            LOG_INFO(QStringList({"UpdateLocalPicture succeed", ":", QString("id=%1").arg(pictureId), ",",
                                  QString("file.file_url=%1").arg(info.file_url)})
                         .join(""));
        } else {
            LOG_WARNING(QStringLiteral("UpdateLocalPicture failed, can't find the target cw"));
        }
        return;
    }
    // The suffix is lowered first, so "Lesson.MP4" is looked up as "mp4".
    const int type = GetCoursewareTypeFromFile(QFileInfo(info.file_path).suffix().toLower());
    if (!isCoursewareType(type)) {
        ToastWidget::showToast(this, ids("IDS_UNSUPPORTED_FILE_TYPE"), kToastMs);
        return;
    }
    // Sound or video still being converted has no playable converted address yet, so the user is
    // told to wait. With other states it goes on, and HandleCWOpen falls back to the original
    // address.
    if ((type == CoursewareAudio || type == CoursewareVideo) && info.trans_url.isEmpty()
        && (info.trans_status == 1 || info.trans_status == 3)) {
        ToastWidget::showToast(this, ids("IDS_CONVERTING_OPEN_TIP"), kToastMs);
        return;
    }
    HandleCWOpen(CoursewareInfoFromUpload(QFileInfo(info.file_path).fileName(), info));
}

CoursewareInfo CanvasView::CoursewareInfoFromUpload(const QString &fileName, const WYXHttp::FileInfo &info) const
{
    CoursewareInfo cw;
    cw.id = NextCoursewareId();
    cw.zorder = NextZOrder();
    cw.operable = m_operable;
    cw.pen_operable = m_penOperable;
    cw.uid = PLoginManager::getInstance()->getInfo().uid;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The text after the last dot decides: "part.1.mp3" gives "mp3". A name without a dot gets
    // type 0.
    cw.type = dot < 0 ? 0 : GetCoursewareTypeFromFile(fileName.mid(dot + 1).toLower());
    cw.file_name = fileName;
    cw.net_path = info.file_path;
    cw.original_file_url = info.file_url;
    cw.converted_file_url = info.trans_url;
    cw.zip_file_url = info.trans_zip_url;
    cw.is_public = info.isPublic();
    return cw;
}

// ---- opening files ----

bool CanvasView::HandleCWOpen(CoursewareInfo info)
{
    LOG_INFO(QString("open_cw_info.file_name=%1").arg(info.file_name));
    // The type is taken from the file name, whatever info.type says. An unknown one is the only
    // case that returns false, which OnOpenFileSysFile uses to keep its picker open.
    const int type = TypeFromFileName(info.file_name);
    if (type == CoursewareUnknown) {
        ToastWidget::showToast(this, ids("IDS_UNSUPPORTED_FILE_TYPE"), kToastMs);
        return false;
    }
    CoursewareBaseWidget *current = m_tabbar ? GetCourseware(quint16(m_tabbar->currentTabId())) : nullptr;
    if (type == CoursewareAudio || type == CoursewareVideo) {
        if (current) {
            if (m_toolbar)
                m_toolbar->selectTool(1);
            // Media become an object on the current courseware, 1 for sound and 2 for video, and
            // open no tab. The converted address is preferred, the original serves when it is
            // empty.
            current->InsertMediaObject(type == CoursewareAudio ? 1 : 2,
                                       info.converted_file_url.isEmpty() ? info.original_file_url
                                                                         : info.converted_file_url,
                                       info.file_name);
        }
    } else if (type == CoursewarePicture) {
        if (current && m_toolbar) {
            // A picture needs a board layer to lie on; a courseware without one gets a toast
            // instead.
            if (current->HasBoardLayer()) {
                current->AppendPicture(info.original_file_url);
                m_toolbar->selectTool(1);
            } else {
                ToastWidget::showToast(this, ids("IDS_CANNOT_ADD_PICTURE_ON_CURRENT_CW"), kToastMs);
            }
        }
    } else {
        OpenTabbarCW(info);
    }
    reportEvent(10020, info.original_file_url);
    return true;
}

// Keeps one tab per room file. The same path with the same address only switches to the open tab;
// the same path with a new address means the content was replaced, so the old tab is closed and
// the file opened again.
void CanvasView::OpenTabbarCW(CoursewareInfo info)
{
    LOG_INFO(QString("file_name=%1").arg(info.file_name));
    for (CoursewareBaseWidget *view : GetCoursewares()) {
        const CoursewareInfo open = view->GetCoursewareInfo();
        if (open.net_path != info.net_path)
            continue;
        if (open.original_file_url == info.original_file_url) {
            onTabbarTabClicked(short(view->GetId()));
            return;
        }
        // The loop is left right after closing, so the closed widget and the rest of the list are
        // not used again.
        CloseCourseware(view->GetId());
        break;
    }
    PreferConvertedMediaUrl(info);
    OpenAndSyncCW(info);
}

// The name is the MD5 of a fixed prefix, the address and the size text. A file whose size changed
// under the same address gets a new name, so the old copy is not loaded for it. Changing the
// prefix makes existing copies go unused.
QString CanvasView::BoardFileCachePath(const QString &url, const QString &sizeText)
{
    const QByteArray md5 =
        QCryptographicHash::hash((QStringLiteral("V1_") + url + sizeText).toLatin1(), QCryptographicHash::Md5).toHex();
    return PPathManager::getInstance()->joinCacheSubPath(QStringLiteral("bs"), QString::fromLatin1(md5) + ".bs");
}

void CanvasView::OnOpenFileSysFile(const FileItem *item)
{
    if (!item)
        return;
    // Board files are loaded into the board, from the cache or after a download. One without an
    // address cannot be fetched and goes on as an ordinary file.
    if (item->isBoardFile() && !item->getUrl().isEmpty()) {
        const QString path = BoardFileCachePath(item->getUrl(), item->sizeText);
        LOG_INFO(QStringList({QString("url=%1").arg(item->getUrl()), QString("md5=%1").arg(QFileInfo(path).baseName()),
                              QString("path=%1").arg(path)})
                     .join(","));
        if (QFileInfo::exists(path)) {
            doLoadDataFromFile(path);
            return;
        }
        m_currentDownloadWBDataPath = path;
        // The id is set before the download starts, so a status reported during the call already
        // matches; the returned id then replaces it.
        m_boardDownloadId = WYXHttp::PDownloadId(item->getUrl(), path);
        m_boardDownloadId = PDownloadManager::getInstance()->downloadFile(item->getUrl(), path, false);
        return;
    }
    CoursewareInfo info;
    info.id = NextCoursewareId();
    info.operable = m_operable;
    info.pen_operable = m_penOperable;
    info.uid = PLoginManager::getInstance()->getInfo().uid;
    info.type = TypeFromFileName(item->getName());
    info.net_path = item->getPath();
    info.file_name = item->getName();
    info.original_file_url = item->getUrl();
    info.converted_file_url = item->getTransUrl();
    info.zip_file_url = item->zipUrl();
    info.is_public = item->isPublic();
    const bool noTab = info.type == CoursewareUnknown || info.type == CoursewareAudio
                       || info.type == CoursewareVideo || info.type == CoursewarePicture;
    // Files that open no tab do not take a new place in the stacking order, so they carry the
    // current maximum.
    info.zorder = noTab ? GetMaxZOrder() : NextZOrder();
    if (HandleCWOpen(info) && m_sourcePicker)
        m_sourcePicker->close();
}

// Opens a web page picked from a source page as a courseware, after checking that it has a web
// scheme and a host.
void CanvasView::OpenExtensionCourseware(QString url, QString courseName, int gameType)
{
    const QUrl page(url);
    const QString scheme = page.scheme().toLower();
    // The address comes from an outside source page: anything but a web address stays closed.
    if (!page.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || page.host().isEmpty()) {
        LOG_WARNING(QStringLiteral("picked web courseware refused:scheme=%1").arg(scheme));
        return;
    }
    for (CoursewareBaseWidget *view : GetCoursewares()) {
        const CoursewareInfo &open = view->GetCoursewareInfo();
        // One web courseware at a time: another open one blocks this, whatever its address, and so
        // does a courseware of another type with the same address.
        if (open.original_file_url == url || open.type == CoursewareWeb) {
            if (m_sourcePicker)
                m_sourcePicker->showOnlyOneWebCoursewareTip();
            return;
        }
    }
    QSharedPointer<PCourse> course = m_course ? m_course : PCourseManager::getInstance()->getCurrentCourse();
    const int host = course ? course->getBaseInfo().host_uid : 0;
    CoursewareInfo info;
    info.id = NextCoursewareId();
    info.zorder = NextZOrder();
    info.operable = m_operable;
    info.pen_operable = m_penOperable;
    // Without a known host the one opening it is the owner.
    info.uid = host > 0 ? host : PLoginManager::getInstance()->getInfo().uid;
    info.type = CoursewareWeb;
    info.original_file_url = url;
    info.file_name = courseName;
    info.source_kind = gameType;
    // HandleCWOpen is bypassed, since it reads the type from the file name, and courseName need
    // not end in a known suffix.
    PreferConvertedMediaUrl(info);
    OpenAndSyncCW(info);
    if (m_sourcePicker)
        m_sourcePicker->close();
}

} // namespace KX
