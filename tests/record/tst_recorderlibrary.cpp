// The recorder library for real: frames and sound from three threads into MP4 and FLV files,
// read back with ffprobe and ffmpeg.

#include "audiodevices.h"
#include "mediafilerecorder.h"
#include "mediatools.h"

#include <QPainter>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <signal.h>

using namespace MediaFileRecorder;
using Clock = std::chrono::steady_clock;

namespace {

const QSize kSource(640, 360);
// Half the source in both directions, so a recording of this size makes the recorder scale;
// kSource as the destination needs no scaling.
const QSize kDestination(320, 180);
constexpr QRgb kLeft = 0xffd02020;
constexpr QRgb kRight = 0xff2040c0;

// The recorder is made by the library and has to go back through DestroyMediaFileRecorder(), not
// delete. The unique_ptr calls this at the end of the scope, so a failed check that returns early
// from a test still releases it.
struct RecorderDeleter
{
    void operator()(IMediaFileRecorder *r) const { DestroyMediaFileRecorder(r); }
};
using RecorderPtr = std::unique_ptr<IMediaFileRecorder, RecorderDeleter>;

// Zeroed first, then filled: the zeros end file_name, because memcpy copies the path without its
// terminator. The path must therefore be shorter than the field. The sound argument switches
// microphone and speaker together.
RECORD_INFO makeInfo(const QString &path, int format, bool video = true, bool sound = true)
{
    RECORD_INFO info;
    std::memset(&info, 0, sizeof info);
    const QByteArray local = path.toLocal8Bit();
    std::memcpy(info.file_name, local.constData(), size_t(local.size()));
    info.enable_video = video;
    info.enable_mic = info.enable_speaker = sound;
    info.video_dst_width = kDestination.width();
    info.video_dst_height = kDestination.height();
    info.video_frame_rate = 25;
    info.file_format = format;
    return info;
}

// BGRX: the left half one colour, the right another, a white bar moving along the top band.
void paintFrame(std::vector<uint8_t> &pixels, int n)
{
    // The bar moves 16 pixels a frame and starts again after 40 frames (640 / 16), or 1.6 s. At 25
    // frames a second it stands at 400 after 1.0 s and near 600 after 1.5 s, which lets a test
    // tell the two moments apart.
    const int barX = (n * 16) % kSource.width();
    for (int y = 0; y < kSource.height(); ++y) {
        for (int x = 0; x < kSource.width(); ++x) {
            QRgb c = x < kSource.width() / 2 ? kLeft : kRight;
            if (y < 40 && x >= barX && x < barX + 32)
                c = 0xffffffff;
            uint8_t *p = &pixels[(size_t(y) * kSource.width() + x) * 4];
            p[0] = qBlue(c);
            p[1] = qGreen(c);
            p[2] = qRed(c);
            p[3] = 0;
        }
    }
}

// 10 ms of a sine tone, stereo.
std::vector<int16_t> toneBlock(double hz, int amplitude, int64_t &phase)
{
    // 480 samples per channel are 10 ms at 48000 Hz; with two interleaved channels of 2-byte
    // samples a block has 1920 bytes. The phase belongs to the caller and runs on from block to
    // block, so the tone has no jump at the seams.
    std::vector<int16_t> block(480 * 2);
    for (int i = 0; i < 480; ++i, ++phase) {
        const auto v = int16_t(amplitude * std::sin(2 * M_PI * hz * double(phase) / 48000));
        block[2 * i] = block[2 * i + 1] = v;
    }
    return block;
}

// Feeds the recorder for the given time at the real pace: frames at 25 per second from one
// thread, a tone in 10 ms blocks from each of two more. control runs on the calling thread with
// the seconds elapsed, every 10 ms.
void feed(IMediaFileRecorder *recorder, double seconds, int micAmplitude = 8000, int speakerAmplitude = 4000,
          const std::function<void(double)> &control = {})
{
    // The three threads and the control loop all measure from this one start. A deadline is the
    // start plus n steps, not the last wake-up plus one step, so a late wake-up is caught up and
    // does not lengthen the recording.
    const auto start = Clock::now();
    const auto end = start + std::chrono::microseconds(int64_t(seconds * 1e6));
    std::thread video([&] {
        std::vector<uint8_t> pixels(size_t(kSource.width()) * kSource.height() * 4);
        const FRAME_INFO info{kSource.width(), kSource.height(), 4, false};
        for (int n = 0;; ++n) {
            const auto at = start + std::chrono::milliseconds(40 * n);
            // Frames begin at 0 and the end is excluded: 2.0 s give frames 0 to 49, the last at
            // 1960 ms.
            if (at >= end)
                break;
            std::this_thread::sleep_until(at);
            paintFrame(pixels, n);
            recorder->InputVideoFrame(pixels.data(), &info);
        }
    });
    auto audio = [&](bool mic) {
        int64_t phase = 0;
        // Blocks begin at n = 1, as 10 ms of sound exist only once they have passed. The end is
        // included, so 2.0 s give 200 blocks, exactly 2 s of sound.
        for (int n = 1;; ++n) {
            const auto at = start + std::chrono::milliseconds(10 * n);
            if (at > end)
                break;
            std::this_thread::sleep_until(at);
            const auto block = toneBlock(mic ? 440 : 880, mic ? micAmplitude : speakerAmplitude, phase);
            const auto *bytes = reinterpret_cast<const uint8_t *>(block.data());
            const int length = int(block.size() * 2);
            if (mic)
                recorder->InputMicAudio(bytes, length, 48000);
            else
                recorder->InputSpeakerAudio(bytes, length, 48000);
        }
    };
    std::thread mic(audio, true);
    std::thread speaker(audio, false);
    // Whatever control calls on the recorder meets input arriving from the other threads at the
    // same time. The test's own variables that it captures are touched on the calling thread alone
    // and need no lock.
    for (int n = 1;; ++n) {
        const auto at = start + std::chrono::milliseconds(10 * n);
        if (at > end)
            break;
        std::this_thread::sleep_until(at);
        if (control)
            control(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // The threads use start, end and the amplitudes by reference, all local to this function, so
    // they must have ended before it returns.
    video.join();
    mic.join();
    speaker.join();
}

// The child of the crash test: records until it is killed, telling the parent once the file has
// some seconds in it.
int recordUntilKilled(const char *path)
{
    RecorderPtr recorder(CreateMediaFileRecorder());
    const RECORD_INFO info = makeInfo(QString::fromLocal8Bit(path), RECORD_FORMAT_MP4);
    if (recorder->Init(&info) != 0 || recorder->Start() != 0)
        return 1;
    feed(recorder.get(), 3.0);
    // Written after 3 s of input, so the parent's kill finds a file with content. Here stdout is a
    // pipe and therefore buffered: without the flush the line would stay in the child while the
    // parent waits for it.
    fputs("recording\n", stdout);
    fflush(stdout);
    feed(recorder.get(), 60);
    // Reached only when nobody has killed the child during the further minute. Like the 1 above,
    // it is a normal exit, which the parent's check for a crash exit does not accept.
    return 2;
}

} // namespace

class TestRecorderLibrary : public QObject
{
    Q_OBJECT
private:
    // Holds the files of all tests and is removed with this object, so tests that write a file
    // must keep their names apart.
    QTemporaryDir m_dir;

private slots:
    // First: the library is loaded by this test's first recorder, after the callback was set.
    void logCallbackReachesTheLibrary()
    {
        // Static, because the callback is handed over as a plain function and its lambda can
        // capture nothing. The mutex lets it run on any thread while the test reads the list.
        static QStringList lines;
        static std::mutex mutex;
        MR_SetLogCallBack([](int level, const wchar_t *text) {
            std::lock_guard<std::mutex> lock(mutex);
            lines << QStringLiteral("%1 %2").arg(level).arg(QString::fromWCharArray(text));
        });
        RecorderPtr recorder(CreateMediaFileRecorder());
        const RECORD_INFO info = makeInfo(m_dir.filePath(QStringLiteral("none.mp4")), RECORD_FORMAT_MP4, false, false);
        QCOMPARE(recorder->Init(&info), -1);
        // Taken off before the list is read, and so that messages from later tests do not end up
        // in it.
        MR_SetLogCallBack(nullptr);
        std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(lines, QStringList{QStringLiteral("3 recorder: nothing to record")});
    }

    void framesAndSoundFromThreeThreads_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("mp4") << int(RECORD_FORMAT_MP4) << kDestination;
        QTest::newRow("flv") << int(RECORD_FORMAT_FLV) << kDestination;
        // Not scaled: another conversion path.
        QTest::newRow("mp4 at the frames' size") << int(RECORD_FORMAT_MP4) << kSource;
    }

    void framesAndSoundFromThreeThreads()
    {
        QFETCH(int, format);
        QFETCH(QSize, size);
        const QString path = m_dir.filePath(QStringLiteral("three%1.%2").arg(size.width()).arg(format == 0 ? "mp4" : "flv"));
        RecorderPtr recorder(CreateMediaFileRecorder());
        RECORD_INFO info = makeInfo(path, format);
        info.video_dst_width = size.width();
        info.video_dst_height = size.height();
        QCOMPARE(recorder->Init(&info), 0);
        QCOMPARE(recorder->Start(), 0);
        feed(recorder.get(), 2.0);
        QCOMPARE(recorder->Stop(), 0);
        QCOMPARE(recorder->Uninit(), 0);
        // At the real pace the queue must not fill; fullQueueDropsFrames() covers the other side.
        // The count can still be read after Uninit().
        QCOMPARE(recorder->DroppedVideoFrames(), 0);

        QCOMPARE(MediaTools::streams(path),
                 QStringList({QStringLiteral("h264,%1,%2").arg(size.width()).arg(size.height()), "aac"}));
        const double seconds = MediaTools::duration(path);
        QVERIFY2(std::abs(seconds - 2.0) < 0.25, qPrintable(QString::number(seconds)));

        const QImage frame = MediaTools::frameAt(path, 1.0, size);
        QVERIFY(!frame.isNull());
        // A quarter and three quarters across are the middles of the two colours; two thirds down
        // is well below the bar's band, the top ninth. At 320 x 180 the points are (80, 120) and
        // (240, 120). The tolerance of 16 allows for the lossy encoding.
        const QPoint left(size.width() / 4, size.height() * 2 / 3);
        const QPoint right(size.width() * 3 / 4, size.height() * 2 / 3);
        QVERIFY2(MediaTools::near(frame.pixel(left), kLeft, 16), qPrintable(QString::number(frame.pixel(left), 16)));
        QVERIFY2(MediaTools::near(frame.pixel(right), kRight, 16), qPrintable(QString::number(frame.pixel(right), 16)));
        // The bar moved: two moments differ in the top band.
        const QImage later = MediaTools::frameAt(path, 1.5, size);
        const QRect band(0, 0, size.width(), size.height() / 9);
        QVERIFY(frame.copy(band) != later.copy(band));

        const QVector<qint16> sound = MediaTools::sound(path);
        // The RMS of a sine is its amplitude / 1.414: 8000 gives about 5657, the speaker's 4000
        // about 2828. The limit of 3000 lies above the speaker's tone alone, so the microphone's
        // must be heard too. The range leaves out the first and last 0.3 s.
        QVERIFY2(MediaTools::rms(sound, 0.3, 1.7) > 3000, qPrintable(QString::number(MediaTools::rms(sound, 0.3, 1.7))));
    }

    // A window of another shape than the frame keeps its shape: a circle stays round, the
    // rest of the frame is black; a window of the frame's shape fills it.
    void framesKeepTheWindowsShape_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("picture"); // where the window lands in the 640 x 360 frame
        // The scale is the smaller of 640 / 640 and 360 / 540, so 2/3: 540 becomes 360 and 640
        // becomes about 426, leaving some 107 black columns on either side. The checks below allow
        // 2 pixels for rounding.
        QTest::newRow("narrower (a classroom of 1280 x 1080)") << QSize(640, 540) << QRect(106, 0, 426, 360);
        // Here the width decides: 640 / 960 is 2/3, 360 becomes 240, and the remaining 120 rows
        // are split into 60 above and 60 below.
        QTest::newRow("wider") << QSize(960, 360) << QRect(0, 60, 640, 240);
        QTest::newRow("the frame's shape, larger") << QSize(1280, 720) << QRect(0, 0, 640, 360);
        QTest::newRow("the frame's shape, smaller, odd height") << QSize(320, 180) << QRect(0, 0, 640, 360);
        QTest::newRow("the frame's size") << QSize(640, 360) << QRect(0, 0, 640, 360);
    }

