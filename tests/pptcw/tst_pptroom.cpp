// The decks of the room's teacher, opened in the class's canvas from the room's courseware state,
// with a student puppet in the same room: positions the page reports are written under the
// courseware's key and media states go out as control messages.
#include "canvasview.h"
#include "classroomfixture.h"
#include "customwebengineview.h"
#include "nsstrust.h"
#include "pptwebengineview.h"
#include "roomkeys.h"
#include "webengineexit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QtTest>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7430;
constexpr quint32 kTeacher = 1430;
constexpr quint32 kStudent = 2430;
constexpr quint32 kAssistant = 3430;

QByteArray resource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page sends a message to the deck, as its player does.
bool pageSends(PPTWebEngineView *view, const QJsonObject &message)
{
    bool done = false;
    const QString code = QStringLiteral("window.deckSend(%1)")
                             .arg(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    view->webView()->page()->runJavaScript(code, [&done](const QVariant &) { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 10000);
}

QJsonObject progress(int slide, int step, bool report)
{
    return QJsonObject{{"type", 14}, {"slide", slide}, {"step", step}, {"report_progress", report}};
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

// The state of that deck the student got, once the slide it waits for is among them.
QList<PPTSyncCommand> writtenUpTo(RoomPuppet *student, quint16 id, int slide)
{
    const quint32 key = RoomKey::coursewareStateKey(id);
    (void)QTest::qWaitFor(
        [&] {
            const QList<PPTSyncCommand> cmds = written(*student, key);
            return !cmds.isEmpty() && cmds.last().slide == slide;
        },
        10000);
    return written(*student, key);
}
} // namespace

class TestPPTRoom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void progressIsWritten_data();
    void progressIsWritten();
    void mediaStateGoesOut();
    void previewSendsNothing();
    void canvasHandsTriggerToDeck();

private:
    QString deckUrl() const;
    // A deck the assistant opens in the teacher's class; back once the page has loaded.
    PPTWebEngineView *openDeck();

    classroomfixture::Classroom m_room;
    RoomPuppet *m_student = nullptr;
    RoomPuppet *m_assistant = nullptr;
    CanvasView *m_canvas = nullptr; // the window's own
    bool m_https = false;
    quint16 m_deck = 0;
    quint16 m_nextDeck = 20;
};

void TestPPTRoom::initTestCase()
{
    QVERIFY(m_room.start());
    // One class for the whole run: the engine reads the home's trust store once.
    m_room.begin(kTeacher);
    m_https = trustTestAuthority(m_room.home()->path());
    if (!m_https)
        qWarning("certutil is missing: the deck is served over plain HTTP");
    const TestService::HeaderList html{{"Content-Type", "text/html; charset=utf-8"}};
    const TestService::HeaderList js{{"Content-Type", "application/javascript"}};
    m_room.service().setFile("/deck/qwebchannel.js", resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")), js);
    m_room.service().setFile("/deck/index.html", resource(QStringLiteral(":/ppttest/deck.html")), html);
    PPTWebEngineView::progressDelayMs = 0;
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kTeacher);
    m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("student"));
    m_assistant = m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant"));
    QVERIFY(m_student && m_assistant);
    ClassroomWindow *window = m_room.openLive(9);
    QVERIFY(window);
    QVERIFY(ZoneFrameWrapper::instance()->IsLocalTeacher());
    window->show();
    window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    m_canvas = window->GetCanvasView();
}

void TestPPTRoom::cleanupTestCase()
{
    m_room.end();
    m_canvas = nullptr;
}

void TestPPTRoom::init()
{
    QVERIFY(m_student->settle());
    m_student->clear();
}

void TestPPTRoom::cleanup()
{
    // The assistant closes the case's deck for everyone.
    if (m_deck != 0 && m_canvas) {
        m_assistant->kvDelete(RoomKey::coursewareStateKey(m_deck));
        m_assistant->kvDelete(RoomKey::coursewareMetaKey(m_deck));
        QTRY_VERIFY(!m_canvas->GetCourseware(m_deck));
    }
    m_deck = 0;
}

QString TestPPTRoom::deckUrl() const
{
    return (m_https ? m_room.service().httpsUrl() : m_room.service().httpUrl()) + QStringLiteral("deck/index.html");
}

PPTWebEngineView *TestPPTRoom::openDeck()
{
    m_deck = m_nextDeck++;
    CWMetaSyncCmd meta;
    meta.cw_id = m_deck;
    // Above whatever the class raised meanwhile, as the assistant's own client would choose it.
    meta.cw_zorder = m_deck * 10;
    meta.cw_type = CoursewareSlides;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("deck.pptx");
    meta.cw_conv_url = deckUrl();
    if (m_assistant->kvSet(RoomKey::coursewareMetaKey(m_deck), ConvertSyncCmdToJson(&meta)) != 0)
        return nullptr;
    PPTWebEngineView *view = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                view = qobject_cast<PPTWebEngineView *>(m_canvas->GetCourseware(m_deck));
                return view && view->isLoadingEnd();
            },
            60000))
        return nullptr;
    // Whatever opening wrote is not what the cases look at.
    m_student->settle();
    m_student->clear();
    return view;
}

void TestPPTRoom::progressIsWritten_data()
{
    QTest::addColumn<bool>("report");
    QTest::newRow("reported") << true;
    QTest::newRow("taken locally") << false;
}

