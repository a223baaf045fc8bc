#pragma once

#include "mediafilerecorder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;

namespace MediaFileRecorder {

// The recorder of mediafilerecorder.h on FFmpeg's libraries.
class FfmpegFileRecorder : public IMediaFileRecorder
{
public:
    FfmpegFileRecorder();
    ~FfmpegFileRecorder() override;
    FfmpegFileRecorder(const FfmpegFileRecorder &) = delete;
    FfmpegFileRecorder &operator=(const FfmpegFileRecorder &) = delete;

    int Init(const RECORD_INFO *info) override;
    int Uninit() override;
    int Start() override;
    int Stop() override;
    int InputVideoFrame(const uint8_t *pixels, const FRAME_INFO *info) override;
    int InputMicAudio(const uint8_t *data, int length, int extra) override;
    int InputSpeakerAudio(const uint8_t *data, int length, int extra) override;
    void PauseMic() override;
    void ResumeMic() override;
    bool HasMicVolume() override;
    void ResetMicVolume() override;
    int DroppedVideoFrames() override;

private:
    using Clock = std::chrono::steady_clock;

    bool openVideo(int frameRate);
    bool openAudio();
    void freeAll();
    int64_t elapsedUs();
    // Sound of one source waiting to be mixed: interleaved stereo samples, the first of them
    // belonging at startPos on the track.
    struct AudioFifo
    {
        std::deque<int16_t> samples;
        int64_t startPos = 0;
    };
    int inputAudio(AudioFifo &fifo, const uint8_t *data, int length, int extra, bool mic);
    void encodeLoop();
    void encodeQueuedVideo();
    void encodeAudioUpTo(int64_t samples);
    bool sendFrame(AVCodecContext *codec, AVStream *stream, AVFrame *frame);

    // Set by Init and Uninit only, while nothing runs.
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_video = nullptr;
    AVCodecContext *m_audio = nullptr;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    AVFrame *m_audioFrame = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_inited = false;
    bool m_failed = false; // a write failed; later writes are skipped

    // The recording's clock: time spent between Start and Stop.
    std::mutex m_clockLock;
    std::atomic<bool> m_running{false};
    int64_t m_elapsedBeforeUs = 0;
    Clock::time_point m_spanStart;

    // Video input side (the grabber's thread).
    std::mutex m_scaleLock;
    std::vector<uint8_t> m_unscaled; // a frame at the window's size, before it is scaled
    std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    std::deque<AVFrame *> m_queue;
    size_t m_maxQueued = kMinQueuedFrames;
    // Frames the encoder is done with, kept for the next pictures: a new one a frame would cost
    // fresh pages to fault in every time.
    std::vector<AVFrame *> m_freeFrames;
    bool m_stopThread = false;
    std::atomic<int> m_dropped{0};
    int64_t m_lastVideoPts = -1;

    // Audio input side (the captures' threads), samples interleaved stereo.
    std::mutex m_audioLock;
    AudioFifo m_micFifo;
    AudioFifo m_speakerFifo;
    bool m_micPaused = false;
    int64_t m_audioSamplesOut = 0;
    std::atomic<bool> m_micVolume{false};
    std::vector<float> m_mixLeft;
    std::vector<float> m_mixRight;

    std::thread m_thread;
};

} // namespace MediaFileRecorder
