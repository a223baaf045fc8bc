/*
 * The common ground of courseware views: it fetches the file, passes input and room commands to a
 * board, and lays status panels over the content. LoadFile asks the cache solver, whose finished
 * file reaches OpenFileOnDownloadSucceed through OnDownloadSucceed, while a cache miss goes to
 * OpenFile. Board commands that arrive before the board is ready wait in pending_board_cmds_ until
 * processPendingBoardCommands runs. Nothing here creates board_view_, so calls meant for it have
 * no effect on a board until one is set. Several methods are empty or minimal in this class, among
 * them Sync, Pause, Resume and OpenFile.
 */
#include "coursewarebasewidget.h"

#include "boardview.h"
#include "canvasview.h"
#include "classroomwindow.h"
#include "convertingpanel.h"
#include "coursewareboardsync.h"
#include "coursewarecachesolver.h"
#include "coursewarefilestatuslistener.h"
#include "downloadstatusview.h"
#include "klocale.h"
#include "loadfailpanel.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "penevent.h"
#include "ppathmanager.h"
#include "roomkeys.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QCryptographicHash>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace KX {

namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QString debugText(const CoursewareInfo &info)
{
    QString text;
    QDebug(&text) << info;
    return text;
}

bool isLocalTeacher() { return ZoneFrameWrapper::instance()->IsLocalTeacher(); }

// Null for a missing command, another type tag or a failed cast, so callers need to test one
// pointer only.
const CWStateSyncCmd *asState(const std::shared_ptr<BaseCmd> &cmd)
{
    return cmd && cmd->type == SyncCmdType::CWStateSyncCmd ? dynamic_cast<const CWStateSyncCmd *>(cmd.get()) : nullptr;
}

// Among the state commands only cw_cmd_type 1 counts as a board event. The result is not const,
// because ApplyBoardSyncEvent writes into it.
BoardSyncEvent *asBoardEvent(const std::shared_ptr<BaseCmd> &cmd)
{
    auto *state = cmd && cmd->type == SyncCmdType::CWStateSyncCmd ? dynamic_cast<BoardSyncEvent *>(cmd.get()) : nullptr;
    return state && state->cw_cmd_type == 1 ? state : nullptr;
}

constexpr int kBottomBarStrip = 20;
constexpr int kBottomBarMargin = 10;
} // namespace

CoursewareBaseWidget::CoursewareBaseWidget(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : QFrame(parent), mode_(mode), cw_info_(info), mouse_detect_timer_(this), bottombar_hide_timer_(this)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    download_status_view_ = new DownloadStatusView(this);
    download_status_view_->hide();
    // Slides whose original is itself a zip use that address as their zip address, unless one is
    // set already. This comes before the solver is made, which gets a pointer to cw_info_.
    if (cw_info_.type == CoursewareSlides && cw_info_.original_file_url.endsWith(QLatin1String("zip"))
        && cw_info_.zip_file_url.isEmpty())
        cw_info_.zip_file_url = cw_info_.original_file_url;
    cache_solver_ = new CoursewareCacheSolver(&cw_info_, this);
    display_name_ = cw_info_.file_name;
    mouse_detect_timer_.setInterval(kMouseDetectIntervalMs);
    bottombar_hide_timer_.setInterval(kBottomBarHideDelayMs);
    bottombar_hide_timer_.setSingleShot(true);

    connect(&bottombar_hide_timer_, &QTimer::timeout, this, &CoursewareBaseWidget::OnBottombarHideTimer);
    connect(&mouse_detect_timer_, &QTimer::timeout, this, &CoursewareBaseWidget::OnMouseDetectTimer);
    connect(download_status_view_, &DownloadStatusView::signal_retryClicked, this,
            &CoursewareBaseWidget::OnRetryDownloadClicked);
    connect(cache_solver_, &CoursewareCacheSolver::downloadProgressChanged, this,
            &CoursewareBaseWidget::OnDownloadProgress);
    connect(cache_solver_, &CoursewareCacheSolver::cacheDownloadFinished, this,
            [this](const QString &path) { OnDownloadSucceed(path); });
    connect(cache_solver_, &CoursewareCacheSolver::downloadStart, this, &CoursewareBaseWidget::ShowDownloadStatusView);
    connect(cache_solver_, &CoursewareCacheSolver::cacheMiss, this, &CoursewareBaseWidget::OnCacheMiss);
    // The manager is shared and reports on other downloads too, hence the id test in the slot.
    connect(PDownloadManager::getInstance(), &PDownloadManager::sigDownloadStatusChanged, this,
            &CoursewareBaseWidget::onDownloadStatusChanged);
    LOG_INFO(QStringLiteral("cw_info_=%1").arg(debugText(cw_info_)));
}

