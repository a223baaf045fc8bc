// The room object's device operations over the scripted devices and over this machine's.
#include "audiotests.h"
#include "izoneframe.h"
#include "scripteddevicebackend.h"
#include "zonedevices.h"
#include "wavfile.h"
#include "zoneframedevices.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

using zedur::DeviceKind;
using zedur::ScriptedDeviceBackend;

namespace {

// Tests the room object's device calls by giving it a scripted back end, changing the script and
// comparing the return codes, names, levels and pictures that come out of the room. Each test has
// its own room object, initialised before the back end is installed and destroyed before the test
// lets go of the script. Pictures travel from the script through the room's effects to filters
// that record them on another thread. Further tests feed the picture effects, the WAV reader and
// the level meter directly with small inputs built in memory, and the last one runs on the
// machine's own devices.
void noLog(int, const char *) {}

// The room's init() takes an event receiver, and these tests check no room events, so each handler
// is empty. The override keyword turns a changed signature in the interface into a compile error
// here.
class NullSink : public MultiSdk::IWBZoneEvent
{
public:
    void on_connect_notify(unsigned int, unsigned char, unsigned int, unsigned int, unsigned char) override {}
    void on_disconnect_notify() override {}
    void on_reconnect_notify(unsigned long long) override {}
    void on_add_user(const MultiSdk::UserInfo &) override {}
    void on_del_user(const MultiSdk::UserInfo &) override {}
    void on_open_local_mic_notify() override {}
    void on_close_local_mic_notify() override {}
    void on_open_remote_mic_notify(unsigned int) override {}
    void on_close_remote_mic_notify(unsigned int) override {}
    void on_mic_queue_notify(const unsigned int *, int) override {}
    void on_ctrl_message(unsigned int, unsigned int, unsigned char, const unsigned char *, unsigned short) override {}
    void on_chat_message(unsigned int, unsigned int, unsigned char, const unsigned char *, unsigned short,
                         unsigned int) override {}
    void on_blob_data(unsigned int, unsigned int, unsigned short, unsigned char *, int) override {}
    void on_blob_data_progress(int, unsigned int, unsigned short, int, int) override {}
    void on_room_state_notify(unsigned int, unsigned short, unsigned short) override {}
    void on_room_counter_notify(unsigned int, unsigned int) override {}
    void on_user_mic_state_change(unsigned int, bool) override {}
    void on_user_stage_state_change(unsigned int, bool) override {}
    void on_user_chat_state_change(unsigned int, bool) override {}
    void on_user_kick_state_change(unsigned int, bool) override {}
    void on_user_auth_state_change(unsigned int, bool) override {}
    void on_user_head_state_change(unsigned int, bool) override {}
    void on_user_pen_state_change(unsigned int, bool) override {}
    void on_user_group_state_changed(unsigned int, bool) override {}
    void on_kickout_notify(unsigned int) override {}
    void on_error(unsigned int) override {}
    void on_lock_notify() override {}
    void on_graph_data(unsigned int, const unsigned char *, int) override {}
    void on_graph_sync_data(MultiSdk::SyncStatus, int32_t, const unsigned char *, int) override {}
    void on_publish_notify(unsigned char, const unsigned char *, int) override {}
    void on_state_info(const char *) override {}
    void on_vch_connect_notify(int) override {}
    void on_vch_error_notify(int) override {}
    void on_vch_disconnect_notify() override {}
    void on_vch_start_record(unsigned char, int) override {}
    void on_vch_stop_record(unsigned char) override {}
    void on_vch_start_play(unsigned char, unsigned int) override {}
    void on_vch_stop_play(unsigned char, unsigned int) override {}
    void on_vch_state(unsigned int, unsigned int) override {}
    void on_vch_adjust(unsigned char, unsigned int, int) override {}
    void on_kv_op_notify(MultiSdk::KVOperation, unsigned int, unsigned char *, int) override {}
    void on_kv_sync_notify(MultiSdk::SyncStatus, unsigned int, unsigned char *, int) override {}
    void on_rep_read_notify(int, long long) override {}
    void on_rep_reading(unsigned int) override {}
    void on_rep_playing(unsigned int) override {}
    void on_rep_seeking(unsigned int) override {}
    void on_rep_seek_notify(unsigned int) override {}
    void on_rep_finished_notify() override {}
    void on_atomic_id_notify(unsigned char, unsigned int, unsigned int) override {}
    void on_class_over() override {}
};

// Keeps the middle row of brightness of the pictures it gets and the thread they came on.
class PictureFilter : public MultiSdk::ILocalVideoFilter
{
public:
    // Runs on the room's thread while the test waits on its own, so everything is stored under the
    // lock. The pixels are copied, which lets a test read them after the frame itself is gone.
    void on_local_video(uint8_t, const MultiSdk::VideoFrame &frame) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++count;
        width = frame.width;
        height = frame.height;
        // Rows are stride_y bytes apart, which may be more than the width, so the start of the row
        // is found with the stride and only width bytes are copied. For a height of 216 this is
        // row 108.
        const unsigned char *middle = frame.y + size_t(frame.stride_y) * size_t(frame.height / 2);
        row.assign(middle, middle + frame.width);
        thread = QThread::currentThread();
    }
    std::mutex lock;
    // Atomic, so a test can poll it without taking the lock.
    std::atomic<int> count{0};
    int width = 0;
    int height = 0;
    std::vector<unsigned char> row;
    QThread *thread = nullptr;
};

