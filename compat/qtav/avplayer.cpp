/*
 * Plays one file at a time through libmpv. The private object creates the back end, a thread that
 * reads its events and, if software rendering is available, a thread that hands frames to the
 * renderer in a shared slot. Calls on the player become back-end commands and properties; the
 * outcome returns as events queued to the player's thread, where handle() updates state, status
 * and position and emits the signals. expectedEntry ties both ends together: open() sets it, a
 * stop, failure or end clears it, and handle() uses it to ignore stale events.
 */
#include "avplayer.h"

#include "audiooutput.h"
#include "avplayer_p.h"
#include "mpvlibrary_p.h"
#include "rendererslot_p.h"
#include "videorenderer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QtDebug>

#include <climits>
#include <clocale>

namespace QtAV {

namespace {

// The number passed to observe_property() comes back as the event's reply, so handle() can switch
// on it instead of comparing property names.
enum ObservedProperty : quint64 { TimePos = 1, Duration, EofReached, PausedForCache };

// The back end may call this from any thread and forbids calls to its API from here, so it does no
// more than wake the output thread.
void onRenderUpdate(void *output) { static_cast<MpvOutputThread *>(output)->wake(); }

void registerTypes()
{
    // A local static is initialised once, even when players are created on several threads. The
    // names are spelled with their namespace, as in the signal signatures, because queued
    // connections look types up by name.
    static const bool done = [] {
        qRegisterMetaType<QtAV::AVPlayer::State>("QtAV::AVPlayer::State");
        qRegisterMetaType<QtAV::AVError>("QtAV::AVError");
        qRegisterMetaType<QtAV::MediaStatus>("QtAV::MediaStatus");
        qRegisterMetaType<QtAV::VideoFrame>("QtAV::VideoFrame");
        return true;
    }();
    Q_UNUSED(done)
}

// Sorts the error of a failed entry. What is not about opening or the format, a decoding failure
// for instance, counts as a read error.
AVError::ErrorCode codeForBackendError(int err)
{
    switch (err) {
    case MPV_ERROR_UNKNOWN_FORMAT: return AVError::FormatError;
    case MPV_ERROR_LOADING_FAILED:
    case MPV_ERROR_NOTHING_TO_PLAY: return AVError::OpenError;
    default: return AVError::ReadError;
    }
}

} // namespace

AVPlayerPrivate::AVPlayerPrivate(AVPlayer *owner) : q(owner), slot(std::make_shared<RendererSlot>())
{
    stallTimer = new QTimer(owner);
    stallTimer->setSingleShot(true);
    QObject::connect(stallTimer, &QTimer::timeout, owner, [this] { onStallTimeout(); });
    // The back end refuses to start unless numbers are read and written the C way; the
    // application object sets the user's locale when it is created.
    std::setlocale(LC_NUMERIC, "C");
    api = mpvApi();
    // Without a back end the object stays usable: mpv remains null, setters just store their
    // values and open() reports the error.
    if (!api) {
        qWarning().noquote() << "[QtAV] no media back end:" << mpvLoadError();
        return;
    }
    mpv = api->create();
    if (!mpv) {
        qWarning().noquote() << "[QtAV] the media back end could not be created";
        return;
    }
    // No user configuration, scripts, URL resolvers, key bindings, windows or remembered
    // positions: the player does only what it is told.
    const char *const options[][2] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"input-terminal", "no"},
        {"terminal", "no"},
        {"resume-playback", "no"},
        {"save-position-on-quit", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        {"audio-display", "no"},
        {"osd-level", "0"},
        {"hwdec", "no"},
        {"idle", "yes"},
        {"keep-open", "yes"},
        {"hr-seek", "yes"},
        {"vo", "libmpv"},
        // Without a sound device the sound is played into nothing, on the same clock.
        {"audio-fallback-to-null", "yes"},
        // Streams are fetched over TLS only from servers whose certificate checks out.
        {"tls-verify", "yes"},
    };
    // An option the library does not know is logged and skipped, so playback still works without
    // it. The loop has to run before initialize(), since some options take effect only at
    // start-up.
    for (const auto &option : options) {
        if (api->set_option_string(mpv, option[0], option[1]) < 0)
            qInfo().noquote() << "[QtAV] option not taken:" << option[0];
    }
    // A machine known to have no sound (the tests set "null") is spared probing every sound
    // system, which can stall for long where one is half there.
    const QByteArray soundOutput = qgetenv("TAVRIN_MPV_AO");
    if (!soundOutput.isEmpty() && api->set_option_string(mpv, "ao", soundOutput.constData()) < 0)
        qInfo().noquote() << "[QtAV] option not taken: ao";
    if (api->initialize(mpv) < 0) {
        qWarning().noquote() << "[QtAV] the media back end could not be initialised";
        api->terminate_destroy(mpv);
        // Null again, so that later checks of mpv, the destructor's included, treat this like a
        // missing back end.
        mpv = nullptr;
        return;
    }
    api->request_log_messages(mpv, "warn");