CoursewareBaseWidget::~CoursewareBaseWidget()
{
    mouse_detect_timer_.stop();
    bottombar_hide_timer_.stop();
    // Commands still waiting now were not applied to a board; they are logged and dropped.
    if (!pending_board_cmds_.empty())
        LOG_WARNING(display_name_ + QStringLiteral(": pending board sync event not processed!!"));
    pending_board_cmds_.clear();
}

void CoursewareBaseWidget::SetOperable(bool operable)
{
    // Recorded even while there is no board; an existing board is told at once.
    cw_info_.operable = operable;
    if (board_view_)
        board_view_->setOperable(operable);
}

void CoursewareBaseWidget::SetPenOperable(bool pen_operable)
{
    cw_info_.pen_operable = pen_operable;
    if (board_view_)
        board_view_->setPenOperable(pen_operable);
}

void CoursewareBaseWidget::HideMouseIndicator()
{
    if (board_view_)
        board_view_->hideMouseIndicator();
}

void CoursewareBaseWidget::SetFreeScrollEnabled(bool enabled)
{
    if (board_view_)
        board_view_->setExtraScrollEnabled(enabled);
}

// Takes the z-order from any state command, but the sync type only from cw_cmd_type 2 or 4. False
// means that cmd is no state command; true does not say that anything changed.
bool CoursewareBaseWidget::ApplyBaseState(const CmdPtr &cmd, bool emitTip)
{
    const CWStateSyncCmd *state = asState(cmd);
    if (!state)
        return false;
    cw_info_.zorder = quint16(state->cw_zorder);
    if (state->cw_cmd_type != 2 && state->cw_cmd_type != 4)
        return true;
    // An unchanged type ends here, so a repeated command brings no second tip.
    if (state->cw_sync_type == cw_info_.sync_type)
        return true;
    cw_info_.sync_type = state->cw_sync_type;
    // Sync type 1 lets the user scroll freely, so the tip then says that syncing is off.
    const bool free = state->cw_sync_type == 1;
    SetFreeScrollEnabled(free);
    if (emitTip)
        emit sigSyncSlideChangedTip(ids(free ? "IDS_SYNC_SLIDE_CLOSE" : "IDS_SYNC_SLIDE_OPEN"));
    return true;
}

void CoursewareBaseWidget::HandleStateCmd(CmdPtr cmd)
{
    const CWStateSyncCmd *state = asState(cmd);
    if (!state)
        return;
    // On the teacher's client a live command moves the z-order only; his sync type is not
    // overwritten by the room.
    if (isLocalTeacher()) {
        cw_info_.zorder = quint16(state->cw_zorder);
        return;
    }
    ApplyBaseState(cmd, true);
}

void CoursewareBaseWidget::HandleInitStateCmd(CmdPtr cmd)
{
    const CWStateSyncCmd *state = asState(cmd);
    if (!state)
        return;
    // Unlike a live command, the initial one also restores the teacher's sync type. It goes
    // straight into cw_info_, without a tip and without touching the board's scrolling.
    if (isLocalTeacher()) {
        cw_info_.zorder = quint16(state->cw_zorder);
        cw_info_.sync_type = state->cw_sync_type;
        return;
    }
    // No tip here: the state found on entry is not a change.
    ApplyBaseState(cmd, false);
}

bool CoursewareBaseWidget::IsBoardViewReady() const { return board_view_ && board_view_->isReady(); }

