#include "recorderfakes.h"

#include <QtTest>

#include <cstring>

using namespace MediaFileRecorder;

namespace {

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

const FRAME_INFO kMovingFrame{64, 36, 4, false};
const FRAME_INFO kStillFrame{64, 36, 4, true};
const uint8_t kPixels[64 * 36 * 4] = {};

} // namespace

class TestMediaFileRecord : public QObject
{
    Q_OBJECT
private slots:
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
        QTest::newRow("width 1918") << path << 1918 << 1081 << 25 << true << QString() << 0 << true << 1916 << 1080;
        QTest::newRow("width 2") << path << 2 << -5 << 25 << true << QString() << 0 << true << 4 << 4;
        QTest::newRow("frame rate 0") << path << 1280 << 720 << 0 << true << QString() << 2 << false << 1280 << 720;
        QTest::newRow("frame rate -1") << path << 1280 << 720 << -1 << true << QString() << 2 << false << 1280 << 720;
        QTest::newRow("no video: size and rate unchecked")
            << path << 1918 << 0 << 0 << false << QString() << 0 << true << 1918 << 0;
        QTest::newRow("mic fails") << path << 1280 << 720 << 25 << true << QStringLiteral("mic") << 8 << true << 1280 << 720;
        QTest::newRow("speaker fails") << path << 1280 << 720 << 25 << true << QStringLiteral("speaker") << 0x10 << true << 1280 << 720;
        QTest::newRow("no sound server") << path << 1280 << 720 << 25 << true << QStringLiteral("mic speaker") << 0x18 << true << 1280 << 720;
        QTest::newRow("grabber fails") << path << 1280 << 720 << 25 << true << QStringLiteral("grab") << 4 << true << 1280 << 720;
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

        RecorderFakes fakes;
        fakes.micStartResult = failing.contains(QLatin1String("mic")) ? -1 : 0;
        fakes.speakerStartResult = failing.contains(QLatin1String("speaker")) ? -1 : 0;
        fakes.grabStartResult = failing.contains(QLatin1String("grab")) ? -1 : 0;
        fakes.initResult = failing.contains(QLatin1String("init")) ? -1 : 0;
        fakes.startResult = failing.contains(QLatin1String("start")) ? -1 : 0;
        PMediaFileRecord record(fakes.parts());
        RECORD_INFO i = info(path.constData(), width, height, fps);
        i.enable_video = video;
        QCOMPARE(record.SetRecordInfo(i, WId(77)), 0);