    // A writable array, because the parameter holds a plain void pointer, to which a string
    // literal does not convert.
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // Not fatal: sound and events still work. output then stays null, which both callbacks given
    // to the event thread check.
    if (api->render_context_create(&render, mpv, params) < 0) {
        qWarning().noquote() << "[QtAV] no software video output: video is not shown";
        render = nullptr;
    }
    api->observe_property(mpv, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    api->observe_property(mpv, Duration, "duration", MPV_FORMAT_DOUBLE);
    api->observe_property(mpv, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    api->observe_property(mpv, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);

    if (render) {
        output.reset(new MpvOutputThread(*api, mpv, render, slot));
        api->render_context_set_update_callback(render, onRenderUpdate, output.get());
        output->start();
    }
    MpvOutputThread *out = output.get();
    // The event thread starts after the output thread exists, because its callbacks hold a raw
    // pointer to it; the destructor ends the two in the reverse order.
    events.reset(new MpvEventThread(
        *api, mpv,
        [this, out](const MpvEvent &e) {
            // The time goes straight to the output thread, without waiting for the player's event
            // loop.
            if (out && e.id == MPV_EVENT_PROPERTY_CHANGE && e.reply == TimePos && e.hasValue)
                out->setTimePos(e.number);
            // Queued to the thread of q, so handle() needs no lock for the player's fields and
            // cannot run in the middle of open() or another method.
            QMetaObject::invokeMethod(q, [this, e] { handle(e); }, Qt::QueuedConnection);
        },
        [out](int w, int h) {
            if (out)
                out->setVideoSize(w, h);
        }));
    events->start();
}

AVPlayerPrivate::~AVPlayerPrivate()
{
    {
        // The renderer holds its own reference to the slot, which can therefore outlive the
        // player; the null pointer ends the link.
        QMutexLocker lock(&slot->mutex);
        slot->renderer = nullptr;
    }
    if (!mpv)
        return;
    api->command_string(mpv, "stop");
    // The event thread ends first because its callbacks use the output thread.
    events->quit();
    events->wait();
    if (render) {
        // The update callback must be gone before the thread it wakes.
        api->render_context_set_update_callback(render, nullptr, nullptr);
        output->quit();
        output->wait();
        // The render context must be freed before the back end it belongs to, and after the thread
        // that draws with it has ended.
        api->render_context_free(render);
    }
    api->terminate_destroy(mpv);
}

// The back end reads a flag as an int through a pointer. Callers make sure that mpv is not null.
void AVPlayerPrivate::setFlag(const char *name, bool on)
{
    int value = on ? 1 : 0;
    api->set_property(mpv, name, MPV_FORMAT_FLAG, &value);
}

// Seconds become milliseconds; the added half rounds to the nearest, so 12.3456 s gives 12346. The
// result is 0 when the length is not known, and seek() and onEndOfMedia() then do without it.
qint64 AVPlayerPrivate::readDuration() const
{
    double seconds = 0;
    if (api->get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &seconds) < 0)
        return 0;
    return qint64(seconds * 1000 + 0.5);
}

// Also runs the stall timer: entering StalledMedia starts it, and a change to another status stops
// it. A repeated report of the same status returns early and so does not extend the time-out.
void AVPlayerPrivate::setStatus(MediaStatus s)
{
    if (status == s)
        return;
    status = s;
    if (s == StalledMedia && interruptOnTimeout && interruptTimeout > 0)
        stallTimer->start(int(qMin<qint64>(interruptTimeout, INT_MAX)));
    else
        stallTimer->stop();
    emit q->mediaStatusChanged(s);
}

void AVPlayerPrivate::onStallTimeout()
{
    // stopInternal() leaves status and timer alone, so the timer can still fire after a stop
    // during a stall; expectedEntry is 0 by then.
    if (status != StalledMedia || !mpv || expectedEntry == 0)
        return;
    // The end-of-file event this causes arrives after fail() has cleared the entry, so handle()
    // ignores it.
    api->command_string(mpv, "stop");
    fail(AVError::ReadError, 0, QStringLiteral("no data within the interrupt time-out"));
}

void AVPlayerPrivate::setState(AVPlayer::State s)
{
    if (state == s)
        return;
    state = s;
    emit q->stateChanged(s);
}

void AVPlayerPrivate::fail(AVError::ErrorCode code, int backendCode, const QString &detail)
{
    // Cleared before the signal, so a value other than 0 after it can only come from an open()
    // made by a handler.
    expectedEntry = 0;
    entryActive = false;
    isLoaded = false;
    // The error is told with the status it came in (a stalled stream, say); a handler that
    // opened something else meanwhile keeps what it opened.
    emit q->error(AVError(code, detail, backendCode));
    if (expectedEntry != 0)
        return;
    setStatus(InvalidMedia);
    if (state != AVPlayer::StoppedState) {
        setState(AVPlayer::StoppedState);
        emit q->stopped();
    }
}

void AVPlayerPrivate::clearRenderer()
{
    // One lock covers the flag and the empty frame, so the renderer cannot be exchanged between
    // them. open() turns accepting on again.
    QMutexLocker lock(&slot->mutex);
    slot->accepting = false;
    if (slot->renderer)
        slot->renderer->receive(VideoFrame());
}

void AVPlayerPrivate::trustDefaultCertificates()
{
    // The back end reads its trusted authorities from a file: give it the program's own list,
    // which is the system's plus any the program added, so both verify the same way.
    QList<QSslCertificate> certs = QSslConfiguration::defaultConfiguration().caCertificates();
    if (certs.isEmpty())
        certs = QSslConfiguration::systemCaCertificates();
    QByteArray pem;
    for (const QSslCertificate &cert : qAsConst(certs))
        pem += cert.toPem();
    // The file is written again only when the list has changed. writtenCertificates is set once
    // the back end has taken the path, so a failed attempt is repeated at the next https open.
    if (pem.isEmpty() || pem == writtenCertificates)
        return;
    // Belongs to this object: the directory and the files in it are removed along with the player.
    if (!certDir)
        certDir.reset(new QTemporaryDir);
    if (!certDir->isValid())
        return;
    // A new name each time: the back end may still be reading the previous file.
    const QString path = certDir->filePath(QStringLiteral("ca-%1.pem").arg(++certFileCount));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(pem) != pem.size())
        return;
    // Closing flushes the buffered bytes; the back end must find the whole list when it reads the
    // file.
    out.close();
    if (api->set_property_string(mpv, "tls-ca-file", QFile::encodeName(path).constData()) >= 0)
        writtenCertificates = pem;
}