void CoursewareBaseWidget::ApplyBoardSyncEvent(const CmdPtr &cmd, bool live)
{
    BoardSyncEvent *event = asBoardEvent(cmd);
    if (!event || !board_view_)
        return;
    // Marks the event as a live step or as stored content. The flag is written into the shared
    // command itself, so other holders of cmd see it too.
    event->incremental = live;
    // Operation 3 carries a command; operations 1 and 2, used further down, pass none.
    if (!BoardSync::handleSyncEvent(board_view_, 3, 0, cmd))
        LOG_DEBUG(QStringLiteral("board sync not taken:object_id=%1").arg(event->object_id));
}

void CoursewareBaseWidget::HandleBoardCmd(CmdPtr cmd)
{
    // Queued in order of arrival and unfiltered; the type is tested when the queue is applied.
    if (!IsBoardViewReady()) {
        pending_board_cmds_.push_back(cmd);
        return;
    }
    if (asBoardEvent(cmd))
        ApplyBoardSyncEvent(cmd, true);
}

// While the board is not ready, the list replaces the queue instead of joining it: three waiting
// commands and a list of five leave five.
void CoursewareBaseWidget::HandleInitBoardCmds(CmdList cmds)
{
    if (!IsBoardViewReady()) {
        if (pending_board_cmds_ != cmds)
            pending_board_cmds_ = std::move(cmds);
        return;
    }
    for (const CmdPtr &cmd : cmds) {
        if (asBoardEvent(cmd))
            ApplyBoardSyncEvent(cmd, false);
    }
}

void CoursewareBaseWidget::processPendingBoardCommands()
{
    if (pending_board_cmds_.empty())
        return;
    // Taken out first: applying may bring further commands in.
    const CmdList pending = std::move(pending_board_cmds_);
    // A moved-from list has no promised content, so it is emptied explicitly.
    pending_board_cmds_.clear();
    if (!board_view_)
        return;
    // Applied as not live, even if a command came in live: by now it is part of a backlog.
    for (const CmdPtr &cmd : pending) {
        if (asBoardEvent(cmd))
            ApplyBoardSyncEvent(cmd, false);
    }
}

void CoursewareBaseWidget::Sync() {}

// Stores the address and lifts the converting panel; opening the converted file is not done here.
void CoursewareBaseWidget::OnCWConverted(const QString &converted_url)
{
    cw_info_.converted_file_url = converted_url;
    if (converting_panel_)
        converting_panel_->hide();
}

void CoursewareBaseWidget::Pause() {}

void CoursewareBaseWidget::Resume() {}

void CoursewareBaseWidget::SetSpeed(float speed)
{
    if (!board_view_) {
        LOG_INFO(QStringLiteral("break on this line"));
        return;
    }
    board_view_->SetSpeed(speed);
}

void CoursewareBaseWidget::OnBringToForeground()
{
    if (!board_view_)
        return;
    board_view_->OnBringToForeground();
    // OnShown makes the same connection. Without the unique flag each return to the foreground
    // would add another, and one snapshot would be passed on several times.
    connect(board_view_, &BoardView::snapshotToBeUploaded, this, &CoursewareBaseWidget::onBoardViewSnapshotToBeUploaded,
            Qt::UniqueConnection);
}

void CoursewareBaseWidget::OnBringToBackground()
{
    LOG_INFO(QStringLiteral("board_view_=%1").arg(quintptr(board_view_), 0, 16) + QLatin1Char(',')
             + QStringLiteral("mode_=%1").arg(int(mode_)));
    // Outside live mode the content is not paused when it goes to the background.
    if (mode_ == ClassModeLive)
        Pause();
    if (board_view_)
        board_view_->OnBringToBackground();
}

void CoursewareBaseWidget::CloseContext() {}

bool CoursewareBaseWidget::IsBoardToolsDisabled() const { return false; }

bool CoursewareBaseWidget::IsToolbarLocked() const { return false; }

