#pragma once

#include "mediafilerecorder.h"

// The recorder's encoders and sound captures live in a library of their own, loaded by the
// program at the first recording: the decoders and the sound server's client then stay out of
// the program's start. This is what that library hands over.
namespace MediaFileRecorder {

constexpr int kRecorderModuleVersion = 1;

struct RecorderModuleApi
{
    int version;
    void (*setLogCallBack)(MR_LogCallBack callback);
    IMediaFileRecorder *(*createRecorder)();
    void (*destroyRecorder)(IMediaFileRecorder *recorder);
    IAudioCapture *(*createCapture)(DEV_TYPE kind);
    void (*destroyCapture)(IAudioCapture *capture);
};

// The one symbol the library exports.
#define TAVRIN_RECORDER_MODULE_ENTRY "tavrin_recorder_module"
// File name of the library, looked for beside the program.
#define TAVRIN_RECORDER_MODULE_FILE "libScreenAudioRecorder.so"
// The environment variable that names another file for it.
constexpr char kRecorderModuleVariable[] = "TAVRIN_RECORDER_LIBRARY";

} // namespace MediaFileRecorder

extern "C" typedef const MediaFileRecorder::RecorderModuleApi *(*TavrinRecorderModuleEntry)();