// True means that the back end took the request, not that the file plays: that is told later by
// loaded() or error(). An empty path returns false without an error signal.
bool AVPlayerPrivate::open(bool start)
{
    // The old picture stays until new frames come. An entry that is open but not started needs no
    // stop here, since "replace" ends it and its events no longer match expectedEntry.
    if (state != AVPlayer::StoppedState)
        stopInternal(false);
    if (file.isEmpty())
        return false;
    if (!mpv) {
        fail(AVError::OpenError, 0,
             api ? QStringLiteral("no media back end") : QStringLiteral("no media back end: ") + mpvLoadError());
        return false;
    }
    if (file.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        trustDefaultCertificates();
    // Every file is opened paused: a start position is applied before the first frame plays.
    setFlag("pause", true);
    {
        QMutexLocker lock(&slot->mutex);
        slot->accepting = true;
    }
    // Without a renderer no video track is selected; setRenderer() turns it on if one is set
    // later.
    api->set_property_string(mpv, "vid", slot->renderer ? "auto" : "no");
    // The back end loops the file itself, so no end of media is reported between the rounds.
    const QByteArray loops = repeat < 0 ? QByteArrayLiteral("inf") : repeat == 0 ? QByteArrayLiteral("no")
                                                                                  : QByteArray::number(repeat);
    // The value counts the extra rounds: 2 plays the file three times.
    api->set_property_string(mpv, "loop-file", loops.constData());
    const QByteArray path = file.toUtf8();
    const char *args[] = {"loadfile", path.constData(), "replace", nullptr};
    mpv_node result;
    // command_ret() is used for its answer, a map that holds the id of the new playlist entry.
    const int err = api->command_ret(mpv, args, &result);
    if (err < 0) {
        fail(AVError::OpenError, err, QString::fromUtf8(api->error_string(err)));
        return false;
    }
    // If the answer has no id, -1 stays and handle() adopts the id of the next file that starts.
    expectedEntry = -1;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < result.u.list->num; ++i) {
            if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0
                && result.u.list->values[i].format == MPV_FORMAT_INT64)
                expectedEntry = result.u.list->values[i].u.int64;
        }
    }
    api->free_node_contents(&result);
    entryActive = false;
    isLoaded = false;
    startOnLoad = start;
    seeking = false;
    position = 0;
    // A negative value lets the first position through, whatever the notify interval is.
    lastNotified = -1;
    // Comes last, so that a handler of the status signal finds the fields of the new entry already
    // set.
    setStatus(LoadingMedia);
    return true;
}

