/*
 * Records pictures and sound into an MP4 or FLV file through FFmpeg. Callers hand in BGRX
 * pictures, which are converted at once and queued, and 16-bit stereo sound, which waits in one
 * FIFO per source; a worker thread encodes both and writes the packets. Timestamps come from a
 * clock that runs only between Start and Stop, so a pause leaves no gap. The order is Init, then
 * Start and Stop as often as wanted, then Uninit, which completes the file. The encoders belong to
 * the worker while it runs and to Stop and Uninit after it is joined.
 */
#include "ffmpegfilerecorder.h"

#include "mrlog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <libyuv/convert.h>
#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace MediaFileRecorder {

namespace {

// Sound is mixed this far behind the clock so that blocks still on their way are not missed.
constexpr int64_t kAudioLatencyUs = 100 * 1000;
// A source more than this far ahead of the track (its clock runs fast) loses its oldest samples.
constexpr size_t kMaxFifoSamples = kAudioSampleRate * kAudioChannels;

QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Counts samples per channel, not interleaved values, and rounds down.
int64_t samplesAt(int64_t us) { return us * kAudioSampleRate / 1000000; }

// Where a picture of w x h goes in a frame of frameW x frameH (both even): as large as fits with
// its own shape, centred. Sides and corners are even so that the half-size colour planes line up.
struct Placement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Compares the two shapes by cross-multiplying, in 64 bits so that large sides do not overflow.
// The side that does not fill the frame is rounded to the nearest whole number, then down to even.
// A 1000 x 563 picture in 1280 x 720 gives wide 720000 and tall 720640, so the width becomes 1279,
// then 1278; x is 1, made even as 0, and the two spare columns end up on the right.
Placement placeKeepingShape(int w, int h, int frameW, int frameH)
{
    Placement p{0, 0, frameW, frameH};
    const int64_t wide = int64_t(w) * frameH;
    const int64_t tall = int64_t(h) * frameW;
    if (wide > tall)
        p.height = int(std::min<int64_t>(frameH, ((tall * 2 / w) + 1) / 2 & ~int64_t(1)));
    else if (wide < tall)
        p.width = int(std::min<int64_t>(frameW, ((wide * 2 / h) + 1) / 2 & ~int64_t(1)));
    // A very flat or narrow picture could round to 0; 2 is the smallest side that still has a
    // colour sample.
    p.width = std::max(p.width, 2);
    p.height = std::max(p.height, 2);
    p.x = ((frameW - p.width) / 2) & ~1;
    p.y = ((frameH - p.height) / 2) & ~1;
    return p;
}

// Paints black the part of one plane outside the rectangle.
void fillOutside(uint8_t *plane, int stride, int planeW, int planeH, int x, int y, int w, int h, uint8_t value)
{
    // The bars above and below span the whole plane, those at the sides only the rectangle's own
    // rows, so no byte is painted twice. The rectangle must lie inside the plane.
    if (y > 0)
        libyuv::SetPlane(plane, stride, planeW, y, value);
    if (y + h < planeH)
        libyuv::SetPlane(plane + size_t(y + h) * size_t(stride), stride, planeW, planeH - y - h, value);
    if (x > 0)
        libyuv::SetPlane(plane + size_t(y) * size_t(stride), stride, x, h, value);
    if (x + w < planeW)
        libyuv::SetPlane(plane + size_t(y) * size_t(stride) + size_t(x + w), stride, planeW - x - w, h, value);
}

} // namespace

FfmpegFileRecorder::FfmpegFileRecorder() = default;

// Uninit also stops a running recording, so destroying the object still completes the file.
FfmpegFileRecorder::~FfmpegFileRecorder()
{
    if (m_inited)
        Uninit();
}

