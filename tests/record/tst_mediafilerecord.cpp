// The recorder over the tests' recorder library, loaded as the program loads its own, and the
// real window grabber on a window of the display.
#include "pmediafilerecord.h"
#include "usetestrecorder.h"

#include <QPainter>
#include <QWidget>
#include <QtTest>

#include <cstring>

using namespace MediaFileRecorder;

namespace {

// Builds a request with video, microphone and speaker all on. Zeroing the struct first gives the
// fields not set here a known value and ends file_name: strncpy copies at most size - 1 bytes, so
// the last byte stays 0 even when the path is too long.
RECORD_INFO info(const char *path = "/rec/Math_20240305140709.mp4", int width = 1280, int height = 720,
                 int fps = 25)
{
    RECORD_INFO i;
    std::memset(&i, 0, sizeof i);
    std::strncpy(i.file_name, path, sizeof i.file_name - 1);
    i.enable_video = i.enable_mic = i.enable_speaker = true;
    i.video_dst_width = width;
    i.video_dst_height = height;
    i.video_frame_rate = fps;
    i.reserved2 = 3;
    return i;
}

// A window whose picture never changes.
class StillWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x1e, 0x3c, 0xc8));
    }
};

// One check of the microphone, as its timer's timeout runs it.
void fire(QTimer *timer) { QMetaObject::invokeMethod(timer, "timeout"); }

} // namespace

// The recording tests share one test recorder and one window. Each of them drives a
// PMediaFileRecord of its own and compares the log of calls that reached the library, so a test
// that cares about one step resets the log just before it.
class TestMediaFileRecord : public QObject
{
    Q_OBJECT
private:
    TestRecorderControl *m_recorder = nullptr;
    StillWindow m_window;

    QStringList calls() const { return m_recorder->calls(); }
    WId window() { return m_window.winId(); }
    // Takes the first QTimer found below the record, which works as long as the microphone check
    // is its only timer.
    static QTimer *micCheck(PMediaFileRecord &record) { return record.findChild<QTimer *>(); }

private slots:
    void initTestCase()
    {
        m_recorder = useTestRecorder();
        QVERIFY(m_recorder);
        m_window.setGeometry(40, 40, 320, 180);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }
    // Runs before every test function and every data row, so no row inherits the failures or the
    // call log of the one before.
    void init() { m_recorder->reset(); }

    // The result codes for failing parts are bits that add up: grabber 4, microphone 8, speaker
    // 0x10, Init 0x20, Start 0x40. Both sound parts failing give 0x18, microphone and Init 0x28.
    // Without sound or picture the recording still runs; a failed Init or Start ends it. Refused
    // settings give 2.
    void startResults_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("fps");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("failing"); // which parts fail to start
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<int>("wantWidth");
        QTest::addColumn<int>("wantHeight");

