// The record button over the tests' recorder library, loaded as the program loads its own: what
// it hands the recorder and when, the time bar, the stops with their reasons and the client
// events filed for each.
#include "custommsgbox.h"
#include "globalconfig.h"
#include "klocale.h"
#include "localrecordcontrol.h"
#include "plocalrecordwidget.h"
#include "pmediafilerecord.h"
#include "ppathmanager.h"
#include "pwindowgrabber.h"
#include "puclickewidget.h"
#include "pusermanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "usetestrecorder.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <QWidget>

using namespace MediaFileRecorder;

namespace {

// Takes the folders the control opens instead of the system's file browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

TestService::Reply ok()
{
    return TestService::Reply::json(QJsonDocument(QJsonObject{{"code", 0}, {"msg", ""}, {"data", QJsonObject{}}}).toJson());
}

void joinWithMic(bool on)
{
    MultiSdk::UserInfo info;
    info.uid = 42;
    info.identity = 6;
    info.state_bits = on ? unsigned(MultiSdk::mic) : 0u;
    PUserManager::getInstance()->on_local_user_add(info);
}

} // namespace

class TestLocalRecordControl : public QObject
{
    Q_OBJECT
private:
    TempHome *m_home = nullptr;
    TestService m_service;
    UrlCatcher m_urls;
    TestRecorderControl *m_recorder = nullptr;

    QStringList calls() const { return m_recorder->calls(); }
    // The client events filed so far: "id extra data".
    QStringList events() const
    {
        QStringList out;
        for (const TestService::Request &r : m_service.requests("/event/report")) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            out << QStringLiteral("%1 %2").arg(body.value(QStringLiteral("event_id")).toInt())
                       .arg(body.value(QStringLiteral("extra_data")).toString());
        }
        return out;
    }
    // The stop reasons of the stop events filed so far, in the order they arrived.
    QStringList stopReasons() const
    {
        QStringList out;
        for (const TestService::Request &r : m_service.requests("/event/report")) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.value(QStringLiteral("event_id")).toInt() != 10037)
                continue;
            const QJsonObject extra =
                QJsonDocument::fromJson(body.value(QStringLiteral("extra_data")).toString().toUtf8()).object();
            out << extra.value(QStringLiteral("stop_reason")).toString();
        }
        return out;
    }
    QString folder() const { return m_home->path() + QStringLiteral("/rec"); }

