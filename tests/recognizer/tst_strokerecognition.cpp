// A stroke held still is replaced through the recognition of its writing layer; the scripted
// recogniser beside this test answers what each case asks for. The launcher opens the class for
// the local user with the identity TAVRIN_TEST_IDENTITY: 9 (teacher) or 6 (a student without the
// authorisation right); the strokes go on the class's board of that window.
#include "boardglobaldata.h"
#include "boardinput.h"
#include "boardlineshapeobject.h"
#include "boardobjectlayer.h"
#include "boardscene.h"
#include "boardshapeobject.h"
#include "boardstickerobject.h"
#include "boardstrokerecognition.h"
#include "classroomfixture.h"
#include "boardwritinglayer.h"
#include "penevent.h"
#include "plainboardview.h"
#include "recognizerclient.h"
#include "scriptedrecognizer.h"
#include "viewsize.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7341;
constexpr quint32 kLocal = 1341;
constexpr quint32 kTeacher = 2341;

// Looked up anew on each call, because the library can go and come back within one case:
// twoBoardsShareOneLibrary reads a null result as the sign that no board holds it any longer. A
// pointer kept across the last teardown would be stale.
ScriptedRecognizerState *state()
{
    return scriptedState(QFile::encodeName(QCoreApplication::applicationDirPath()
                                           + QStringLiteral("/libKXRecognizerPlugin.so")).toStdString());
}

// Sets the answer for the recognitions that follow. A failing QVERIFY in here returns from this
// helper only, so the calling case runs on, already marked as failed. The student build has no
// caller, hence maybe_unused.
[[maybe_unused]] void script(bool answer, int type, std::vector<KX::Plugin::RecognizerPoint> points)
{
    ScriptedRecognizerState *s = state();
    QVERIFY(s);
    s->answer = answer;
    s->type = type;
    s->points = std::move(points);
}

// Plays the hold running out without the wait. The check for an active timer proves that the
// stroke had started it, and stopping it first keeps the real timeout from coming as well.
// QTimer's timeout is a private signal, so it is raised by name.
[[maybe_unused]] void fire(QTimer *timer)
{
    QVERIFY(timer && timer->isActive());
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
}

} // namespace

// TAVRIN_TEST_IDENTITY is settled when the test is built: with 9 the cases of replaced and kept
// strokes exist, with another value only participantWithoutRightKeepsStrokes. init and cleanup run
// around each data row too, so strokeStays gets a fresh board four times.
class TestStrokeRecognition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Lets QSignalSpy store the object pointer that elementAdded carries and the cases read
        // back.
        qRegisterMetaType<KX::BoardStandardObject *>();
        SetLocalViewSize(1920, 1080);
        QVERIFY(m_room.start());
    }

    void init()
    {
        // Each case in a room of its own, with a teacher there for the student's class.
        m_room.begin(kLocal);
        // m_case goes up with each case or data row: the first gets room 734101, the second
        // 734102. Two digits are left for it, so past 99 the numbers would run into those of the
        // next base.
        m_room.course.room = kRoom * 100 + ++m_case;
        if (TAVRIN_TEST_IDENTITY != 9) {
            m_room.course.hostUid = int(kTeacher);
            QVERIFY(m_room.addPuppet(kTeacher, 9, QStringLiteral("Teacher")));
        } else {
            m_room.course.hostUid = int(kLocal);
        }
        m_view = qobject_cast<PlainBoardView *>(m_room.openBoard(TAVRIN_TEST_IDENTITY));
        QVERIFY(m_view);
        // The canvas may come only after the event loop has run, so this waits for it; drawing
        // needs it.
        QTRY_VERIFY(layer()->canvas());
        if (TAVRIN_TEST_IDENTITY == 9) {
            QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange()); // the objects' ids
        } else {
            // The teacher hands the student the pen, not the authorisation right.
            RoomPuppet *teacher = m_room.puppet(kTeacher);
            // The grant has to be through the room before the pen is chosen below, or the student
            // would choose a tool not yet allowed.
            QCOMPARE(teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::pen), 0);
            QVERIFY(m_room.passedThrough(teacher));
        }
        QVERIFY(classroomfixture::chooseTool(ClassroomWindow::currentWindow()->GetCanvasView(), m_view, 2,
                                             BoardActionPen));
        // The layer's own recognition, as the window set it up.
        m_recognition = layer()->recognition();
    }

    void cleanup()
    {
        // Both pointers are borrowed from the open window, so they are dropped before the room
        // ends.
        m_recognition = nullptr;
        m_view = nullptr;
        m_room.end();
    }