int FfmpegFileRecorder::Init(const RECORD_INFO *info)
{
    if (m_inited || !info)
        return -1;
    // A name that fills the array has no terminator and is refused rather than read past its end.
    const size_t nameLength = strnlen(info->file_name, sizeof info->file_name);
    if (nameLength == 0 || nameLength == sizeof info->file_name) {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: no usable file name"));
        return -1;
    }
    const std::string path(info->file_name, nameLength);
    const bool video = info->enable_video;
    const bool sound = info->enable_mic || info->enable_speaker;
    if (!video && !sound) {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: nothing to record"));
        return -1;
    }
    const char *formatName = nullptr;
    if (info->file_format == RECORD_FORMAT_MP4)
        formatName = "mp4";
    else if (info->file_format == RECORD_FORMAT_FLV)
        formatName = "flv";
    else {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: unknown format, file_format=%1").arg(info->file_format));
        return -1;
    }
    // yuv420p needs even sides.
    m_width = info->video_dst_width & ~1;
    // Clearing the lowest bit rounds down: 1081 becomes 1080.
    m_height = info->video_dst_height & ~1;
    if (video && (m_width < 2 || m_height < 2 || info->video_frame_rate <= 0)) {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: bad picture, width=%1,height=%2,frame_rate=%3")
                                .arg(info->video_dst_width)
                                .arg(info->video_dst_height)
                                .arg(info->video_frame_rate));
        return -1;
    }

    int ret = avformat_alloc_output_context2(&m_format, nullptr, formatName, path.c_str());
    if (ret < 0 || !m_format) {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: no muxer, error=%1").arg(averror(ret)));
        freeAll();
        return -1;
    }
    // The streams must exist before the header is written, and the encoders are opened before the
    // file, so a missing encoder leaves no empty file behind.
    if ((video && !openVideo(info->video_frame_rate)) || (sound && !openAudio())) {
        freeAll();
        return -1;
    }
    ret = avio_open(&m_format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (ret < 0) {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: cannot open the file, error=%1").arg(averror(ret)));
        freeAll();
        return -1;
    }
    AVDictionary *options = nullptr;
    if (info->file_format == RECORD_FORMAT_MP4) {
        // Fragments of about a second: a file cut short by a crash keeps all but the last one.
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", "1000000", 0);
    }
    // Hands each packet on to the file as it is written instead of keeping it in the output
    // buffer.
    m_format->flush_packets = 1;
    ret = avformat_write_header(m_format, &options);
    // Options the muxer did not take stay in the dictionary, so it is freed on success and failure
    // alike.
    av_dict_free(&options);
    if (ret < 0) {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: cannot write the header, error=%1").arg(averror(ret)));
        // Closes the file before it is removed below.
        freeAll();
        std::remove(path.c_str());
        return -1;
    }
    if (video) {
        // One byte of brightness per pixel plus two colour planes of a quarter each: 1280 x 720
        // takes 1382400 bytes. The queue holds up to a second of frames or as many as
        // kMaxQueuedVideoBytes allows, whichever is less, but at least kMinQueuedFrames.
        const size_t frameBytes = size_t(m_width) * size_t(m_height) * 3 / 2;
        m_maxQueued = std::max<size_t>(kMinQueuedFrames,
                                       std::min<size_t>(size_t(info->video_frame_rate), kMaxQueuedVideoBytes / frameBytes));
    }
    m_elapsedBeforeUs = 0;
    m_audioSamplesOut = 0;
    m_lastVideoPts = -1;
    m_dropped = 0;
    m_micVolume = false;
    m_failed = false;
    {
        std::lock_guard<std::mutex> guard(m_audioLock);
        m_micFifo.samples.clear();
        m_speakerFifo.samples.clear();
    }
    // Set last: until then Start, Stop and Uninit refuse to work, and the failure paths above
    // clean up through freeAll on their own.
    m_inited = true;
    mrLog(MR_LOG_INFO, QStringLiteral("recorder: init, format=%1,width=%2,height=%3,video=%4,sound=%5")
                           .arg(QString::fromLatin1(formatName))
                           .arg(m_width)
                           .arg(m_height)
                           .arg(video)
                           .arg(sound));
    return 0;
}

