// A teacher's classroom with a scripted USB pen attached: what the pen plays reaches the board
// courseware in front as strokes and as the hovering pen's indicator; without a pen nothing is
// connected. The board with the played stroke is saved under TAVRIN_SCREENSHOT_DIR.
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
#include "../courseware/coursewaretestsupport.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "plainboardview.h"
#include "robotpenscript.h"
#include "robotpenwindows.h"
#include "scriptedpenstreamsource.h"
#include "spcdpenengine.h"
#include "temphome.h"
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
constexpr quint32 kRoom = 7438;
constexpr quint32 kTeacher = 1438;
constexpr quint32 kStudent = 2438;

CoursewareInfo mainBoard()
{
    CoursewareInfo info;
    info.id = 1;
    info.zorder = 1;
    info.type = CoursewareBoard;
    info.flags = 1;
    info.operable = true;
    info.pen_operable = true;
    return info;
}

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

    std::unique_ptr<RoomPuppet> m_student;
    std::unique_ptr<TempHome> m_home;
    std::shared_ptr<RobotUsb::RobotPenScript> m_script;
    std::unique_ptr<ClassroomWindow> m_window;
    CanvasView *m_canvas = nullptr; // the window's own
    std::unique_ptr<QSignalSpy> m_connected;
    std::atomic<qint64> m_now{1000};
};

void TestClassroomPens::initTestCase()
{
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    // The paper-pen service of this machine is the kit's scripted one.
    Platform::ScriptedPenStreamSource::install();
    QVERIFY(CoursewareTest::joinLocal(kRoom, kTeacher, 9));
    m_student = std::make_unique<RoomPuppet>(kRoom, kStudent, 6);
    QVERIFY(m_student->join());
    QTRY_VERIFY(CoursewareTest::localKnows(kStudent));
}

void TestClassroomPens::init()
{
    m_home = std::make_unique<TempHome>();
    PCourseManager::getInstance()->setCurrentCourseEnterType(true);
    m_script = std::make_shared<RobotUsb::RobotPenScript>();
    RobotUsb::InstallScript(m_script);
}

void TestClassroomPens::openClassroom()
{
    m_window = std::make_unique<ClassroomWindow>();
    // The pens start with the window's first show.
    m_connected = std::make_unique<QSignalSpy>(m_window.get(), &ClassroomWindow::signal_robotPenConnected);
    // The fixture joined the room already; a course handed to the window would join it again.
    m_canvas = m_window->GetCanvasView();
    QVERIFY(m_canvas);
    // The window sized so that its letter-boxed canvas is 1920 x 1080.
    m_window->show();
    m_window->resize(QSize(1920, 1080) + m_window->size() - m_window->canvasBGView()->size());
    QTRY_COMPARE(GetLocalViewSize(), QSize(1920, 1080));
    QCOMPARE(m_canvas->size(), QSize(1920, 1080));
    QVERIFY(m_canvas->OpenCourseware(mainBoard()));
    m_window->show();
    // Other tests' windows come and go on the shared display: asked again until it is active.
    QTRY_VERIFY_WITH_TIMEOUT((m_canvas->raise(), m_canvas->activateWindow(), m_canvas->isActiveWindow()), 30000);
    if (RobotPenWindows *pen = m_window->robotPen())
        pen->setClock([this] { return m_now.load(); });
}

void TestClassroomPens::cleanup()
{
    m_connected.reset();
    m_canvas = nullptr;
    m_window.reset();
    RobotUsb::InstallScript(nullptr);
    m_home.reset();
}

void TestClassroomPens::playedStrokeIsWritten()
{
    m_script->addDevice({"pad", 0x600D, 1920, 1080, 0});
    openClassroom();
    QCOMPARE(m_connected->count(), 1);
    QVERIFY(m_window->robotPen()->isConnected());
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
    QCOMPARE(m_connected->count(), 0);
    QVERIFY(!m_window->robotPen()->isConnected());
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
    QCOMPARE(engine.listener(), static_cast<ISPCDPenEngineListener *>(m_window.get()));
    Platform::ScriptedPenStreamSource *source = Platform::ScriptedPenStreamSource::installed();
    QVERIFY(source);
    QSignalSpy connected(m_window.get(), &ClassroomWindow::signal_spcdPenConnected);
    QSignalSpy disconnected(m_window.get(), &ClassroomWindow::signal_spcdPenDisconnected);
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

    m_window.reset();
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
    QTRY_COMPARE(m_window->titleBar()->penButton()->toolTip(),
             Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_PEN_CONNECTED")));
}

QTEST_MAIN(TestClassroomPens)
#include "tst_classroompens.moc"
