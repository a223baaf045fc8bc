/*
 * Lets the recording logic run without real devices or encoding. A test sets the results it wants,
 * hands parts() to the object under test, then reads the call log and the noted values. All fakes
 * write into the one RecorderFakes they point back to, so the log shows the order of calls across
 * recorder, captures and grabber. Through the sink pointers kept there a test can deliver frames
 * and sound itself.
 */
#pragma once

#include "iwindowgrabber.h"
#include "mediafilerecorder.h"
#include "pmediafilerecord.h"

#include <QStringList>

#include <memory>

// Stand-ins for the recorder library's objects and the grabber, noting every call in one log.
struct RecorderFakes
{
    // Nothing locks this list, so calls that reach the fakes from several threads must not
    // overlap.
    QStringList calls;
    // The results are read at the moment of the call, so a failure must be set before the step it
    // is meant for; 0 is the default for each.
    int initResult = 0;
    int startResult = 0;
    int micStartResult = 0;
    int speakerStartResult = 0;
    int grabStartResult = 0;
    bool micVolume = false;
    // Destruction is only noted here and in capturesDestroyed. The recorder and captures are
    // members and live until this struct goes.
    bool recorderDestroyed = false;
    int capturesDestroyed = 0;
    MediaFileRecorder::RECORD_INFO initInfo{};
    // Null until a sink is registered. The grabber's is cleared again when it is unregistered, the
    // captures' only if null is registered.
    MediaFileRecorder::IScreenGrabberDataCb *grabSink = nullptr;
    MediaFileRecorder::IAudioCaptureDataCb *micSink = nullptr;
    MediaFileRecorder::IAudioCaptureDataCb *speakerSink = nullptr;
    int grabFrameRate = 0;
    WId grabWindow = 0;

    class Recorder : public MediaFileRecorder::IMediaFileRecorder
    {
    public:
        explicit Recorder(RecorderFakes *f) : m(f) {}
        int Init(const MediaFileRecorder::RECORD_INFO *info) override
        {
            m->calls << QStringLiteral("Init");
            // A copy of the struct, so the test can look at it after the caller's own has gone.
            m->initInfo = *info;
            return m->initResult;
        }
        int Uninit() override { return note(QStringLiteral("Uninit")); }
        int Start() override
        {
            m->calls << QStringLiteral("Start");
            return m->startResult;
        }
        int Stop() override { return note(QStringLiteral("Stop")); }
        int InputVideoFrame(const uint8_t *, const MediaFileRecorder::FRAME_INFO *info) override
        {
            // Only the width goes into the log, which is enough to tell frames of different sizes
            // apart: "video 1280".
            return note(QStringLiteral("video %1").arg(info->width));
        }
        int InputMicAudio(const uint8_t *, int length, int extra) override
        {
            return note(QStringLiteral("mic %1 %2").arg(length).arg(extra));
        }
        int InputSpeakerAudio(const uint8_t *, int length, int extra) override
        {
            return note(QStringLiteral("speaker %1 %2").arg(length).arg(extra));
        }
        void PauseMic() override { note(QStringLiteral("PauseMic")); }
        void ResumeMic() override { note(QStringLiteral("ResumeMic")); }
        bool HasMicVolume() override { return m->micVolume; }
        void ResetMicVolume() override
        {
            note(QStringLiteral("ResetMicVolume"));
            // Cleared as part of the reset, so HasMicVolume answers false until the test sets the
            // flag again.
            m->micVolume = false;
        }
        int DroppedVideoFrames() override { return 0; }

    private:
        int note(const QString &call)
        {
            m->calls << call;
            return 0;
        }
        RecorderFakes *m;
    };

    class Capture : public MediaFileRecorder::IAudioCapture
    {
    public:
        // One class serves both devices; the kind decides which sink, start result and name in the
        // log are used.
        Capture(RecorderFakes *f, MediaFileRecorder::DEV_TYPE kind) : m(f), k(kind) {}
        void RegisterDataCallback(MediaFileRecorder::IAudioCaptureDataCb *sink) override
        {
            (k == MediaFileRecorder::DEV_TYPE_MIC ? m->micSink : m->speakerSink) = sink;
        }
        MediaFileRecorder::DEV_TYPE GetDevType() override { return k; }
        void SetDevice(int index) override { m->calls << QStringLiteral("%1 device %2").arg(name()).arg(index); }
        int Start() override
        {
            m->calls << QStringLiteral("%1 start").arg(name());
            return k == MediaFileRecorder::DEV_TYPE_MIC ? m->micStartResult : m->speakerStartResult;
        }
        void Stop() override { m->calls << QStringLiteral("%1 stop").arg(name()); }
        ~Capture() override = default;

    private:
        QString name() const { return k == MediaFileRecorder::DEV_TYPE_MIC ? QStringLiteral("mic") : QStringLiteral("speaker"); }
        RecorderFakes *m;
        MediaFileRecorder::DEV_TYPE k;
    };

    // Only starting and stopping are logged. Window, frame rate and sink are kept as values, so
    // setting them doesn't show up in the order of calls.
    class Grabber : public MediaFileRecorder::IWindowGrabber
    {
    public:
        explicit Grabber(RecorderFakes *f) : m(f) {}
        int RegisterDataCallback(MediaFileRecorder::IScreenGrabberDataCb *sink) override
        {
            m->grabSink = sink;
            return 0;
        }
        int UnregisterDataCallback(MediaFileRecorder::IScreenGrabberDataCb *) override
        {
            m->grabSink = nullptr;
            return 0;
        }
        int SetWindow(WId window) override
        {
            m->grabWindow = window;
            return 0;
        }
        int SetFrameRate(int fps) override
        {
            m->grabFrameRate = fps;
            return 0;
        }
        int StartGrab() override
        {
            m->calls << QStringLiteral("grab start");
            return m->grabStartResult;
        }
        int StopGrab() override
        {
            m->calls << QStringLiteral("grab stop");
            return 0;
        }

    private:
        RecorderFakes *m;
    };

    // These hold the address of this struct, so a copy of it would go on writing into the first
    // one; use it in place.
    Recorder recorder{this};
    Capture mic{this, MediaFileRecorder::DEV_TYPE_MIC};
    Capture speaker{this, MediaFileRecorder::DEV_TYPE_SPEAKER};

    // The recorder and captures are lent, with destroy functions that merely take note, while the
    // grabber is given away, a new one on each call. This struct must outlive whatever receives
    // the parts, because all of them point back to it.
    MediaFileRecorder::PMediaFileRecord::Parts parts()
    {
        MediaFileRecorder::PMediaFileRecord::Parts p;
        p.recorder = &recorder;
        p.destroyRecorder = [this](MediaFileRecorder::IMediaFileRecorder *) { recorderDestroyed = true; };
        p.grabber = std::make_unique<Grabber>(this);
        p.mic = &mic;
        p.speaker = &speaker;
        p.destroyCapture = [this](MediaFileRecorder::IAudioCapture *) { ++capturesDestroyed; };
        return p;
    }
};