// Needs a loaded file. open() left the back end paused, so lifting the pause is what starts
// playback.
void AVPlayerPrivate::startLoaded()
{
    setFlag("pause", false);
    setState(AVPlayer::PlayingState);
    emit q->started();
}

void AVPlayerPrivate::stopInternal(bool clearPicture)
{
    // Worked out before the fields are cleared. After an end of media with the picture kept it is
    // false, so no stop command takes away the last frame.
    const bool wasActive = expectedEntry != 0 || state != AVPlayer::StoppedState;
    if (mpv && wasActive)
        api->command_string(mpv, "stop");
    expectedEntry = 0;
    entryActive = false;
    isLoaded = false;
    pendingSeek = -1;
    seeking = false;
    if (clearPicture && endAction != MediaEndAction_KeepDisplay)
        clearRenderer();
    if (state != AVPlayer::StoppedState) {
        setState(AVPlayer::StoppedState);
        emit q->stopped();
    }
}

void AVPlayerPrivate::onFileLoaded()
{
    isLoaded = true;
    duration = readDuration();
    setStatus(LoadedMedia);
    emit q->durationChanged(duration);
    emit q->loaded();
    if (pendingSeek >= 0) {
        // The seek command takes seconds as text: 1500 ms becomes "1.500", with a point in every
        // locale.
        const QByteArray target = QByteArray::number(pendingSeek / 1000.0, 'f', 3);
        const char *args[] = {"seek", target.constData(), "absolute+exact", nullptr};
        api->command(mpv, args);
        // The target is shown as the position at once; seeking then keeps time reports from before
        // the jump from overwriting it.
        position = pendingSeek;
        pendingSeek = -1;
        seeking = true;
        restartsSinceSeek = 0;
    }
    if (startOnLoad)
        startLoaded();
}