// With refit the board adjusts itself to the size; otherwise it is pinned to the top left corner
// and given exactly that size.
void CoursewareBaseWidget::ResizeBoardView(const QSize &size, bool refit)
{
    if (!board_view_)
        return;
    if (refit) {
        board_view_->adjustSize(size);
    } else {
        board_view_->move(0, 0);
        board_view_->resize(size);
    }
}

// Both ways of downloading end here, the cache solver's and DownloadFile's, so the status view is
// put away in one place.
void CoursewareBaseWidget::OnDownloadSucceed(const QString &file_path)
{
    LOG_INFO(QStringLiteral("file_path=%1").arg(file_path));
    download_status_view_->SetState(1);
    download_status_view_->hide();
    OpenFileOnDownloadSucceed(file_path);
}

void CoursewareBaseWidget::OpenFile() {}

void CoursewareBaseWidget::OnShown()
{
    if (board_view_)
        connect(board_view_, &BoardView::snapshotToBeUploaded, this,
                &CoursewareBaseWidget::onBoardViewSnapshotToBeUploaded, Qt::UniqueConnection);
}

// Opens nothing in this class and only reports the courseware as ready.
void CoursewareBaseWidget::OpenFileOnDownloadSucceed(const QString &file_path)
{
    Q_UNUSED(file_path)
    emit sigCWReady();
}

// Copies cw_info_ as it is now, so changes such as a new converted address must be stored before
// the call.
CWMetaSyncCmd CoursewareBaseWidget::MakeMetaSyncCmd() const
{
    CWMetaSyncCmd cmd;
    cmd.ver = 1;
    cmd.to_uid = 0;
    cmd.cw_id = cw_info_.id;
    cmd.cw_zorder = cw_info_.zorder;
    cmd.cw_type = cw_info_.type;
    cmd.cw_flags = cw_info_.flags;
    cmd.uid = cw_info_.uid;
    cmd.cw_name = cw_info_.file_name;
    cmd.cw_netpath = cw_info_.net_path;
    cmd.cw_ori_url = cw_info_.original_file_url;
    cmd.cw_conv_url = cw_info_.converted_file_url;
    for (const CoursewareBookmark &mark : cw_info_.bookmark_vec)
        cmd.bookmark.append(CWBookmark{mark.pos, mark.desc});
    return cmd;
}

void CoursewareBaseWidget::LoadFile() { StartDownload(); }

void CoursewareBaseWidget::StartDownload() { cache_solver_->Fetch(); }

bool CoursewareBaseWidget::HasBoardLayer() const
{
    return cw_info_.type != CoursewareAudio && cw_info_.type != CoursewareVideo && cw_info_.type != CoursewareWeb;
}

// A courseware already at the top keeps its number, so repeated clicks on it do not sync again.
void CoursewareBaseWidget::RaiseZOrder()
{
    if (cw_info_.zorder < GetMaxZOrder()) {
        cw_info_.zorder = NextZOrder();
        Sync();
    }
}

// Deletes the state and meta keys in the room, then empties the local board with operation 1.
void CoursewareBaseWidget::ClearSyncState()
{
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    room->KVDelete(RoomKey::coursewareStateKey(cw_info_.id));
    room->KVDelete(RoomKey::coursewareMetaKey(cw_info_.id));
    if (board_view_)
        BoardSync::handleSyncEvent(board_view_, 1, 0, nullptr);
}

void CoursewareBaseWidget::RemoveBoardPageData(int value)
{
    if (board_view_)
        BoardSync::handleSyncEvent(board_view_, 2, value, nullptr);
}

void CoursewareBaseWidget::UpdateMetaData(const CoursewareInfo &info)
{
    LOG_INFO(QStringLiteral("cw_info.file_name=%1").arg(info.file_name));
    // Read before the assignment overwrites it. OnCWConverted runs only when the address goes from
    // empty to filled, not when one address replaces another.
    const QString oldConverted = cw_info_.converted_file_url;
    cw_info_ = info;
    if (oldConverted.isEmpty() && !info.converted_file_url.isEmpty())
        OnCWConverted(info.converted_file_url);
}