// Builds one chunk: a four-byte id, the body's length with the lowest byte first, then the body. A
// body of odd length gets one filler byte that the length does not count, so 7 bytes of data are
// stored with length 7 and take 4 + 4 + 7 + 1 = 16 bytes.
QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray out(id, 4);
    const quint32 n = quint32(body.size());
    out += char(n & 0xFF);
    out += char((n >> 8) & 0xFF);
    out += char((n >> 16) & 0xFF);
    out += char((n >> 24) & 0xFF);
    out += body;
    if (body.size() & 1)
        out += '\0';
    return out;
}

// Builds the 16-byte format body, each number with its lowest byte first. The byte rate and the
// frame size are worked out from the other values: two channels of 16 bits at 44100 give 2 * 16 /
// 8 = 4 bytes a frame and 176400 bytes a second. Values are not checked, so rows can ask for
// formats the reader must refuse.
QByteArray pcmFormat(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    QByteArray f(16, '\0');
    auto put16 = [&f](int at, quint16 v) { f[at] = char(v & 0xFF); f[at + 1] = char(v >> 8); };
    auto put32 = [&](int at, quint32 v) { put16(at, quint16(v & 0xFFFF)); put16(at + 2, quint16(v >> 16)); };
    put16(0, tag);
    put16(2, channels);
    put32(4, rate);
    put32(8, rate * channels * bits / 8);
    put16(12, quint16(channels * bits / 8));
    put16(14, bits);
    return f;
}

// The four letters "WAVE" are part of the outer body and so are counted in its length.
QByteArray riff(const QByteArray &chunks) { return chunk("RIFF", QByteArray("WAVE") + chunks); }

// Asks the room for a device name through the call for that kind. The room's return code goes to
// result, which must not be null, and the name is empty when the call fails.
QString nameOf(MultiSdk::IZoneFrame *frame, DeviceKind kind, int index, int *result)
{
    char buffer[128];
    // Filled with a non-zero byte so that a missing end mark shows: leftover 0x7F bytes would then
    // be read as part of the name. strnlen keeps that read inside the buffer.
    std::memset(buffer, 0x7F, sizeof buffer);
    switch (kind) {
    case DeviceKind::Mic: *result = frame->get_mic_name(index, buffer); break;
    case DeviceKind::Speaker: *result = frame->get_speaker_name(index, buffer); break;
    case DeviceKind::Camera: *result = frame->get_camera_name(index, buffer); break;
    }
    return *result == 0 ? QString::fromUtf8(buffer, int(strnlen(buffer, sizeof buffer))) : QString();
}

} // namespace