// Reached through the eof-reached property, as keep-open holds the file open at its end, or
// through an end-of-file event. The entry is cleared first, so that later events of it are
// ignored.
void AVPlayerPrivate::onEndOfMedia()
{
    expectedEntry = 0;
    entryActive = false;
    isLoaded = false;
    seeking = false;
    // The last reported time usually falls a little short: with 9960 of 10000 ms, this reports the
    // full 10000.
    if (duration > 0 && position != duration) {
        position = duration;
        emit q->positionChanged(position);
    }
    setStatus(EndOfMedia);
    if (endAction != MediaEndAction_KeepDisplay) {
        api->command_string(mpv, "stop");
        clearRenderer();
    }
    // With the picture kept the back end stays paused on the last frame until the next open.
    if (state != AVPlayer::StoppedState) {
        setState(AVPlayer::StoppedState);
        emit q->stopped();
    }
}

// Runs on the player's thread. An entry has to pass through start and loaded, in that order,
// before its seeks, positions and stalls count.
void AVPlayerPrivate::handle(const MpvEvent &e)
{
    switch (e.id) {
    case MPV_EVENT_START_FILE:
        if (expectedEntry == -1)
            expectedEntry = e.entryId;
        if (expectedEntry != 0 && e.entryId == expectedEntry)
            entryActive = true;
        return;
    case MPV_EVENT_FILE_LOADED:
        // This check relies on entryActive rather than an id, and lets a file count as loaded
        // once.
        if (entryActive && !isLoaded)
            onFileLoaded();
        return;
    case MPV_EVENT_END_FILE:
        // Replacing a file also ends the previous entry, whose event must not stop the new one. An
        // end for other reasons, such as a stop command, matches no branch below.
        if (!entryActive || e.entryId != expectedEntry)
            return;
        if (e.endReason == MPV_END_FILE_REASON_ERROR)
            fail(codeForBackendError(e.error), e.error, QString::fromUtf8(api->error_string(e.error)));
        else if (e.endReason == MPV_END_FILE_REASON_EOF && isLoaded)
            onEndOfMedia();
        else if (e.endReason == MPV_END_FILE_REASON_EOF)
            fail(AVError::OpenError, 0, QStringLiteral("nothing could be played"));
        return;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (entryActive && isLoaded && seeking) {
            double seconds = 0;
            // After a seek to 60000, a restart at 0 is more than 1000 ms away and is the first, so
            // it is skipped. One at 59960 ends the seek, and so does a second one far off, which
            // keeps seeking from staying set for good.
            if (api->get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds) >= 0) {
                const qint64 now = qint64(seconds * 1000 + 0.5);
                // The restart of the start of playback may come after a seek was asked for:
                // only one near the target, or the next one, ends the seek.
                if (qAbs(now - position) > 1000 && ++restartsSinceSeek < 2)
                    return;
                position = now;
            }
            seeking = false;
            lastNotified = position;
            emit q->positionChanged(position);
            emit q->seekFinished(position);
        }
        return;
    case MPV_EVENT_PROPERTY_CHANGE:
        break;
    default:
        return;
    }
    // A property can also be reported without a value, for instance when it is not available.
    if (!entryActive || !isLoaded || !e.hasValue)
        return;
    switch (e.reply) {
    case TimePos: {
        if (seeking)
            return;
        const qint64 pos = qint64(e.number * 1000 + 0.5);
        position = pos;
        // With an interval of 100 and 1000 reported last, 1040 is held back and 1100 goes out. The
        // absolute difference also lets a jump back through, as when the file loops. The minimum
        // of 1 suppresses repeats of the same position.
        if (lastNotified < 0 || qAbs(pos - lastNotified) >= qMax(1, notifyInterval)) {
            lastNotified = pos;
            emit q->positionChanged(pos);
        }
        return;
    }
    case Duration: {
        const qint64 ms = qint64(e.number * 1000 + 0.5);
        if (ms != duration) {
            duration = ms;
            emit q->durationChanged(ms);
        }
        return;
    }
    case EofReached:
        if (e.flag && state != AVPlayer::StoppedState)
            onEndOfMedia();
        return;
    case PausedForCache:
        // A wait for data starts the stall timer through setStatus(), and its end stops it.
        setStatus(e.flag ? StalledMedia : BufferedMedia);
        return;
    default:
        return;
    }
}

