// The video stage between two participants: the local program's classroom window and puppets
// of the room stand-in. Camera frames from a puppet's thread, rebinding under frames, the drag
// of a tile onto the canvas and the shared big-view records, and the function bar's operations.
#include "guispy.h"
#include "classroomfixture.h"
#include "bandframe.h"
#include "canvasview.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "ploginmanager.h"
#include "ppeerfunctionview.h"
#include "ppeerlistviewh.h"
#include "ppeerlistviewhandlerprivate.h"
#include "ppeervideoview.h"
#include "ppeervideoviewhandlerprivate.h"
#include "ppeerview.h"
#include "psignalmiddleware.h"
#include "pstagemanager.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "synctypeconvert.h"
#include "temphome.h"
#include "testcertificates.h"
#include "testservice.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace KX;
using namespace classroomfixture;

namespace {
const quint32 kLocal = 100;
const quint32 kStudent = 300;
const quint32 kTeacher = 400;
const quint32 kRoom = 7600;
const char kCourse[] = "c-stage-video";

// The room's course: seats on the stage, the teacher's counted, room for big heads.
ServedCourse videoCourse()
{
    ServedCourse c;
    c.id = QString::fromLatin1(kCourse);
    c.name = QStringLiteral("Video");
    c.room = kRoom;
    c.hostUid = int(kLocal);
    c.config = QJsonObject{{"stage_count", 6}};
    return c;
}

void screenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

bool isCameraKey(const RoomRecord &r) { return r.args.value(1) == qint64(RoomKey::kUserCameraKey); }

void mouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Feeds a puppet's camera from a thread of its own until stopped.
class Camera
{
public:
    explicit Camera(RoomPuppet *puppet) : m_thread([this, puppet] {
        BandFrame bands;
        // Its pictures reach the room once its camera channel sends.
        puppet->frame()->start_camera_video(0, 0, bands.frame.width, bands.frame.height, 16, 9);
        while (!m_stop) {
            zedur::feed_local_camera(puppet->frame(), 0, bands.frame);
            ++m_frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    })
    {
    }
    ~Camera()
    {
        m_stop = true;
        m_thread.join();
    }
    int frames() const { return m_frames; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_frames{0};
    std::thread m_thread;
};
} // namespace

class TestPeerRoom : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    void settle() { m_room.settle(); }

    ClassroomWindow *openLive(int identity)
    {
        ClassroomWindow *window = m_room.launchLive(identity);
        if (!window || !first()->waitFor(QStringLiteral("on_add_user"), [](const RoomRecord &r) { return r.user.uid == kLocal; }))
            return nullptr;
        if (!QTest::qWaitFor([window] { return window->GetCanvasView() && window->GetCanvasView()->IsSynced(); }, 5000))
            return nullptr;
        window->resize(1600, 1000);
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        // The strip is filled 250 ms after the join.
        if (!QTest::qWaitFor([window] { return window->peerViewList()->handlerPrivate()->isLoaded(); }, 5000))
            return nullptr;
        return window;
    }

    RoomPuppet *addPuppet(quint32 uid, int identity, const QString &nick)
    {
        RoomPuppet *puppet = m_room.addPuppet(uid, identity, nick);
        if (puppet)
            m_order.push_back(puppet);
        return puppet;
    }
    RoomPuppet *first() const { return m_order.front(); }

    // The local teacher puts a puppet on the stage; its tile appears in the strip.
    PPeerView *onStage(ClassroomWindow *window, quint32 uid)
    {
        if (ZoneFrameWrapper::instance()->SetUserCtlValue(uid, MultiSdk::stage, true) != 0)
            return nullptr;
        PPeerListViewH *strip = window->peerViewList();
        if (!QTest::qWaitFor([strip, uid] { return strip->peerView(uid) != nullptr; }, 5000))
            return nullptr;
        return strip->peerView(uid);
    }

    Classroom m_room;
    TestService &m_service = m_room.service();
    std::vector<RoomPuppet *> m_order; // the puppets in the order they joined

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        m_room.course = videoCourse();
        // The application's style sheet, as start-up loads it: the function bar's look.
        QFile css(QStringLiteral(":/skin.css"));
        QVERIFY(css.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    }

    void init() { m_room.begin(kLocal); }

    void cleanup()
    {
        m_room.end();
        m_order.clear();
        PCourseManager::getInstance()->resetBigViewLayout();
    }