// On failure, whatever was already allocated stays in the members; Init releases it with freeAll.
bool FfmpegFileRecorder::openVideo(int frameRate)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    const bool x264 = codec != nullptr;
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: no H.264 encoder"));
        return false;
    }
    m_videoStream = avformat_new_stream(m_format, nullptr);
    m_video = avcodec_alloc_context3(codec);
    if (!m_videoStream || !m_video)
        return false;
    m_video->width = m_width;
    m_video->height = m_height;
    m_video->pix_fmt = AV_PIX_FMT_YUV420P;
    // Frames carry their arrival time in milliseconds.
    m_video->time_base = AVRational{1, 1000};
    m_video->framerate = AVRational{frameRate, 1};
    // A key frame at least every two seconds at the nominal rate.
    m_video->gop_size = frameRate * 2;
    // Without B-frames, packets leave the encoder in the order the pictures went in.
    m_video->max_b_frames = 0;
    // As many encoder threads as the encoder finds worth it (slices, with zero latency): one
    // thread cannot keep up with 720p at 60 frames per second, and the frames it cannot take
    // in time are dropped.
    m_video->thread_count = 0;
    // The colours libyuv writes, so that players turn them back into the same ones.
    m_video->colorspace = AVCOL_SPC_SMPTE170M;
    m_video->color_range = AVCOL_RANGE_MPEG;
    if (x264) {
        av_opt_set(m_video->priv_data, "preset", "veryfast", 0);
        av_opt_set(m_video->priv_data, "tune", "zerolatency", 0);
        av_opt_set(m_video->priv_data, "crf", "23", 0);
    } else {
        m_video->bit_rate = 4000000;
    }
    // These containers keep the codec's parameter sets in their header instead of in the packets.
    // The flag has an effect only if set before avcodec_open2.
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int ret = avcodec_open2(m_video, codec, nullptr);
    if (ret < 0) {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: cannot open the video encoder, error=%1").arg(averror(ret)));
        return false;
    }
    // Copied after opening, because the encoder fills in its header data only then.
    avcodec_parameters_from_context(m_videoStream->codecpar, m_video);
    m_videoStream->time_base = m_video->time_base;
    mrLog(MR_LOG_INFO, QStringLiteral("recorder: video encoder, name=%1").arg(QString::fromLatin1(codec->name)));
    return true;
}

bool FfmpegFileRecorder::openAudio()
{
    const AVCodec *codec = avcodec_find_encoder_by_name("aac");
    if (!codec) {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: no AAC encoder"));
        return false;
    }
    m_audioStream = avformat_new_stream(m_format, nullptr);
    m_audio = avcodec_alloc_context3(codec);
    if (!m_audioStream || !m_audio)
        return false;
    // Planar floats: each channel has a plane of its own, which is why encodeAudioUpTo writes to
    // data[0] and data[1].
    m_audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_audio->sample_rate = kAudioSampleRate;
    av_channel_layout_default(&m_audio->ch_layout, kAudioChannels);
    m_audio->bit_rate = 128000;
    m_audio->time_base = AVRational{1, kAudioSampleRate};
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = avcodec_open2(m_audio, codec, nullptr);
    if (ret < 0) {
        mrLog(MR_LOG_ERROR, QStringLiteral("recorder: cannot open the audio encoder, error=%1").arg(averror(ret)));
        return false;
    }
    avcodec_parameters_from_context(m_audioStream->codecpar, m_audio);
    m_audioStream->time_base = m_audio->time_base;
    m_audioFrame = av_frame_alloc();
    if (!m_audioFrame)
        return false;
    m_audioFrame->format = m_audio->sample_fmt;
    m_audioFrame->sample_rate = kAudioSampleRate;
    // frame_size is known only once the encoder is open. This one frame is reused for all blocks,
    // and the mix buffers have the same length.
    m_audioFrame->nb_samples = m_audio->frame_size;
    av_channel_layout_copy(&m_audioFrame->ch_layout, &m_audio->ch_layout);
    ret = av_frame_get_buffer(m_audioFrame, 0);
    if (ret < 0)
        return false;
    m_mixLeft.assign(m_audio->frame_size, 0.f);
    m_mixRight.assign(m_audio->frame_size, 0.f);
    return true;
}

