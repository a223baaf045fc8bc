// The record button over a recorder made of fakes: what it hands the recorder and when.

#include "globalconfig.h"
#include "localrecordcontrol.h"
#include "recorderfakes.h"
#include "temphome.h"

#include <QtTest>
#include <QWidget>

using namespace MediaFileRecorder;

class TestLocalRecordControl : public QObject
{
    Q_OBJECT
private:
    TempHome *m_home = nullptr;

    KX::LocalRecordControl::RecorderFactory factory(RecorderFakes &fakes)
    {
        return [&fakes] { return new PMediaFileRecord(fakes.parts()); };
    }

private slots:
    void initTestCase()
    {
        m_home = new TempHome;
        KX::GlobalConfig::GetInstance().SetLocalRecordDir(m_home->path() + QStringLiteral("/rec"));
    }
    void cleanupTestCase() { delete m_home; }

    void filePath_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain mp4") << "Math" << 0 << "Math_20240305140709.mp4";
        QTest::newRow("flv") << "Math" << 1 << "Math_20240305140709.flv";
        QTest::newRow("climbs out") << "../../x" << 0 << "______x_20240305140709.mp4";
        QTest::newRow("absolute") << "/etc/passwd" << 0 << "_etc_passwd_20240305140709.mp4";
        QTest::newRow("drive and wildcards") << "C:*?<>|\"" << 0 << "C________20240305140709.mp4";
        QTest::newRow("control characters") << "a\nb\tc\u200e" << 0 << "a_b_c__20240305140709.mp4";
        QTest::newRow("empty") << "" << 0 << "__20240305140709.mp4";
        QTest::newRow("chinese") << "数学课" << 0 << "数学课_20240305140709.mp4";
    }

    void filePath()
    {
        QFETCH(QString, course);
        QFETCH(int, format);
        QFETCH(QString, name);
        const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
        const QString path = KX::LocalRecordControl::RecordFilePath(QStringLiteral("/rec"), course, at, format);
        QCOMPARE(path, QStringLiteral("/rec") + QDir::separator() + name);
    }

    void recordInfo_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("recorded");
        QTest::newRow("HD") << QSize(1920, 1080) << QSize(1920, 1080);
        QTest::newRow("empty") << QSize() << QSize(1280, 720);
        QTest::newRow("99 high") << QSize(1920, 99) << QSize(1280, 720);
        QTest::newRow("100 wide") << QSize(100, 100) << QSize(100, 100);
    }

    void recordInfo()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, recorded);
        RECORD_INFO info;
        QVERIFY(KX::LocalRecordControl::FillRecordInfo(&info, QStringLiteral("/rec/数学_1.flv"), size, 1));
        QCOMPARE(QString::fromLocal8Bit(info.file_name), QStringLiteral("/rec/数学_1.flv"));
        QCOMPARE(QSize(info.video_dst_width, info.video_dst_height), recorded);
        QVERIFY(info.enable_video && info.enable_mic && info.enable_speaker);
        QCOMPARE(info.video_frame_rate, 25);
        QCOMPARE(info.reserved2, 3);
        QCOMPARE(info.file_format, 1);
        QCOMPARE(info.reserved1[0] | info.reserved1[1] | info.reserved1[2] | info.reserved1[3], 0);
        // A path that does not fit whole is refused rather than cut into another path.
        const QString longPath = QStringLiteral("/rec/") + QString(1019, QLatin1Char('a'));
        QVERIFY(KX::LocalRecordControl::FillRecordInfo(&info, longPath.left(1023), size, 0));
        QVERIFY(!KX::LocalRecordControl::FillRecordInfo(&info, longPath, size, 0));
    }

    void clicksAndStops()
    {
        RecorderFakes fakes;
        QWidget window;
        KX::LocalRecordControl control(&window);
        control.setRecorderFactory(factory(fakes));
        control.setCourseName(QStringLiteral("Math"));
        control.setLocalMicOn(false);
        QSignalSpy toasts(&control, &KX::LocalRecordControl::toastRequested);
        QSignalSpy changed(&control, &KX::LocalRecordControl::recordingChanged);

        control.OnLocalRecordClicked(QPoint(100, 10), QSize(30, 30));
        QVERIFY(control.isRecording());
        QCOMPARE(fakes.calls.count(QStringLiteral("Init")), 1);
        // The microphone is off: its track starts paused.
        QCOMPARE(fakes.calls.last(), QStringLiteral("PauseMic"));
        QCOMPARE(QString::fromLocal8Bit(fakes.initInfo.file_name), control.localRecordFile());
        QVERIFY(control.localRecordFile().startsWith(m_home->path() + QStringLiteral("/rec/Math_")));
        QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_START"));

        // A second click starts nothing.
        control.OnLocalRecordClicked(QPoint(100, 10), QSize(30, 30));
        QCOMPARE(fakes.calls.count(QStringLiteral("Init")), 1);
        QVERIFY(toasts.isEmpty());

        control.OnUserMicStateChange(true);
        QCOMPARE(fakes.calls.last(), QStringLiteral("ResumeMic"));

        // A still picture stops the recording.
        emit control.recorder()->sigImageStilled();
        QVERIFY(!control.isRecording());
        QCOMPARE(fakes.calls.last(), QStringLiteral("Uninit"));
        QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_STOP"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toBool(), false);

        emit control.recorder()->sigMicVolumeLosted();
        QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_MIC_VOLUME_LOWER"));
    }

    void startThatFails()
    {
        RecorderFakes fakes;
        fakes.initResult = -1;
        KX::LocalRecordControl control(nullptr);
        control.setRecorderFactory(factory(fakes));
        QSignalSpy toasts(&control, &KX::LocalRecordControl::toastRequested);
        control.OnLocalRecordClicked(QPoint(), QSize());
        QVERIFY(!control.isRecording());
        QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_START_FAIL"));

        // A course name too long for the record: refused before the recorder sees it.
        fakes.initResult = 0;
        fakes.calls.clear();
        control.setCourseName(QString(1100, QLatin1Char('m')));
        control.OnLocalRecordClicked(QPoint(), QSize());
        QVERIFY(!control.isRecording());
        QVERIFY(!fakes.calls.contains(QStringLiteral("Init")));
        QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_START_FAIL"));
    }
};

QTEST_MAIN(TestLocalRecordControl)
#include "tst_localrecordcontrol.moc"