void CoursewareBaseWidget::DoReplayPause(bool pause)
{
    if (!board_view_) {
        LOG_INFO(QStringLiteral("break on this line"));
        return;
    }
    board_view_->DoReplayPause(pause);
}

void CoursewareBaseWidget::DispatchPenEvent(const PenEvent &event)
{
    if (!board_view_)
        return;
    if (event.isMove()) {
        // The typed pointers pick the versions that take and return double.
        double (*toX)(double) = &ToLocalX;
        double (*toY)(double) = &ToLocalY;
        board_view_->dispatchPenEvent(event.mapped(toX, toY));
    } else {
        board_view_->dispatchPenEvent(event);
    }
}

// Drops the board's return value; InsertPicture hands it back.
void CoursewareBaseWidget::AppendPicture(const QString &path)
{
    if (board_view_)
        board_view_->insertPicture(path);
}

int CoursewareBaseWidget::InsertPicture(const QString &path)
{
    return board_view_ ? board_view_->insertPicture(path) : -1;
}

void CoursewareBaseWidget::InsertMediaObject(int kind, const QString &url, const QString &name)
{
    if (board_view_)
        board_view_->insertMedia(kind, url, name);
}

void CoursewareBaseWidget::NotifyUploadResult(int id, const QString &url)
{
    if (board_view_)
        board_view_->notifyUploadFinished(id, url);
}

void CoursewareBaseWidget::SetViewSize(const QSize &size)
{
    // On a visible widget setGeometry triggers resizeEvent, which sizes the board plainly. The
    // refit has to follow, or that plain size would stand.
    setGeometry(0, 0, size.width(), size.height());
    ResizeBoardView(size, true);
}

void CoursewareBaseWidget::SetContentWidget(QWidget *widget)
{
    content_widget_ = widget;
    layout_->addWidget(widget);
}

// In replay the bar is hidden and no timer starts. Otherwise the delay begins, after which
// OnBottombarHideTimer turns on the mouse polling. A null bar is accepted.
void CoursewareBaseWidget::SetBottomBar(QWidget *bar)
{
    bottom_bar_ = bar;
    if (mode_ == ClassModeReplay) {
        if (bar)
            bar->hide();
    } else {
        bottombar_hide_timer_.start();
    }
}