        QCOMPARE(record.StartRecord(), result);
        QCOMPARE(record.IsRecording(), recording);
        QCOMPARE(record.recordInfo().video_dst_width, wantWidth);
        QCOMPARE(record.recordInfo().video_dst_height, wantHeight);
        if (result == 2) {
            QVERIFY2(fakes.calls.isEmpty(), qPrintable(fakes.calls.join(',')));
            return;
        }
        if (recording) {
            QCOMPARE(fakes.initInfo.video_dst_width, wantWidth);
            if (video) {
                QCOMPARE(fakes.grabFrameRate, fps);
                QCOMPARE(fakes.grabWindow, WId(77));
            }
            fakes.calls.clear();
            QCOMPARE(record.StopRecord(), 0);
        }
        // Whatever started is stopped again, and only that; the recorder is stopped and closed.
        QStringList stops;
        if (!failing.contains(QLatin1String("mic")))
            stops << QStringLiteral("mic stop");
        if (!failing.contains(QLatin1String("speaker")))
            stops << QStringLiteral("speaker stop");
        if (video && !failing.contains(QLatin1String("grab")))
            stops << QStringLiteral("grab stop");
        stops << QStringLiteral("Stop") << QStringLiteral("Uninit");
        const QStringList tail = fakes.calls.mid(fakes.calls.size() - stops.size());
        QCOMPARE(tail, stops);
        QVERIFY(!record.IsRecording());
    }

    void refusedOperationsChangeNothing()
    {
        RecorderFakes fakes;
        PMediaFileRecord record(fakes.parts());
        QCOMPARE(record.StopRecord(), -1);
        QCOMPARE(record.SuspendRecord(), -1);
        QCOMPARE(record.ResumeRecord(), 1);
        QCOMPARE(record.SetRecordInfo(info("/rec/first.mp4")), 0);
        QCOMPARE(record.StartRecord(), 0);
        fakes.calls.clear();

        QCOMPARE(record.StartRecord(), 1);
        QCOMPARE(record.SetRecordInfo(info("/rec/second.mp4", 640, 360)), -1);
        QCOMPARE(record.ResumeRecord(), 1);
        QVERIFY2(fakes.calls.isEmpty(), qPrintable(fakes.calls.join(',')));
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
        RecorderFakes fakes;
        PMediaFileRecord record(fakes.parts());
        record.SetRecordInfo(info());
        QCOMPARE(record.StartRecord(), 0);
        fakes.calls.clear();

        QCOMPARE(record.SuspendRecord(), 0);
        QCOMPARE(fakes.calls, QStringList({"mic stop", "speaker stop", "grab stop", "Stop"}));
        QVERIFY(!record.IsRecording());
        QCOMPARE(record.SuspendRecord(), -1);
        fakes.calls.clear();
        // Nothing reaches the recorder while suspended, and the microphone is not checked.
        fakes.grabSink->OnVideoFrame(kPixels, kMovingFrame);
        fakes.micSink->OnAudioData(kPixels, 1920, DEV_TYPE_MIC, 48000);
        for (int n = 0; n < 25; ++n)
            QMetaObject::invokeMethod(&record, "onCheckMicTimeout");
        QVERIFY2(fakes.calls.isEmpty(), qPrintable(fakes.calls.join(',')));

        fakes.micStartResult = -1;
        QCOMPARE(record.ResumeRecord(), 8);
        QCOMPARE(fakes.calls, QStringList({"mic start", "speaker start", "grab start", "Start"}));
        QVERIFY(record.IsRecording());
        fakes.calls.clear();
        QCOMPARE(record.StopRecord(), 0);
        // The microphone did not come back, so it is not stopped again.
        QCOMPARE(fakes.calls, QStringList({"speaker stop", "grab stop", "Stop", "Uninit"}));
    }

    void micCheckTimerRunsOnlyWhileRecording()
    {
        RecorderFakes fakes;
        PMediaFileRecord record(fakes.parts());
        auto *timer = record.findChild<QTimer *>();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 3000);
        QVERIFY(!timer->isActive());
        record.SetRecordInfo(info());
        record.StartRecord();
        QVERIFY(timer->isActive());
        record.SuspendRecord();
        QVERIFY(!timer->isActive());
        record.ResumeRecord();
        QVERIFY(timer->isActive());
    }

    void routesFramesAndSound()
    {
        RecorderFakes fakes;
        PMediaFileRecord record(fakes.parts());
        fakes.grabSink->OnVideoFrame(kPixels, kMovingFrame);
        fakes.micSink->OnAudioData(kPixels, 1920, DEV_TYPE_MIC, 48000);
        QVERIFY(fakes.calls.isEmpty());
        record.SetRecordInfo(info());
        record.StartRecord();
        fakes.calls.clear();

        fakes.grabSink->OnVideoFrame(kPixels, kMovingFrame);
        fakes.micSink->OnAudioData(kPixels, 1920, DEV_TYPE_MIC, 48000);
        fakes.speakerSink->OnAudioData(kPixels, 960, DEV_TYPE_SPEAKER, 7);
        fakes.micSink->OnAudioData(kPixels, 960, static_cast<DEV_TYPE>(5), 7);
        QCOMPARE(fakes.calls, QStringList({"video 64", "mic 1920 48000", "speaker 960 7"}));
    }

    void imageStilledOncePerStart()
    {
        RecorderFakes fakes;
        PMediaFileRecord record(fakes.parts());
        QSignalSpy stilled(&record, &PMediaFileRecord::sigImageStilled);
        record.SetRecordInfo(info());
        record.StartRecord();
        fakes.grabSink->OnVideoFrame(kPixels, kMovingFrame);
        QCOMPARE(stilled.count(), 0);
        for (int n = 0; n < 50; ++n)
            fakes.grabSink->OnVideoFrame(kPixels, kStillFrame);
        QCOMPARE(stilled.count(), 1);
        // Still frames are recorded all the same.
        QCOMPARE(fakes.calls.count(QStringLiteral("video 64")), 51);

        record.StopRecord();
        record.StartRecord();
        fakes.grabSink->OnVideoFrame(kPixels, kStillFrame);
        fakes.grabSink->OnVideoFrame(kPixels, kStillFrame);
        QCOMPARE(stilled.count(), 2);
    }

    void silentMicrophoneAlarm_data()
    {
        QTest::addColumn<QString>("volumes"); // one letter a check: s silent, v sound
        QTest::addColumn<QList<int>>("alarmsAt"); // check numbers (1-based) after which the signal came

        QTest::newRow("19 silent") << QString(19, QLatin1Char('s')) << QList<int>();
        QTest::newRow("20 silent") << QString(20, QLatin1Char('s')) << QList<int>{20};
        QTest::newRow("60 silent") << QString(60, QLatin1Char('s')) << QList<int>{20, 40, 60};
        QTest::newRow("sound resets the count")
            << QString(19, QLatin1Char('s')) + QLatin1Char('v') + QString(20, QLatin1Char('s')) << QList<int>{40};
    }

    void silentMicrophoneAlarm()
    {
        QFETCH(QString, volumes);
        QFETCH(QList<int>, alarmsAt);
        RecorderFakes fakes;
        PMediaFileRecord record(fakes.parts());
        QSignalSpy lost(&record, &PMediaFileRecord::sigMicVolumeLosted);
        record.SetRecordInfo(info());
        record.StartRecord();
        QList<int> got;
        for (int n = 0; n < volumes.size(); ++n) {
            fakes.micVolume = volumes.at(n) == QLatin1Char('v');
            const int before = lost.count();
            QMetaObject::invokeMethod(&record, "onCheckMicTimeout");
            if (lost.count() > before)
                got << n + 1;
            if (volumes.at(n) == QLatin1Char('v'))
                QVERIFY(!fakes.micVolume); // reset after a check that found sound
        }
        QCOMPARE(got, alarmsAt);
    }

    void pauseAndDevices()
    {
        RecorderFakes fakes;
        PMediaFileRecord record(fakes.parts());
        // Works idle and recording alike; the speaker cannot be paused.
        record.SetPaused(DEV_TYPE_MIC, true);
        record.SetPaused(DEV_TYPE_SPEAKER, true);
        record.SetRecordInfo(info());
        record.StartRecord();
        fakes.calls.clear();
        record.SetPaused(DEV_TYPE_MIC, false);
        record.SetPaused(DEV_TYPE_SPEAKER, false);
        QCOMPARE(record.ChangeDevice(DEV_TYPE_MIC, "ignored", 2), 0);
        QCOMPARE(record.ChangeDevice(DEV_TYPE_SPEAKER, "", 0), 0);
        QCOMPARE(fakes.calls, QStringList({"ResumeMic", "mic device 2", "speaker device 0"}));
    }

    void destructionStopsARunningRecording()
    {
        RecorderFakes fakes;
        {
            PMediaFileRecord record(fakes.parts());
            record.SetRecordInfo(info());
            record.StartRecord();
            fakes.calls.clear();
        }
        QCOMPARE(fakes.calls, QStringList({"mic stop", "speaker stop", "grab stop", "Stop", "Uninit"}));
        QVERIFY(fakes.recorderDestroyed);
        QCOMPARE(fakes.capturesDestroyed, 2);
        QVERIFY(!fakes.grabSink);
    }

    void helpers_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("resolution");
        QTest::newRow("0") << 0 << QSize(1920, 1080) << "mp4" << "HD";
        QTest::newRow("1") << 1 << QSize(1280, 720) << "flv" << "SD";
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

QTEST_GUILESS_MAIN(TestMediaFileRecord)
#include "tst_mediafilerecord.moc"