    // A student on stage pushes 640 x 480 bands; the teacher's 320 x 180 tile shows rows 30-209
    // of the 320 x 240 picture. Hidden and off-stage tiles drop frames.
    void framesFromAPuppet()
    {
        QVERIFY(addPuppet(kStudent, 6, QStringLiteral("student")));
        ClassroomWindow *window = openLive(9);
        QVERIFY(window);
        PPeerView *slot = onStage(window, kStudent);
        QVERIFY(slot);
        window->peerViewList()->setFixedHeight(188);
        slot->setFixedSize(320, 180);
        PPeerVideoView *tile = slot->videoView();
        QTRY_COMPARE(tile->size(), QSize(320, 180));
        PPeerVideoViewHandlerPrivate *d = tile->handlerPrivate();
        Camera camera(first());
        QTRY_COMPARE_WITH_TIMEOUT(d->frameSize(), QSize(320, 240), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(BandFrame::croppedRight(tile->grab().toImage()), 10000);
        screenshot(window, QStringLiteral("strip-live"));

        slot->hide();
        QTRY_VERIFY(!d->hasFrame());
        const int seen = camera.frames();
        QTRY_VERIFY(camera.frames() > seen + 20);
        QVERIFY(!d->hasFrame());
        slot->show();
        QTRY_VERIFY_WITH_TIMEOUT(d->hasFrame(), 10000);

        // Off the stage: the tile lets the user go and drops the picture.
        QCOMPARE(ZoneFrameWrapper::instance()->SetUserCtlValue(kStudent, MultiSdk::stage, false), 0);
        QTRY_VERIFY(!window->peerViewList()->peerView(kStudent));
        QTRY_VERIFY(!d->hasFrame());
    }

    // Binding users back and forth while the media thread delivers frames neither deadlocks
    // nor races (also run in a ThreadSanitizer build).
    void rebindingUnderFrames()
    {
        QVERIFY(addPuppet(kStudent, 6, QStringLiteral("a")));
        QVERIFY(addPuppet(kStudent + 1, 6, QStringLiteral("b")));
        ClassroomWindow *window = openLive(9);
        QVERIFY(window);
        PPeerView *slot = onStage(window, kStudent);
        QVERIFY(slot);
        const auto a = PUserManager::getInstance()->getUser(kStudent);
        const auto b = PUserManager::getInstance()->getUser(kStudent + 1);
        QVERIFY(a && b);
        Camera cameraA(m_order[0]);
        Camera cameraB(m_order[1]);
        QTRY_VERIFY_WITH_TIMEOUT(slot->videoView()->handlerPrivate()->hasFrame(), 10000);
        PPeerView spare;
        spare.resize(320, 180);
        spare.show();
        for (int i = 0; i < 150; ++i) {
            spare.setUser(i % 3 == 0 ? a : i % 3 == 1 ? b : nullptr);
            spare.videoView()->repaint();
            if (i % 10 == 0)
                QCoreApplication::processEvents();
        }
        spare.setUser(nullptr);
        QVERIFY(cameraA.frames() > 0 && cameraB.frames() > 0);
    }

    // The teacher drags a puppet's tile onto the canvas: the room gets the big head and the
    // tile's record, the tile stays where it was let go (pulled back inside when let go past the
    // canvas's corner); a share parks it in its slot.
    void teacherDragsATileOut_data()
    {
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<bool>("pastTheCorner");
        QTest::newRow("on the canvas") << QPoint(200, 400) << false;
        QTest::newRow("past the canvas's corner") << QPoint(4000, 4000) << true;
    }
    void teacherDragsATileOut()
    {
        QFETCH(QPoint, drag);
        QFETCH(bool, pastTheCorner);
        RoomPuppet *student = addPuppet(kStudent, 6, QStringLiteral("student"));
        QVERIFY(student);
        ClassroomWindow *window = openLive(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        PPeerView *slot = onStage(window, kStudent);
        QVERIFY(slot);
        PPeerVideoView *tile = slot->videoView();
        QVERIFY(tile->isOperatorEnable());
        student->clear();
        const QPoint start = slot->rect().center();
        mouse(slot, QEvent::MouseButtonPress, start, Qt::LeftButton);
        mouse(slot, QEvent::MouseMove, start + QPoint(0, 5), Qt::LeftButton);
        QCOMPARE(tile->showType(), PPeerVideoViewHandler::ShowDragging);
        QCOMPARE(tile->parentWidget(), window->peerViewList()->parentWidget());
        mouse(slot, QEvent::MouseMove, start + drag, Qt::LeftButton);
        QVERIFY(!slot->isTileOver());
        const QPoint dropped = canvas->mapFromGlobal(tile->mapToGlobal(QPoint(0, 0)));
        QSignalSpy stageErrors(PStageManager::getInstance(), &PStageManager::sigRotateErrorHappend);
        mouse(slot, QEvent::MouseButtonRelease, start + drag, Qt::NoButton);
        QVERIFY(stageErrors.isEmpty());
        QVERIFY(student->waitFor(QStringLiteral("on_user_head_state_change"),
                                 [](const RoomRecord &r) { return r.args.value(0) == kStudent && r.args.value(1); }));
        QTRY_COMPARE(tile->showType(), PPeerVideoViewHandler::ShowBig);
        QTRY_VERIFY(canvas->GetBigViews().contains(kStudent));
        const auto written = student->waitFor(QStringLiteral("on_kv_op_notify"), isCameraKey);
        QVERIFY(written);
        const auto cmd = ConvertJsonToSyncCmd(written->data);
        const auto *camera = dynamic_cast<const UserCameraStateCmd *>(cmd.get());
        QVERIFY(camera);
        QCOMPARE(camera->data.size(), 1);
        QCOMPARE(camera->data.first().uid, qint32(kStudent));
        // The drop position is kept, inside the canvas.
        const QRect onCanvas(canvas->mapFromGlobal(tile->mapToGlobal(QPoint(0, 0))), tile->size());
        QVERIFY(canvas->rect().contains(onCanvas));
        if (pastTheCorner)
            QCOMPARE(onCanvas.bottomRight(), canvas->rect().bottomRight());
        else
            QCOMPARE(onCanvas.topLeft(), dropped);
        QCOMPARE(camera->data.first().width, tile->width() * 1487 / canvas->width());
        screenshot(window, QStringLiteral("big-view"));

        // The function bar over a big tile.
        tile->handleEnter();
        QVERIFY(tile->functionView() && tile->functionView()->isVisible());
        QCOMPARE(tile->functionView()->user()->getUid(), kStudent);
        // Slid in from above.
        QTRY_COMPARE(tile->functionView()->container()->pos(), QPoint(0, 0));
        screenshot(window, QStringLiteral("function-bar"));
        tile->handleLeave();

        // During a share the big view sits in its slot, and comes back after.
        const QRect big = tile->geometry();
        PCourseManager::getInstance()->setScreenShareReceiving(true);
        QCOMPARE(tile->showType(), PPeerVideoViewHandler::ShowBigSuspended);
        QCOMPARE(tile->parentWidget(), slot);
        PCourseManager::getInstance()->setScreenShareReceiving(false);
        QCOMPARE(tile->showType(), PPeerVideoViewHandler::ShowBig);
        // Back where it was, as the room's record (in its own units) puts it.
        QVERIFY2((tile->geometry().topLeft() - big.topLeft()).manhattanLength() <= 2, qPrintable(QString::number(tile->x())));
        QVERIFY(qAbs(tile->width() - big.width()) <= 1);

        // A double click closes it through the room.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, tile->rect().center(), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(tile, &dbl);
        QTRY_COMPARE(tile->showType(), PPeerVideoViewHandler::ShowNormal);
        QCOMPARE(tile->parentWidget(), slot);
    }

    // A teacher puppet's record moves the local student's big tile; a student puppet's record is
    // refused by the room.
    void recordsFromTheRoom()
    {
        RoomPuppet *teacher = addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        QVERIFY(teacher);
        RoomPuppet *student = addPuppet(kStudent, 6, QStringLiteral("student"));
        QVERIFY(student);
        ClassroomWindow *window = openLive(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::stage | MultiSdk::big_head), 0);
        PPeerListViewH *strip = window->peerViewList();
        QTRY_VERIFY(strip->videoView(kLocal));
        PPeerVideoView *tile = strip->videoView(kLocal);
        QTRY_COMPARE(tile->showType(), PPeerVideoViewHandler::ShowBig);
        QTRY_VERIFY(canvas->GetBigViews().contains(kLocal));
        QVERIFY(!tile->isOperatorEnable());

        UserCameraStateCmd layout;
        BigViewState state;
        state.uid = int(kLocal);
        state.state = 1;
        state.x = 9600;
        state.y = 5400;
        state.width = 327;
        state.height = 184;
        layout.data.append(state);
        QCOMPARE(teacher->kvSet(RoomKey::kUserCameraKey, ConvertSyncCmdToJson(&layout)), 0);
        const QPoint centre(canvas->width() * 9600 / 19200, canvas->height() * 5400 / 10800);
        QTRY_COMPARE(canvas->mapFromGlobal(tile->mapToGlobal(QPoint(0, 0))), centre);
        QCOMPARE(tile->width(), canvas->width() * 327 / 1487);

        state.x = 0;
        state.y = 0;
        layout.data[0] = state;
        student->clear();
        QCOMPARE(student->kvSet(RoomKey::kUserCameraKey, ConvertSyncCmdToJson(&layout)), 0);
        QVERIFY(student->waitFor(QStringLiteral("on_error")));
        settle();
        QCOMPARE(canvas->mapFromGlobal(tile->mapToGlobal(QPoint(0, 0))), centre);
    }

    // The function bar's buttons reach the puppet as room operations.
    void functionBarOperations()
    {
        RoomPuppet *student = addPuppet(kStudent, 6, QStringLiteral("student"));
        QVERIFY(student);
        RoomPuppet *other = addPuppet(kStudent + 1, 6, QStringLiteral("other"));
        QVERIFY(other);
        ClassroomWindow *window = openLive(9);
        QVERIFY(window);
        PPeerView *slot = onStage(window, kStudent);
        QVERIFY(slot);
        PPeerVideoView *tile = slot->videoView();
        tile->handleEnter();
        PPeerFunctionView *bar = tile->functionView();
        QVERIFY(bar);
        QCOMPARE(bar->user()->getUid(), kStudent);
        QVERIFY(bar->button(PPeerFunctionView::StageButton)->isChecked());
        auto sawState = [](RoomPuppet *p, const char *name, quint32 uid, bool set) {
            return p->waitFor(QLatin1String(name), [uid, set](const RoomRecord &r) {
                return r.args.value(0) == uid && r.args.value(1) == qint64(set);
            });
        };

        bar->button(PPeerFunctionView::MicrophoneButton)->click();
        QVERIFY(sawState(student, "on_user_mic_state_change", kStudent, true));
        QTRY_VERIFY(bar->button(PPeerFunctionView::MicrophoneButton)->isChecked());

        student->clear();
        bar->button(PPeerFunctionView::ReportEchoButton)->click();
        QVERIFY(student->waitFor(QStringLiteral("on_ctrl_message")));

        bar->button(PPeerFunctionView::AuthorizeAllButton)->click();
        QVERIFY(sawState(student, "on_user_auth_state_change", kStudent, true));

        bar->button(PPeerFunctionView::AuthorizePenButton)->click();
        QVERIFY(sawState(student, "on_user_pen_state_change", kStudent, true));
        QTRY_VERIFY(bar->button(PPeerFunctionView::AuthorizePenButton)->isChecked());

        // In answer-sheet mode the pen is refused by the room wrapper.
        GuiSpy refused(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_answer_sheet_authorization_error);
        ZoneFrameWrapper::instance()->SetAnswerSheetState(true);
        student->clear();
        bar->button(PPeerFunctionView::AuthorizePenButton)->click();
        QCOMPARE(refused.size(), 1);
        settle();
        QVERIFY(student->records(QStringLiteral("on_user_pen_state_change")).isEmpty());
        ZoneFrameWrapper::instance()->SetAnswerSheetState(false);

        // Close-all acts on every user, whichever tile it was pressed on.
        QVERIFY(onStage(window, kStudent + 1));
        QCOMPARE(ZoneFrameWrapper::instance()->SetUserMicState(kStudent + 1, true), 0);
        QVERIFY(sawState(other, "on_user_mic_state_change", kStudent + 1, true));
        QSignalSpy toast(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
        bar->button(PPeerFunctionView::CloseAllMicrophonesButton)->click();
        QCOMPARE(toast.size(), 1);
        QCOMPARE(toast.first().at(0).toInt(), 9);
        QVERIFY(sawState(other, "on_user_mic_state_change", kStudent + 1, false));
        QVERIFY(sawState(student, "on_user_mic_state_change", kStudent, false));

        // The stage button takes the user off and hides the bar at once.
        bar->button(PPeerFunctionView::StageButton)->click();
        QVERIFY(!bar->isVisible());
        QVERIFY(sawState(student, "on_user_stage_state_change", kStudent, false));
        QTRY_VERIFY(!window->peerViewList()->peerView(kStudent));
    }
};

QTEST_MAIN(TestPeerRoom)
#include "tst_peerroom.moc"
