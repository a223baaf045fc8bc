// A teacher's classroom, opened by the launcher with a student puppet in the class, with a
// scripted USB pen attached: what the pen plays reaches the board courseware in front as strokes
// and as the hovering pen's indicator; without a pen nothing is connected. The board with the
// played stroke is saved under TAVRIN_SCREENSHOT_DIR.
#include "boardcwview.h"
#include "boardindicator.h"
#include "boardscene.h"
#include "boardwritingdata.h"
#include "boardplainwritingunit.h"
#include "boardwritinglayer.h"
#include "classroomwndtitlebar.h"
#include "puiconbutton.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "plainboardview.h"
#include "robotpenscript.h"
#include "robotpenwindows.h"
#include "scriptedpenstreamsource.h"
#include "spcdpenengine.h"
#include "viewsize.h"

#include <QDir>
#include <QtEndian>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace KX;
using RobotUsb::ScriptStep;
using PenStep = Platform::ScriptedPenStreamSource::Step;

namespace {
quint32 s_room = 7438;
constexpr quint32 kTeacher = 1438;
constexpr quint32 kStudent = 2438;

std::vector<unsigned char> hover(int x, int y)
{
    return {16, uchar(x & 0xff), uchar(x >> 8), uchar(y & 0xff), uchar(y >> 8)};
}
} // namespace

class TestClassroomPens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playedStrokeIsWritten();
    void hoverShowsThePenIndicator();
    void withoutPenNothingConnects();
    void penEngineWritesThroughTheWindow();
    void strokeStartsAtItsFirstPoint_data();
    void strokeStartsAtItsFirstPoint();
    void changedStatusOneConnectsTheFirstPen();

private:
    void openClassroom();
    PlainBoardView *board() const
    {
        auto *view = qobject_cast<BoardCWView *>(m_canvas->GetCourseware(1));
        return view ? view->GetPlainBoardView() : nullptr;
    }
    BoardScene *scene() const { return board() ? board()->boardScene() : nullptr; }
    int lastSeq() const { return m_student->records().isEmpty() ? -1 : m_student->records().last().seq; }
    // The board's graph events the student has received since seq.
    QList<RoomRecord> graphsSince(int seq) const
    {
        QList<RoomRecord> out;
        for (const RoomRecord &r : m_student->records("on_graph_data")) {
            if (r.seq > seq)
                out.append(r);
        }
        return out;
    }
    void checkSegments(const QList<RoomRecord> &got, int flags) const
    {
        for (const RoomRecord &r : got) {
            QCOMPARE(r.args.value(0), qint64(kTeacher));
            QCOMPARE(r.data.size(), 30);
            QCOMPARE(int(r.data.at(0)), 11);
            QCOMPARE(int(r.data.at(4)), flags);
            QCOMPARE(qFromLittleEndian<qint16>(reinterpret_cast<const uchar *>(r.data.constData()) + 2),
                     board()->boardId());
        }
    }
    ScriptStep at(qint64 ms)
    {
        return ScriptStep::run([this, ms] { m_now = ms; });
    }

    bool penShownConnected() const;

    classroomfixture::Classroom m_room;
    RoomPuppet *m_student = nullptr;
    std::shared_ptr<RobotUsb::RobotPenScript> m_script;
    ClassroomWindow *m_window = nullptr;
    CanvasView *m_canvas = nullptr; // the window's own
    std::atomic<qint64> m_now{1000};
};

void TestClassroomPens::initTestCase()
{
    // The paper-pen service of this machine is the kit's scripted one.
    Platform::ScriptedPenStreamSource::install();
    QVERIFY(m_room.start());
    m_room.course.id = QStringLiteral("c-pens");
    m_room.course.name = QStringLiteral("Pens");
    m_room.course.hostUid = int(kTeacher);
}

void TestClassroomPens::init()
{
    // Each case its own room: the strokes of one are not on the next one's board.
    m_room.course.room = ++s_room;
    m_room.begin(kTeacher);
    m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("student"));
    QVERIFY(m_student);
    m_script = std::make_shared<RobotUsb::RobotPenScript>();
    RobotUsb::InstallScript(m_script);
}