// Copes with a half-built recorder, since Init calls it from its failure paths: FFmpeg's free
// functions accept null and reset the pointer they are given. No worker may be running, because
// the encoders and the muxer go away here.
void FfmpegFileRecorder::freeAll()
{
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Freeing resets only the loop's copy of the pointer, so the list must be cleared
        // afterwards.
        for (AVFrame *frame : m_queue)
            av_frame_free(&frame);
        m_queue.clear();
        for (AVFrame *frame : m_freeFrames)
            av_frame_free(&frame);
        m_freeFrames.clear();
    }
    {
        std::lock_guard<std::mutex> guard(m_scaleLock);
        m_unscaled.clear();
        m_unscaled.shrink_to_fit();
    }
    av_frame_free(&m_audioFrame);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    if (m_format) {
        if (m_format->pb)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
        m_format = nullptr;
    }
    // The streams belonged to m_format and went with it; only the pointers are left to reset.
    m_videoStream = nullptr;
    m_audioStream = nullptr;
}

int FfmpegFileRecorder::Uninit()
{
    if (!m_inited)
        return -1;
    Stop();
    encodeQueuedVideo();
    // A null frame drains the encoder, so the packets it still holds reach the file. This has to
    // happen before the trailer is written.
    if (m_video && !m_failed)
        sendFrame(m_video, m_videoStream, nullptr);
    if (m_audio && !m_failed)
        sendFrame(m_audio, m_audioStream, nullptr);
    int ret = 0;
    // After a failed write the trailer is skipped and the result is -1, but everything is still
    // released.
    if (!m_failed) {
        ret = av_write_trailer(m_format);
        if (ret < 0)
            mrLog(MR_LOG_ERROR, QStringLiteral("recorder: cannot complete the file, error=%1").arg(averror(ret)));
    }
    freeAll();
    m_inited = false;
    mrLog(MR_LOG_INFO, QStringLiteral("recorder: uninit, dropped=%1").arg(m_dropped.load()));
    return m_failed || ret < 0 ? -1 : 0;
}

// Sums the finished spans and the one now running. After 5 s of recording, a stop of any length
// and 2 s more, it returns 7 s; while stopped it stands still.
int64_t FfmpegFileRecorder::elapsedUs()
{
    std::lock_guard<std::mutex> guard(m_clockLock);
    int64_t us = m_elapsedBeforeUs;
    if (m_running)
        us += std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_spanStart).count();
    return us;
}

int FfmpegFileRecorder::Start()
{
    if (!m_inited)
        return -1;
    if (m_running)
        return 0;
    {
        // Sound left over from before the stop must not be played into the new span.
        std::lock_guard<std::mutex> guard(m_audioLock);
        m_micFifo.samples.clear();
        m_speakerFifo.samples.clear();
    }
    {
        std::lock_guard<std::mutex> guard(m_clockLock);
        m_spanStart = Clock::now();
        m_running = true;
    }
    {
        // Cleared before the thread is created, or the new worker would see the flag of the last
        // Stop and quit at once.
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_stopThread = false;
    }
    m_thread = std::thread([this] { encodeLoop(); });
    return 0;
}

