// The classroom window among the room's participants: the video channel's events and the calls
// they make on the room object, channel errors, the statistics on the title bar, the pens' states
// and the device pop-up under the device button.
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "classroomwndtitlebar.h"
#include "deviceseletionwidget.h"
#include "klocale.h"
#include "ploginmanager.h"
#include "puiconbutton.h"
#include "robotpenscript.h"
#include "roompuppet.h"
#include "scriptedpenstreamsource.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace KX;
using namespace classroomfixture;
using PenStep = Platform::ScriptedPenStreamSource::Step;

namespace {
const quint32 kLocal = 110;
const quint32 kStudent = 310;
const quint32 kRoom = 7310;
const char kCourse[] = "c-devices";
const int ZoneFrameStatisticsMs = 2000; // the room object's own period

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QStringList toasts(QWidget *host)
{
    QStringList texts;
    for (ToastWidget *t : host->findChildren<ToastWidget *>())
        texts << t->text();
    return texts;
}
} // namespace

class TestClassroomDevices : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    QStringList videoCalls() const
    {
        QStringList calls;
        for (const std::string &c : zedur::video_calls(frame()))
            calls << QString::fromStdString(c);
        return calls;
    }

    // The calls made since the test began.
    QStringList newCalls() const { return videoCalls().mid(m_callsBefore); }

    // Through the launcher as that identity; back once the puppet saw the local user join.
    ClassroomWindow *openLive(int identity)
    {
        ClassroomWindow *window = m_room.launchLive(identity);
        if (!window || !m_student->waitFor(QStringLiteral("on_add_user"),
                                           [](const RoomRecord &r) { return r.user.uid == kLocal; }))
            return nullptr;
        return window;
    }

    Classroom m_room;
    RoomPuppet *m_student = nullptr;
    std::shared_ptr<RobotUsb::RobotPenScript> m_pens;
    int m_callsBefore = 0;

