// Resuming replays across two openings of the same course in a real replay window: a replay
// left at a position opens there the next time, one played to its end opens at the start.
#include "guispy.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "mmmasklayer.h"
#include "mmtoolbarview.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "pwatermark.h"
#include "replayfile.h"
#include "replayrecord.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testcertificates.h"
#include "testservice.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QJsonDocument>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

using namespace KX;
using namespace classroomfixture;

namespace {
const quint32 kLocal = 100;
const quint32 kTeacher = 900;

// A recording of the given length with only the teacher in it.
QByteArray recording(quint32 durationMs)
{
    zedur::ReplayTimeline t;
    t.startTs = 1700000000;
    t.durationMs = durationMs;
    MultiSdk::UserInfo teacher;
    teacher.uid = kTeacher;
    teacher.identity = 9;
    teacher.nick_name = "teacher";
    t.users.push_back(teacher);
    return zedur::encodeReplay(t);
}

// A report goes over the network from a window that may be closing: under the sanitizers that
// takes longer than the default wait.
constexpr int kReportWait = 20000;

QList<int> reportedProgress(const TestService &service, const QString &courseId)
{
    QList<int> found;
    for (const TestService::Request &r : service.requests("/course/replay/report")) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        if (body.value(QStringLiteral("course_id")).toString() == courseId)
            found << body.value(QStringLiteral("replay_progress")).toInt();
    }
    return found;
}
// The viewer clicks the replay's progress bar where that second lies.
void clickProgressAt(ClassroomWindow *window, int seconds)
{
    QSlider *slider = window->replayMask()->toolbar()->findChild<QSlider *>();
    QVERIFY(slider && slider->isVisible() && slider->maximum() > 0);
    // The first pixel whose share of the bar reaches that second.
    const int x = (seconds * slider->width() + slider->maximum() - 1) / slider->maximum();
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, slider->height() / 2));
}
} // namespace

class TestReplayResume : public QObject
{
    Q_OBJECT
    Classroom m_room;
    TestService &m_service = m_room.service();

    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    // Opened by the launcher from the course's record, downloaded, read and playing.
    ClassroomWindow *openPlaying(const QString &id)
    {
        m_room.course.id = id;
        m_room.course.name = QStringLiteral("Replay");
        m_room.course.config = QJsonObject{{"stage_count", 7}};
        ClassroomWindow *window = m_room.openReplay("/files/" + id.toUtf8());
        if (!window || !QTest::qWaitFor([&] { return window->replayMask() && window->replayMask()->isVisible(); }, 20000))
            return nullptr;
        return window;
    }

    int savedPosition(const QString &id)
    {
        ReplayRecord record;
        if (!record.Init())
            return -1;
        QHash<QString, ReplayRecord::Record> saved;
        record.GetRecords(saved);
        return saved.contains(id) ? saved.value(id).pos : -1;
    }

private slots:
    void initTestCase() { QVERIFY(m_room.start()); }

    void init()
    {
        m_room.begin(kLocal, QStringLiteral("viewer"));
        m_service.setReply("/course/replay/report", ok({{"replay_id", 77}, {"replay_progress", 0}}));
    }

    void cleanup()
    {
        m_room.end();
        PDownloadManager::getInstance()->uninitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void leftAtAPositionOpensThere()
    {
        const QString id = QStringLiteral("resume-1");
        m_service.setFile(QByteArray("/files/") + id.toUtf8(), recording(600000));
        GuiSpy seeks(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_rep_seek_notify);

        // First time: nothing saved, so it plays from the start without a seek.
        ClassroomWindow *window = openPlaying(id);
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(reportedProgress(m_service, id).size(), 1, kReportWait);
        QCOMPARE(reportedProgress(m_service, id).first(), 0);
        QCOMPARE(seeks.size(), 0);
        // No later report goes before the first one's answer names the replay.
        QTRY_COMPARE_WITH_TIMEOUT(window->replayId(), 77, kReportWait);
        // The viewer moves on to 90 s and leaves there.
        clickProgressAt(window, 90);
        QTRY_COMPARE(seeks.size(), 1);
        QTRY_VERIFY(!window->replaySeeking());
        QTRY_VERIFY(window->replayPosition() >= 90);
        const int left = window->replayPosition();
        closeOpenWindow();
        QCOMPARE(savedPosition(id), left);
        // The close reports once more.
        QTRY_COMPARE_WITH_TIMEOUT(reportedProgress(m_service, id).size(), 2, kReportWait);

        // Second time: one seek to where it was left, and the first report says so.
        window = openPlaying(id);
        QVERIFY(window);
        QTRY_COMPARE(seeks.size(), 2);
        QTRY_VERIFY(!window->replaySeeking());
        QVERIFY(window->replayPosition() >= left);
        QTRY_COMPARE_WITH_TIMEOUT(reportedProgress(m_service, id).size(), 3, kReportWait);
        QCOMPARE(reportedProgress(m_service, id).at(2), left);

        // The watermark over the resumed replay, inside the window.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        PWaterMark *mark = window->waterMark();
        QVERIFY(mark && mark->isVisible());
        QVERIFY(window->rect().contains(mark->geometry()));
        const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(window->grab().save(dir + QStringLiteral("/watermark_replay_window.png")));
        }
    }

    void playedToItsEndOpensAtTheStart()
    {
        const QString id = QStringLiteral("resume-2");
        m_service.setFile(QByteArray("/files/") + id.toUtf8(), recording(1500));
        GuiSpy seeks(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_rep_seek_notify);

        ClassroomWindow *window = openPlaying(id);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->replayFinished(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(window->replayId(), 77, kReportWait);
        closeOpenWindow();
        QCOMPARE(savedPosition(id), -1);
        // The opening's report and the close's.
        QTRY_COMPARE_WITH_TIMEOUT(reportedProgress(m_service, id).size(), 2, kReportWait);

        window = openPlaying(id);
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(reportedProgress(m_service, id).size(), 3, kReportWait);
        QCOMPARE(reportedProgress(m_service, id).at(2), 0);
        QCOMPARE(seeks.size(), 0);
    }
};

QTEST_MAIN(TestReplayResume)
#include "tst_replayresume.moc"