// Closes the clock span, shuts out further input, lets the worker finish its queue and then
// completes the sound up to the moment of stopping. The file stays open, so Start may follow.
int FfmpegFileRecorder::Stop()
{
    if (!m_inited)
        return -1;
    if (!m_running)
        return 0;
    {
        // The span is added and the flag cleared under one lock, so elapsedUs cannot count the
        // span twice or miss it.
        std::lock_guard<std::mutex> guard(m_clockLock);
        m_elapsedBeforeUs +=
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_spanStart).count();
        m_running = false;
    }
    {
        // Inputs test the running flag again under these locks, so none slips in after this.
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_stopThread = true;
    }
    { std::lock_guard<std::mutex> guard(m_audioLock); }
    // Wakes the worker now instead of after its 20 ms wait.
    m_queueWake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    encodeQueuedVideo();
    // No latency is taken off here, as no more blocks are coming: the track is filled up to the
    // stop time in whole encoder frames, with silence where a source has run dry.
    encodeAudioUpTo(samplesAt(m_elapsedBeforeUs));
    return 0;
}

// Woken by a new picture, by Stop, or after 20 ms. The timeout keeps the sound moving when no
// pictures arrive, as sound input does not wake the worker.
void FfmpegFileRecorder::encodeLoop()
{
    for (;;) {
        bool stop = false;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            m_queueWake.wait_for(lock, std::chrono::milliseconds(20),
                                 [this] { return m_stopThread || !m_queue.empty(); });
            // Read under the lock and acted on only after the queue has been encoded, so pictures
            // queued before the stop are not lost.
            stop = m_stopThread;
        }
        encodeQueuedVideo();
        if (stop)
            return;
        // In the first 100 ms of a recording this is not yet positive and no sound is encoded.
        const int64_t us = elapsedUs() - kAudioLatencyUs;
        if (us > 0)
            encodeAudioUpTo(samplesAt(us));
    }
}

void FfmpegFileRecorder::encodeQueuedVideo()
{
    std::deque<AVFrame *> frames;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Takes the whole queue in one go, so callers can add pictures while the slow encoding
        // runs without the lock.
        frames.swap(m_queue);
    }
    for (AVFrame *frame : frames) {
        if (m_video && !m_failed) {
            // Timestamps must rise strictly. Two pictures in the same millisecond, or two callers
            // overtaking each other, would break that: after 40, a picture stamped 40 or 38
            // becomes 41.
            if (frame->pts <= m_lastVideoPts)
                frame->pts = m_lastVideoPts + 1;
            m_lastVideoPts = frame->pts;
            sendFrame(m_video, m_videoStream, frame);
        }
    }
    std::lock_guard<std::mutex> guard(m_queueLock);
    // Frames come back for reuse even when they were skipped after a failure.
    m_freeFrames.insert(m_freeFrames.end(), frames.begin(), frames.end());
    // What a slow moment of the encoder needed is given back once it has caught up.
    constexpr size_t kKeptWhenIdle = 4;
    if (m_queue.empty()) {
        while (m_freeFrames.size() > kKeptWhenIdle) {
            av_frame_free(&m_freeFrames.back());
            m_freeFrames.pop_back();
        }
    }
}