// Makes one path component of any name by replacing separators and control characters: "a/b.ppt"
// becomes "a_b.ppt". The special names "." and ".." become "_" and "__".
QString CoursewareBaseWidget::SafeFileName(const QString &name)
{
    QString safe = name;
    for (QChar &c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe.fill(QLatin1Char('_'));
    return safe;
}

// The hash of the whole address keeps files of the same name apart, and the same address gives the
// same name again. Cleaning comes after decoding, since "a%5Cb.ppt" shows its backslash only then
// and ends as "a_b.ppt".
QString CoursewareBaseWidget::PlainDownloadName(const QString &url)
{
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
    return QStringLiteral("V1_") + md5 + QLatin1Char('_') + SafeFileName(QUrl(url).fileName(QUrl::FullyDecoded));
}

QString CoursewareBaseWidget::PlainDownloadPath(const QString &url)
{
    return PPathManager::getInstance()->joinCachePath(PlainDownloadName(url));
}

// Also resets the view for a new try. The states used in this class are 0 at the start, 1 on
// success and 2 after a network error.
void CoursewareBaseWidget::ShowDownloadStatusView()
{
    download_status_view_->setGeometry(rect());
    download_status_view_->show();
    download_status_view_->raise();
    download_status_view_->SetFileName(display_name_);
    download_status_view_->SetProgress(0, 0);
    download_status_view_->SetState(0);
}

// Keeps the address for a retry and the id for telling reports apart. A second call replaces both,
// so reports on the earlier download are then ignored.
void CoursewareBaseWidget::DownloadFile(const QString &url)
{
    download_url_ = url;
    const QString path = PlainDownloadPath(url);
    LOG_INFO(QStringLiteral("file_url=%1").arg(url) + QLatin1Char(',')
             + QStringLiteral("download_file_path=%1").arg(path));
    ShowDownloadStatusView();
    download_id_ = PDownloadManager::getInstance()->downloadFile(url, path, false);
}

void CoursewareBaseWidget::onDownloadStatusChanged(WYXHttp::DownloadStatusData data)
{
    // An empty url means that no download of this widget is being followed.
    if (download_id_.url.isEmpty() || !(data.id == download_id_))
        return;
    if (!data.finished) {
        download_status_view_->SetProgress(qint64(data.complete), qint64(data.fileSize));
    } else if (data.success) {
        // Forgotten before the file is opened, so a repeated report is ignored and a download
        // begun while opening keeps its new id. The path is still at hand in data, which is a
        // copy.
        download_id_ = {};
        OnDownloadSucceed(data.id.file_save_path);
    } else {
        download_status_view_->SetFailedHttpStatus(data.httpStatus);
    }
}

void CoursewareBaseWidget::ShowLoadFailed(const QString &file_path)
{
    LOG_WARNING(QStringLiteral("courseware file not opened:id=%1,file_path=%2").arg(cw_info_.id).arg(file_path));
    // A member, because the panel is made once and its handler must find the latest file at the
    // time of the click.
    unusable_file_ = file_path;
    if (!load_fail_panel_) {
        load_fail_panel_ = new LoadFailPanel(this);
        connect(load_fail_panel_, &LoadFailPanel::signal_reload, this, [this] {
            load_fail_panel_->hide();
            // Only a copy of our own: a file the user named elsewhere is never removed.
            const QString cacheRoot = QDir(PPathManager::getInstance()->getCachePath()).absolutePath() + QLatin1Char('/');
            // The slash at the end of cacheRoot matters: without it "/data/cache2/a.ppt" would
            // count as lying in "/data/cache".
            if (!unusable_file_.isEmpty() && QFileInfo(unusable_file_).absoluteFilePath().startsWith(cacheRoot))
                QFile::remove(unusable_file_);
            unusable_file_.clear();
            // Comes after the removal, or the cache might offer the same unusable copy again.
            LoadFile();
        });
    }
    download_status_view_->hide();
    load_fail_panel_->setGeometry(rect());
    load_fail_panel_->show();
    load_fail_panel_->raise();
}

// Repeats the last DownloadFile call; without an address there is nothing to repeat.
void CoursewareBaseWidget::OnRetryDownloadClicked()
{
    if (!download_url_.isEmpty())
        DownloadFile(download_url_);
}

void CoursewareBaseWidget::OnDownloadProgress(QString file_path, qlonglong bytes_sent, qlonglong bytes_total)
{
    Q_UNUSED(file_path)
    download_status_view_->SetProgress(bytes_sent, bytes_total);
}

void CoursewareBaseWidget::OnDownloadNetError(QString file_path, int code, QString msg)
{
    LOG_INFO(QStringLiteral("file_path=%1").arg(file_path) + QLatin1Char(',') + QStringLiteral("code=%1").arg(code)
             + QLatin1Char(',') + QStringLiteral("msg=%1").arg(msg));
    download_status_view_->SetState(2);
}

void CoursewareBaseWidget::OnCacheMiss() { OpenFile(); }

// Panel and listener are made on the first call and reused. Setting state 0 brings a panel that
// showed a failure back to converting.
void CoursewareBaseWidget::WaitForConversion()
{
    if (!converting_panel_)
        converting_panel_ = new ConvertingPanel(this);
    converting_panel_->setGeometry(rect());
    converting_panel_->SetState(0);
    converting_panel_->show();
    converting_panel_->raise();
    if (!file_status_listener_) {
        file_status_listener_ = new CoursewareFileStatusListener(this);
        connect(file_status_listener_, &CoursewareFileStatusListener::fileTransSucceed, this,
                [this](const WYXHttp::FileInfo &info) {
                    // The report may concern another file; the net path tells whether it is this
                    // one.
                    if (info.file_path != cw_info_.net_path)
                        return;
                    // Both addresses are stored before OnCWConverted, so the zip address can be
                    // read there as well. The meta key is written last and carries the converted
                    // address to the room.
                    cw_info_.converted_file_url = info.trans_url;
                    cw_info_.zip_file_url = info.trans_zip_url;
                    if (converting_panel_)
                        converting_panel_->hide();
                    OnCWConverted(info.trans_url);
                    const CWMetaSyncCmd meta = MakeMetaSyncCmd();
                    ZoneFrameWrapper::instance()->KVSet(RoomKey::coursewareMetaKey(cw_info_.id), &meta);
                });
        connect(file_status_listener_, &CoursewareFileStatusListener::fileTransFailed, this, [this]() {
            if (converting_panel_)
                converting_panel_->SetState(1);
        });
    }
    if (isLocalTeacher())
        file_status_listener_->RequestOnce();
    else
        file_status_listener_->Start(true);
}

// Emits the tip on each call, even for an unchanged value. It neither switches the board's
// scrolling nor writes to the room.
void CoursewareBaseWidget::SetSyncType(int sync_type)
{
    cw_info_.sync_type = sync_type;
    emit sigSyncSlideChangedTip(ids(sync_type == 1 ? "IDS_SYNC_SLIDE_CLOSE" : "IDS_SYNC_SLIDE_OPEN"));
}

// A replay follows the scrolling whatever the type says; otherwise only type 1 stops it.
bool CoursewareBaseWidget::IsFollowingScroll() const
{
    return PCourseManager::getInstance()->isCurrentCourseReplay() || cw_info_.sync_type != 1;
}

void CoursewareBaseWidget::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    RaiseZOrder();
    QFrame::mousePressEvent(event);
}

