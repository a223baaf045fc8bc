#pragma once

#include <cstddef>
#include <cstdint>

// The media file recorder library: recordings of a window with microphone and speaker sound.

// Receives the library's log lines: level 0 debug, 1 info, 2 warning, 3 error.
// Called from the library's own threads.
typedef void (*MR_LogCallBack)(int level, const wchar_t *text);

// Sets the callback for every later log line of the library; null switches logging off.
void MR_SetLogCallBack(MR_LogCallBack callback);

#include "screengrabberdata.h"

namespace MediaFileRecorder {

// The kind of an audio capture.
enum DEV_TYPE : int32_t { DEV_TYPE_MIC = 0, DEV_TYPE_SPEAKER = 1 };
static_assert(sizeof(DEV_TYPE) == 4, "DEV_TYPE is 32-bit");

enum RecordFileFormat : int32_t { RECORD_FORMAT_MP4 = 0, RECORD_FORMAT_FLV = 1 };

// The parameters of one recording, handed over by address. Callers zero it before filling.
struct RECORD_INFO
{
    char file_name[1024]; // full path in the local 8-bit encoding, NUL-terminated
    bool enable_video;
    bool enable_mic;
    bool enable_speaker;
    uint8_t reserved0;
    int32_t reserved1[4]; // not read
    int32_t video_dst_width;
    int32_t video_dst_height;
    int32_t video_frame_rate; // frames per second the frames come at
    int32_t reserved2;        // not read
    int32_t file_format;      // RecordFileFormat
};

// Callers on the other side of the library rely on this layout byte for byte.
static_assert(sizeof(RECORD_INFO) == 1064, "RECORD_INFO is 1064 bytes");
static_assert(offsetof(RECORD_INFO, enable_video) == 1024, "enable_video at 1024");
static_assert(offsetof(RECORD_INFO, enable_mic) == 1025, "enable_mic at 1025");
static_assert(offsetof(RECORD_INFO, enable_speaker) == 1026, "enable_speaker at 1026");
static_assert(offsetof(RECORD_INFO, reserved1) == 1028, "reserved ints at 1028");
static_assert(offsetof(RECORD_INFO, video_dst_width) == 1044, "video_dst_width at 1044");
static_assert(offsetof(RECORD_INFO, video_dst_height) == 1048, "video_dst_height at 1048");
static_assert(offsetof(RECORD_INFO, video_frame_rate) == 1052, "video_frame_rate at 1052");
static_assert(offsetof(RECORD_INFO, reserved2) == 1056, "reserved int at 1056");
static_assert(offsetof(RECORD_INFO, file_format) == 1060, "file_format at 1060");

// Audio blocks of every capture and every Input*Audio call: interleaved signed 16-bit stereo
// at 48 kHz. The fourth value travelling with a block is its sample rate (0 also means 48000);
// blocks at any other rate are dropped.
constexpr int kAudioSampleRate = 48000;
constexpr int kAudioChannels = 2;
// A microphone counts as having sound once a sample's magnitude passes this (about -30 dBFS).
constexpr int kMicVolumeThreshold = 1036;

// Writes one recording file: H.264 video and AAC sound in MP4 (fragmented, so a file cut short
// stays readable) or FLV.
//  - Video: the frames are converted (BGRX -> yuv420p, BT.601 limited range; box-filtered
//    where the sizes differ) to video_dst_width x video_dst_height on the calling thread into a queue of up to a second of frames, as many of
//    them as fit in kMaxQueuedVideoBytes but never fewer than kMinQueuedFrames; a full queue
//    drops the frame (counted) instead of blocking. The library's own thread encodes with
//    libx264: preset "veryfast", tune "zerolatency", CRF 23, a key frame every two seconds. When
//    libx264 is missing, whichever other H.264 encoder libavcodec has, at 4 Mbit/s; without any,
//    Init fails.
//  - Sound: the native AAC encoder at 48 kHz stereo, 128 kbit/s. Microphone and speaker are
//    mixed; the track follows the same monotonic clock as the video and is silent wherever a
//    source is paused, stopped, missing or quiet.
//  - Time: a monotonic clock that runs only between Start and Stop, so a suspension leaves no
//    gap in the file.
// Init, Uninit, Start, Stop and the microphone controls come from one thread; the three Input
// operations may each come from a thread of their own, also while those run.
class IMediaFileRecorder
{
public:
    // The queue rides out the encoder's slow moments (its threads kept waiting on a busy
    // machine) without holding up the grabber.
    static constexpr int kMinQueuedFrames = 8;
    static constexpr int kMaxQueuedVideoBytes = 64 << 20;

    // Opens the file and the encoders; 0 on success. Needs at least one source.
    virtual int Init(const RECORD_INFO *info) = 0;
    // Drains the encoders and completes the file.
    virtual int Uninit() = 0;
    // Lets the clock run and the input in; 0 on success.
    virtual int Start() = 0;
    // Encodes what came so far and stops the clock; the input is refused until the next Start.
    virtual int Stop() = 0;
    // 0 when the frame was taken, -1 when it was refused or dropped.
    virtual int InputVideoFrame(const uint8_t *pixels, const FRAME_INFO *info) = 0;
    virtual int InputMicAudio(const uint8_t *data, int length, int extra) = 0;
    virtual int InputSpeakerAudio(const uint8_t *data, int length, int extra) = 0;
    // While paused the microphone's blocks are thrown away and its share of the track is silent.
    virtual void PauseMic() = 0;
    virtual void ResumeMic() = 0;
    // A microphone sample above kMicVolumeThreshold came since the last reset.
    virtual bool HasMicVolume() = 0;
    virtual void ResetMicVolume() = 0;

    // Frames dropped because the encoder fell behind, since Init.
    virtual int DroppedVideoFrames() = 0;

protected:
    virtual ~IMediaFileRecorder() = default;
};

// Receives the blocks of an audio capture on the capture's thread.
class IAudioCaptureDataCb
{
public:
    virtual void OnAudioData(const uint8_t *data, int length, DEV_TYPE kind, int extra) = 0;
    virtual ~IAudioCaptureDataCb() = default;
};

// Captures the sound of one device: the microphone kind records a sound source, the speaker kind
// the monitor of an output. Blocks of 10 ms in the format above.
class IAudioCapture
{
public:
    // One sink; null takes it away. Set it while stopped.
    virtual void RegisterDataCallback(IAudioCaptureDataCb *sink) = 0;
    virtual DEV_TYPE GetDevType() = 0;
    // Index in the system's device list of the kind (Platform::audioDevices); an index outside it
    // means the system's default. Takes effect at once when running.
    virtual void SetDevice(int index) = 0;
    // 0 when the capture runs; -1 when the sound server or the device cannot be reached.
    virtual int Start() = 0;
    virtual void Stop() = 0;

protected:
    virtual ~IAudioCapture() = default;
};

// A recording of a window with its sound, as the program drives it: parameters while idle,
// then start, suspend, resume and stop.
class IScreenAudioRecord
{
public:
    virtual int SetRecordInfo(const RECORD_INFO &info) = 0;
    virtual int StartRecord() = 0;
    virtual int SuspendRecord() = 0;
    virtual int ResumeRecord() = 0;
    virtual int StopRecord() = 0;
    virtual ~IScreenAudioRecord() = default;
};

IMediaFileRecorder *CreateMediaFileRecorder();
void DestroyMediaFileRecorder(IMediaFileRecorder *recorder);
IAudioCapture *CreateAudioCapture(DEV_TYPE kind);
void DestroyAudioCatpure(IAudioCapture *capture);

} // namespace MediaFileRecorder
