#pragma once

#include "avplayer.h"
#include "coursewarebasewidget.h"
#include "synctypeconvert.h"

namespace QtAV {
class VideoOutput;
}

namespace KX {

class MMMaskLayer;

// An audio or video courseware: plays the file and keeps every participant's playback together
// through the courseware's state in the room. The teacher writes the automatic reports; an
// operable participant writes its own actions; everybody applies what the room holds.
class MMVideoPlayerQtAVView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    MMVideoPlayerQtAVView(ClassMode mode, const CoursewareInfo &info, QWidget *parent = nullptr);
    ~MMVideoPlayerQtAVView() override;

    void SetOperable(bool operable) override;
    void HandleInitStateCmd(CmdPtr cmd) override;
    void HandleStateCmd(CmdPtr cmd) override;
    void Sync() override;
    void Pause() override;
    void Resume() override;
    void SetSpeed(float speed) override;
    bool IsBoardToolsDisabled() const override;
    void OpenFile() override;
    void OpenFileOnDownloadSucceed(const QString &file_path) override;

    QtAV::AVPlayer *player() const { return player_; }
    MMMaskLayer *maskLayer() const { return mask_layer_; }
    QtAV::VideoOutput *videoOutput() const { return video_output_; }
    bool isStarted() const { return started_; }
    bool isLoop() const { return loop_; }
    const MediaSyncCommand &lastSyncCmd() const { return last_sync_cmd_; }

    // Only these schemes are streamed from a courseware's URL; local files come from the cache.
    static bool IsPlayableUrl(const QString &url);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void PlayOrPause();
    void SetLoopMode(bool loop);
    void OnSliderPositionChanged(int pos);
    void OnPlayerPosChanged(qlonglong pos);
    void OnPlayerStarted();
    void OnPlayerIntervalChanged();
    void OnPlayerStateChanged(QtAV::AVPlayer::State state);
    void HandleMediaSyncCmd(const KX::MediaSyncCommand *media_sync_cmd, bool init_cmd = false);
    void Sync(int state, int pos, bool forceSync = true);
    void SyncUnnecessary();
    void SyncImpl(bool forceSync);
    void OnPlayerError(const QtAV::AVError &avError);

private:
    void writeState(int flag, int posMs, bool necessary);
    void playFromStart();

    bool started_ = false;
    bool applying_pending_ = false;
    QtAV::VideoOutput *video_output_ = nullptr;
    QtAV::AVPlayer *player_ = nullptr;
    int state_ = 0;
    int last_sync_second_ = 0;
    int ms_per_second_ = 1000;
    MMMaskLayer *mask_layer_ = nullptr;
    std::shared_ptr<BaseCmd> pending_sync_cmd_;
    bool loop_ = false;
    MediaSyncCommand last_sync_cmd_;
};

} // namespace KX