void TestClassroomPens::openClassroom()
{
    // The launcher opens the teacher's classroom and shows it: the pens start with that show.
    m_window = m_room.openLive(9);
    QVERIFY(m_window);
    m_canvas = m_window->GetCanvasView();
    QVERIFY(m_canvas);
    // The window sized so that its letter-boxed canvas is 1920 x 1080.
    m_window->resize(QSize(1920, 1080) + m_window->size() - m_window->canvasBGView()->size());
    QTRY_COMPARE(GetLocalViewSize(), QSize(1920, 1080));
    QCOMPARE(m_canvas->size(), QSize(1920, 1080));
    QTRY_VERIFY(board());
    // Other tests' windows come and go on the shared display: asked again until it is active.
    QTRY_VERIFY_WITH_TIMEOUT((m_canvas->raise(), m_canvas->activateWindow(), m_canvas->isActiveWindow()), 30000);
    if (RobotPenWindows *pen = m_window->robotPen())
        pen->setClock([this] { return m_now.load(); });
}

bool TestClassroomPens::penShownConnected() const
{
    return m_window->titleBar()->penButton()->toolTip()
           == Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_PEN_CONNECTED"));
}

void TestClassroomPens::cleanup()
{
    m_canvas = nullptr;
    m_window = nullptr;
    m_room.end();
    m_student = nullptr;
    RobotUsb::InstallScript(nullptr);
}

void TestClassroomPens::playedStrokeIsWritten()
{
    m_script->addDevice({"pad", 0x600D, 1920, 1080, 0});
    openClassroom();
    QVERIFY(m_window->robotPen()->isConnected());
    QTRY_VERIFY(penShownConnected());
    QSignalSpy writed(scene(), &BoardScene::writingWrited);
    const int before = lastSeq();
    QVERIFY(RobotUsb::Play({at(100), ScriptStep::point(4000, 3000, 0.6f, 1),
                            at(110), ScriptStep::point(4100, 3000, 0.6f, 1),
                            at(120), ScriptStep::point(5000, 3600, 0.6f, 1),
                            at(130), ScriptStep::point(6500, 4600, 0.6f, 1),
                            at(140), ScriptStep::point(8800, 5000, 0.6f, 1),
                            at(150), ScriptStep::point(8800, 5001, 0, 1)}));
    RobotUsb::WaitPlayed();
    QTRY_COMPARE(writed.count(), 3);
    // One chained stroke, the board's own scale applied alike on both axes.
    QList<BoardWritingData> parts;
    for (const QList<QVariant> &args : writed)
        parts << args.first().value<BoardWritingData>();
    for (int i = 0; i < parts.size(); ++i) {
        QCOMPARE(parts[i].flags, 1);
        if (i > 0)
            QCOMPARE(parts[i].from, parts[i - 1].to);
    }
    const QPointF span = parts.last().to - parts.first().from;
    QVERIFY(qAbs(span.x() / span.y() - (8800.0 - 4100) / (5000 - 3000)) < 0.01);
    // The other participant gets the same three segments as the room's stroke records.
    QTRY_COMPARE(graphsSince(before).size(), 3);
    checkSegments(graphsSince(before), 1);

    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + "/screenshots/pens");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(m_canvas->grab().save(dir + "/played_stroke.png"));
}

void TestClassroomPens::hoverShowsThePenIndicator()
{
    m_script->addDevice({"pad", 0x600D, 1920, 1080, 0});
    openClassroom();
    QSignalSpy writed(scene(), &BoardScene::writingWrited);
    const int before = lastSeq();
    QVERIFY(RobotUsb::Play({at(300), ScriptStep::report(hover(300, 300)),
                            at(320), ScriptStep::report(hover(400, 350))}));
    RobotUsb::WaitPlayed();
    QTRY_COMPARE(writed.count(), 1);
    QCOMPARE(writed.first().first().value<BoardWritingData>().flags, 3);
    QTRY_VERIFY(scene()->penIndicator()->isVisible());
    QTRY_COMPARE(graphsSince(before).size(), 1);
    checkSegments(graphsSince(before), 3);
}

void TestClassroomPens::withoutPenNothingConnects()
{
    const int before = lastSeq();
    openClassroom();
    QVERIFY(!m_window->robotPen()->isConnected());
    QVERIFY(!penShownConnected());
    QSignalSpy writed(scene(), &BoardScene::writingWrited);
    QVERIFY(!RobotUsb::Play({ScriptStep::point(100, 100, 1, 1)}));
    QCOMPARE(writed.count(), 0);
    QCOMPARE(m_script->calls(), std::vector<std::string>{});
    QVERIFY(m_student->settle());
    QVERIFY(graphsSince(before).isEmpty());
}