AVPlayer::AVPlayer(QObject *parent) : QObject(parent)
{
    registerTypes();
    // The event thread already starts in here, but its events wait for the event loop, so handle()
    // does not run before d and audio are set.
    d.reset(new AVPlayerPrivate(this));
    d->audio = new AudioOutput(this);
}

AVPlayer::~AVPlayer() = default;

void AVPlayer::setFile(const QString &path) { d->file = path; }
QString AVPlayer::file() const { return d->file; }

bool AVPlayer::load() { return d->open(false); }
bool AVPlayer::isLoaded() const { return d->isLoaded; }

void AVPlayer::setRenderer(VideoRenderer *renderer)
{
    // A renderer belongs to one player at a time, so it leaves its former one first.
    if (renderer && renderer->m_slot && renderer->m_slot != d->slot)
        renderer->detachFromPlayer();
    {
        QMutexLocker lock(&d->slot->mutex);
        if (d->slot->renderer == renderer)
            return;
        d->slot->renderer = renderer;
    }
    if (renderer)
        renderer->m_slot = d->slot;
    // With nothing open this can wait: open() selects the video track itself.
    if (d->mpv && d->expectedEntry != 0)
        d->api->set_property_string(d->mpv, "vid", renderer ? "auto" : "no");
}

VideoRenderer *AVPlayer::renderer() const
{
    QMutexLocker lock(&d->slot->mutex);
    return d->slot->renderer;
}

AudioOutput *AVPlayer::audio() { return d->audio; }

void AVPlayer::setInterruptTimeout(qint64 ms)
{
    // Used twice: by the stall timer from the next stall on, where 0 or less turns it off, and
    // below as the back end's own limit in seconds, 1500 becoming 1.5.
    d->interruptTimeout = ms;
    if (d->mpv) {
        double seconds = ms > 0 ? ms / 1000.0 : 0;
        d->api->set_property(d->mpv, "network-timeout", MPV_FORMAT_DOUBLE, &seconds);
    }
}
qint64 AVPlayer::interruptTimeout() const { return d->interruptTimeout; }
// Governs the stall timer alone; the back end's network time-out stays in force.
void AVPlayer::setInterruptOnTimeout(bool on) { d->interruptOnTimeout = on; }
bool AVPlayer::isInterruptOnTimeout() const { return d->interruptOnTimeout; }
void AVPlayer::setRepeat(int max) { d->repeat = max < 0 ? -1 : max; }
int AVPlayer::repeat() const { return d->repeat; }
void AVPlayer::setMediaEndAction(MediaEndAction action) { d->endAction = action; }
MediaEndAction AVPlayer::mediaEndAction() const { return d->endAction; }

void AVPlayer::setNotifyInterval(int ms)
{
    if (ms == d->notifyInterval)
        return;
    d->notifyInterval = ms;
    emit notifyIntervalChanged();
}
int AVPlayer::notifyInterval() const { return d->notifyInterval; }

void AVPlayer::setTimingEnabled(bool on)
{
    d->timing = on;
    if (!d->mpv)
        return;
    d->setFlag("untimed", !on);
    d->api->set_property_string(d->mpv, "framedrop", on ? "vo" : "no");
}

