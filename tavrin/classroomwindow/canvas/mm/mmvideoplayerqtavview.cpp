/*
 * Plays a courseware video through QtAV beneath a mask layer of controls and keeps playback in
 * step across the room. Local clicks drive the player and then write a state command under the
 * courseware id; received commands drive the same player through HandleMediaSyncCmd. Player
 * signals move the slider and, for the local teacher, write a report as the seconds pass. An
 * initial command that comes before playback has started is held until OnPlayerStarted applies it.
 * The slider counts whole seconds, while the player and the commands use milliseconds.
 */
#include "mmvideoplayerqtavview.h"

#include "klocale.h"
#include "mmmasklayer.h"
#include "videooutput.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QFileInfo>
#include <QResizeEvent>
#include <QUrl>
#include <QWidget>

namespace KX {

namespace {
// Bits of a command's flag, so one command can carry several: the 9 sent after a slider move is
// play plus seek (1 | 8), and with looping on it goes out as 25.
constexpr int kPlay = 0x01;
constexpr int kPause = 0x02;
constexpr int kStop = 0x04;
constexpr int kSeek = 0x08;
constexpr int kLoop = 0x10;

bool isLocalTeacher() { return ZoneFrameWrapper::instance()->IsLocalTeacher(); }

// Gives null for a null command, another command type or another cw_cmd_type. The result points
// into the object cmd owns, so it must not outlive that.
const MediaSyncCommand *asMedia(const std::shared_ptr<BaseCmd> &cmd)
{
    auto *media = cmd && cmd->type == SyncCmdType::CWStateSyncCmd ? dynamic_cast<const MediaSyncCommand *>(cmd.get()) : nullptr;
    return media && media->cw_cmd_type == 5 ? media : nullptr;
}
} // namespace

MMVideoPlayerQtAVView::MMVideoPlayerQtAVView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent)
{
    last_sync_cmd_.ver = 1;
    last_sync_cmd_.type = wireType(SyncCmdType::CWStateSyncCmd);
    last_sync_cmd_.cw_cmd_type = 5;
    last_sync_cmd_.flag = 0;
    last_sync_cmd_.necessary = true;

    player_ = new QtAV::AVPlayer(this);
    video_output_ = new QtAV::VideoOutput(this);
    player_->setRenderer(video_output_);
    SetContentWidget(video_output_->widget());

    mask_layer_ = new MMMaskLayer(true, this, false);
    mask_layer_->SetControlsEnabled(info.operable);
    mask_layer_->SetEndTip(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_VIDEO_END_TIP")));
    // The mask has to lie above the video widget set just before, or its controls would be
    // covered.
    mask_layer_->raise();
    // A replay shows no media controls; it only follows the recorded commands.
    if (mode == ClassModeReplay)
        mask_layer_->hide();

    connect(mask_layer_, &MMMaskLayer::signal_play, this, &MMVideoPlayerQtAVView::PlayOrPause);
    connect(mask_layer_, &MMMaskLayer::signal_pause, this, &MMVideoPlayerQtAVView::PlayOrPause);
    connect(mask_layer_, &MMMaskLayer::signal_posChanged, this, &MMVideoPlayerQtAVView::OnSliderPositionChanged);
    connect(mask_layer_, &MMMaskLayer::signal_notLoopClicked, this, [this] {
        loop_ = true;
        mask_layer_->SetLoop(true);
        LOG_INFO(QStringLiteral("Sync on signal_notLoopClicked"));
        Sync();
    });
    connect(mask_layer_, &MMMaskLayer::signal_loopClicked, this, [this] {
        loop_ = false;
        mask_layer_->SetLoop(false);
        LOG_INFO(QStringLiteral("Sync on signal_loopClicked"));
        Sync();
    });
    connect(player_, &QtAV::AVPlayer::positionChanged, this, &MMVideoPlayerQtAVView::OnPlayerPosChanged);
    connect(player_, &QtAV::AVPlayer::started, this, &MMVideoPlayerQtAVView::OnPlayerStarted);
    connect(player_, &QtAV::AVPlayer::notifyIntervalChanged, this, &MMVideoPlayerQtAVView::OnPlayerIntervalChanged);
    connect(player_, &QtAV::AVPlayer::stateChanged, this, &MMVideoPlayerQtAVView::OnPlayerStateChanged);
    connect(player_, &QtAV::AVPlayer::error, this, &MMVideoPlayerQtAVView::OnPlayerError);

    // Loading comes last, when the player's signals are connected, so that an early start or error
    // is not missed.
    LoadFile();
}

MMVideoPlayerQtAVView::~MMVideoPlayerQtAVView()
{
    // No report of the player may reach a view that is half gone.
    player_->disconnect(this);
}

bool MMVideoPlayerQtAVView::IsPlayableUrl(const QString &url)
{
    // Strict mode rejects a malformed url instead of repairing it. The host test also turns away
    // forms such as "http:" that have a permitted scheme but name no server.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void MMVideoPlayerQtAVView::OpenFile()
{
    const QString url = cw_info_.original_file_url;
    if (url.isEmpty())
        return;
    // The player would open any path or protocol; a participant's record may only name a stream.
    if (!IsPlayableUrl(url)) {
        LOG_WARNING(QStringLiteral("media url refused:scheme=%1").arg(QUrl(url).scheme()));
        return;
    }
    player_->play(url);
}

void MMVideoPlayerQtAVView::OpenFileOnDownloadSucceed(const QString &file_path)
{
    if (!file_path.isEmpty()) {
        // An absolute path is never read as a protocol by the player.
        player_->play(QFileInfo(file_path).absoluteFilePath());
    }
    CoursewareBaseWidget::OpenFileOnDownloadSucceed(file_path);
}

void MMVideoPlayerQtAVView::SetOperable(bool operable)
{
    mask_layer_->SetControlsEnabled(operable);
    CoursewareBaseWidget::SetOperable(operable);
}

void MMVideoPlayerQtAVView::HandleInitStateCmd(CmdPtr cmd)
{
    if (started_) {
        if (const MediaSyncCommand *media = asMedia(cmd))
            HandleMediaSyncCmd(media, true);
    } else {
        // Before the start there is no running media to seek or pause. A second initial command
        // arriving in this time replaces the first.
        pending_sync_cmd_ = cmd;
    }
    CoursewareBaseWidget::HandleInitStateCmd(cmd);
}

void MMVideoPlayerQtAVView::HandleStateCmd(CmdPtr cmd)
{
    if (const MediaSyncCommand *media = asMedia(cmd))
        HandleMediaSyncCmd(media, false);
    CoursewareBaseWidget::HandleStateCmd(cmd);
}

void MMVideoPlayerQtAVView::Sync() { SyncImpl(true); }

void MMVideoPlayerQtAVView::Pause()
{
    WYX_AUTO_TIMER();
    player_->pause(true);
    // Others pause only their own player; the room's state is left to the teacher.
    if (isLocalTeacher())
        Sync(2, mask_layer_->SliderValue(), true);
}

void MMVideoPlayerQtAVView::Resume()
{
    WYX_AUTO_TIMER();
    // Unpauses only if the last command acted on had the play bit, so a video the room had paused
    // stays paused.
    if (last_sync_cmd_.flag & kPlay)
        player_->pause(false);
    if (isLocalTeacher())
        Sync(1, mask_layer_->SliderValue(), true);
}

void MMVideoPlayerQtAVView::SetSpeed(float speed)
{
    WYX_AUTO_TIMER();
    player_->setSpeed(speed);
}

bool MMVideoPlayerQtAVView::IsBoardToolsDisabled() const { return true; }

void MMVideoPlayerQtAVView::SetLoopMode(bool loop)
{
    loop_ = loop;
    mask_layer_->SetLoop(loop);
}

void MMVideoPlayerQtAVView::resizeEvent(QResizeEvent *event)
{
    // The mask is sized by hand to keep covering the whole view.
    mask_layer_->setGeometry(0, 0, event->size().width(), event->size().height());
    CoursewareBaseWidget::resizeEvent(event);
}

void MMVideoPlayerQtAVView::OnPlayerError(const QtAV::AVError &avError)
{
    LOG_WARNING(QStringLiteral("AVPlayer On Error") + avError.string()
                + QStringLiteral(",code=%1").arg(int(avError.error())));
}

// Outgoing commands all pass through here and are stored under the courseware id. posMs is in
// milliseconds, unlike the seconds taken by Sync(). With necessary false, receivers already in the
// room skip the command.
void MMVideoPlayerQtAVView::writeState(int flag, int posMs, bool necessary)
{
    MediaSyncCommand cmd;
    cmd.to_uid = 0;
    cmd.ver = 1;
    cmd.type = wireType(SyncCmdType::CWStateSyncCmd);
    cmd.cw_cmd_type = 5;
    cmd.cw_id = GetId();
    cmd.cw_zorder = GetZOrder();
    cmd.cw_sync_type = 0;
    cmd.flag = flag;
    cmd.pos = posMs;
    cmd.necessary = necessary;
    ZoneFrameWrapper::instance()->KVSet(GetId(), &cmd);
}

void MMVideoPlayerQtAVView::Sync(int state, int pos, bool forceSync)
{
    // The loop bit is added to each command because receivers take looping from it anew: state 2
    // with loop_ on goes out as 18 (2 | 16).
    writeState(state | (loop_ ? kLoop : 0), pos * ms_per_second_, forceSync);
    LOG_DEBUG(QStringLiteral("send video sync cmd, state: %1").arg(state) + QStringLiteral(", pos%1").arg(pos));
}

void MMVideoPlayerQtAVView::SyncImpl(bool forceSync)
{
    // While a held command is being applied, the slider and state_ may not have caught up with it.
    // Sending them would overwrite the room's state with a passing one, so the held flag and
    // position are sent instead.
    if (applying_pending_) {
        const MediaSyncCommand *held = asMedia(pending_sync_cmd_);
        if (!held)
            return;
        LOG_INFO(QStringLiteral("Sync pending_sync_cmd_") + QStringLiteral(":")
                 + QStringLiteral("GetId()=%1").arg(GetId()) + QStringLiteral(",")
                 + QStringLiteral("pending_sync_cmd->pos=%1").arg(held->pos) + QStringLiteral(",")
                 + QStringLiteral("pending_sync_cmd->flag=%1").arg(held->flag));
        // The held position is already in milliseconds.
        writeState(held->flag | (loop_ ? kLoop : 0), held->pos, forceSync);
        return;
    }
    int flag = kStop;
    if (state_ == QtAV::AVPlayer::PlayingState)
        flag = kPlay;
    else if (state_ == QtAV::AVPlayer::PausedState)
        flag = kPause;
    LOG_INFO(QStringLiteral("MMVideoPlayerQtAVView::Sync") + QStringLiteral(":") + QStringLiteral("state_=%1").arg(state_));
    Sync(flag, mask_layer_->SliderValue(), forceSync);
}

void MMVideoPlayerQtAVView::SyncUnnecessary() { SyncImpl(false); }

void MMVideoPlayerQtAVView::playFromStart() { player_->play(); }

void MMVideoPlayerQtAVView::HandleMediaSyncCmd(const MediaSyncCommand *media_sync_cmd, bool init_cmd)
{
    const MediaSyncCommand &cmd = *media_sync_cmd;
    LOG_DEBUG(QStringLiteral("recv video sync cmd, state: %1").arg(cmd.flag) + QStringLiteral(" ,pos:%1").arg(cmd.pos));
    // Periodic reports only keep the room's state current for those who join later.
    if (!init_cmd && !cmd.necessary)
        return;
    last_sync_cmd_ = cmd;
    // An initial command seeks even without the seek bit, since periodic reports don't carry it. A
    // stored report of flag 1 and pos 42000 takes a late joiner to 42 seconds.
    if (init_cmd)
        player_->seek(cmd.pos);
    if (cmd.flag & kPlay) {
        switch (player_->state()) {
        case QtAV::AVPlayer::StoppedState:
            mask_layer_->SetPosition(0);
            playFromStart();
            break;
        case QtAV::AVPlayer::PausedState: player_->pause(false); break;
        case QtAV::AVPlayer::PlayingState: break;
        }
    }
    if (cmd.flag & kPause)
        player_->pause(true);
    if (cmd.flag & kStop)
        player_->stop();
    // Comes after the play step: flag 9 with pos 30000 first unpauses a paused player, then moves
    // it to 30 seconds.
    if (cmd.flag & kSeek)
        player_->seek(cmd.pos);
    // A missing bit turns looping off, so a sender has to repeat it in every command.
    loop_ = (cmd.flag & kLoop) != 0;
    mask_layer_->SetLoop(loop_);
}

void MMVideoPlayerQtAVView::OnPlayerStarted()
{
    mask_layer_->SetDuration(int(player_->duration() / 1000));
    started_ = true;
    if (pending_sync_cmd_) {
        // Player signals raised during this call may lead to SyncImpl, which then needs both the
        // mark and the held command. That is why the command is reset only afterwards; held also
        // points into it.
        applying_pending_ = true;
        if (const MediaSyncCommand *held = asMedia(pending_sync_cmd_))
            HandleMediaSyncCmd(held, true);
        pending_sync_cmd_.reset();
        applying_pending_ = false;
    }
}

void MMVideoPlayerQtAVView::OnPlayerIntervalChanged() {}

void MMVideoPlayerQtAVView::OnPlayerPosChanged(qlonglong pos)
{
    const int secs = int(pos / 1000);
    mask_layer_->SetPosition(secs);
    // Moving backwards pulls the mark back too. After a jump from 90 to 30 seconds the next report
    // goes out at 31; without this, none would follow until 91.
    if (secs < last_sync_second_)
        last_sync_second_ = secs;
    // The player may report several positions within one second; only the first to pass the mark
    // is sent on.
    if (secs > last_sync_second_ && isLocalTeacher()) {
        last_sync_second_ = secs;
        SyncImpl(false);
    }
}

void MMVideoPlayerQtAVView::OnPlayerStateChanged(QtAV::AVPlayer::State state)
{
    // Stored before the switch because Sync() below builds its flag from state_.
    state_ = state;
    switch (state) {
    case QtAV::AVPlayer::PlayingState: mask_layer_->SetState(MMMaskLayer::Playing); break;
    case QtAV::AVPlayer::PausedState: mask_layer_->SetState(MMMaskLayer::Paused); break;
    case QtAV::AVPlayer::StoppedState:
        // A looping video starts again without showing the end state or telling the room that it
        // stopped.
        if (loop_) {
            playFromStart();
            break;
        }
        mask_layer_->SetState(MMMaskLayer::Ended);
        // The slider goes back before Sync(), which sends the slider's value as the position.
        mask_layer_->SetPosition(0);
        if (isLocalTeacher())
            Sync();
        break;
    }
}

// Each branch names the state it sends, so the command doesn't depend on stateChanged having
// already updated state_.
void MMVideoPlayerQtAVView::PlayOrPause()
{
    WYX_AUTO_TIMER();
    switch (player_->state()) {
    case QtAV::AVPlayer::PausedState:
        player_->pause(false);
        Sync(1, mask_layer_->SliderValue(), true);
        break;
    case QtAV::AVPlayer::PlayingState:
        player_->pause(true);
        Sync(2, mask_layer_->SliderValue(), true);
        break;
    case QtAV::AVPlayer::StoppedState:
        playFromStart();
        Sync(1, 0, true);
        break;
    }
}

void MMVideoPlayerQtAVView::OnSliderPositionChanged(int pos)
{
    WYX_AUTO_TIMER();
    LOG_INFO(QStringLiteral("pos=%1").arg(pos));
    switch (player_->state()) {
    case QtAV::AVPlayer::PlayingState:
        player_->seek(qint64(pos) * 1000);
        Sync(9, pos, true);
        break;
    case QtAV::AVPlayer::PausedState:
        // Moving the slider also resumes a paused video, in line with the play bit of the 9 sent
        // to the others.
        player_->pause(false);
        // pos is in seconds; widening it first keeps the multiplication from overflowing int.
        player_->seek(qint64(pos) * 1000);
        Sync(9, pos, true);
        break;
    case QtAV::AVPlayer::StoppedState:
        playFromStart();
        Sync(9, 0, true);
        break;
    }
}

} // namespace KX