void TestClassroomPens::penEngineWritesThroughTheWindow()
{
    openClassroom();
    SPCDPenEngine &engine = SPCDPenEngine::getInstance();
    QCOMPARE(engine.listener(), static_cast<ISPCDPenEngineListener *>(m_window));
    Platform::ScriptedPenStreamSource *source = Platform::ScriptedPenStreamSource::installed();
    QVERIFY(source);
    QSignalSpy connected(m_window, &ClassroomWindow::signal_spcdPenConnected);
    QSignalSpy disconnected(m_window, &ClassroomWindow::signal_spcdPenDisconnected);
    QSignalSpy writed(scene(), &BoardScene::writingWrited);
    // The service's own events, from its thread.
    source->play({PenStep::connected(u"pen"), PenStep::disconnected(u"pen"), PenStep::down(),
                  PenStep::writing(2000, 3000), PenStep::writing(2100, 3000), PenStep::up()});
    source->waitPlayed();
    QCOMPARE(source->requestedPens(), std::vector<std::u16string>{u"pen"});
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(disconnected.count(), 1);
    QTRY_COMPARE(writed.count(), 1);
    const auto part = writed.first().first().value<BoardWritingData>();
    QCOMPARE(part.flags, 1);
    // The page lies turned: the pen's x runs down the board.
    QVERIFY(part.to.y() > part.from.y());
    QCOMPARE(part.to.x(), part.from.x());

    // The classroom closes: the engine no longer writes to it.
    m_canvas = nullptr;
    m_window = nullptr;
    classroomfixture::closeOpenWindow();
    QVERIFY(!engine.listener());
}

// The pen-down the canvas posts has no position: the stroke holds the pen's moves and nothing at
// the visible area's corner, wherever the board is scrolled.
void TestClassroomPens::strokeStartsAtItsFirstPoint_data()
{
    QTest::addColumn<int>("scroll");
    QTest::newRow("board at the top") << 0;
    QTest::newRow("board scrolled down") << 700;
}

void TestClassroomPens::strokeStartsAtItsFirstPoint()
{
    QFETCH(int, scroll);
    openClassroom();
    board()->setScrollPosition(scroll);
    QCOMPARE(board()->scrollPosition(), scroll);
    Platform::ScriptedPenStreamSource *source = Platform::ScriptedPenStreamSource::installed();
    QVERIFY(source);
    QSignalSpy writed(scene(), &BoardScene::writingWrited);
    source->play({PenStep::down(), PenStep::writing(2000, 3000), PenStep::writing(2100, 3000)});
    source->waitPlayed();
    QTRY_COMPARE(writed.count(), 1);
    BoardPlainWritingUnit *unit = scene()->writingLayer()->currentPenUnit();
    QVERIFY(unit);
    QList<QLineF> sent;
    for (const QList<QVariant> &args : writed) {
        const auto part = args.first().value<BoardWritingData>();
        sent << QLineF(part.from, part.to);
    }
    QCOMPARE(unit->lines(), sent);
    source->play({PenStep::up()});
    source->waitPlayed();
    QTRY_VERIFY(!scene()->writingLayer()->currentPenUnit());
}

// A pen driver's status 1 reads the pens again and connects the first, whichever was connected.
void TestClassroomPens::changedStatusOneConnectsTheFirstPen()
{
    const RobotUsb::ScriptedDevice square{"square", 0x600D, 1000, 1000, 0};
    m_script->addDevice(square);
    openClassroom();
    RobotPenWindows *pen = m_window->robotPen();
    QTRY_VERIFY(pen->isConnected());
    QCOMPARE(QSize(pen->mappedWidth(), pen->mappedHeight()), QSize(19200, 19200));
    // A wide pen plugged in ahead of it; the driver's device status 0: the pens changed.
    m_script->setDevices({{"wide", 0x600D, 1920, 1080, 0}, square});
    QVERIFY(RobotUsb::Play({ScriptStep::deviceStatus(0)}));
    RobotUsb::WaitPlayed();
    QTRY_COMPARE(QSize(pen->mappedWidth(), pen->mappedHeight()), QSize(19200, 10800));
    QVERIFY(pen->isConnected());
    const std::vector<std::string> calls = m_script->calls();
    QCOMPARE(std::count(calls.begin(), calls.end(), std::string("open")), 2);
    QCOMPARE(calls.back(), std::string("command 19"));
    // The title bar's pen state follows only the connection events, not the status.
    QTRY_VERIFY(penShownConnected());
}

QTEST_MAIN(TestClassroomPens)
#include "tst_classroompens.moc"