private slots:
    void initTestCase()
    {
        m_recorder = useTestRecorder();
        QVERIFY(m_recorder);
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
        // The machine's free disk space is not what these cases are about.
        PPathManager::getInstance()->setSpaceProbe([](const QString &) { return qint64(64) << 30; });
    }
    void init()
    {
        m_home = new TempHome;
        KX::GlobalConfig::GetInstance().SetLocalRecordDir(folder());
        m_service.clearRequests();
        m_service.setReply("/event/report", ok());
        m_urls.opened.clear();
        m_recorder->reset();
        joinWithMic(false);
    }
    void cleanup()
    {
        PUserManager::getInstance()->uninitialize();
        delete m_home;
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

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

    void extraData_data()
    {
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << "HD" << "mp4" << "" << "{\"resolution\":\"HD\",\"format\":\"mp4\"}";
        QTest::newRow("stop button") << "HD" << "mp4" << "active close"
                                     << "{\"resolution\":\"HD\",\"format\":\"mp4\",\"stop_reason\":\"active close\"}";
        QTest::newRow("SD flv") << "SD" << "flv" << "class over"
                                << "{\"resolution\":\"SD\",\"format\":\"flv\",\"stop_reason\":\"class over\"}";
        QTest::newRow("quoted") << "HD" << "mp4" << "a\"b\\"
                                << "{\"resolution\":\"HD\",\"format\":\"mp4\",\"stop_reason\":\"a\\\"b\\\\\"}";
    }

    void extraData()
    {
        QFETCH(QString, resolution);
        QFETCH(QString, format);
        QFETCH(QString, reason);
        QFETCH(QString, text);
        const QString made = KX::LocalRecordControl::EventExtraData(resolution, format, reason);
        QCOMPARE(made, text);
        QVERIFY(QJsonDocument::fromJson(made.toUtf8()).isObject());
    }

    void startAndStopByTheBar()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        KX::LocalRecordControl control(&window);
        control.setCourseName(QStringLiteral("Math"));
        QSignalSpy toasts(&control, &KX::LocalRecordControl::toastRequested);
        QSignalSpy changed(&control, &KX::LocalRecordControl::recordingChanged);

        const QPoint button = window.mapToGlobal(QPoint(400, 10));
        control.OnLocalRecordClicked(button, QSize(30, 30));
        QVERIFY(control.isRecording());
        QCOMPARE(calls().count(QStringLiteral("Init")), 1);
        // The microphone is off: its track starts paused.
        QCOMPARE(calls().last(), QStringLiteral("PauseMic"));
        const RECORD_INFO handed = m_recorder->initInfo();
        QCOMPARE(QString::fromLocal8Bit(handed.file_name), control.localRecordFile());
        QVERIFY(control.localRecordFile().startsWith(folder() + QStringLiteral("/Math_")));
        QCOMPARE(QSize(handed.video_dst_width, handed.video_dst_height), QSize(1920, 1080));
        QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_START"));
        QCOMPARE(changed.takeFirst().at(0).toBool(), true);
        PLocalRecordWidget *bar = control.timeBar();
        QVERIFY(bar && bar->isVisible());
        const auto barTop = [bar] { return bar->isWindow() ? bar->pos() : bar->parentWidget()->mapToGlobal(bar->pos()); };
        QCOMPARE(barTop(), QPoint(button.x() + 15 - bar->width() / 2, button.y() + 39));
        const QString start = QStringLiteral("10035 {\"resolution\":\"HD\",\"format\":\"mp4\"}");
        QTRY_COMPARE(events(), QStringList{start});

        // A second click starts nothing and only moves the bar under the button.
        const QPoint moved = window.mapToGlobal(QPoint(200, 40));
        control.OnLocalRecordClicked(moved, QSize(30, 30));
        QCOMPARE(calls().count(QStringLiteral("Init")), 1);
        QVERIFY(toasts.isEmpty());
        QCOMPARE(barTop(), QPoint(moved.x() + 15 - bar->width() / 2, moved.y() + 39));

        control.OnUserMicStateChange(true);
        QCOMPARE(calls().last(), QStringLiteral("ResumeMic"));

        auto *stop = bar->findChild<PUClickeWidget *>(QStringLiteral("widgetRecordStop"));
        QVERIFY(stop);
        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(!control.isRecording());
        QVERIFY(!bar->isVisible());
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl::fromLocalFile(folder())});
        QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_STOP"));
        QTRY_COMPARE(events().size(), 2);
        QStringList got = events();
        got.sort();
        QCOMPARE(got, QStringList({start, "10037 {\"resolution\":\"HD\",\"format\":\"mp4\",\"stop_reason\":\"active close\"}"}));
    }

    void microphoneOnStartsUnpaused()
    {
        joinWithMic(true);
        auto control = std::make_unique<KX::LocalRecordControl>(nullptr);
        control->OnLocalRecordClicked(QPoint(), QSize());
        QVERIFY(control->isRecording());
        QVERIFY(!calls().contains(QStringLiteral("PauseMic")));
        control.reset();
        // The start and the stop of the closing are both filed before the next case begins.
        QTRY_COMPARE(events().size(), 2);
    }

    void alarms()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KX::LocalRecordControl control(&window);
        QSignalSpy toasts(&control, &KX::LocalRecordControl::toastRequested);
        // The window's picture never changes: with a short still check the grabber soon marks it.
        qputenv(kStillSamplesVariable, "2");
        const auto usualStillCheck = qScopeGuard([] { qunsetenv(kStillSamplesVariable); });
        control.OnLocalRecordClicked(QPoint(), QSize());
        QVERIFY(control.isRecording());
        toasts.clear();

        // A still picture stops the recording and says how to go on.
        QTRY_VERIFY_WITH_TIMEOUT(!control.isRecording(), 10000);
        QVERIFY(m_recorder->stillFrames > 0);
        // The stop names the folder the file went to, from the home: not every desktop opens it.
        const QList<QVariant> stopToast = toasts.takeFirst();
        QCOMPARE(stopToast.at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_STOP"));
        QVERIFY(!control.localRecordFile().isEmpty());
        const QString shown = stopToast.at(1).toString();
        QVERIFY2(shown.startsWith(QLatin1String("~/")) && !shown.contains(QLatin1String("//")), qPrintable(shown));
        QCOMPARE(QDir::cleanPath(QDir::homePath() + shown.mid(1)),
                 QDir::cleanPath(QFileInfo(control.localRecordFile()).absolutePath()));
        const QList<KX::CustomMsgBox *> boxes = window.findChildren<KX::CustomMsgBox *>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->text(),
                 KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_LOCAL_OPEN_RECORD_TOOLTIP")));
        QTRY_COMPARE(events().size(), 2);
        QCOMPARE(stopReasons(), QStringList{"image still"});

        // The still picture is told from the grab thread: the class can end before the news
        // arrives. Then nothing runs when it comes: no box, yet the stop is told as for every stop.
        m_recorder->reset();
        control.OnLocalRecordClicked(QPoint(), QSize());
        QVERIFY(control.isRecording());
        QElapsedTimer waited;
        waited.start();
        // The grabber's thread marks the frames; the news of it waits in this thread's queue.
        while (m_recorder->stillFrames == 0 && waited.elapsed() < 10000)
            QThread::msleep(5);
        QVERIFY(m_recorder->stillFrames > 0);
        toasts.clear();
        control.stopLocalRecordImp(QStringLiteral("class over"));
        QCOMPARE(toasts.size(), 1);
        QTRY_COMPARE(toasts.size(), 2);
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_STOP"));
        QCOMPARE(toasts.last().at(1).toString(), QString()); // no file this time
        QCOMPARE(window.findChildren<KX::CustomMsgBox *>().size(), 1);
        QTRY_COMPARE(events().size(), 5);
        // Two stops filed at once may arrive in either order.
        QStringList reasons = stopReasons();
        reasons.sort();
        QCOMPARE(reasons, QStringList({"class over", "image still", "image still"}));
        QCOMPARE(m_urls.opened.size(), 2);

        // A microphone the library hears nothing from, its checks run at once instead of every
        // three seconds: the recording goes on with a toast.
        qunsetenv(kStillSamplesVariable);
        toasts.clear();
        control.OnLocalRecordClicked(QPoint(), QSize());
        QVERIFY(control.isRecording());
        auto *micCheck = control.recorder()->findChild<QTimer *>();
        QVERIFY(micCheck && micCheck->isActive());
        micCheck->start(1);
        QTRY_VERIFY(!toasts.isEmpty() && toasts.last().at(0).toString() == QLatin1String("IDS_LOCAL_RECORD_MIC_VOLUME_LOWER"));
        QVERIFY(control.isRecording());
        control.stopLocalRecordImp(QStringLiteral("class over"));
        QTRY_COMPARE(events().size(), 7);
    }

    // Short of space, a box warns and the recording starts all the same.
    void shortOfSpaceOnlyWarns()
    {
        QWidget window;
        window.resize(800, 600);
        KX::LocalRecordControl control(&window);
        const qint64 limit = qint64(PPathManager::kEnoughSpaceMiB) << 20;
        PPathManager::getInstance()->setSpaceProbe([limit](const QString &) { return limit - 1; });
        control.OnLocalRecordClicked(QPoint(), QSize());
        PPathManager::getInstance()->setSpaceProbe([](const QString &) { return qint64(64) << 30; });
        QVERIFY(control.isRecording());
        const QList<KX::CustomMsgBox *> boxes = window.findChildren<KX::CustomMsgBox *>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->text(),
                 KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SPACE_NOT_ENOUGH_LOCAL_RECORD")));
        control.stopLocalRecordImp(QStringLiteral("class over"));
        QTRY_COMPARE(events().size(), 2);
    }

    void classOverAndClosing()
    {
        auto control = std::make_unique<KX::LocalRecordControl>(nullptr);
        control->OnLocalRecordClicked(QPoint(), QSize());
        control->stopLocalRecordImp(QStringLiteral("class over"));
        QTRY_COMPARE(events().size(), 2);
        QCOMPARE(stopReasons(), QStringList{"class over"});

        // Closing while recording stops without a toast or a folder.
        control->OnLocalRecordClicked(QPoint(), QSize());
        QVERIFY(control->isRecording());
        QSignalSpy toasts(control.get(), &KX::LocalRecordControl::toastRequested);
        m_urls.opened.clear();
        control.reset();
        QVERIFY(toasts.isEmpty());
        QVERIFY(m_urls.opened.isEmpty());
        QCOMPARE(calls().last(), QStringLiteral("Uninit"));
        // The closing deletes the recorder with both its captures.
        QCOMPARE(m_recorder->recordersAlive.load(), 0);
        QCOMPARE(m_recorder->capturesAlive.load(), 0);
        QTRY_COMPARE(events().size(), 4);
        QStringList reasons = stopReasons();
        reasons.sort();
        QCOMPARE(reasons, QStringList({"class over", "close window"}));
    }

    // The library's answers at the start: a recorder that cannot open or start is no recording;
    // a capture that cannot start leaves a recording without that sound.
    void partThatFails_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("recording");
        QTest::newRow("recorder init") << "init" << false;
        QTest::newRow("recorder start") << "start" << false;
        QTest::newRow("microphone") << "mic" << true;
        QTest::newRow("no sound server") << "mic speaker" << true;
    }

    void partThatFails()
    {
        QFETCH(QString, failing);
        QFETCH(bool, recording);
        m_recorder->initResult = failing.contains(QLatin1String("init")) ? -1 : 0;
        m_recorder->startResult = failing.contains(QLatin1String("start")) ? -1 : 0;
        m_recorder->micStartResult = failing.contains(QLatin1String("mic")) ? -1 : 0;
        m_recorder->speakerStartResult = failing.contains(QLatin1String("speaker")) ? -1 : 0;
        auto control = std::make_unique<KX::LocalRecordControl>(nullptr);
        QSignalSpy toasts(control.get(), &KX::LocalRecordControl::toastRequested);
        control->OnLocalRecordClicked(QPoint(), QSize());
        QCOMPARE(control->isRecording(), recording);
        QCOMPARE(toasts.takeFirst().at(0).toString(),
                 recording ? QStringLiteral("IDS_LOCAL_RECORD_START") : QStringLiteral("IDS_LOCAL_RECORD_START_FAIL"));
        QCOMPARE(bool(control->timeBar()), recording);
        if (!recording) {
            // What had started is stopped again and the file closed.
            const QStringList made = calls();
            QVERIFY2(made.indexOf(QStringLiteral("Uninit")) > made.indexOf(QStringLiteral("Stop"))
                         && made.indexOf(QStringLiteral("Stop")) > made.indexOf(QStringLiteral("Init")),
                     qPrintable(made.join(QLatin1Char(','))));
            QCOMPARE(made.count(QStringLiteral("mic stop")), 1);
        }
        control.reset();
        QCOMPARE(m_recorder->recordersAlive.load(), 0);
        // The start and the closing's stop are filed before the next case begins.
        if (recording)
            QTRY_COMPARE(events().size(), 2);
    }

    void startThatFails()
    {
        m_recorder->initResult = -1;
        KX::LocalRecordControl control(nullptr);
        QSignalSpy toasts(&control, &KX::LocalRecordControl::toastRequested);
        QSignalSpy changed(&control, &KX::LocalRecordControl::recordingChanged);
        control.OnLocalRecordClicked(QPoint(), QSize());
        QVERIFY(!control.isRecording());
        QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_START_FAIL"));
        QCOMPARE(changed.takeFirst().at(0).toBool(), false);
        QVERIFY(!control.timeBar());

        // A course name too long for the record: refused before the recorder sees it.
        m_recorder->reset();
        control.setCourseName(QString(1100, QLatin1Char('m')));
        control.OnLocalRecordClicked(QPoint(), QSize());
        QVERIFY(!control.isRecording());
        QVERIFY(!calls().contains(QStringLiteral("Init")));
        QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("IDS_LOCAL_RECORD_START_FAIL"));
        // Neither failure filed a start: the first event is the one of the start that works.
        control.setCourseName(QStringLiteral("Math"));
        control.OnLocalRecordClicked(QPoint(), QSize());
        QVERIFY(control.isRecording());
        QTRY_VERIFY(!events().isEmpty());
        QCOMPARE(events(), QStringList{"10035 {\"resolution\":\"HD\",\"format\":\"mp4\"}"});
    }
};

QTEST_MAIN(TestLocalRecordControl)
#include "tst_localrecordcontrol.moc"
