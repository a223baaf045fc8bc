// The tests' recorder library: the module entry the program's loader looks up, over a recorder
// and captures that answer as the control says.
#include "recordermodule.h"
#include "testrecorder.h"

// C linkage keeps the names unmangled, so they can be looked up by their plain text, and default
// visibility exports them even when the build hides symbols.
#define TEST_RECORDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace MediaFileRecorder;

// The one state behind all recorders and captures of this library. Tests reach the same object
// through tavrin_test_recorder_control.
TestRecorderControl g_control;

class Recorder final : public IMediaFileRecorder
{
public:
    // Counted here and in the destructor, so a test can tell whether each recorder made was also
    // destroyed.
    Recorder() { ++g_control.recordersAlive; }
    ~Recorder() override { --g_control.recordersAlive; }

    int Init(const RECORD_INFO *info) override
    {
        g_control.setInitInfo(*info);
        g_control.note(QStringLiteral("Init"));
        return g_control.initResult;
    }
    int Uninit() override { return note(QStringLiteral("Uninit")); }
    int Start() override
    {
        g_control.note(QStringLiteral("Start"));
        return g_control.startResult;
    }
    int Stop() override { return note(QStringLiteral("Stop")); }
    int InputVideoFrame(const uint8_t *, const FRAME_INFO *info) override
    {
        // Frames are counted, not logged like the other calls, so a long run of them doesn't bury
        // the order of starts and stops. Still frames count in both numbers.
        ++g_control.videoFrames;
        if (info->still)
            ++g_control.stillFrames;
        return 0;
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
    bool HasMicVolume() override { return g_control.micVolume; }
    void ResetMicVolume() override
    {
        note(QStringLiteral("ResetMicVolume"));
        g_control.micVolume = false;
    }
    int DroppedVideoFrames() override { return 0; }

private:
    // Logs and reports success, for the calls whose result a test can't choose.
    static int note(const QString &call)
    {
        g_control.note(call);
        return 0;
    }
};

class Capture final : public IAudioCapture
{
public:
    explicit Capture(DEV_TYPE kind) : m_kind(kind) { ++g_control.capturesAlive; }
    ~Capture() override
    {
        // The sink goes before the count drops, so a capture counted as gone has left none behind.
        g_control.setSink(m_kind, nullptr);
        --g_control.capturesAlive;
    }

    void RegisterDataCallback(IAudioCaptureDataCb *sink) override { g_control.setSink(m_kind, sink); }
    DEV_TYPE GetDevType() override { return m_kind; }
    void SetDevice(int index) override { g_control.note(QStringLiteral("%1 device %2").arg(name()).arg(index)); }
    int Start() override
    {
        g_control.note(QStringLiteral("%1 start").arg(name()));
        return m_kind == DEV_TYPE_MIC ? g_control.micStartResult : g_control.speakerStartResult;
    }
    void Stop() override { g_control.note(QStringLiteral("%1 stop").arg(name())); }

private:
    QString name() const { return m_kind == DEV_TYPE_MIC ? QStringLiteral("mic") : QStringLiteral("speaker"); }
    DEV_TYPE m_kind;
};

// The program's log callback is ignored.
void setLogCallBack(MR_LogCallBack) {}
IMediaFileRecorder *createRecorder() { return new Recorder; }
// The cast holds because createRecorder makes nothing but this class; a recorder from elsewhere
// must not be passed in. destroyCapture relies on the same.
void destroyRecorder(IMediaFileRecorder *recorder) { delete static_cast<Recorder *>(recorder); }
IAudioCapture *createCapture(DEV_TYPE kind) { return new Capture(kind); }
void destroyCapture(IAudioCapture *capture) { delete static_cast<Capture *>(capture); }

// Filled by position, so the entries must follow the order of the fields in RecorderModuleApi. It
// is static data: the pointer given out stays valid as long as the library is loaded.
const RecorderModuleApi kApi = {
    kRecorderModuleVersion, &setLogCallBack, &createRecorder, &destroyRecorder, &createCapture, &destroyCapture,
};

} // namespace

TEST_RECORDER_EXPORT const MediaFileRecorder::RecorderModuleApi *tavrin_recorder_module() { return &kApi; }

// A second entry, for the tests alone. The pointer must not be used after the library is unloaded.
TEST_RECORDER_EXPORT TestRecorderControl *tavrin_test_recorder_control() { return &g_control; }