#if TAVRIN_TEST_IDENTITY == 9
    void heldMouseStrokeBecomesRectangle()
    {
        QTimer *timer = m_recognition->timer();
        QVERIFY(timer && m_recognition->client());
        QCOMPARE(timer->interval(), 300);
        QVERIFY(timer->isSingleShot());
        // Type 4 with exactly two points is the answer that becomes a rectangle; strokeStays shows
        // that a third point spoils it.
        script(true, 4, {{0, 0}, {200, 150}});

        QSignalSpy erased(layer(), &BoardWritingLayer::erased);
        QSignalSpy added(m_view->boardScene(), &BoardScene::elementAdded);
        int created = 0;
        // The new object can first be reached when elementAdded hands it over, so the listener for
        // its created signal is attached there. A count of 1 then shows that created comes once,
        // and after elementAdded.
        connect(m_view->boardScene(), &BoardScene::elementAdded, this, [&created](BoardStandardObject *object) {
            connect(object, &BoardStandardObject::created, [&created] { ++created; });
        });
        holdMouseStroke();
        BoardSmoothWritingUnit *unit = layer()->currentMouseUnit();
        QVERIFY(unit);
        // Read before the hold fires, since the replaced unit is no longer the layer's current one
        // afterwards.
        const qint64 uniqueId = qint64(unit->uniqueId());
        grabIfAsked(QStringLiteral("held-stroke.png"));
        fire(timer);

        QCOMPARE(added.count(), 1);
        auto *rectangle = qobject_cast<BoardRectangleShapeObject *>(
            added.first().first().value<BoardStandardObject *>());
        QVERIFY(rectangle);
        // The stroke lay in the writing layer, while its replacement belongs to the object layer.
        QCOMPARE(rectangle->parentItem(), m_view->boardScene()->objectLayer());
        QCOMPARE(rectangle->shapeType(), 4);
        QCOMPARE(rectangle->penColor(), BoardGlobalData::getInstance()->writingColor());
        QCOMPARE(created, 1);
        QCOMPARE(erased.count(), 1);
        QCOMPARE(erased.first().first().toLongLong(), uniqueId);
        QVERIFY(!layer()->currentMouseUnit());
        // The layer goes on knowing the id as erased after the unit itself is gone.
        QVERIFY(layer()->isErased(quint64(uniqueId)));
        // The button is still down although its stroke has been replaced, so the release must be
        // harmless here.
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, at({320, 260}));
        grabIfAsked(QStringLiteral("rectangle.png"));
    }

    void heldPenStrokeBecomesSticker()
    {
        // A colour set by the case itself, so that the sticker can only match it by taking over
        // the writing colour.
        const QColor green("#00AA00");
        BoardGlobalData::getInstance()->setWritingColor(green);
        // Type 101 comes out as sticker type 1. The points given here don't place the sticker: it
        // goes to the top left corner of the stroke's own bounds.
        script(true, 101, {{0, 0}, {10, 10}});
        QSignalSpy added(m_view->boardScene(), &BoardScene::elementAdded);
        QSignalSpy erased(layer(), &BoardWritingLayer::erased);
        const QList<QPointF> points{{300, 300}, {400, 250}, {500, 300}, {450, 420}, {350, 420}, {300, 300}};
        // Pen input goes straight to the view, not through Qt's events; each move carries the
        // point before it as well as the new one.
        m_view->dispatchPenEvent(PenEvent(PenEvent::Down, points[0], points[0]));
        for (int i = 1; i < points.size(); ++i) {
            m_view->dispatchPenEvent(PenEvent(PenEvent::WritingMove, points[i - 1], points[i], 0, 0.5));
        }
        QVERIFY(layer()->currentPenUnit());
        // Taken while the unit still exists, for the comparison of positions after the
        // replacement.
        const QRectF bounds = layer()->currentPenUnit()->path().boundingRect();
        fire(m_recognition->timer());

        QCOMPARE(added.count(), 1);
        auto *sticker = qobject_cast<BoardStickerObject *>(added.first().first().value<BoardStandardObject *>());
        QVERIFY(sticker);
        QCOMPARE(sticker->stickerType(), 1);
        QCOMPARE(sticker->stickerColor(), green);
        // The corner is in the writing layer's coordinates and the sticker's position in the
        // object layer's, so it is mapped by way of the scene.
        QCOMPARE(sticker->pos(), m_view->boardScene()->objectLayer()->fromScene(layer()->toScene(bounds.topLeft())));
        QCOMPARE(erased.count(), 1);
        QVERIFY(!layer()->currentPenUnit());
    }

    void strokeStays_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("points");
        // Type and points would make a rectangle, as in heldMouseStrokeBecomesRectangle, so the
        // false answer alone keeps the stroke. The rows below answer true and spoil the type or
        // the number of points instead.
        QTest::newRow("nothing recognised") << false << 4 << 2;
        QTest::newRow("true with -1") << true << -1 << 2;
        QTest::newRow("rectangle of three points") << true << 4 << 3;
        QTest::newRow("unknown type") << true << 7 << 2;
    }
    void strokeStays()
    {
        QFETCH(bool, answer);
        QFETCH(int, type);
        QFETCH(int, points);
        std::vector<KX::Plugin::RecognizerPoint> given{{0, 0}, {50, 50}, {90, 10}};
        // Cuts the list to the row's count: 2 leaves {0, 0} and {50, 50}, 3 keeps all.
        given.resize(size_t(points));
        script(answer, type, given);
        QSignalSpy added(m_view->boardScene(), &BoardScene::elementAdded);
        QSignalSpy erased(layer(), &BoardWritingLayer::erased);
        holdMouseStroke();
        fire(m_recognition->timer());
        // One call shows that the recogniser was asked and the stroke stayed because of its
        // answer, not because the hold never ran out. The count has to start at 0 for each row.
        QCOMPARE(state()->calls, 1);
        QCOMPARE(added.count(), 0);
        QCOMPARE(erased.count(), 0);
        QVERIFY(layer()->currentMouseUnit());
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, at({320, 260}));
        // Lifting the button turns the current stroke into the layer's one finished unit.
        QCOMPARE(layer()->units().size(), 1);
    }

    void liftedEarlyKeepsTheStroke()
    {
        // The answer would replace the stroke, so only the early release can save it.
        script(true, 4, {{0, 0}, {200, 150}});
        QSignalSpy erased(layer(), &BoardWritingLayer::erased);
        holdMouseStroke();
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, at({320, 260}));
        QVERIFY(!m_recognition->timer()->isActive());
        QCOMPARE(state()->calls, 0);
        QCOMPARE(erased.count(), 0);
        QCOMPARE(layer()->units().size(), 1);
    }

    // The hold timer going off late, after the GUI thread was busy, is no sign of a still hand:
    // moves may be waiting behind it. The stroke stays until the hand has been still on time.
    void busyEventLoopIsNoHold()
    {
        script(true, 4, {{0, 0}, {200, 150}});
        QTimer *timer = m_recognition->timer();
        // With a hold of 20 ms, the sleep of 120 ms below makes the timeout about 100 ms late when
        // processEvents delivers it.
        timer->setInterval(20);
        QSignalSpy erased(layer(), &BoardWritingLayer::erased);
        holdMouseStroke();
        QThread::msleep(120); // the GUI thread held up past the timeout
        QCoreApplication::processEvents();
        QCOMPARE(state()->calls, 0);
        QCOMPARE(erased.count(), 0);
        QVERIFY(layer()->currentMouseUnit());
        // The timer is single-shot, so being active after its timeout means that the late one
        // started a new hold. That hold runs out on time in the waiting loop below and replaces
        // the stroke.
        QVERIFY(timer->isActive());
        QTRY_COMPARE(erased.count(), 1);
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, at({320, 260}));
    }

    void twoBoardsShareOneLibrary()
    {
        // A board of its own beside the window's (board id 0, which the room never addresses).
        PlainBoardView second;
        second.resize(800, 600);
        BoardStrokeRecognition &other = *second.boardScene()->writingLayer()->recognition();
        other.setupRecognition();
        QVERIFY(other.client());
        // Two boards have a client by now, yet the library has created just one recogniser.
        QCOMPARE(state()->created, 1);
        m_recognition->teardown();
        QVERIFY(!m_recognition->timer() && !m_recognition->client());
        // The second board still holds the library; only its teardown, the last one, makes the
        // state disappear.
        QVERIFY(state());
        other.teardown();
        QVERIFY(!state());
        // Set up again, as when the board becomes operable once more.
        m_recognition->setupRecognition();
        QVERIFY(state());
    }