private slots:
    void initTestCase()
    {
        // The paper-pen service of this machine is the kit's scripted one.
        Platform::ScriptedPenStreamSource::install();
        QVERIFY(m_room.start());
        m_room.course.id = QString::fromLatin1(kCourse);
        m_room.course.name = QStringLiteral("Devices");
        m_room.course.room = kRoom;
        m_room.course.hostUid = int(kLocal);
    }

    void init()
    {
        // The robot pens attached, as each case scripts them.
        m_pens = std::make_shared<RobotUsb::RobotPenScript>();
        RobotUsb::InstallScript(m_pens);
        m_room.begin(kLocal);
        m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("student"));
        QVERIFY(m_student);
        m_callsBefore = videoCalls().size();
    }

    void cleanup()
    {
        m_room.end();
        m_student = nullptr;
        RobotUsb::InstallScript(nullptr);
        m_pens.reset();
    }

    // The room grants the camera channel on joining: the camera sends at the small tile's size;
    // the others' cameras are played while they send.
    void videoChannel()
    {
        ClassroomWindow *window = openLive(6);
        QVERIFY(window);
        const QSize size = PCourseManager::getInstance()->getCourseVideoSize(false);
        const QString start = QStringLiteral("start_camera_video 0,0,%1,%2,16,9").arg(size.width()).arg(size.height());
        QTRY_VERIFY(newCalls().contains(start));
        QVERIFY(m_student->waitFor(QStringLiteral("on_vch_start_play"),
                                   [](const RoomRecord &r) { return r.args.value(0) == 0 && r.args.value(1) == kLocal; }));

        QCOMPARE(m_student->frame()->start_camera_video(0, 0, 192, 108, 16, 9), 0);
        QTRY_VERIFY(newCalls().contains(QStringLiteral("start_video_play %1,0").arg(kStudent)));
        QCOMPARE(m_student->frame()->stop_camera_video(), 0);
        QTRY_VERIFY(newCalls().contains(QStringLiteral("stop_video_play %1,0").arg(kStudent)));

        // Picture 2 is nobody's: its close makes no call. The camera's close, told after it,
        // stops the camera, and that is all.
        const int before = videoCalls().size();
        QVERIFY(zedur::close_video_channel(kRoom, kLocal, 2));
        QVERIFY(zedur::close_video_channel(kRoom, kLocal, 0));
        QTRY_VERIFY(!videoCalls().mid(before).isEmpty());
        QVERIFY(zedur::drain_callbacks(frame()));
        QCoreApplication::processEvents();
        QCOMPARE(videoCalls().mid(before), QStringList({"stop_camera_video"}));
    }

    // The room's grant of the screen's channel is the canvas's: its share window opens and no
    // camera starts.
    void screenGrantIsTheCanvas()
    {
        ClassroomWindow *window = openLive(9);
        QVERIFY(window);
        const auto cameraStarts = [this] {
            return newCalls().filter(QRegularExpression(QStringLiteral("^start_camera_video "))).size();
        };
        QTRY_COMPARE(cameraStarts(), 1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(clickBoxItem(canvas->Toolbar(), 100, QStringLiteral("ScreenShare")));
        QTRY_VERIFY(canvas->VisibleShareSelectWnd());
        QVERIFY(zedur::drain_callbacks(frame()));
        QCoreApplication::processEvents();
        QCOMPARE(cameraStarts(), 1);
    }

    void channelErrors_data()
    {
        QTest::addColumn<bool>("error");
        QTest::newRow("error") << true;
        QTest::newRow("disconnect") << false;
    }

    // Both tear the channel down; only an error is shown.
    void channelErrors()
    {
        QFETCH(bool, error);
        ClassroomWindow *window = openLive(6);
        QVERIFY(window);
        QTRY_VERIFY(newCalls().size() > 0);
        const int before = videoCalls().size();
        QVERIFY(error ? zedur::raise_video_error(kRoom, kLocal, 7) : zedur::drop_video_channel(kRoom, kLocal));
        const QStringList teardown{"vch_teardown_1 0", "vch_teardown_2 0", "vch_teardown_3 0"};
        QTRY_COMPARE(videoCalls().mid(before), teardown);
        QCOMPARE(toasts(window).contains(ids("IDS_VIDEO_ERROR")), error);
    }

    void statistics_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<int>("level"); // 0: ignored
        QTest::addColumn<QString>("tip");
        const QString tip = ids("IDS_DELAY_LOSS_TIP");
        QTest::newRow("loss and rtt") << "{\"out\":12.5,\"in\":30,\"rtt\":90,\"loss\":25,\"conn state\":1}" << 2
                                      << tip.arg(90).arg(2);
        QTest::newRow("no loss") << "{\"rtt\":90}" << 1 << tip.arg(90).arg(0);
        QTest::newRow("loss as text") << "{\"loss\":\"900\",\"rtt\":310}" << 3 << tip.arg(310).arg(0);
        QTest::newRow("huge loss") << "{\"loss\":1e300,\"rtt\":10}" << 1 << tip.arg(10).arg(0);
        QTest::newRow("not JSON") << "loss=25,rtt=90" << 0 << QString();
        QTest::newRow("an array") << "[25,90]" << 0 << QString();
        QTest::newRow("empty") << "" << 0 << QString();
    }

    void statistics()
    {
        QFETCH(QString, info);
        QFETCH(int, level);
        QFETCH(QString, tip);
        ClassroomWindow *window = openLive(6);
        QVERIFY(window);
        // Only this text counts: the room object's own reports wait, those on their way land first.
        QVERIFY(zedur::set_statistics_interval(frame(), 0));
        const auto settle = [this] {
            QVERIFY(zedur::drain_callbacks(frame()));
            QCoreApplication::processEvents();
        };
        settle();
        const int levelBefore = window->titleBar()->networkLevel();
        const QString tipBefore = window->titleBar()->networkLabel()->toolTip();
        QVERIFY(zedur::report_statistics_text(frame(), info.toStdString()));
        settle();
        QCOMPARE(window->titleBar()->networkLevel(), level ? level : levelBefore);
        QCOMPARE(window->titleBar()->networkLabel()->toolTip(), level ? tip : tipBefore);
        QVERIFY(zedur::set_statistics_interval(frame(), ZoneFrameStatisticsMs));
    }

    void penStates_data()
    {
        QTest::addColumn<int>("pen");       // the robot pen attached: 0 none, 1 one that opens, 2 one that refuses
        QTest::addColumn<QString>("event"); // what a pen reports once the window is open; empty: nothing
        QTest::addColumn<QString>("toast"); // the one new toast; empty: none
        QTest::addColumn<bool>("connected");
        QTest::newRow("pen attached") << 1 << "" << "IDS_PEN_CONNECTED" << true;
        QTest::newRow("pen refuses to open") << 2 << "" << "" << false;
        QTest::newRow("pen lost") << 1 << "lost" << "IDS_PEN_LOST" << false;
        QTest::newRow("pens changed") << 1 << "changed" << "IDS_PEN_CONNECTED" << true;
        QTest::newRow("streamer connected") << 0 << "streamer connected" << "IDS_PEN_CONNECTED" << true;
        QTest::newRow("streamer disconnected") << 1 << "streamer disconnected" << "IDS_PEN_LOST" << false;
    }

    // The pens of the machine, scripted: the robot pen connects at the window's first show, its
    // driver's status and the pen service's events come from their own threads; the window shows
    // the state.
    void penStates()
    {
        QFETCH(int, pen);
        QFETCH(QString, event);
        QFETCH(QString, toast);
        QFETCH(bool, connected);
        if (pen)
            m_pens->addDevice({"pad", 0x600D, 1920, 1080, pen == 1 ? 0 : -1});
        ClassroomWindow *window = openLive(6);
        QVERIFY(window);
        QWidget *penButton = window->titleBar()->penButton();
        const auto tip = [](bool on) { return ids(on ? "IDS_PEN_CONNECTED" : "IDS_PEN_NOT_CONNECTED"); };
        // Once the attached pen's connection is shown, what comes of the event is new.
        QList<ToastWidget *> before;
        if (pen == 1 && !event.isEmpty()) {
            QTRY_COMPARE(penButton->toolTip(), tip(true));
            before = window->findChildren<ToastWidget *>();
        }
        // An attached pen was asked to open with the first show.
        const std::vector<std::string> calls = m_pens->calls();
        QCOMPARE(std::count(calls.begin(), calls.end(), std::string("open")), pen ? 1 : 0);
        if (event == "lost" || event == "changed") {
            QVERIFY(RobotUsb::Play({RobotUsb::ScriptStep::deviceStatus(event == "lost" ? 1 : 0)}));
            RobotUsb::WaitPlayed();
        } else if (event.startsWith("streamer")) {
            Platform::ScriptedPenStreamSource *source = Platform::ScriptedPenStreamSource::installed();
            QVERIFY(source);
            source->play({event.endsWith("disconnected") ? PenStep::disconnected(u"paper")
                                                         : PenStep::connected(u"paper", u"v")});
            source->waitPlayed();
        }
        const auto fresh = [&] {
            QStringList texts;
            for (ToastWidget *t : window->findChildren<ToastWidget *>()) {
                if (!before.contains(t))
                    texts << t->text();
            }
            return texts;
        };
        if (!toast.isEmpty()) {
            QTRY_COMPARE(fresh(), QStringList{ids(toast.toLatin1())});
        } else {
            // The open was refused in the first show, on this thread: whatever it told is here.
            QCoreApplication::processEvents();
            QCOMPARE(fresh(), QStringList());
        }
        QTRY_COMPARE(penButton->toolTip(), tip(connected));
        // The changed pens were read again and the first one opened.
        if (event == "changed") {
            const std::vector<std::string> again = m_pens->calls();
            QCOMPARE(std::count(again.begin(), again.end(), std::string("open")), 2);
        }
    }

    // The pen button has no picker behind it: a click changes nothing, and no found pen is kept
    // (the robot pen reports none).
    void penButtonChangesNothing()
    {
        m_pens->addDevice({"pad one", 0x600D, 1920, 1080, 0});
        ClassroomWindow *window = openLive(6);
        QVERIFY(window);
        QTRY_COMPARE(window->titleBar()->penButton()->toolTip(), ids("IDS_PEN_CONNECTED"));
        QVERIFY(click(window->titleBar()->penButton()));
        QCoreApplication::processEvents();
        QCOMPARE(window->blePenList(), QStringList());
        QCOMPARE(window->selectedBlePen(), -1);
        QCOMPARE(window->titleBar()->penButton()->toolTip(), ids("IDS_PEN_CONNECTED"));
    }

    // A click on the device button opens the pop-up centred 7 pixels under the button's place.
    void devicePopupUnderTheButton()
    {
        ClassroomWindow *window = openLive(6);
        QVERIFY(window);
        window->move(40, 30);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QWidget *popup = window->deviceSelectionWidget();
        QVERIFY(popup && popup->isHidden());
        QWidget *button = window->titleBar()->deviceButton();
        QVERIFY(click(button));
        QVERIFY(popup->isVisible());
        // The bar reports the button's place in the bar; the window reads it as its own.
        const QPoint at = window->mapToGlobal(button->pos());
        QCOMPARE(popup->pos(), QPoint(at.x() + button->width() / 2 - popup->width() / 2, at.y() + button->height() + 7));
        QCOMPARE(popup->width(), 290);
        popup->hide();
    }
};

QTEST_MAIN(TestClassroomDevices)
#include "tst_classroomdevices.moc"