// Writes whole encoder frames until the next one would end after the given position. Time drives
// it, not input: a source with nothing to give adds silence, so the track keeps pace with the
// pictures.
void FfmpegFileRecorder::encodeAudioUpTo(int64_t samples)
{
    if (!m_audio)
        return;
    const int frameSize = m_audio->frame_size;
    while (!m_failed && m_audioSamplesOut + frameSize <= samples) {
        std::fill(m_mixLeft.begin(), m_mixLeft.end(), 0.f);
        std::fill(m_mixRight.begin(), m_mixRight.end(), 0.f);
        {
            std::lock_guard<std::mutex> guard(m_audioLock);
            for (AudioFifo *fifo : {&m_micFifo, &m_speakerFifo}) {
                // A source that came back after a gap starts where its first block arrived.
                const int64_t offset = std::max<int64_t>(0, fifo->startPos - m_audioSamplesOut);
                // This source starts only after the block, so its samples wait for a later one.
                if (offset >= frameSize)
                    continue;
                // Takes what is there or what fits after the offset, whichever is less. With a
                // frameSize of 1024, m_audioSamplesOut at 2048 and startPos at 2348, the offset is
                // 300 and at most 724 frames are taken; startPos then becomes 3072, the start of
                // the next block.
                const int frames = static_cast<int>(
                    std::min<int64_t>(static_cast<int64_t>(fifo->samples.size() / 2), frameSize - offset));
                for (int i = 0; i < frames; ++i) {
                    m_mixLeft[offset + i] += fifo->samples[2 * i];
                    m_mixRight[offset + i] += fifo->samples[2 * i + 1];
                }
                // Two values per stereo frame.
                fifo->samples.erase(fifo->samples.begin(), fifo->samples.begin() + 2 * frames);
                fifo->startPos = m_audioSamplesOut + offset + frames;
            }
            // Input compares its arrival with this, so it moves under the same lock.
            m_audioFrame->pts = m_audioSamplesOut;
            m_audioSamplesOut += frameSize;
        }
        // The encoder may still hold a reference to the last block's buffer; this gives the frame
        // a new one in that case, so the old samples are not overwritten.
        if (av_frame_make_writable(m_audioFrame) < 0) {
            m_failed = true;
            return;
        }
        auto *left = reinterpret_cast<float *>(m_audioFrame->data[0]);
        auto *right = reinterpret_cast<float *>(m_audioFrame->data[1]);
        for (int i = 0; i < frameSize; ++i) {
            // Sources are added at 16-bit scale and may exceed it together: 30000 + 30000 gives
            // about 1.83, which is cut to 1.
            left[i] = std::clamp(m_mixLeft[i] / 32768.f, -1.f, 1.f);
            right[i] = std::clamp(m_mixRight[i] / 32768.f, -1.f, 1.f);
        }
        sendFrame(m_audio, m_audioStream, m_audioFrame);
    }
}

// Gives the encoder one frame, or null to drain it, and writes the packets that are ready. A
// refused frame is only logged and skipped; a failed write sets m_failed, which ends encoding for
// good.
bool FfmpegFileRecorder::sendFrame(AVCodecContext *codec, AVStream *stream, AVFrame *frame)
{
    int ret = avcodec_send_frame(codec, frame);
    if (ret < 0 && ret != AVERROR_EOF) {
        mrLog(MR_LOG_WARNING, QStringLiteral("recorder: encoder refused a frame, error=%1").arg(averror(ret)));
        return false;
    }
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return false;
    // Normally ends with a negative code meaning that more input is needed or the encoder is
    // drained; neither is an error.
    while ((ret = avcodec_receive_packet(codec, packet)) >= 0) {
        // The muxer may choose its own time base when it writes the header: 500 in units of 1/1000
        // becomes 8000 in units of 1/16000.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, so it can be used again in the
        // next round.
        ret = av_interleaved_write_frame(m_format, packet);
        if (ret < 0) {
            mrLog(MR_LOG_ERROR, QStringLiteral("recorder: write failed, error=%1").arg(averror(ret)));
            m_failed = true;
            break;
        }
    }
    av_packet_free(&packet);
    return !m_failed;
}