    void framesKeepTheWindowsShape()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, picture);
        const QSize frameSize(640, 360);
        const QString path = m_dir.filePath(QStringLiteral("shape%1x%2.mp4").arg(window.width()).arg(window.height()));
        RecorderPtr recorder(CreateMediaFileRecorder());
        RECORD_INFO info = makeInfo(path, RECORD_FORMAT_MP4, true, false);
        info.video_dst_width = frameSize.width();
        info.video_dst_height = frameSize.height();
        QCOMPARE(recorder->Init(&info), 0);
        QCOMPARE(recorder->Start(), 0);

        // White, with a red circle in the middle as tall as 80 % of the window.
        QImage drawn(window, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(kLeft));
            const double d = 0.8 * std::min(window.width(), window.height());
            painter.drawEllipse(QPointF(window.width() / 2.0, window.height() / 2.0), d / 2, d / 2);
        }
        // Format_RGB32 has 4 bytes a pixel and no padding between rows, and on a little-endian
        // machine its bytes lie as blue, green, red, unused, the layout paintFrame() makes by
        // hand. So the image's memory can be passed as it is.
        const FRAME_INFO frameInfo{window.width(), window.height(), 4, false};
        const auto start = Clock::now();
        for (int n = 0; n < 25; ++n) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * n));
            QCOMPARE(recorder->InputVideoFrame(drawn.constBits(), &frameInfo), 0);
        }
        QCOMPARE(recorder->Stop(), 0);
        QCOMPARE(recorder->Uninit(), 0);
        QCOMPARE(MediaTools::streams(path),
                 QStringList({QStringLiteral("h264,%1,%2").arg(frameSize.width()).arg(frameSize.height())}));

        const QImage frame = MediaTools::frameAt(path, 0.5, frameSize);
        QVERIFY(!frame.isNull());
        // kLeft has red 208 and green 32. White fails on green and black on red, so the bounds
        // enclose the circle alone.
        const QRect circle = MediaTools::boundsOf(frame, [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 100; });
        QVERIFY(!circle.isEmpty());
        const double roundness = double(circle.width()) / circle.height();
        // A stretched picture would fail by far: 640 x 540 forced into 640 x 360 would make the
        // circle 1.5 times as wide as tall.
        QVERIFY2(std::abs(roundness - 1.0) <= 0.02,
                 qPrintable(QStringLiteral("%1 x %2").arg(circle.width()).arg(circle.height())));
        QVERIFY2(std::abs(circle.center().x() - picture.center().x()) <= 2
                     && std::abs(circle.center().y() - picture.center().y()) <= 2,
                 qPrintable(QStringLiteral("circle at %1,%2").arg(circle.center().x()).arg(circle.center().y())));
        // The window's own corners are white, whatever lies outside them black.
        const QRect inside = picture.adjusted(4, 4, -4, -4);
        // The points lie four pixels in from the edge, since scaling and encoding can blend the
        // outermost ones with the black beside them.
        for (const QPoint &p : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()})
            QVERIFY2(MediaTools::near(frame.pixel(p), 0xffffffff, 24), qPrintable(QString::number(frame.pixel(p), 16)));
        const QRect white = MediaTools::boundsOf(frame, [](QRgb c) { return qGray(c) > 128; });
        QVERIFY2(std::abs(white.left() - picture.left()) <= 2 && std::abs(white.right() - picture.right()) <= 2
                     && std::abs(white.top() - picture.top()) <= 2 && std::abs(white.bottom() - picture.bottom()) <= 2,
                 qPrintable(QStringLiteral("picture %1,%2 %3x%4")
                                .arg(white.x()).arg(white.y()).arg(white.width()).arg(white.height())));
        for (const QPoint &p : {QPoint(picture.left() - 6, picture.center().y()), QPoint(picture.right() + 6, picture.center().y()),
                                QPoint(picture.center().x(), picture.top() - 6), QPoint(picture.center().x(), picture.bottom() + 6)}) {
            // Where the picture reaches the frame's edge there is no bar to look at. In the
            // narrower row the points above and below lie at y = -6 and y = 365 and are skipped,
            // while those at x = 100 and x = 537 are checked.
            if (frame.rect().contains(p))
                QVERIFY2(MediaTools::near(frame.pixel(p), 0xff000000, 24), qPrintable(QString::number(frame.pixel(p), 16)));
        }
    }

    void pausedMicrophoneSpanIsSilent()
    {
        const QString path = m_dir.filePath(QStringLiteral("paused.mp4"));
        RecorderPtr recorder(CreateMediaFileRecorder());
        const RECORD_INFO info = makeInfo(path, RECORD_FORMAT_MP4);
        QCOMPARE(recorder->Init(&info), 0);
        QCOMPARE(recorder->Start(), 0);
        bool paused = false;
        bool resumed = false;
        // The speaker's samples are all zero here, so whatever is heard comes from the microphone.
        // As control runs every 10 ms, the two flags make the pause and the resume happen once
        // each.
        feed(recorder.get(), 2.0, 8000, 0, [&](double t) {
            if (!paused && t >= 0.6) {
                recorder->PauseMic();
                paused = true;
            }
            if (!resumed && t >= 1.4) {
                recorder->ResumeMic();
                resumed = true;
            }
        });
        recorder->Stop();
        QCOMPARE(recorder->Uninit(), 0);

        const QVector<qint16> sound = MediaTools::sound(path);
        const double before = MediaTools::rms(sound, 0.2, 0.5);
        // Measured well inside the pause from 0.6 to 1.4 s; the margins at both ends leave room
        // for buffered sound and for the encoder's blocks.
        const double during = MediaTools::rms(sound, 0.85, 1.3);
        const double after = MediaTools::rms(sound, 1.6, 1.9);
        QVERIFY2(before > 3000 && after > 3000 && during < 30,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(before).arg(during).arg(after)));
    }

    void stoppedSpanLeavesNoGap()
    {
        const QString path = m_dir.filePath(QStringLiteral("suspended.mp4"));
        RecorderPtr recorder(CreateMediaFileRecorder());
        const RECORD_INFO info = makeInfo(path, RECORD_FORMAT_MP4);
        QCOMPARE(recorder->Init(&info), 0);
        QCOMPARE(recorder->Start(), 0);
        feed(recorder.get(), 0.8);
        QCOMPARE(recorder->Stop(), 0);
        // Input while stopped is refused, and the time that passes does not count.
        uint8_t pixels[16] = {};
        const FRAME_INFO frame{2, 2, 4, false};
        QCOMPARE(recorder->InputVideoFrame(pixels, &frame), -1);
        QCOMPARE(recorder->InputMicAudio(pixels, 16, 48000), -1);
        // Had this time counted, the file would last about 2.3 s and not 1.6.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        QCOMPARE(recorder->Start(), 0);
        feed(recorder.get(), 0.8);
        QCOMPARE(recorder->Stop(), 0);
        QCOMPARE(recorder->Uninit(), 0);

        const double seconds = MediaTools::duration(path);
        QVERIFY2(std::abs(seconds - 1.6) < 0.25, qPrintable(QString::number(seconds)));
        const QVector<qint16> sound = MediaTools::sound(path);
        // The second span should begin at about 0.8 s, right after the first. A gap of 0.7 s would
        // fill the range from 0.9 to 1.4 with silence.
        QVERIFY(MediaTools::rms(sound, 0.9, 1.4) > 3000);
    }

    void micVolume()
    {
        const QString path = m_dir.filePath(QStringLiteral("volume.flv"));
        RecorderPtr recorder(CreateMediaFileRecorder());
        const RECORD_INFO info = makeInfo(path, RECORD_FORMAT_FLV, false);
        QCOMPARE(recorder->Init(&info), 0);
        QCOMPARE(recorder->Start(), 0);
        QVERIFY(!recorder->HasMicVolume());
        int64_t phase = 0;
        auto send = [&](int amplitude) {
            const auto block = toneBlock(440, amplitude, phase);
            recorder->InputMicAudio(reinterpret_cast<const uint8_t *>(block.data()), int(block.size() * 2), 48000);
        };
        send(200); // well below the threshold
        QVERIFY(!recorder->HasMicVolume());
        // The speaker's sound is not the microphone's.
        const auto loud = toneBlock(440, 20000, phase);
        recorder->InputSpeakerAudio(reinterpret_cast<const uint8_t *>(loud.data()), int(loud.size() * 2), 48000);
        QVERIFY(!recorder->HasMicVolume());
        send(8000);
        QVERIFY(recorder->HasMicVolume());
        send(0);
        QVERIFY(recorder->HasMicVolume()); // until reset
        recorder->ResetMicVolume();
        send(0);
        QVERIFY(!recorder->HasMicVolume());
        // A paused microphone is not measured either: the same 8000 that raised the flag above
        // leaves it down.
        recorder->PauseMic();
        send(8000);
        QVERIFY(!recorder->HasMicVolume());
        recorder->ResumeMic();
        recorder->Stop();
        QCOMPARE(recorder->Uninit(), 0);
        QCOMPARE(MediaTools::streams(path), QStringList({"aac"}));
    }

    void refusals()
    {
        RecorderPtr recorder(CreateMediaFileRecorder());
        uint8_t pixels[16] = {};
        const FRAME_INFO frame{2, 2, 4, false};
        QCOMPARE(recorder->Start(), -1);
        QCOMPARE(recorder->InputVideoFrame(pixels, &frame), -1);
        QCOMPARE(recorder->Uninit(), -1);
        RECORD_INFO none = makeInfo(m_dir.filePath("none.mp4"), RECORD_FORMAT_MP4, false, false);
        QCOMPARE(recorder->Init(&none), -1);
        RECORD_INFO badFormat = makeInfo(m_dir.filePath("bad.mkv"), 7);
        QCOMPARE(recorder->Init(&badFormat), -1);
        // A folder where the file should be.
        QVERIFY(QDir(m_dir.path()).mkdir("taken.mp4"));
        RECORD_INFO taken = makeInfo(m_dir.filePath("taken.mp4"), RECORD_FORMAT_MP4);
        QCOMPARE(recorder->Init(&taken), -1);
        // Still usable after the refusals; input before Start is refused.
        RECORD_INFO fine = makeInfo(m_dir.filePath("fine.mp4"), RECORD_FORMAT_MP4);
        QCOMPARE(recorder->Init(&fine), 0);
        // An initialised recorder takes no second Init() but keeps the first, as the Start() below
        // shows.
        QCOMPARE(recorder->Init(&fine), -1);
        QCOMPARE(recorder->InputVideoFrame(pixels, &frame), -1);
        QCOMPARE(recorder->Start(), 0);
        const FRAME_INFO wrongDepth{2, 2, 3, false};
        QCOMPARE(recorder->InputVideoFrame(pixels, &wrongDepth), -1);
        QCOMPARE(recorder->InputVideoFrame(pixels, &frame), 0);
        QCOMPARE(recorder->InputMicAudio(pixels, 16, 44100), -1);
        // Uninit() is accepted without a Stop() before it, and the inputs refused above have not
        // spoilt the recording.
        QCOMPARE(recorder->Uninit(), 0);
    }

    void fullQueueDropsFrames()
    {
        const QString path = m_dir.filePath(QStringLiteral("flood.mp4"));
        RecorderPtr recorder(CreateMediaFileRecorder());
        RECORD_INFO info = makeInfo(path, RECORD_FORMAT_MP4, true, false);
        // Nine times the pixels of the source (2073600 to 230400), so scaling and encoding a frame
        // costs far more than handing it over.
        info.video_dst_width = 1920;
        info.video_dst_height = 1080;
        QCOMPARE(recorder->Init(&info), 0);
        QCOMPARE(recorder->Start(), 0);
        // Noise costs the encoder the most and the caller nothing: a few pictures made up front.
        std::vector<std::vector<uint8_t>> noise(4, std::vector<uint8_t>(size_t(kSource.width()) * kSource.height() * 4));
        QRandomGenerator random(7);
        for (auto &pixels : noise)
            random.fillRange(reinterpret_cast<quint32 *>(pixels.data()), pixels.size() / 4);
        const FRAME_INFO frame{kSource.width(), kSource.height(), 4, false};
        // Far faster than any encoder: the caller is never held up, frames are dropped instead.
        int taken = 0;
        const auto start = Clock::now();
        for (int n = 0; n < 400; ++n)
            taken += recorder->InputVideoFrame(noise[size_t(n) % noise.size()].data(), &frame) == 0;
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        recorder->Stop();
        QCOMPARE(recorder->Uninit(), 0);
        QVERIFY2(recorder->DroppedVideoFrames() > 0, qPrintable(QString::number(spent)));
        // A frame is either taken or counted as dropped, so the two must add up to the 400 sent.
        QCOMPARE(taken + recorder->DroppedVideoFrames(), 400);
        QCOMPARE(MediaTools::streams(path), QStringList({"h264,1920,1080"}));
    }

    void capturesWithoutSoundServer()
    {
        // A plain file where the server's socket would be: nothing answers there.
        QFile notASocket(m_dir.filePath(QStringLiteral("pulse-native")));
        QVERIFY(notASocket.open(QIODevice::WriteOnly));
        notASocket.close();
        // Points this process's sound client at the dead path. It is taken back at the end, as
        // later tests and the child process they start would inherit it.
        qputenv("PULSE_SERVER", "unix:" + notASocket.fileName().toLocal8Bit());
        QVERIFY(Platform::audioDevices(Platform::AudioDeviceKind::Input).isEmpty());
        QVERIFY(Platform::audioDevices(Platform::AudioDeviceKind::Output).isEmpty());
        for (const DEV_TYPE kind : {DEV_TYPE_MIC, DEV_TYPE_SPEAKER}) {
            IAudioCapture *capture = CreateAudioCapture(kind);
            QCOMPARE(capture->GetDevType(), kind);
            capture->SetDevice(0); // no such device: the default, which cannot be reached either
            QCOMPARE(capture->Start(), -1);
            capture->Stop();
            DestroyAudioCatpure(capture);
        }
        qunsetenv("PULSE_SERVER");
    }

    void killedMidRecordingLeavesReadableFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("killed.mp4"));
        QProcess child;
        // The child is this same program: main() sees the argument and runs recordUntilKilled() in
        // place of the tests. It has to be a process of its own, because SIGKILL gives it no
        // chance to close the file.
        child.start(QCoreApplication::applicationFilePath(), {"--record-until-killed", path});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readLine(), QByteArray("recording\n"));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        // A return of 1 or 2 from the child would be a normal exit, so this proves that the signal
        // ended it, without Stop() or Uninit() having run.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QCOMPARE(MediaTools::streams(path), QStringList({"h264,320,180", "aac"}));
        const QImage frame = MediaTools::frameAt(path, 1.0, kDestination);
        QVERIFY(!frame.isNull());
        QVERIFY(MediaTools::near(frame.pixel(80, 120), kLeft, 16));
    }
};

int main(int argc, char *argv[])
{
    // Looked at before the test framework gets the arguments, since it would reject the unknown
    // option. The child records without an application object.
    if (argc == 3 && std::strcmp(argv[1], "--record-until-killed") == 0)
        return recordUntilKilled(argv[2]);
    QCoreApplication app(argc, argv);
    TestRecorderLibrary test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recorderlibrary.moc"