void TestPPTRoom::progressIsWritten()
{
    QFETCH(bool, report);
    PPTWebEngineView *view = openDeck();
    QVERIFY(view);
    QVERIFY(pageSends(view, progress(2, 1, report)));
    // The same position again writes nothing more.
    QVERIFY(pageSends(view, progress(2, 1, report)));
    if (report) {
        const QList<PPTSyncCommand> first = writtenUpTo(m_student, m_deck, 2);
        QCOMPARE(first.size(), 1);
        QCOMPARE(view->lastCmd().slide, 2);
    }
    // A later reported position: whatever the two wrote is before it.
    QVERIFY(pageSends(view, progress(4, 0, true)));
    // Only the positions sent here count: the deck's own page may report its opening position
    // late on a busy machine.
    QList<PPTSyncCommand> cmds;
    for (const PPTSyncCommand &cmd : writtenUpTo(m_student, m_deck, 4)) {
        if (cmd.slide == 2 || cmd.slide == 4)
            cmds << cmd;
    }
    QVERIFY(!cmds.isEmpty());
    QCOMPARE(cmds.last().slide, 4);
    if (!report) {
        QCOMPARE(cmds.size(), 1);
        return;
    }
    QCOMPARE(cmds.size(), 2);
    QCOMPARE(cmds.first().step, 1);
    QCOMPARE(cmds.first().slide, 2);
    QCOMPARE(cmds.first().flag, 0);
    QCOMPARE(cmds.first().cw_id, int(m_deck));
}

void TestPPTRoom::mediaStateGoesOut()
{
    PPTWebEngineView *view = openDeck();
    QVERIFY(view);
    QVERIFY(pageSends(view, QJsonObject{{"type", 12}, {"id", "v1"}, {"is_play", true}, {"pos", 12.5}}));
    QVERIFY(m_student->waitFor(QStringLiteral("on_ctrl_message")));
    QList<PPTTriggerSyncCommand> msgs = controls(*m_student);
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs.first().cw_id, int(m_deck));
    QCOMPARE(msgs.first().element_id, QStringLiteral("v1"));
    QCOMPARE(msgs.first().flag, 1);
    QCOMPARE(msgs.first().value, 12500);
    m_student->clear();
    // Moving on pauses the playing element for everyone, in whole seconds.
    QVERIFY(pageSends(view, progress(3, 0, false)));
    QVERIFY(m_student->waitFor(QStringLiteral("on_ctrl_message")));
    msgs = controls(*m_student);
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs.first().flag, 2);
    QCOMPARE(msgs.first().value, 12000);
}

void TestPPTRoom::previewSendsNothing()
{
    PPTWebEngineView *live = openDeck();
    QVERIFY(live);
    // A preview is made beside the class, never by it, under an id the class does not use.
    CoursewareInfo info;
    info.id = 12;
    info.zorder = 3;
    info.type = CoursewareSlides;
    info.operable = true;
    info.converted_file_url = deckUrl();
    PPTWebEngineView view(ClassModeLive, info, nullptr, true);
    view.resize(640, 400);
    view.show();
    view.OnBringToForeground();
    QTRY_VERIFY_WITH_TIMEOUT(view.isLoadingEnd(), 60000);
    QVERIFY(pageSends(&view, progress(4, 0, true)));
    QVERIFY(pageSends(&view, QJsonObject{{"type", 12}, {"id", "v1"}, {"is_play", true}, {"pos", 1.0}}));
    QVERIFY(pageSends(&view, QJsonObject{{"type", 13}, {"id", 7}}));
    // The class's deck reports after the preview did: its write is the only one.
    QVERIFY(pageSends(live, progress(2, 0, true)));
    QCOMPARE(writtenUpTo(m_student, m_deck, 2).size(), 1);
    QVERIFY(m_student->settle());
    QVERIFY(controls(*m_student).isEmpty());
    QVERIFY(written(*m_student, RoomKey::coursewareStateKey(12)).isEmpty());
}

void TestPPTRoom::canvasHandsTriggerToDeck()
{
    // The window's dispatch checks the sender and hands the trigger to its canvas's deck.
    PPTWebEngineView *view = openDeck();
    QVERIFY(view);
    PPTTriggerSyncCommand play;
    play.cw_id = m_deck;
    play.element_id = QStringLiteral("clip");
    play.flag = 1;
    play.value = 4000;
    QCOMPARE(m_assistant->sendCtrl(kTeacher, 0, ConvertSyncCmdToJson(&play)), 0); // to the teacher only
    // The received play is what moving on pauses, for everyone.
    QTRY_VERIFY(view->lastTriggerCmd().element_id == QStringLiteral("clip"));
    QVERIFY(pageSends(view, progress(2, 0, false)));
    QVERIFY(m_student->waitFor(QStringLiteral("on_ctrl_message")));
    const QList<PPTTriggerSyncCommand> msgs = controls(*m_student);
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs.first().element_id, QStringLiteral("clip"));
    QCOMPARE(msgs.first().flag, 2);
    QCOMPARE(msgs.first().value, 4000);
}

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        TestPPTRoom test;
        result = QTest::qExec(&test, argc, argv);
        letClosedPagesGo();
    }
    return result;
}

#include "tst_pptroom.moc"