// Converts the picture on the caller's thread and leaves only the encoding to the worker. Returns
// 0 once the picture is queued and -1 if it was refused or dropped.
int FfmpegFileRecorder::InputVideoFrame(const uint8_t *pixels, const FRAME_INFO *info)
{
    if (!m_running || !m_video || !pixels || !info)
        return -1;
    if (info->width <= 0 || info->height <= 0 || info->bytes_per_pixel != 4)
        return -1;
    AVFrame *frame = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Tested before the conversion to spare its cost when the picture would be dropped anyway.
        if (m_queue.size() >= m_maxQueued) {
            ++m_dropped;
            return -1;
        }
        if (!m_freeFrames.empty()) {
            // From here on this call owns the frame, and each way out must either queue it or free
            // it.
            frame = m_freeFrames.back();
            m_freeFrames.pop_back();
        }
    }
    // Taken before the conversion, so the time that needs does not shift the picture.
    const int64_t pts = elapsedUs() / 1000;
    if (frame) {
        // The encoder copies what it takes, so this is ours alone; should it not be, a copy.
        if (av_frame_make_writable(frame) < 0) {
            av_frame_free(&frame);
            return -1;
        }
    } else {
        frame = av_frame_alloc();
        if (!frame)
            return -1;
        // Spare frames always have this format and size, as both are fixed in Init and freeAll
        // empties the list.
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = m_width;
        frame->height = m_height;
        if (av_frame_get_buffer(frame, 0) < 0) {
            av_frame_free(&frame);
            return -1;
        }
    }
    // libyuv costs a fraction of swscale's general path, with the same BT.601 limited-range
    // colours. BGRX bytes are its "ARGB", a little-endian word.
    const int stride = info->width * 4;
    bool converted = false;
    if (info->width == m_width && info->height == m_height) {
        converted = libyuv::ARGBToI420(pixels, stride, frame->data[0], frame->linesize[0], frame->data[1],
                                       frame->linesize[1], frame->data[2], frame->linesize[2], m_width, m_height)
            == 0;
    } else {
        // Converted at the window's size, then scaled plane by plane into the frame keeping the
        // window's shape; a window of another shape than the frame gets black bars.
        const Placement place = placeKeepingShape(info->width, info->height, m_width, m_height);
        const int px = place.x;
        const int py = place.y;
        // The colour planes have half the size, so their corner is at half the offset; px and py
        // are even, which makes this exact.
        uint8_t *dstY = frame->data[0] + size_t(py) * size_t(frame->linesize[0]) + size_t(px);
        uint8_t *dstU = frame->data[1] + size_t(py / 2) * size_t(frame->linesize[1]) + size_t(px / 2);
        uint8_t *dstV = frame->data[2] + size_t(py / 2) * size_t(frame->linesize[2]) + size_t(px / 2);
        // Black is 16 in the brightness plane and 128 in both colour planes.
        fillOutside(frame->data[0], frame->linesize[0], m_width, m_height, px, py, place.width, place.height, 16);
        fillOutside(frame->data[1], frame->linesize[1], m_width / 2, m_height / 2, px / 2, py / 2, place.width / 2,
                    place.height / 2, 128);
        fillOutside(frame->data[2], frame->linesize[2], m_width / 2, m_height / 2, px / 2, py / 2, place.width / 2,
                    place.height / 2, 128);
        // m_unscaled is shared by all callers, so the lock covers both the conversion into it and
        // the scaling out of it.
        std::lock_guard<std::mutex> guard(m_scaleLock);
        const int w = info->width;
        const int h = info->height;
        // Rounded up so that an odd last column or row keeps its colour: a 101 x 51 window has
        // colour planes of 51 x 26 and needs 5151 + 2 * 1326 = 7803 bytes.
        const int cw = (w + 1) / 2;
        const int ch = (h + 1) / 2;
        m_unscaled.resize(size_t(w) * size_t(h) + 2 * size_t(cw) * size_t(ch));
        uint8_t *y = m_unscaled.data();
        uint8_t *u = y + size_t(w) * size_t(h);
        uint8_t *v = u + size_t(cw) * size_t(ch);
        converted = libyuv::ARGBToI420(pixels, stride, y, w, u, cw, v, cw, w, h) == 0
            && libyuv::I420Scale(y, w, u, cw, v, cw, w, h, dstY, frame->linesize[0], dstU, frame->linesize[1],
                                 dstV, frame->linesize[2], place.width, place.height, libyuv::kFilterBox)
                == 0;
    }
    if (!converted) {
        av_frame_free(&frame);
        return -1;
    }
    frame->pts = pts;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Tested again because the queue may have filled, or Stop may have run, during the
        // conversion. A picture refused because of Stop is not counted as dropped.
        const bool full = m_queue.size() >= m_maxQueued;
        if (!m_running || full) {
            if (full)
                ++m_dropped;
            av_frame_free(&frame);
            return -1;
        }
        m_queue.push_back(frame);
    }
    m_queueWake.notify_one();
    return 0;
}