class TestRoomDevices : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_frame = MultiSdk::create_zone_frame();
        // The room gets a pointer to m_sink, a member of the test object, so it outlives each room
        // made here.
        QCOMPARE(m_frame->init(&m_sink, &noLog, nullptr, 0, nullptr, std::string()), 0);
        m_devices = std::make_shared<ScriptedDeviceBackend>();
        QVERIFY(zedur::set_device_backend(m_frame, m_devices));
    }
    void cleanup()
    {
        // The room goes first, while the script it uses is still held by the test.
        MultiSdk::destroy_zone_frame(m_frame);
        m_frame = nullptr;
        m_devices.reset();
    }

    void namesAndSelection()
    {
        // The empty and the blank name are left out before numbering, so "麦克风 B" is index 1 and
        // not 3.
        m_devices->setDevices(DeviceKind::Mic, {QStringLiteral("Mic A"), QString(), QStringLiteral("  "),
                                                QStringLiteral("麦克风 B")});
        m_devices->setInUse(DeviceKind::Mic, QStringLiteral("麦克风 B"));
        QCOMPARE(m_frame->get_mic_count(), 2); // nameless entries are no devices
        int result = 0;
        QCOMPARE(nameOf(m_frame, DeviceKind::Mic, 1, &result), QStringLiteral("麦克风 B"));
        // Index -1 asks for the device in use, which the script has set to "麦克风 B". Index -2 and
        // index 2, one past the end, are refused.
        QCOMPARE(nameOf(m_frame, DeviceKind::Mic, -1, &result), QStringLiteral("麦克风 B"));
        QCOMPARE(m_frame->get_current_mic(), 1);
        nameOf(m_frame, DeviceKind::Mic, 2, &result);
        QCOMPARE(result, -1);
        nameOf(m_frame, DeviceKind::Mic, -2, &result);
        QCOMPARE(result, -1);
        QCOMPARE(m_frame->get_mic_name(0, nullptr), -1);

        const QByteArray a = QByteArrayLiteral("Mic A");
        QCOMPARE(m_frame->select_mic(a.constData(), a.size()), 0);
        QCOMPARE(m_devices->selected(DeviceKind::Mic), QStringLiteral("Mic A"));
        // Selecting also changes which device is current: the index goes from 1 to 0.
        QCOMPARE(m_frame->get_current_mic(), 0);
        QCOMPARE(m_frame->select_mic("Mic", 3), -1); // a prefix names nothing
        QCOMPARE(m_frame->select_mic(nullptr, 3), -1);
        QCOMPARE(m_frame->select_mic(a.constData(), -1), -1);
        // The name exists, but only among the microphones; each kind is searched in its own list.
        QCOMPARE(m_frame->select_speaker(a.constData(), a.size()), -1);
    }

    // A name longer than the buffer is cut between characters, and the cut name still selects it.
    void longNamesFitTheBuffer()
    {
        const QString long_name = QString(60, QChar(0x00E9)) + QStringLiteral("€€€"); // 120 + 9 bytes
        m_devices->setDevices(DeviceKind::Camera, {long_name});
        int result = 0;
        // One of the 128 bytes is needed for the end mark, leaving 127. The 60 two-byte letters
        // take 120 and two euro signs bring that to 126; a third would need 129.
        const QString shown = nameOf(m_frame, DeviceKind::Camera, 0, &result);
        QCOMPARE(result, 0);
        QVERIFY(shown.toUtf8().size() <= 127);
        QVERIFY(long_name.startsWith(shown));
        QCOMPARE(shown.size(), 62); // the third euro sign would cross byte 127
        const QByteArray bytes = shown.toUtf8();
        // The 126 bytes are matched against the device's name as it was cut for the buffer. That
        // is not a general prefix match, since "Mic" does not select "Mic A".
        QCOMPARE(m_frame->select_camera(bytes.constData(), bytes.size()), 0);
        QCOMPARE(m_devices->selected(DeviceKind::Camera), long_name);
    }

    void volumes()
    {
        // Without a speaker, reading and setting both give -1. With one, 0 to 255 is accepted, and
        // a refused value such as 256 or -1 leaves the earlier 255 in place.
        QCOMPARE(m_frame->get_speaker_volume(), -1);
        QCOMPARE(m_frame->set_speaker_volume(10), -1);
        m_devices->setDevices(DeviceKind::Speaker, {QStringLiteral("S")});
        QCOMPARE(m_frame->get_speaker_volume(), 128);
        QCOMPARE(m_frame->set_speaker_volume(255), 0);
        QCOMPARE(m_frame->get_speaker_volume(), 255);
        QCOMPARE(m_frame->set_speaker_volume(256), -1);
        QCOMPARE(m_frame->set_speaker_volume(-1), -1);
        QCOMPARE(m_frame->get_speaker_volume(), 255);
    }

    void tests()
    {
        QCOMPARE(m_frame->start_mic_test(1), -1); // no microphone
        m_devices->setDevices(DeviceKind::Mic, {QStringLiteral("M")});
        m_devices->setMicLevel(42);
        // The script already holds 42, but the level reads 0 until a test is started.
        QCOMPARE(m_frame->get_mic_level(), quint16(0)); // not under test
        QCOMPARE(m_frame->start_mic_test(1), 0);
        QVERIFY(m_devices->micTestRunning());
        QCOMPARE(m_frame->get_mic_level(), quint16(42));
        QCOMPARE(m_frame->stop_mic_test(), 0);
        QVERIFY(!m_devices->micTestRunning());
        // Stopping a test that is not running is reported as -1.
        QCOMPARE(m_frame->stop_mic_test(), -1);
        // From here the script refuses the test, so start fails although a microphone is present.
        m_devices->setMicTestResult(false);
        QCOMPARE(m_frame->start_mic_test(1), -1);

        m_devices->setDevices(DeviceKind::Speaker, {QStringLiteral("S")});
        QCOMPARE(m_frame->start_speaker_test(nullptr), -1);
        QCOMPARE(m_frame->start_speaker_test("/x/Test.wav"), 0);
        QCOMPARE(m_devices->speakerTestFile(), QStringLiteral("/x/Test.wav"));
        QCOMPARE(m_frame->stop_speaker_test(), 0);
        QVERIFY(m_devices->speakerTestFile().isEmpty());
    }

    // The camera's pictures reach every local filter on the room's thread; a removed filter gets
    // nothing more, and the filter of set_local_video_filter keeps getting them.
    void cameraPicturesReachTheFilters()
    {
        // Both filters are local while the room lives on until cleanup(), so each must be taken
        // out of the room before this function ends.
        PictureFilter main, added;
        m_frame->set_local_video_filter(&main);
        QCOMPARE(m_frame->open_local_camera(384, 216), -1); // no camera
        m_devices->setDevices(DeviceKind::Camera, {QStringLiteral("C")});
        QCOMPARE(m_frame->open_local_camera(0, 216), -1);
        QCOMPARE(m_frame->open_local_camera(384, 216), 0);
        QCOMPARE(m_devices->cameraSize(), QSize(384, 216));
        // Added after the camera was opened, and still expected to get the opening picture.
        QCOMPARE(m_frame->add_local_video_filter(&added), 0);
        QCOMPARE(m_frame->add_local_video_filter(nullptr), -1);
        QTRY_COMPARE(added.count.load(), 1);
        QCOMPARE(added.width, 384);
        QCOMPARE(added.height, 216);
        QVERIFY(added.thread != QThread::currentThread());
        // Compared without waiting: by the time the added filter has its picture, the main one
        // must have its own.
        QCOMPARE(main.count.load(), 1);

        QCOMPARE(m_frame->remove_local_video_filter(&added), 0);
        QCOMPARE(m_frame->remove_local_video_filter(&added), -1);
        m_devices->pushFrame();
        // Waiting for the main filter shows that the second picture has come through the room, so
        // the other filter's count of 1 is not just a picture still on its way.
        QTRY_COMPARE(main.count.load(), 2);
        QCOMPARE(added.count.load(), 1);
        QCOMPARE(m_frame->close_local_camera(), 0);
        QVERIFY(!m_devices->cameraOpen());
        QCOMPARE(m_frame->close_local_camera(), -1);
        m_frame->set_local_video_filter(nullptr);
    }

    void mirrorAndBeauty()
    {
        PictureFilter filter;
        m_devices->setDevices(DeviceKind::Camera, {QStringLiteral("C")});
        m_frame->add_local_video_filter(&filter);
        // Set before the camera opens, so the effect already applies to the opening picture.
        QCOMPARE(m_frame->enable_mirror(true), 0);
        QCOMPARE(m_frame->open_local_camera(64, 8), 0);
        // The filter raises its count before it copies the row, so the block below takes the lock:
        // that waits for the copy to end before the pixels are read.
        QTRY_COMPARE(filter.count.load(), 1);
        {
            // The white bar of the first picture, 16 pixels from the left, is on the right now.
            std::lock_guard<std::mutex> guard(filter.lock);
            QCOMPARE(int(filter.row.front()), 81);
            QCOMPARE(int(filter.row.back()), 235);
            // Mirroring moves pixel x to 63 - x, so a bar over 0..15 lands on 48..63. Pixel 48 is
            // its last white one and pixel 47 is background again.
            QCOMPARE(int(filter.row[64 - 16]), 235);
            QCOMPARE(int(filter.row[64 - 17]), 81);
        }
        // Mirroring is switched off so that the bar's edge is back at its unmirrored place for the
        // smoothing check.
        m_frame->enable_mirror(false);
        m_frame->enable_beauty(true);
        m_devices->pushFrame(); // the bar moved 8 pixels: 8..23
        QTRY_COMPARE(filter.count.load(), 2);
        {
            // Smoothing softens the bar's edge and leaves flat parts alone.
            std::lock_guard<std::mutex> guard(filter.lock);
            // Pixel 3 lies well inside the background and pixel 15 well inside the bar, away from
            // the edges at 8 and 23, so both must keep their exact values. Pixel 8 is the bar's
            // first and has to take on some of the darker side.
            QCOMPARE(int(filter.row[3]), 81);
            QCOMPARE(int(filter.row[15]), 235);
            const int edge = filter.row[8];
            QVERIFY2(edge > 81 && edge < 235, qPrintable(QString::number(edge)));
        }
        // The filter is about to go out of scope, so the room must not keep its pointer.
        m_frame->remove_local_video_filter(&filter);
    }

    // A picture too small or with odd sizes is smoothed and mirrored without reading past it.
    void effectsOnOddPictures_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1 × 1") << 1 << 1;
        QTest::newRow("3 × 3") << 3 << 3;
        QTest::newRow("odd") << 17 << 9;
    }
    void effectsOnOddPictures()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        // The colour planes have half the size, rounded up, so that an odd last column or row
        // still has a sample: 17 × 9 gives 9 × 5, and 1 × 1 gives 1 × 1.
        const int cw = (width + 1) / 2, ch = (height + 1) / 2;
        std::vector<unsigned char> y(size_t(width * height)), u(size_t(cw * ch)), v(size_t(cw * ch));
        // Steps of 7, wrapping at 256, make neighbouring pixels differ, so a row that was not
        // reversed would be noticed.
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<unsigned char>(i * 7);
        MultiSdk::VideoFrame f;
        f.y = y.data();
        f.u = u.data();
        f.v = v.data();
        f.width = width;
        f.height = height;
        // Each stride equals its plane's width, so there is no spare space at the end of a row to
        // hide an access beyond it.
        f.stride_y = width;
        f.stride_u = f.stride_v = cw;
        const std::vector<unsigned char> before = y;
        zedur::ZoneDevices::mirror(f);
        QCOMPARE(int(y[size_t(width - 1)]), int(before[0]));
        // Mirroring twice has to give back the brightness plane byte for byte, the middle column
        // of an odd width included.
        zedur::ZoneDevices::mirror(f);
        QVERIFY(y == before);
        zedur::ZoneDevices::smooth(f);
        QCOMPARE(int(y[0]), int(before[0])); // the border is kept
    }

    // The test keeps its own hold on the old script, which lets it ask after the swap whether the
    // camera was closed. The new script has no devices, hence the count of 0.
    void replacingTheBackEndClosesTheCamera()
    {
        m_devices->setDevices(DeviceKind::Camera, {QStringLiteral("C")});
        QCOMPARE(m_frame->open_local_camera(384, 216), 0);
        QVERIFY(zedur::set_device_backend(m_frame, std::make_shared<ScriptedDeviceBackend>()));
        QVERIFY(!m_devices->cameraOpen());
        QCOMPARE(m_frame->get_camera_count(), 0);
        QVERIFY(!zedur::set_device_backend(nullptr, m_devices));
    }

    void wavFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleBytes");
        // Two channels of 16 bits make 4 bytes a frame. So 8 bytes of data are kept whole, while 7
        // hold one full frame and are cut to 4.
        const QByteArray fmt = chunk("fmt ", pcmFormat(1, 2, 44100, 16));
        QTest::newRow("stereo 16-bit") << riff(fmt + chunk("data", QByteArray(8, 'x'))) << true << 2 << 8;
        QTest::newRow("a partial frame is dropped") << riff(fmt + chunk("data", QByteArray(7, 'x'))) << true << 2 << 4;
        // The 3-byte chunk is followed by a filler byte. A reader that does not skip it would look
        // for the next id one byte too early and miss the format.
        QTest::newRow("odd chunk before the format")
            << riff(chunk("LIST", QByteArray(3, 'l')) + fmt + chunk("data", QByteArray(4, 'x'))) << true << 2 << 4;
        // The same chunks in the wrong order are refused: the format has to be known by the time
        // the data is reached.
        QTest::newRow("data before format") << riff(chunk("data", QByteArray(4, 'x')) + fmt) << false << 0 << 0;
        QTest::newRow("float samples")
            << riff(chunk("fmt ", pcmFormat(3, 1, 8000, 32)) + chunk("data", QByteArray(4, 'x'))) << false << 0 << 0;
        QTest::newRow("no channels")
            << riff(chunk("fmt ", pcmFormat(1, 0, 8000, 16)) + chunk("data", QByteArray(4, 'x'))) << false << 0 << 0;
        QTest::newRow("12-bit") << riff(chunk("fmt ", pcmFormat(1, 1, 8000, 12)) + chunk("data", QByteArray(4, 'x')))
                                << false << 0 << 0;
        QByteArray cut = riff(fmt + chunk("data", QByteArray(8, 'x')));
        // Only 5 of the 8 data bytes remain while the chunk still claims 8. The file is refused,
        // not shortened as a partial frame would be.
        cut.chop(3);
        QTest::newRow("data longer than the file") << cut << false << 0 << 0;
        QTest::newRow("empty data") << riff(fmt + chunk("data", QByteArray())) << false << 0 << 0;
        QTest::newRow("not a wave") << QByteArray("RIFF\4\0\0\0AVI ") << false << 0 << 0;
    }
    void wavFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QFETCH(int, channels);
        QFETCH(int, sampleBytes);
        zedur::WavFile wav;
        QCOMPARE(zedur::WavFile::parse(file, &wav), ok);
        // For a refused file only the return value counts; what is left in wav is not checked.
        if (!ok)
            return;
        QCOMPARE(wav.channels, channels);
        QCOMPARE(wav.samples.size(), sampleBytes);
    }

    // The test sound the build makes is one the speaker test can read.
    void builtTestSound()
    {
        // The sound is looked up beside the test program, so the build has to put it there before
        // this test runs.
        QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/Assets/Sound/Test.wav"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        zedur::WavFile wav;
        QVERIFY(zedur::WavFile::parse(file.readAll(), &wav));
        QCOMPARE(wav.bitsPerSample, 16);
        QVERIFY(wav.samples.size() > wav.sampleRate); // well over a second
    }

    void microphonePeak_data()
    {
        // The level is the largest distance from zero as a percentage of 32768, whatever the sign:
        // -16384 gives 50. The lowest sample, -32768, gives 100 and has no positive counterpart in
        // 16 bits, so its size must be worked out in a wider type.
        QTest::addColumn<QVector<qint16>>("samples");
        QTest::addColumn<int>("level");
        QTest::newRow("silence") << QVector<qint16>{0, 0} << 0;
        QTest::newRow("half") << QVector<qint16>{100, -16384, 200} << 50;
        QTest::newRow("lowest sample") << QVector<qint16>{-32768} << 100;
        QTest::newRow("none") << QVector<qint16>{} << 0;
    }
    void microphonePeak()
    {
        QFETCH(QVector<qint16>, samples);
        QFETCH(int, level);
        QByteArray bytes;
        // Writes each sample with its low byte first. Going through quint16 keeps the sign from
        // being carried along when the high byte is shifted down.
        for (qint16 v : samples) {
            bytes += char(quint16(v) & 0xFF);
            bytes += char(quint16(v) >> 8);
        }
        // In the "none" row this is the only byte, so the reader gets input that is not empty but
        // holds no whole sample, and must return 0.
        bytes += char(0x7F); // a lone byte at the end is no sample
        QCOMPARE(int(zedur::MicLoop::peakLevel(bytes)), level);
    }

    // This machine has no sound server and no camera: every list is empty and nothing opens.
    void systemDevicesHere()
    {
        // A null back end is accepted and stands for the machine's own devices, whereas a null
        // room object is refused.
        QVERIFY(zedur::set_device_backend(m_frame, nullptr));
        QCOMPARE(m_frame->get_mic_count(), 0);
        QCOMPARE(m_frame->get_speaker_count(), 0);
        QCOMPARE(m_frame->get_camera_count(), 0);
        int result = 0;
        // Index -1 fails as well when no device is in use, so callers cannot count on it to give a
        // name.
        nameOf(m_frame, DeviceKind::Speaker, -1, &result);
        QCOMPARE(result, -1);
        QCOMPARE(m_frame->get_speaker_volume(), -1);
        QCOMPARE(m_frame->start_mic_test(1), -1);
        QCOMPARE(m_frame->start_speaker_test("/nowhere/Test.wav"), -1);
        QCOMPARE(m_frame->open_local_camera(384, 216), -1);
    }

private:
    NullSink m_sink;
    // Made and destroyed through the library's own functions in init() and cleanup(), so it is a
    // plain pointer and must not be deleted here.
    MultiSdk::IZoneFrame *m_frame = nullptr;
    std::shared_ptr<ScriptedDeviceBackend> m_devices;
};

QTEST_MAIN(TestRoomDevices)
#include "tst_roomdevices.moc"