        const QByteArray path("/r/a.mp4");
        QTest::newRow("all start") << path << 1280 << 720 << 25 << true << QString() << 0 << true << 1280 << 720;
        QTest::newRow("4-byte path") << QByteArray("/a.x") << 1280 << 720 << 25 << true << QString() << 2 << false << 1280 << 720;
        QTest::newRow("empty path") << QByteArray() << 1280 << 720 << 25 << true << QString() << 2 << false << 1280 << 720;
        QTest::newRow("5-byte path") << QByteArray("/a.xy") << 1280 << 720 << 25 << true << QString() << 0 << true << 1280 << 720;
        // Sizes are rounded down to a multiple of four: 1918 = 4 * 479 + 2 gives 1916, and 1081 =
        // 4 * 270 + 1 gives 1080.
        QTest::newRow("width 1918") << path << 1918 << 1081 << 25 << true << QString() << 0 << true << 1916 << 1080;
        // Four is also the smallest size, so 2, which would round down to 0, and -5 both become 4.
        QTest::newRow("width 2") << path << 2 << -5 << 25 << true << QString() << 0 << true << 4 << 4;
        QTest::newRow("frame rate 0") << path << 1280 << 720 << 0 << true << QString() << 2 << false << 1280 << 720;
        QTest::newRow("frame rate -1") << path << 1280 << 720 << -1 << true << QString() << 2 << false << 1280 << 720;
        // With video off neither the rounding nor the rate check applies: 1918 x 0 at rate 0
        // starts and stays as given.
        QTest::newRow("no video: size and rate unchecked")
            << path << 1918 << 0 << 0 << false << QString() << 0 << true << 1918 << 0;
        QTest::newRow("mic fails") << path << 1280 << 720 << 25 << true << QStringLiteral("mic") << 8 << true << 1280 << 720;
        QTest::newRow("speaker fails") << path << 1280 << 720 << 25 << true << QStringLiteral("speaker") << 0x10 << true << 1280 << 720;
        QTest::newRow("no sound server") << path << 1280 << 720 << 25 << true << QStringLiteral("mic speaker") << 0x18 << true << 1280 << 720;
        QTest::newRow("no window to grab") << path << 1280 << 720 << 25 << true << QStringLiteral("grab") << 4 << true << 1280 << 720;
        QTest::newRow("init fails") << path << 1280 << 720 << 25 << true << QStringLiteral("init") << 0x20 << false << 1280 << 720;
        QTest::newRow("mic and init fail") << path << 1280 << 720 << 25 << true << QStringLiteral("mic init") << 0x28 << false << 1280 << 720;
        QTest::newRow("start fails") << path << 1280 << 720 << 25 << true << QStringLiteral("start") << 0x40 << false << 1280 << 720;
    }

    void startResults()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, fps);
        QFETCH(bool, video);
        QFETCH(QString, failing);
        QFETCH(int, result);
        QFETCH(bool, recording);
        QFETCH(int, wantWidth);
        QFETCH(int, wantHeight);

        const bool noWindow = failing.contains(QLatin1String("grab"));
        m_recorder->micStartResult = failing.contains(QLatin1String("mic")) ? -1 : 0;
        m_recorder->speakerStartResult = failing.contains(QLatin1String("speaker")) ? -1 : 0;
        m_recorder->initResult = failing.contains(QLatin1String("init")) ? -1 : 0;
        m_recorder->startResult = failing.contains(QLatin1String("start")) ? -1 : 0;
        PMediaFileRecord record;
        RECORD_INFO i = info(path.constData(), width, height, fps);
        i.enable_video = video;
        QCOMPARE(record.SetRecordInfo(i, noWindow ? WId(0) : window()), 0);

        QCOMPARE(record.StartRecord(), result);
        QCOMPARE(record.IsRecording(), recording);
        QCOMPARE(record.recordInfo().video_dst_width, wantWidth);
        QCOMPARE(record.recordInfo().video_dst_height, wantHeight);
        // Settings are checked before the library is touched, so a refusal leaves the log empty
        // and there is nothing to stop.
        if (result == 2) {
            QVERIFY2(calls().isEmpty(), qPrintable(calls().join(',')));
            return;
        }
        if (recording) {
            QCOMPARE(m_recorder->initInfo().video_dst_width, wantWidth);
            // The window's picture reaches the recorder.
            if (video && !noWindow)
                QTRY_VERIFY(m_recorder->videoFrames > 0);
            // After this the log holds the stop calls alone. A failed start skips this branch and
            // its log still begins with the start calls, which is why the comparison below looks
            // at the tail only.
            m_recorder->reset();
            QCOMPARE(record.StopRecord(), 0);
        }
        // Whatever started is stopped again, and only that; the recorder is stopped and closed.
        QStringList stops;
        if (!failing.contains(QLatin1String("mic")))
            stops << QStringLiteral("mic stop");
        if (!failing.contains(QLatin1String("speaker")))
            stops << QStringLiteral("speaker stop");
        stops << QStringLiteral("Stop") << QStringLiteral("Uninit");
        const QStringList made = calls();
        // For "mic and init fail" the list is speaker stop, Stop, Uninit, so the last three calls
        // must be these in this order: the captures stop before the recorder that takes their
        // sound.
        QCOMPARE(made.mid(made.size() - stops.size()), stops);
        QVERIFY(!record.IsRecording());
        // The grabber was stopped too: the next start finds it free.
        m_recorder->reset();
        // The reset has cleared the failures set for this row, so sound and recorder start this
        // time. Window 0 is still in the record's settings, so a video row without a window gives
        // 4 again.
        QCOMPARE(record.StartRecord(), noWindow && video ? 4 : 0);
        QVERIFY(record.IsRecording());
        QCOMPARE(record.StopRecord(), 0);
    }

    void refusedOperationsChangeNothing()
    {
        PMediaFileRecord record;
        // While idle there is nothing to stop or suspend, hence -1; a resume gives 1, the same
        // value as during a recording below.
        QCOMPARE(record.StopRecord(), -1);
        QCOMPARE(record.SuspendRecord(), -1);
        QCOMPARE(record.ResumeRecord(), 1);
        QCOMPARE(record.SetRecordInfo(info("/rec/first.mp4"), window()), 0);
        QCOMPARE(record.StartRecord(), 0);
        m_recorder->reset();

        QCOMPARE(record.StartRecord(), 1);
        // Neither the new file nor the new size may slip into a running recording; the checks
        // below find the first path and the width of 1280 still in place.
        QCOMPARE(record.SetRecordInfo(info("/rec/second.mp4", 640, 360)), -1);
        QCOMPARE(record.ResumeRecord(), 1);
        QVERIFY2(calls().isEmpty(), qPrintable(calls().join(',')));
        QCOMPARE(QByteArray(record.recordInfo().file_name), QByteArray("/rec/first.mp4"));
        QCOMPARE(record.recordInfo().video_dst_width, 1280);
        QVERIFY(record.IsRecording());

        QCOMPARE(record.StopRecord(), 0);
        QCOMPARE(record.StopRecord(), -1);
        QCOMPARE(record.SetRecordInfo(info("/rec/second.mp4", 640, 360)), 0);
        QCOMPARE(QByteArray(record.recordInfo().file_name), QByteArray("/rec/second.mp4"));
    }

    void suspendAndResume()
    {
        PMediaFileRecord record;
        record.SetRecordInfo(info(), window());
        QCOMPARE(record.StartRecord(), 0);
        m_recorder->reset();

        // Suspending stops the captures and the recorder without Uninit, and the resume further
        // down calls Start without Init. Only StopRecord() at the end brings Uninit, so both spans
        // belong to one Init.
        QCOMPARE(record.SuspendRecord(), 0);
        QCOMPARE(calls(), QStringList({"mic stop", "speaker stop", "Stop"}));
        QVERIFY(!record.IsRecording());
        QCOMPARE(record.SuspendRecord(), -1);
        m_recorder->reset();
        // Nothing reaches the recorder while suspended, and the microphone is not checked.
        QVERIFY(m_recorder->feed(DEV_TYPE_MIC, 1920, 48000));
        QVERIFY(!micCheck(record)->isActive());
        QVERIFY2(calls().isEmpty(), qPrintable(calls().join(',')));

        m_recorder->micStartResult = -1;
        // A capture that fails on resume counts as it does on start: 8 is returned and the
        // recording runs on without the microphone.
        QCOMPARE(record.ResumeRecord(), 8);
        QCOMPARE(calls(), QStringList({"mic start", "speaker start", "Start"}));
        QVERIFY(record.IsRecording());
        // The grabber runs again.
        QTRY_VERIFY(m_recorder->videoFrames > 0);
        m_recorder->reset();
        QCOMPARE(record.StopRecord(), 0);
        // The microphone did not come back, so it is not stopped again.
        QCOMPARE(calls(), QStringList({"speaker stop", "Stop", "Uninit"}));
    }

    void micCheckTimerRunsOnlyWhileRecording()
    {
        PMediaFileRecord record;
        QTimer *timer = micCheck(record);
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 3000);
        QVERIFY(!timer->isActive());
        record.SetRecordInfo(info(), window());
        record.StartRecord();
        QVERIFY(timer->isActive());
        record.SuspendRecord();
        QVERIFY(!timer->isActive());
        record.ResumeRecord();
        QVERIFY(timer->isActive());
        // A stop leaves it running; its checks do nothing until the next start.
        QSignalSpy lost(&record, &PMediaFileRecord::sigMicVolumeLosted);
        record.StopRecord();
        QVERIFY(timer->isActive());
        m_recorder->reset();
        // 25 checks are more than the 20 silent ones that raise the alarm, so a check that still
        // counted after the stop would show in the spy.
        for (int n = 0; n < 25; ++n)
            fire(timer);
        m_recorder->micVolume = true;
        fire(timer);
        QVERIFY(lost.isEmpty());
        QVERIFY2(calls().isEmpty(), qPrintable(calls().join(',')));
    }

    void routesFramesAndSound()
    {
        PMediaFileRecord record;
        QVERIFY(m_recorder->feed(DEV_TYPE_MIC, 1920, 48000));
        QVERIFY(calls().isEmpty());
        record.SetRecordInfo(info(), window());
        record.StartRecord();
        m_recorder->reset();

        QVERIFY(m_recorder->feed(DEV_TYPE_MIC, 1920, 48000));
        // A rate of 7 is no real sound rate; it shows that length and rate are handed on just as
        // they come.
        QVERIFY(m_recorder->feed(DEV_TYPE_SPEAKER, 960, 7));
        QVERIFY(m_recorder->feed(DEV_TYPE_MIC, 960, 7, 5)); // a kind neither capture is
        QCOMPARE(calls(), QStringList({"mic 1920 48000", "speaker 960 7"}));
        QTRY_VERIFY(m_recorder->videoFrames > 0);
    }

    // The test runs with a short still check (TAVRIN_STILL_SAMPLES): the window's picture never
    // changes, so the grabber soon marks every frame still.
    void imageStilledOncePerStart()
    {
        PMediaFileRecord record;
        // Changed by the lambda on the test's own thread, since the test object is the receiver. A
        // plain int will do for that reason, but the count moves only while events are processed,
        // as QTRY_COMPARE does.
        int stilled = 0;
        // Queued, as the classroom window gets it: the signal comes on the grab thread.
        connect(&record, &PMediaFileRecord::sigImageStilled, this, [&stilled] { ++stilled; });
        record.SetRecordInfo(info(), window());
        QCOMPARE(record.StartRecord(), 0);
        QTRY_COMPARE(stilled, 1);
        // Still frames are recorded all the same, and told only once.
        QTRY_VERIFY(m_recorder->stillFrames > 3);
        // Delivers a second signal that might be waiting in the queue; without this the comparison
        // could pass too early.
        QCoreApplication::processEvents();
        QCOMPARE(stilled, 1);

        record.StopRecord();
        record.StartRecord();
        QTRY_COMPARE(stilled, 2);
    }

    void silentMicrophoneAlarm_data()
    {
        QTest::addColumn<QString>("volumes"); // one letter a check: s silent, v sound
        QTest::addColumn<QList<int>>("alarmsAt"); // check numbers (1-based) after which the signal came

        QTest::newRow("19 silent") << QString(19, QLatin1Char('s')) << QList<int>();
        QTest::newRow("20 silent") << QString(20, QLatin1Char('s')) << QList<int>{20};
        // The count starts over after an alarm, so lasting silence is told again at 40 and 60, not
        // at every check after 20. With a check every 3000 ms that is once a minute.
        QTest::newRow("60 silent") << QString(60, QLatin1Char('s')) << QList<int>{20, 40, 60};
        // Checks 1 to 19 are silent, 20 finds sound, 21 to 40 are silent again: the alarm comes at
        // 40. Had the first 19 been kept, check 21 would have raised it.
        QTest::newRow("sound resets the count")
            << QString(19, QLatin1Char('s')) + QLatin1Char('v') + QString(20, QLatin1Char('s')) << QList<int>{40};
    }

    void silentMicrophoneAlarm()
    {
        QFETCH(QString, volumes);
        QFETCH(QList<int>, alarmsAt);
        PMediaFileRecord record;
        QSignalSpy lost(&record, &PMediaFileRecord::sigMicVolumeLosted);
        record.SetRecordInfo(info(), window());
        record.StartRecord();
        QList<int> got;
        for (int n = 0; n < volumes.size(); ++n) {
            m_recorder->micVolume = volumes.at(n) == QLatin1Char('v');
            // The check runs inside fire() on this thread, so an alarm is in the spy as soon as
            // fire() returns; comparing the counts ties it to check n + 1.
            const int before = lost.count();
            fire(micCheck(record));
            if (lost.count() > before)
                got << n + 1;
            if (volumes.at(n) == QLatin1Char('v'))
                QVERIFY(!m_recorder->micVolume); // reset after a check that found sound
        }
        QCOMPARE(got, alarmsAt);
    }

    void pauseAndDevices()
    {
        PMediaFileRecord record;
        // Works idle and recording alike; the speaker cannot be paused.
        record.SetPaused(DEV_TYPE_MIC, true);
        record.SetPaused(DEV_TYPE_SPEAKER, true);
        QCOMPARE(calls(), QStringList{"PauseMic"});
        record.SetRecordInfo(info(), window());
        record.StartRecord();
        m_recorder->reset();
        record.SetPaused(DEV_TYPE_MIC, false);
        record.SetPaused(DEV_TYPE_SPEAKER, false);
        QCOMPARE(record.ChangeDevice(DEV_TYPE_MIC, "ignored", 2), 0);
        QCOMPARE(record.ChangeDevice(DEV_TYPE_SPEAKER, "", 0), 0);
        QCOMPARE(calls(), QStringList({"ResumeMic", "mic device 2", "speaker device 0"}));
    }

    void destructionStopsARunningRecording()
    {
        {
            PMediaFileRecord record;
            // One recorder and two captures, microphone and speaker, exist as soon as the record
            // is constructed, before it has settings. They live until the block ends.
            QCOMPARE(m_recorder->recordersAlive.load(), 1);
            QCOMPARE(m_recorder->capturesAlive.load(), 2);
            record.SetRecordInfo(info(), window());
            record.StartRecord();
            m_recorder->reset();
        }
        // The destructor makes the same calls in the same order as StopRecord(). After it nothing
        // of the library is left alive, and a feed finds no taker.
        QCOMPARE(calls(), QStringList({"mic stop", "speaker stop", "Stop", "Uninit"}));
        QCOMPARE(m_recorder->recordersAlive.load(), 0);
        QCOMPARE(m_recorder->capturesAlive.load(), 0);
        QVERIFY(!m_recorder->feed(DEV_TYPE_MIC, 1920, 48000));
    }

    void helpers_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("resolution");
        QTest::newRow("0") << 0 << QSize(1920, 1080) << "mp4" << "HD";
        QTest::newRow("1") << 1 << QSize(1280, 720) << "flv" << "SD";
        // Indexes other than 0 and 1 fall back to the larger size but to empty names, so the size
        // alone does not tell a bad index from 0.
        QTest::newRow("2") << 2 << QSize(1920, 1080) << "" << "";
        QTest::newRow("-1") << -1 << QSize(1920, 1080) << "" << "";
    }

    void helpers()
    {
        QFETCH(int, index);
        QFETCH(QSize, size);
        QFETCH(QString, format);
        QFETCH(QString, resolution);
        QCOMPARE(RecordResolutionSize(index), size);
        QCOMPARE(RecordFormatName(index), format);
        QCOMPARE(RecordResolutionName(index), resolution);
    }
};

QTEST_MAIN(TestMediaFileRecord)
#include "tst_mediafilerecord.moc"