// Appends one block to a source's FIFO for encodeAudioUpTo to mix. length is in bytes, and extra
// must be 0 or the recorder's own sample rate, as nothing is resampled.
int FfmpegFileRecorder::inputAudio(AudioFifo &fifo, const uint8_t *data, int length, int extra, bool mic)
{
    if (!m_running || !m_audio || !data || length <= 0)
        return -1;
    if (extra != 0 && extra != kAudioSampleRate)
        return -1;
    // 4099 bytes give 2049 values, cut to 2048, which is 1024 stereo frames.
    const int count = (length / 2) & ~1; // whole stereo frames of 16-bit samples
    // The block is taken to end now, so its first sample lies its own length earlier.
    const int64_t arrival = samplesAt(elapsedUs()) - count / 2;
    std::lock_guard<std::mutex> guard(m_audioLock);
    // Stop clears the flag and then takes this lock once, so a block that passes this test is in
    // the FIFO before the last sound is encoded.
    if (!m_running)
        return -1;
    // Counts as accepted although it is thrown away, and leaves the volume flag alone.
    if (mic && m_micPaused)
        return 0;
    // Only an empty FIFO takes its position from the arrival time; otherwise the block follows the
    // one before, so uneven delivery makes no gaps. Positions already encoded cannot be filled any
    // more, hence the lower limit.
    if (fifo.samples.empty())
        fifo.startPos = std::max(arrival, m_audioSamplesOut);
    bool loud = false;
    for (int i = 0; i < count; ++i) {
        int16_t sample;
        // The bytes need not be aligned for 16-bit access.
        std::memcpy(&sample, data + 2 * i, 2);
        fifo.samples.push_back(sample);
        if (mic && !loud && std::abs(static_cast<int>(sample)) > kMicVolumeThreshold)
            loud = true;
    }
    if (loud)
        m_micVolume = true;
    if (fifo.samples.size() > kMaxFifoSamples) {
        const size_t excess = fifo.samples.size() - kMaxFifoSamples;
        fifo.samples.erase(fifo.samples.begin(), fifo.samples.begin() + static_cast<long>(excess));
        // Moves the start past the removed stereo frames, so the remaining samples keep their
        // place in the track.
        fifo.startPos += static_cast<int64_t>(excess / 2);
    }
    return 0;
}

int FfmpegFileRecorder::InputMicAudio(const uint8_t *data, int length, int extra)
{
    return inputAudio(m_micFifo, data, length, extra, true);
}

int FfmpegFileRecorder::InputSpeakerAudio(const uint8_t *data, int length, int extra)
{
    return inputAudio(m_speakerFifo, data, length, extra, false);
}

void FfmpegFileRecorder::PauseMic()
{
    std::lock_guard<std::mutex> guard(m_audioLock);
    // What came before the pause is still played; only later blocks are thrown away.
    m_micPaused = true;
}

void FfmpegFileRecorder::ResumeMic()
{
    std::lock_guard<std::mutex> guard(m_audioLock);
    // If the FIFO ran empty during the pause, the next block is placed by its arrival time, and
    // the pause stays silent in the track.
    m_micPaused = false;
}

// Stays true once a microphone value has exceeded kMicVolumeThreshold, until ResetMicVolume or the
// next Init.
bool FfmpegFileRecorder::HasMicVolume() { return m_micVolume; }

void FfmpegFileRecorder::ResetMicVolume() { m_micVolume = false; }

// Counts pictures refused because the queue was full, since the last Init; failed conversions are
// not included.
int FfmpegFileRecorder::DroppedVideoFrames() { return m_dropped; }

} // namespace MediaFileRecorder
