// The deck view of the room's teacher, with a student puppet in the same room: reported
// positions are written under the courseware's key and media states go out as control messages.
#include "canvasview.h"
#include "classroomwindow.h"
#include "coursewaretestsupport.h"
#include "klocale.h"
#include "pagetoolbarview.h"
#include "pcoursemanager.h"
#include "pptwebengineview.h"
#include "roomkeys.h"
#include "temphome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7430;
constexpr quint32 kTeacher = 1430;
constexpr quint32 kStudent = 2430;
constexpr quint32 kAssistant = 3430;

CoursewareInfo deck()
{
    CoursewareInfo info;
    info.id = 12;
    info.zorder = 3;
    info.type = CoursewareSlides;
    info.operable = true;
    info.converted_file_url = QStringLiteral("https://127.0.0.1:1/deck/index.html");
    return info;
}

QList<PPTSyncCommand> written(const RoomPuppet &puppet, quint32 key)
{
    QList<PPTSyncCommand> out;
    for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
        if (r.args.value(0) != MultiSdk::kv_op_set || quint32(r.args.value(1)) != key)
            continue;
        const auto cmd = ConvertJsonToSyncCmd(r.data);
        if (const auto *ppt = dynamic_cast<const PPTSyncCommand *>(cmd.get()))
            out << *ppt;
    }
    return out;
}

QList<PPTTriggerSyncCommand> controls(const RoomPuppet &puppet)
{
    QList<PPTTriggerSyncCommand> out;
    for (const RoomRecord &r : puppet.records(QStringLiteral("on_ctrl_message"))) {
        const auto cmd = ConvertJsonToSyncCmd(r.data);
        if (const auto *trigger = dynamic_cast<const PPTTriggerSyncCommand *>(cmd.get()))
            out << *trigger;
    }
    return out;
}
} // namespace

class TestPPTRoom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void progressIsWritten_data();
    void progressIsWritten();
    void mediaStateGoesOut();
    void previewSendsNothing();
    void canvasHandsTriggerToDeck();

private:
    std::unique_ptr<RoomPuppet> m_student;
    std::unique_ptr<TempHome> m_home;
};

void TestPPTRoom::initTestCase()
{
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    QVERIFY(CoursewareTest::joinLocal(kRoom, kTeacher, 9));
    m_student = std::make_unique<RoomPuppet>(kRoom, kStudent, 6);
    QVERIFY(m_student->join());
    QTRY_VERIFY(CoursewareTest::localKnows(kStudent));
    QVERIFY(ZoneFrameWrapper::instance()->IsLocalTeacher());
}

void TestPPTRoom::init()
{
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_student->settle());
    m_student->clear();
}

void TestPPTRoom::cleanup() { m_home.reset(); }

void TestPPTRoom::progressIsWritten_data()
{
    QTest::addColumn<bool>("report");
    QTest::newRow("reported") << true;
    QTest::newRow("taken locally") << false;
}

void TestPPTRoom::progressIsWritten()
{
    QFETCH(bool, report);
    PPTWebEngineView view(ClassModeLive, deck(), nullptr, false);
    view.OnPPTProgressInfo(2, 1, report);
    // The same position again writes nothing more.
    view.OnPPTProgressInfo(2, 1, report);
    QVERIFY(m_student->settle());
    const QList<PPTSyncCommand> cmds = written(*m_student, RoomKey::coursewareStateKey(12));
    if (!report) {
        QVERIFY(cmds.isEmpty());
        return;
    }
    QCOMPARE(cmds.size(), 1);
    QCOMPARE(cmds.first().step, 1);
    QCOMPARE(cmds.first().slide, 2);
    QCOMPARE(cmds.first().flag, 0);
    QCOMPARE(cmds.first().cw_id, 12);
    QCOMPARE(view.lastCmd().slide, 2);
}

void TestPPTRoom::mediaStateGoesOut()
{
    PPTWebEngineView view(ClassModeLive, deck(), nullptr, false);
    view.OnPPTMediaState(QStringLiteral("v1"), true, 12.5);
    QVERIFY(m_student->waitFor(QStringLiteral("on_ctrl_message")));
    QList<PPTTriggerSyncCommand> msgs = controls(*m_student);
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs.first().cw_id, 12);
    QCOMPARE(msgs.first().element_id, QStringLiteral("v1"));
    QCOMPARE(msgs.first().flag, 1);
    QCOMPARE(msgs.first().value, 12500);
    m_student->clear();
    // Moving on pauses the playing element for everyone, in whole seconds.
    view.OnPPTProgressInfo(3, 0, false);
    QVERIFY(m_student->waitFor(QStringLiteral("on_ctrl_message")));
    msgs = controls(*m_student);
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs.first().flag, 2);
    QCOMPARE(msgs.first().value, 12000);
}

void TestPPTRoom::previewSendsNothing()
{
    PPTWebEngineView view(ClassModeLive, deck(), nullptr, true);
    view.OnPPTProgressInfo(4, 0, true);
    view.OnPPTMediaState(QStringLiteral("v1"), true, 1.0);
    view.OnPPTTriggerEvent(7);
    QVERIFY(m_student->settle());
    QVERIFY(controls(*m_student).isEmpty());
    QVERIFY(written(*m_student, RoomKey::coursewareStateKey(12)).isEmpty());
}

void TestPPTRoom::canvasHandsTriggerToDeck()
{
    // The window's dispatch checks the sender and hands the trigger to its canvas's deck.
    ClassroomWindow window;
    CanvasView *canvas = window.GetCanvasView();
    QVERIFY(canvas);
    auto *view = qobject_cast<PPTWebEngineView *>(canvas->OpenCourseware(deck()));
    QVERIFY(view);
    RoomPuppet assistant(kRoom, kAssistant, 12);
    QVERIFY(assistant.join());
    QTRY_VERIFY(CoursewareTest::localKnows(kAssistant));
    PPTTriggerSyncCommand play;
    play.cw_id = 12;
    play.element_id = QStringLiteral("clip");
    play.flag = 1;
    play.value = 4000;
    QCOMPARE(assistant.sendCtrl(kTeacher, 0, ConvertSyncCmdToJson(&play)), 0); // to the teacher only
    // The received play is what moving on pauses, for everyone.
    QTRY_VERIFY(view->lastTriggerCmd().element_id == QStringLiteral("clip"));
    view->OnPPTProgressInfo(2, 0, false);
    QVERIFY(m_student->waitFor(QStringLiteral("on_ctrl_message")));
    const QList<PPTTriggerSyncCommand> msgs = controls(*m_student);
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs.first().element_id, QStringLiteral("clip"));
    QCOMPARE(msgs.first().flag, 2);
    QCOMPARE(msgs.first().value, 4000);
}

QTEST_MAIN(TestPPTRoom)
#include "tst_pptroom.moc"