#else
    void participantWithoutRightKeepsStrokes()
    {
        // init has given this student the pen, so drawing works; what is lacking is the right that
        // recognition is set up for.
        QVERIFY(!BoardGlobalData::getInstance()->isTeacher(-1));
        QVERIFY(!m_recognition->timer());
        QVERIFY(!m_recognition->client());
        QVERIFY(!state());
        QSignalSpy erased(layer(), &BoardWritingLayer::erased);
        holdMouseStroke(); // without a hold timer nothing can replace it
        QCOMPARE(erased.count(), 0);
        // The stroke was really drawn, so the absence of an erasure above means something.
        QVERIFY(layer()->currentMouseUnit());
    }
#endif

private:
    // Usable only between init and cleanup, as m_view is null outside them.
    BoardWritingLayer *layer() const { return m_view->boardScene()->writingLayer(); }
    QPoint at(const QPointF &scenePoint) const { return m_view->mapFromScene(scenePoint); }

    // A rough rectangle drawn with the mouse and held at its end, the button still down.
    void holdMouseStroke()
    {
        // The last corner is the point where the cases release the button, so the release adds no
        // further stretch to the stroke.
        const QList<QPointF> corners{{120, 110}, {320, 112}, {322, 262}, {118, 258}, {120, 120}, {320, 260}};
        QWidget *port = m_view->viewport();
        BoardInput::mouse(port, QEvent::MouseButtonPress, at(corners[0]), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i < corners.size(); ++i) {
            BoardInput::mouse(port, QEvent::MouseMove, at(corners[i]), Qt::NoButton, Qt::LeftButton);
        }
    }

    // Does nothing unless the environment names a folder, so ordinary runs write no pictures.
    void grabIfAsked(const QString &name)
    {
        const QByteArray dir = qgetenv("TAVRIN_SCREENSHOT_DIR");
        if (dir.isEmpty() || !m_view)
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        m_view->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
    }

    classroomfixture::Classroom m_room;
    PlainBoardView *m_view = nullptr; // the class's board of the open window
    BoardStrokeRecognition *m_recognition = nullptr;
    // Counts on through the whole run and is never reset, which keeps the room numbers apart.
    quint32 m_case = 0;
};

QTEST_MAIN(TestStrokeRecognition)
#include "tst_strokerecognition.moc"
