/*
 * Fills a function table with the recorder's create and destroy calls and exports one C entry that
 * returns it.
 */
#include "ffmpegfilerecorder.h"
#include "pulseaudiocapture.h"
#include "recordermodule.h"

namespace MediaFileRecorder {

namespace {

IMediaFileRecorder *createRecorder() { return new FfmpegFileRecorder; }

// The interface's destructor is protected, so deletion goes through the concrete type.
void destroyRecorder(IMediaFileRecorder *recorder) { delete static_cast<FfmpegFileRecorder *>(recorder); }

IAudioCapture *createCapture(DEV_TYPE kind) { return new PulseAudioCapture(kind); }

void destroyCapture(IAudioCapture *capture) { delete static_cast<PulseAudioCapture *>(capture); }

const RecorderModuleApi kApi = {
    kRecorderModuleVersion, &MR_SetLogCallBack, &createRecorder, &destroyRecorder, &createCapture, &destroyCapture,
};

} // namespace

} // namespace MediaFileRecorder

// C linkage keeps the name unmangled for dlsym.
extern "C" __attribute__((visibility("default"))) const MediaFileRecorder::RecorderModuleApi *tavrin_recorder_module()
{
    return &MediaFileRecorder::kApi;
}
