#include "ffmpegfilerecorder.h"
#include "pulseaudiocapture.h"

namespace MediaFileRecorder {

IMediaFileRecorder *CreateMediaFileRecorder() { return new FfmpegFileRecorder; }

void DestroyMediaFileRecorder(IMediaFileRecorder *recorder) { delete static_cast<FfmpegFileRecorder *>(recorder); }

IAudioCapture *CreateAudioCapture(DEV_TYPE kind) { return new PulseAudioCapture(kind); }

void DestroyAudioCatpure(IAudioCapture *capture) { delete static_cast<PulseAudioCapture *>(capture); }

} // namespace MediaFileRecorder
