#pragma once

#include "avplayer.h"
#include "mpvthreads_p.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

class QTimer;
struct mpv_handle;
struct mpv_render_context;

namespace QtAV {

struct MpvApi;
struct RendererSlot;

class AVPlayerPrivate
{
public:
    explicit AVPlayerPrivate(AVPlayer *q);
    ~AVPlayerPrivate();

    bool open(bool start);
    void startLoaded();
    void stopInternal(bool clearPicture);
    void handle(const MpvEvent &e);
    void onFileLoaded();
    void onEndOfMedia();
    void setStatus(MediaStatus status);
    void setState(AVPlayer::State state);
    void fail(AVError::ErrorCode code, int backendCode, const QString &detail);
    void onStallTimeout();
    void clearRenderer();
    void trustDefaultCertificates();
    void setFlag(const char *name, bool on);
    qint64 readDuration() const;

    AVPlayer *q;
    // Null when the back end's library could not be loaded; every player then fails to open.
    const MpvApi *api = nullptr;
    mpv_handle *mpv = nullptr;
    mpv_render_context *render = nullptr;
    std::shared_ptr<RendererSlot> slot;
    std::unique_ptr<MpvEventThread> events;
    std::unique_ptr<MpvOutputThread> output;
    AudioOutput *audio = nullptr;

    QString file;
    AVPlayer::State state = AVPlayer::StoppedState;
    MediaStatus status = NoMedia;
    MediaEndAction endAction = MediaEndAction_Default;
    qint64 position = 0;
    qint64 duration = 0;
    qreal speed = 1.0;
    int notifyInterval = 100;
    int repeat = 0;
    qint64 interruptTimeout = 30000;
    bool interruptOnTimeout = true;
    // Runs while the stream is stalled: no data within the interrupt time-out is a read error.
    QTimer *stallTimer = nullptr;
    bool timing = true;

    // The playlist entry opened last (-1 while its id is not known yet, 0 for none) and whether
    // the back end has started that entry; events of other entries are stale.
    qint64 expectedEntry = 0;
    bool entryActive = false;
    bool isLoaded = false;
    bool startOnLoad = false;
    bool seeking = false;
    int restartsSinceSeek = 0;
    qint64 pendingSeek = -1;
    qint64 lastNotified = -1;

    std::unique_ptr<QTemporaryDir> certDir;
    QByteArray writtenCertificates;
    int certFileCount = 0;
};

} // namespace QtAV