// After the delay the repeated polling begins; without a bar it stays off.
void CoursewareBaseWidget::OnBottombarHideTimer()
{
    if (bottom_bar_)
        mouse_detect_timer_.start();
}

// Asks for the cursor's position instead of waiting for mouse events, so it also works where a
// child widget takes them. The bar is held back while the download or failure panel is visible.
void CoursewareBaseWidget::OnMouseDetectTimer()
{
    if (download_status_view_->isVisible() || (load_fail_panel_ && load_fail_panel_->isVisible()) || !bottom_bar_)
        return;
    const QPoint pos = mapFromGlobal(QCursor::pos());
    const int barHeight = bottom_bar_->height();
    // At height 600 with a bar of 40 the strip starts at 600 - 40 - 20 = 540 and is 60 high, down
    // to the lower edge. The cursor thus brings the bar up a little before reaching its place.
    const QRect strip(0, height() - barHeight - kBottomBarStrip, width(), barHeight + kBottomBarStrip);
    if (strip.contains(pos) && bottom_bar_->isHidden()) {
        bottom_bar_->raise();
        bottom_bar_->show();
    }
}

// The panels, the board and the bar are placed by hand and must be fitted to each new size.
void CoursewareBaseWidget::resizeEvent(QResizeEvent *event)
{
    download_status_view_->setGeometry(rect());
    ResizeBoardView(event->size(), false);
    if (bottom_bar_) {
        bottom_bar_->raise();
        // Centred, 10 above the lower edge: at width 800 a bar of 300 starts at x 250.
        bottom_bar_->move((width() - bottom_bar_->width()) / 2, height() - bottom_bar_->height() - kBottomBarMargin);
    }
    if (converting_panel_)
        converting_panel_->resize(size());
    if (load_fail_panel_)
        load_fail_panel_->setGeometry(rect());
    QFrame::resizeEvent(event);
}

// Adds the courseware's id, which the board's signal lacks, and hands the snapshot to the canvas.
// Without a window or canvas it is dropped.
void CoursewareBaseWidget::onBoardViewSnapshotToBeUploaded(int id, QString icon)
{
    ClassroomWindow *window = ClassroomWindow::currentWindow();
    CanvasView *canvas = window ? window->GetCanvasView() : nullptr;
    if (canvas)
        canvas->onSnapshotToBeUploaded(id, cw_info_.id, icon);
}

} // namespace KX
