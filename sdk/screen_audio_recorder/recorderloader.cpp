// The program's side of the recorder: the entry points of mediafilerecorder.h, which load the
// recorder's own library at their first use and hand over to it.

#include "mrlog.h"
#include "recordermodule.h"

#include <QString>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace MediaFileRecorder {

namespace {

std::mutex g_logMutex;
std::atomic<MR_LogCallBack> g_logCallBack{nullptr};
// The library once loaded; it gets every later callback too.
const RecorderModuleApi *g_loaded = nullptr;

std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    std::string s(path, size_t(n));
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? std::string() : s.substr(0, slash);
}

struct Module
{
    const RecorderModuleApi *api = nullptr;
    std::string error;
};

Module load()
{
    Module m;
    const char *override = std::getenv(kRecorderModuleVariable);
    const std::string file = override && *override ? std::string(override)
                                                   : programFolder() + "/" TAVRIN_RECORDER_MODULE_FILE;
    // Local: the encoders' symbols stay out of the lookups of everything loaded later.
    void *library = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        m.error = "recorder library " + file + " could not be loaded: " + (reason ? reason : "unknown reason");
        return m;
    }
    const auto entry = reinterpret_cast<TavrinRecorderModuleEntry>(dlsym(library, TAVRIN_RECORDER_MODULE_ENTRY));
    const RecorderModuleApi *api = entry ? entry() : nullptr;
    if (!api || api->version != kRecorderModuleVersion || !api->setLogCallBack || !api->createRecorder
        || !api->destroyRecorder || !api->createCapture || !api->destroyCapture) {
        m.error = "recorder library " + file + " is not one of this program";
        dlclose(library);
        return m;
    }
    // Kept for the rest of the process: its threads and objects may outlive any one recording.
    m.api = api;
    return m;
}

const RecorderModuleApi *module()
{
    static const Module instance = [] {
        Module m = load();
        if (!m.api) {
            mrLog(MR_LOG_ERROR, QString::fromLocal8Bit(m.error.c_str()));
            return m;
        }
        std::lock_guard<std::mutex> lock(g_logMutex);
        m.api->setLogCallBack(g_logCallBack.load());
        g_loaded = m.api;
        return m;
    }();
    return instance.api;
}

// Stand in when the library cannot be loaded: every operation fails, as the interface reports
// failures, so a recording without its library never seems to run.
class UnavailableRecorder final : public IMediaFileRecorder
{
public:
    int Init(const RECORD_INFO *) override { return -1; }
    int Uninit() override { return -1; }
    int Start() override { return -1; }
    int Stop() override { return -1; }
    int InputVideoFrame(const uint8_t *, const FRAME_INFO *) override { return -1; }
    int InputMicAudio(const uint8_t *, int, int) override { return -1; }
    int InputSpeakerAudio(const uint8_t *, int, int) override { return -1; }
    void PauseMic() override {}
    void ResumeMic() override {}
    bool HasMicVolume() override { return false; }
    void ResetMicVolume() override {}
    int DroppedVideoFrames() override { return 0; }
};

class UnavailableCapture final : public IAudioCapture
{
public:
    explicit UnavailableCapture(DEV_TYPE kind) : m_kind(kind) {}
    void RegisterDataCallback(IAudioCaptureDataCb *) override {}
    DEV_TYPE GetDevType() override { return m_kind; }
    void SetDevice(int) override {}
    int Start() override { return -1; }
    void Stop() override {}

private:
    DEV_TYPE m_kind;
};

UnavailableRecorder g_unavailableRecorder;
UnavailableCapture g_unavailableMic(DEV_TYPE_MIC);
UnavailableCapture g_unavailableSpeaker(DEV_TYPE_SPEAKER);

} // namespace

// The loader's own lines go where the library's go.
void mrLog(int level, const QString &text)
{
    const MR_LogCallBack callback = g_logCallBack.load();
    if (!callback)
        return;
    const std::wstring wide = text.toStdWString();
    callback(level, wide.c_str());
}

IMediaFileRecorder *CreateMediaFileRecorder()
{
    const RecorderModuleApi *api = module();
    return api ? api->createRecorder() : &g_unavailableRecorder;
}

void DestroyMediaFileRecorder(IMediaFileRecorder *recorder)
{
    if (!recorder || recorder == &g_unavailableRecorder)
        return;
    if (const RecorderModuleApi *api = module())
        api->destroyRecorder(recorder);
}

IAudioCapture *CreateAudioCapture(DEV_TYPE kind)
{
    const RecorderModuleApi *api = module();
    if (api)
        return api->createCapture(kind);
    return kind == DEV_TYPE_SPEAKER ? &g_unavailableSpeaker : &g_unavailableMic;
}

void setLogCallBack(MR_LogCallBack callback)
{
    // Setting the callback at the program's start must not load the library.
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logCallBack.store(callback);
    if (g_loaded)
        g_loaded->setLogCallBack(callback);
}

void DestroyAudioCatpure(IAudioCapture *capture)
{
    if (!capture || capture == &g_unavailableMic || capture == &g_unavailableSpeaker)
        return;
    if (const RecorderModuleApi *api = module())
        api->destroyCapture(capture);
}

} // namespace MediaFileRecorder

void MR_SetLogCallBack(MR_LogCallBack callback) { MediaFileRecorder::setLogCallBack(callback); }