AVPlayer::State AVPlayer::state() const { return d->state; }
bool AVPlayer::isPlaying() const { return d->state != StoppedState; }
bool AVPlayer::isPaused() const { return d->state == PausedState; }
MediaStatus AVPlayer::mediaStatus() const { return d->status; }
qint64 AVPlayer::position() const { return d->position; }
qint64 AVPlayer::duration() const { return d->duration; }
qreal AVPlayer::speed() const { return d->speed; }

qint64 AVPlayer::droppedFrameCount() const
{
    if (!d->mpv)
        return 0;
    // Both start at 0 and the results are not checked, so a counter that cannot be read adds
    // nothing.
    int64_t vo = 0, decoder = 0;
    d->api->get_property(d->mpv, "frame-drop-count", MPV_FORMAT_INT64, &vo);
    d->api->get_property(d->mpv, "decoder-frame-drop-count", MPV_FORMAT_INT64, &decoder);
    return vo + decoder;
}

void AVPlayer::play(const QString &path)
{
    setFile(path);
    d->open(true);
}

// While playing, none of the cases below fits, and open() starts the file again from the
// beginning.
void AVPlayer::play()
{
    if (d->state == PausedState) {
        pause(false);
        return;
    }
    if (d->state == StoppedState && d->isLoaded) {
        d->startLoaded();
        return;
    }
    if (d->state == StoppedState && d->expectedEntry != 0 && !d->isLoaded) {
        // Still opening (after load()): start as soon as it is open.
        d->startOnLoad = true;
        return;
    }
    d->open(true);
}

// Acts just on a real change between playing and paused, so a stopped player ignores it and
// paused() is not repeated.
void AVPlayer::pause(bool on)
{
    if (on && d->state == PlayingState) {
        d->setFlag("pause", true);
        d->setState(PausedState);
        emit paused(true);
    } else if (!on && d->state == PausedState) {
        d->setFlag("pause", false);
        d->setState(PlayingState);
        emit paused(false);
    }
}

void AVPlayer::togglePause() { pause(d->state == PlayingState); }

void AVPlayer::stop() { d->stopInternal(true); }

void AVPlayer::seek(qint64 ms)
{
    // With a duration of 10000, -5 becomes 0 and 12000 becomes 10000. While the length is unknown
    // there is no upper limit.
    ms = qMax<qint64>(0, ms);
    if (d->isLoaded && d->duration > 0)
        ms = qMin(ms, d->duration);
    if (d->isLoaded && d->state != StoppedState) {
        const QByteArray target = QByteArray::number(ms / 1000.0, 'f', 3);
        const char *args[] = {"seek", target.constData(), "absolute+exact", nullptr};
        // A refused command leaves the position as it was, and no seekFinished() is awaited.
        if (d->api->command(d->mpv, args) >= 0) {
            d->position = ms;
            d->seeking = true;
            d->restartsSinceSeek = 0;
        }
    } else if (d->expectedEntry != 0 || d->isLoaded) {
        // Opening, or opened without playing: taken as the start position.
        if (d->isLoaded && d->mpv) {
            const QByteArray target = QByteArray::number(ms / 1000.0, 'f', 3);
            const char *args[] = {"seek", target.constData(), "absolute+exact", nullptr};
            d->api->command(d->mpv, args);
            d->position = ms;
            d->seeking = true;
            d->restartsSinceSeek = 0;
        } else {
            // Kept until onFileLoaded() applies it; a later call before that replaces it.
            d->pendingSeek = ms;
        }
    }
}

void AVPlayer::setSpeed(qreal speed)
{
    // The lower bound also keeps the values away from 0, where qFuzzyCompare() is of no use.
    speed = qBound<qreal>(0.01, speed, 100.0);
    if (d->mpv) {
        double value = speed;
        d->api->set_property(d->mpv, "speed", MPV_FORMAT_DOUBLE, &value);
    }
    if (qFuzzyCompare(speed, d->speed))
        return;
    d->speed = speed;
    emit speedChanged(speed);
}

} // namespace QtAV
