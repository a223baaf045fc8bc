// The classroom window, its title bar and the canvas frame: opening and reuse, size, the
// focus-mode rule, the closes the notifier reports, and the title bar's class time, copy and
// network display.
#include "boardshapeobject.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classovernotificationwidget.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "classroomwndtitlebar.h"
#include "custommsgbox.h"
#include "klocale.h"
#include "viewsize.h"
#include "paccountsessionprovider.h"
#include "ploginmanager.h"
#include "ppeerlistviewh.h"
#include "ppeerlistviewhandlerprivate.h"
#include "ppeervideoview.h"
#include "psignalmiddleware.h"
#include "programpush.h"
#include "pstagemanager.h"
#include "puengine.h"
#include "puiconbutton.h"
#include "puclickewidget.h"
#include "pwebsocketmanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <algorithm>

// QSignalSpy keeps arguments as QVariant, and reading the announced window back with value<const
// ClassroomWindow *>() needs this declaration. It has to stand outside any namespace and before
// the first such use.
Q_DECLARE_METATYPE(const KX::ClassroomWindow *)

using namespace KX;
using namespace classroomfixture;

namespace {
// The string is looked up at the time of the call, so the locale must be loaded first. The _data
// functions may use it because initTestCase() runs before them.
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// When a classroom window is already open, OpenForCourse changes that window's course, so the
// pointer returned here can be the old window and its mode can differ from the one asked for.
ClassroomWindow *openWindow(ClassMode mode, const QJsonObject &info)
{
    ClassroomWindow::OpenForCourse(course(info), mode);
    return ClassroomWindow::currentWindow();
}

// Collects the step numbers of the 10058 events in the order in which the service received them.
// param1 travels as a string, hence toString() before toInt(); a JSON number there would come out
// as 0.
QList<int> eventSteps(const TestService &service)
{
    QList<int> steps;
    for (const auto &request : service.requests("/event/report")) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (body.value(QStringLiteral("event_id")).toInt() == 10058)
            steps << body.value(QStringLiteral("param1")).toString().toInt();
    }
    return steps;
}
} // namespace

// Tests drive the window through clicks, signals and pushes, and watch it through signal spies and
// the requests that a local service records. The service, the push connection and the locale last
// for the whole run; the home folder, the users and the course are renewed around each test. Most
// tests set the current course, and the local role where it matters, before opening the window,
// because the window acts on both as it opens.
class TestClassroomWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Registers the pointer type at run time so that the spies on
        // currentClassroomWindowChanged can record their argument.
        qRegisterMetaType<const ClassroomWindow *>();
        PAccountSessionProvider::install();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // The program talks to the service over https, so the test certificate must be trusted
        // before the first request goes out.
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
        // Pushes reach the classroom through the program's own push channel.
        QVERIFY(ProgramPush::connect(m_push));
    }

    // The managers are singletons and the service outlives each test, so users, courses and
    // recorded requests would otherwise leak into the next one. The event reply is set again after
    // clear(), since every test that closes a live window may file a report.
    void init()
    {
        m_home.reset(new TempHome);
        m_service.clear();
        m_service.clearRequests();
        m_service.setReply("/event/report", ok({}));
        PUserManager::getInstance()->uninitialize();
        PCourseManager::getInstance()->uninitialize();
    }

    void cleanup()
    {
        // The window goes first, while the users and the home folder it was opened with still
        // exist.
        closeOpenWindow();
        PUserManager::getInstance()->uninitialize();
        m_home.reset();
    }

    void replayOpensOnceThenOnlyChangesCourse()
    {
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        QSignalSpy publicSignals(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
        QSignalSpy announced(ClassroomWindowNotifier::getInstance(),
                             &ClassroomWindowNotifier::currentClassroomWindowChanged);
        // The window has WA_DeleteOnClose, so a QPointer is used: it turns null when the window is
        // destroyed instead of dangling.
        QPointer<ClassroomWindow> window = openWindow(ClassModeReplay, courseInfo("c-1", "First"));
        QVERIFY(window);
        QVERIFY(window->isReplay());
        QVERIFY(window->isVisible());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(publicSignals.size(), 1);
        // Opening a window sends public signal 3; giving the open window another course sends 2,
        // as checked further down.
        QCOMPARE(publicSignals.first().at(0).toInt(), 3);
        QCOMPARE(announced.size(), 0); // only live windows are announced

        // Hidden by hand so that the second OpenForCourse would be caught if it showed the window
        // again.
        window->hide();
        ClassroomWindow::OpenForCourse(course(courseInfo("c-2", "Second")), ClassModeLive);
        QCOMPARE(ClassroomWindow::currentWindow(), window.data());
        QVERIFY(window->isReplay()); // the open window keeps its mode
        QVERIFY(!window->isVisible()); // and is not shown again
        QCOMPARE(window->GetCourse()->getBaseInfo().course_id, QStringLiteral("c-2"));
        // The title takes the new course's name but keeps the replay suffix, although the second
        // call asked for ClassModeLive, because the suffix follows the window's own mode.
        QCOMPARE(window->titleBar()->titleLabel()->text(),
                 QStringLiteral("Second - ") + Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_COURSE_REPLAY")));
        QCOMPARE(window->windowTitle(), window->titleBar()->titleLabel()->text());
        QCOMPARE(publicSignals.size(), 2);
        QCOMPARE(publicSignals.last().at(0).toInt(), 2);
        QCOMPARE(announced.size(), 0);
    }

    void liveWindowIsAnnouncedAndClosed()
    {
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        ClassroomWindowNotifier *notifier = ClassroomWindowNotifier::getInstance();
        QSignalSpy announced(notifier, &ClassroomWindowNotifier::currentClassroomWindowChanged);
        QSignalSpy closed(notifier, &ClassroomWindowNotifier::classroomWindowClosed);
        QSignalSpy forced(notifier, &ClassroomWindowNotifier::closeForforceLogout);
        QSignalSpy over(notifier, &ClassroomWindowNotifier::classroomCourseOver);
        QPointer<ClassroomWindow> window = openWindow(ClassModeLive, courseInfo("c-1", "Maths", "123456"));
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.first().at(0).value<const ClassroomWindow *>(), window.data());
        QCOMPARE(window->titleBar()->titleLabel()->text(), QStringLiteral("Maths 【邀请码：123456】"));
        // Ending the class is passed on by the notifier as classroomCourseOver and does not close
        // the window; the close below is a separate step with its own signal.
        emit window->signal_endClass();
        QCOMPARE(over.size(), 1);
        window->close();
        // WA_DeleteOnClose destroys the window from the event loop, not inside close(), so the
        // pointer has to be waited for.
        QTRY_VERIFY(window.isNull());
        QVERIFY(!ClassroomWindow::hasCurrentWindow());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(forced.size(), 0);
    }

    void fittedSize_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        // 1080 - 20 - 26 - 90 = 944 high for the canvas, 944 * 16 / 9 wide.
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080) << QSize(1678, 1060);
        // A canvas 944 high would need a width of 1678, more than the 1200 available, so the width
        // decides: 1200 - 20 = 1180, and 1180 * 9 / 16 = 663.75 is cut to 663. With the bar and
        // the strip the height is 779.
        QTest::newRow("narrower than 16:9") << QRect(0, 0, 1200, 1080) << QSize(1180, 26 + 663 + 90);
        // The boundary case: the height-based width of 1678 equals the available width and is
        // accepted without taking off a margin of 20. One pixel less would switch to the
        // calculation of the row above.
        QTest::newRow("just wide enough") << QRect(0, 0, 1678, 1080) << QSize(1678, 1060);
    }
    void fittedSize()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        QCOMPARE(ClassroomWindow::fittedSize(available, 26, 90), size);
    }

    void initSizeCentresOnTheScreen()
    {
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        ClassroomWindow *window = openWindow(ClassModeLive, courseInfo("c-1"));
        const QRect available = window->screen()->availableGeometry();
        // The expected size is computed from the heights the window really has, which ties the 26
        // and 90 of the table above to the title bar and the peer strip.
        const QSize expected =
            ClassroomWindow::fittedSize(available, window->titleBar()->height(), window->peerViewList()->height());
        QCOMPARE(window->titleBar()->height(), 26);
        QCOMPARE(window->size(), expected);
        // Compares the horizontal centres alone; the vertical position is left open.
        QCOMPARE(window->geometry().center().x(), available.center().x());
    }

    // A student of a focus-mode course is kept in full screen; every other case may leave it.
    void focusMode_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("locked");
        QTest::newRow("student, focus on") << 6 << 1 << 0 << true;
        QTest::newRow("student, focus off") << 6 << 0 << 0 << false;
        QTest::newRow("teacher, focus on") << 9 << 1 << 0 << false;
        QTest::newRow("assistant, focus on") << 12 << 1 << 0 << false;
        // A replay is never locked, even with the same role and course setting that lock a live
        // class.
        QTest::newRow("student, focus on, replay") << 6 << 1 << 1 << false;
    }
    void focusMode()
    {
        QFETCH(int, identity);
        QFETCH(int, focus);
        QFETCH(int, mode);
        QFETCH(bool, locked);
        const QJsonObject info = courseInfo("c-1", "Focus", "", QJsonObject{{"focus_mode", focus}});
        // The course setting and the role must both be in place before the window opens, since its
        // first show already decides about full screen.
        makeCurrent(info);
        joinAs(identity);
        ClassroomWindow *window = openWindow(ClassMode(mode), info);
        QCOMPARE(window->canLeaveFocusMode(), !locked);
        // The first show puts a locked student into full screen at once.
        QCOMPARE(window->windowStateValue(), locked ? 3 : 1);
        // An unlocked window starts at state 1 and is brought to full screen by its button, so
        // both kinds of case reach the checks below in state 3.
        if (!locked) {
            QVERIFY(!window->GetCanvasView()->IsFullScreen());
            QTest::mouseClick(window->titleBar()->fullScreenButton(), Qt::LeftButton);
            QCOMPARE(window->windowStateValue(), 3);
        }
        QVERIFY(window->titleBar()->leaveFullScreenButton()->isVisible());
        QVERIFY(window->testAttribute(Qt::WA_WState_Visible));
        // The canvas knows: it keeps the tab bar away while the window is full screen.
        QVERIFY(window->GetCanvasView()->IsFullScreen());

        // For a locked student the click on the leave button is ignored: the state stays 3 and the
        // canvas still counts as full screen. In the other cases the window returns to state 1 and
        // shows its full-screen button again.
        QTest::mouseClick(window->titleBar()->leaveFullScreenButton(), Qt::LeftButton);
        QCOMPARE(window->windowStateValue(), locked ? 3 : 1);
        QCOMPARE(window->titleBar()->fullScreenButton()->isVisible(), !locked);
        QCOMPARE(window->GetCanvasView()->IsFullScreen(), locked);

        // Minimising would be another way out of the focus mode, so it is refused under the same
        // lock.
        QTest::mouseClick(window->titleBar()->minimizeButton(), Qt::LeftButton);
        QCOMPARE(window->isMinimized(), !locked);
    }

    void fullScreenRoundTrip()
    {
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        ClassroomWindow *window = openWindow(ClassModeLive, courseInfo("c-1"));
        QSignalSpy entered(window, &ClassroomWindow::signal_enterFullScreen);
        QSignalSpy left(window, &ClassroomWindow::signal_leaveFullScreen);
        QSignalSpy restored(window, &ClassroomWindow::signal_restoreNormalWindow);
        // Taken before the first call, because leaving full screen has to bring back exactly this
        // rectangle.
        const QRect normal = window->geometry();
        window->EnterFullScreen();
        // The repeated call must do nothing: a second run would emit the signal again and could
        // store the full-screen rectangle as the one to restore. The doubled RestoreNormalWindow()
        // below checks the same for the way back.
        window->EnterFullScreen();
        QCOMPARE(entered.size(), 1);
        QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Full screen is one pixel short of the screen's height, so a 1920 x 1080 screen gives a
        // window of 1920 x 1079.
        screen.setHeight(screen.height() - 1);
        QCOMPARE(window->geometry(), screen);
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!window->isMovable());
        window->RestoreNormalWindow();
        window->RestoreNormalWindow();
        QCOMPARE(left.size(), 1);
        QCOMPARE(restored.size(), 1);
        QCOMPARE(window->geometry(), normal);
        QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(window->isMovable());
    }

    // The course record's own timing starts the teacher's class-over countdown with the window,
    // before any push arrives; nobody else gets one.
    void classOverCountdownFromTheCourseRecord_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<qint64>("endTime");
        QTest::addColumn<int>("shown"); // remaining seconds, -1 none
        // The remaining time is the end time minus the server's time, both from the course record:
        // 4600 - 4000 = 600 seconds. The computer's own clock does not enter into it.
        QTest::newRow("teacher") << 9 << qint64(4600) << 600;
        QTest::newRow("student") << 6 << qint64(4600) << -1;
        // The end at 3990 lies ten seconds before the server time of 4000, so no countdown is
        // made, rather than one showing zero or a negative value.
        QTest::newRow("teacher, class already over") << 9 << qint64(3990) << -1;
    }
    void classOverCountdownFromTheCourseRecord()
    {
        QFETCH(int, identity);
        QFETCH(qint64, endTime);
        QFETCH(int, shown);
        const QJsonObject info{{"course_base_info", QJsonObject{{"course_id", "c-1"},
                                                                {"room_id", 4100},
                                                                {"server_time", 4000},
                                                                {"course_end_time", endTime}}}};
        makeCurrent(info);
        joinAs(identity);
        ClassroomWindow *window = openWindow(ClassModeLive, info);
        QVERIFY(window);
        // Without a countdown there is no widget at all, so callers of classTimeWidget() must
        // expect null.
        QCOMPARE(window->classTimeWidget() != nullptr, shown >= 0);
        if (shown >= 0) {
            QVERIFY(window->classTimeWidget()->isVisible());
            QCOMPARE(window->classTimeWidget()->remainingSeconds(), shown);
        }
    }

    // A new class draws shapes in the standard style, whatever the last one chose.
    void eachClassStartsWithTheStandardShape()
    {
        // The defaults are shared by the whole process and could still carry values from earlier
        // code, so a known state is set before they are read as the expected ones.
        BoardShapeObject::resetDefaults();
        const QColor colour = BoardShapeObject::defaultColor();
        const int width = BoardShapeObject::defaultWidth();
        const int type = BoardShapeObject::defaultShapeType();
        BoardShapeObject::setDefaultColor(QColor(1, 2, 3));
        BoardShapeObject::setDefaultWidth(width + 5);
        // Picks a type that differs from the default whatever that is: 2 when the default is 1,
        // otherwise 1. Setting the same value would prove nothing.
        BoardShapeObject::setDefaultShapeType(type == 1 ? 2 : 1);
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        // Opening the window is the step that resets the three defaults; nothing else happens
        // between the changes and the checks.
        QVERIFY(openWindow(ClassModeLive, courseInfo("c-1")));
        QCOMPARE(BoardShapeObject::defaultColor(), colour);
        QCOMPARE(BoardShapeObject::defaultWidth(), width);
        QCOMPARE(BoardShapeObject::defaultShapeType(), type);
    }

    void publicSignalSixClosesAndAnswersSeven()
    {
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        QPointer<ClassroomWindow> window = openWindow(ClassModeLive, courseInfo("c-1"));
        // Made after the window has opened, so the signals sent during opening are not counted.
        QSignalSpy publicSignals(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
        QSignalSpy closed(window.data(), &ClassroomWindow::signal_close);
        emit PSignalMiddleware::getInstance()->sigPublicSignal(6, QVariant(QStringLiteral("会话失效")));
        QCOMPARE(closed.size(), 1);
        // 7 goes out while 6 is still being handled, so the spy sees it first.
        QCOMPARE(publicSignals.size(), 2);
        QCOMPARE(publicSignals.first().at(0).toInt(), 7);
        QCOMPARE(publicSignals.first().at(1), QVariant(7));
        // The window stops being the current one at once, while the object itself is destroyed
        // later and the report for step 10 arrives later still, hence the two waits below.
        QVERIFY(!ClassroomWindow::hasCurrentWindow());
        QTRY_VERIFY(window.isNull());
        QTRY_COMPARE(eventSteps(m_service), QList<int>{10});
    }

    void publicSignalToasts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("toast");
        QTest::newRow("copied") << 0 << QVariant(QString()) << text("IDS_COPY_SUCCESS");
        QTest::newRow("recording started") << 1 << QVariant(true) << text("IDS_LOCAL_RECORD_START");
        QTest::newRow("recording stopped") << 1 << QVariant(false) << text("IDS_LOCAL_RECORD_STOP");
        QTest::newRow("notice, shown as it is") << 9 << QVariant(QStringLiteral("<b>x</b>")) << "<b>x</b>";
        // An empty string stands for no toast, which is what an id without a message of its own
        // gives.
        QTest::newRow("another id") << 4 << QVariant(QStringLiteral("n")) << QString();
    }
    void publicSignalToasts()
    {
        QFETCH(int, id);
        QFETCH(QVariant, value);
        QFETCH(QString, toast);
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        ClassroomWindow *window = openWindow(ClassModeLive, courseInfo("c-1"));
        emit PSignalMiddleware::getInstance()->sigPublicSignal(id, value);
        const QList<ToastWidget *> toasts = window->findChildren<ToastWidget *>();
        QCOMPARE(toasts.size(), toast.isEmpty() ? 0 : 1);
        if (toast.isEmpty())
            return;
        QCOMPARE(toasts.first()->text(), toast);
        // The notice text comes from outside, so the label must be plain text. With automatic
        // format detection "<b>x</b>" would be drawn as a bold x, although text() would still
        // return the full string.
        QCOMPARE(toasts.first()->findChild<QLabel *>()->textFormat(), Qt::PlainText);
        // 20 pixels below the top of the canvas area.
        QCOMPARE(toasts.first()->y(), window->canvasBGView()->mapTo(window, QPoint()).y() + 20);
    }

    void forcedLogoutClose_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("live") << 0;
        QTest::newRow("replay: no event") << 1;
    }
    // Follows a logout push through message box, OK and close, then opens a second window to see
    // that the forced state does not stick to it.
    void forcedLogoutClose()
    {
        QFETCH(int, mode);
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        QPointer<ClassroomWindow> window = openWindow(ClassMode(mode), courseInfo("c-1"));
        ClassroomWindowNotifier *notifier = ClassroomWindowNotifier::getInstance();
        QSignalSpy closed(notifier, &ClassroomWindowNotifier::classroomWindowClosed);
        QSignalSpy forced(notifier, &ClassroomWindowNotifier::closeForforceLogout);
        // Push 150 asks for the logout; its body is empty because the type alone is enough. The
        // box appears some time later, as the frame has to cross the socket first.
        m_push.sendFrame(150, "{}");
        QTRY_COMPARE(window->findChildren<CustomMsgBox *>().size(), 1);
        const QList<CustomMsgBox *> boxes = window->findChildren<CustomMsgBox *>();
        QCOMPARE(boxes.first()->text(), text("IDS_FORCE_LOGOUT_CLASSROOM"));
        // The push alone closes nothing and reports nothing; the notifier speaks up after the OK.
        QVERIFY(forced.isEmpty());
        QTest::mouseClick(boxes.first()->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        // A forced close is reported through closeForforceLogout in place of
        // classroomWindowClosed, so a listener gets one of the two and not both.
        QCOMPARE(forced.size(), 1);
        QCOMPARE(closed.size(), 0);
        // The next ordinary close is reported as such again, and files its step 1 after the OK.
        QPointer<ClassroomWindow> next = openWindow(ClassModeLive, courseInfo("c-1"));
        QTest::mouseClick(next->titleBar()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(next.isNull());
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(forced.size(), 1);
        // The reports are separate requests and may reach the service in either order, so the
        // steps are sorted before they are compared.
        const auto sortedSteps = [this] {
            QList<int> steps = eventSteps(m_service);
            std::sort(steps.begin(), steps.end());
            return steps;
        };
        // Step 1 belongs to the second window and is waited for in both modes. A live first window
        // adds step 2 for its forced close, a replay adds none. Absence cannot be waited for, so
        // the replay case is compared once step 1 has arrived.
        QTRY_VERIFY(sortedSteps().contains(1));
        if (mode == 0)
            QTRY_COMPARE(sortedSteps(), (QList<int>{1, 2}));
        else
            QCOMPARE(sortedSteps(), QList<int>{1});
    }

    void closeButtonReportsStepOne()
    {
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        QPointer<ClassroomWindow> window = openWindow(ClassModeLive, courseInfo("c-1"));
        // The title bar announces the click, and the window closes in answer to it; the spy tells
        // a dead button from a window that failed to react.
        QSignalSpy clicked(window->titleBar(), &ClassroomWndTitlebar::signal_closeClicked);
        QTest::mouseClick(window->titleBar()->closeButton(), Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QTRY_VERIFY(window.isNull());
        QTRY_COMPARE(eventSteps(m_service), QList<int>{1});
    }

    // The class time the title bar shows, from the course's timing push.
    void classTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("59 s") << 59 << "00:59" << 38;
        // From one hour on, the text gains an hours field and the label grows from 38 to 56
        // pixels; below that it shows minutes and seconds alone.
        QTest::newRow("one hour") << 3600 << "01:00:00" << 56;
        // A server time before the start of the class is shown as zero, not as a negative time.
        QTest::newRow("negative") << -5 << "00:00" << 38;
        // Hours run on past a day: 90061 = 25 * 3600 + 60 + 1, which gives 25:01:01 and not
        // 01:01:01.
        QTest::newRow("a day and more") << 90061 << "25:01:01" << 56;
    }
    void classTime()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QFETCH(int, width);
        ClassroomWindow *window = openWindow(ClassModeLive, courseInfo(QStringLiteral("c-1")));
        QVERIFY(window);
        // The start is the course time of 100000, the later of the two times given, so the
        // difference to the server time is exactly the row's seconds. Counting from the real time
        // of 99000 would add 1000 seconds.
        QVERIFY(pushCounter(QStringLiteral("c-1"), 100000 + seconds, 0, 100000, 99000));
        ClassroomWndTitlebar *bar = window->titleBar();
        QCOMPARE(bar->classTimeLabel()->text(), text);
        QCOMPARE(bar->classTimeLabel()->width(), width);
    }

    // The timing push of the current course restarts the clock; one for another course does not.
    void classTimeFollowsPushes()
    {
        ClassroomWindow *window = openWindow(ClassModeLive, courseInfo(QStringLiteral("c-1")));
        QVERIFY(window);
        ClassroomWndTitlebar *bar = window->titleBar();
        // Here the real time of 1100 is the later one and counts as the start: 1159 - 1100 = 59
        // seconds. The course time of 1000 would have given 02:39.
        QVERIFY(pushCounter(QStringLiteral("c-1"), 1159, 0, 1000, 1100));
        QCOMPARE(bar->classTimeLabel()->text(), QStringLiteral("00:59"));
        QVERIFY(bar->tickTimer()->isActive());
        QCOMPARE(bar->tickTimer()->interval(), 1000);
        // If this push were taken for the current course, the label would jump to 5000 - 1100 =
        // 3900 seconds, which is 01:05:00.
        QVERIFY(pushCounter(QStringLiteral("c-2"), 5000, 0, 1000, 1100));
        QCOMPARE(bar->classTimeLabel()->text(), QStringLiteral("00:59"));
        // One tick of the clock, its second not waited out.
        QMetaObject::invokeMethod(bar->tickTimer(), "timeout");
        QCOMPARE(bar->classTimeLabel()->text(), QStringLiteral("01:00"));
    }

    void copyCourseValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("clip");
        // The two parts are joined by a space and a line break; without an invite code the text
        // ends after the name, with neither of them left over.
        QTest::newRow("with invite code") << "Maths" << "123456" << QStringLiteral("会议名称:Maths \n邀请码:123456");
        QTest::newRow("without invite code") << "Maths" << "" << QStringLiteral("会议名称:Maths");
    }
    void copyCourseValue()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, clip);
        ClassroomWindow *window = openWindow(ClassModeLive, courseInfo(QStringLiteral("c-1"), name, code));
        QVERIFY(window);
        QSignalSpy publicSignals(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
        // Emptied first, so text left by the previous row cannot pass for a successful copy.
        QGuiApplication::clipboard()->clear();
        QVERIFY(click(window->titleBar()->findChild<PUClickeWidget *>(QStringLiteral("CourseInfoCopyBtn"))));
        QCOMPARE(QGuiApplication::clipboard()->text(), clip);
        QCOMPARE(publicSignals.size(), 1);
        // Signal 0 with an empty value is the one that the window answers with the "copied" toast
        // in publicSignalToasts().
        QCOMPARE(publicSignals.first().at(0).toInt(), 0);
        QCOMPARE(publicSignals.first().at(1).toString(), QString());
    }

    void replayTitleBar()
    {
        // Joined as the teacher, the role with the most controls, so the hidden buttons must come
        // from the replay mode and not from a lack of rights.
        joinAs(9);
        ClassroomWindow *window = openWindow(ClassModeReplay, courseInfo(QStringLiteral("c-1")));
        QVERIFY(window);
        ClassroomWndTitlebar *bar = window->titleBar();
        QVERIFY(bar->deviceButton()->isHidden());
        QVERIFY(bar->penButton()->isHidden());
        QVERIFY(bar->classTimeLabel()->isHidden());
        QVERIFY(!bar->closeButton()->isHidden());
    }

    void penAndRecordState()
    {
        ClassroomWindow *window = openWindow(ClassModeLive, courseInfo(QStringLiteral("c-1")));
        QVERIFY(window);
        ClassroomWndTitlebar *bar = window->titleBar();
        // The states are set directly on the bar, with no pen and no recording behind them; the
        // test covers tooltip and icon alone.
        bar->setPenConnected(true);
        QCOMPARE(bar->penButton()->toolTip(), text("IDS_PEN_CONNECTED"));
        QCOMPARE(bar->penButton()->iconPath(), QStringLiteral(":/image_svg/btn_header_pen_connected_normal.svg"));
        bar->setPenConnected(false);
        QCOMPARE(bar->penButton()->toolTip(), text("IDS_PEN_NOT_CONNECTED"));
        bar->updateLocalRecordState(true);
        QCOMPARE(bar->recordIconPath(), QStringLiteral(":/image_svg/btn_header_record_selected_normal.svg"));
        bar->updateLocalRecordState(false);
        QCOMPARE(bar->recordIconPath(), QStringLiteral(":/image_svg/btn_header_record_nor_normal.svg"));
    }

    // Finishing asks twice; only the second OK finishes. The boxes open over the classroom.
    void finishClassAsksTwice()
    {
        ClassroomWindow *window = openWindow(ClassModeLive, courseInfo(QStringLiteral("c-1")));
        QVERIFY(window);
        ClassroomWndTitlebar *bar = window->titleBar();
        QSignalSpy finished(bar, &ClassroomWndTitlebar::signal_finishClass);
        // The button is shown once the room names the local user teacher, and this program runs
        // no room: it is pressed unshown (the room's own tests show it to the teacher).
        bar->finishButton()->click();
        QList<CustomMsgBox *> boxes = window->findChildren<CustomMsgBox *>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->text(), text("IDS_FINISH_CLASS_TIP"));
        QCOMPARE(boxes.first()->okButton()->objectName(), QStringLiteral("FinishBtn"));
        QTest::mouseClick(boxes.first()->okButton(), Qt::LeftButton);
        // The first box is destroyed and the second one created around the same time, so the count
        // can differ from 1 for a moment before it settles.
        QTRY_COMPARE(window->findChildren<CustomMsgBox *>().size(), 1);
        CustomMsgBox *second = window->findChildren<CustomMsgBox *>().first();
        QCOMPARE(second->text(), text("IDS_FINISH_CLASS_TIP2"));
        // The button's caption is put together from two locale strings, so it follows a change to
        // either of them.
        QCOMPARE(second->okButton()->text(), text("IDS_CONFIRM") + text("IDS_FINISH"));
        // The first OK must have no effect beyond opening the second box, since finishing ends the
        // class for everybody.
        QVERIFY(finished.isEmpty());
        QTest::mouseClick(second->okButton(), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
    }

    void titleBarButtonsAtTheRight()
    {
        ClassroomWindow *window = openWindow(ClassModeLive, courseInfo(QStringLiteral("c-1"), QStringLiteral("Maths")));
        QVERIFY(window);
        // The buttons get their places from the layout of the shown window, so their positions are
        // read after it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ClassroomWndTitlebar *bar = window->titleBar();
        const int closeW = bar->closeButton()->width();
        // The close button ends 15 pixels before the right edge, and the full-screen button ends
        // 10 pixels before the close button. With a bar of 1000 and both buttons 20 wide, they
        // stand at x = 965 and x = 935.
        QCOMPARE(bar->closeButton()->x(), bar->width() - closeW - 15);
        QCOMPARE(bar->fullScreenButton()->x(), bar->width() - closeW - bar->fullScreenButton()->width() - 25);
        QVERIFY(bar->fullScreenButton()->isVisible());
        QVERIFY(!bar->leaveFullScreenButton()->isVisible());
        // The device pop-up is placed from the button's place in the bar.
        QSignalSpy devices(bar, &ClassroomWndTitlebar::signal_devSelectClicked);
        QTest::mouseClick(bar->deviceButton(), Qt::LeftButton);
        QCOMPARE(devices.size(), 1);
        // The position is given in the bar's own coordinates, so the receiver has to map it before
        // placing anything on the screen.
        QCOMPARE(devices.first().at(0).toPoint(), bar->deviceButton()->pos());
        QCOMPARE(devices.first().at(1).toSize(), QSize(20, 20));

        // A double click on the bar where nothing of it is drawn asks for the other size.
        QSignalSpy maximize(bar, &ClassroomWndTitlebar::signal_maximizeClicked);
        // Searches rightwards from the middle of the bar, at half its height of 26, for a point
        // without a visible child, because a child there would receive the double click itself. A
        // null point means "not found", which works because the search starts at x > 0.
        QPoint empty;
        for (int x = bar->width() / 2; x < bar->width() && empty.isNull(); ++x) {
            if (!bar->childAt(x, 13))
                empty = QPoint(x, 13);
        }
        QVERIFY(!empty.isNull());
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, empty);
        QCOMPARE(maximize.size(), 1);
    }

    void canvasFit_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("canvas");
        // The width decides: 1920 * 9 / 16 = 1080, and the 120 rows left over are split into 60
        // above and 60 below.
        QTest::newRow("1920 x 1200: full width") << QSize(1920, 1200) << QRect(0, 60, 1920, 1080);
        // The height decides: 400 * 16 / 9 is cut to 711, and (1000 - 711) / 2 = 144.5 is cut to
        // 144, so the right margin is one pixel wider than the left.
        QTest::newRow("1000 x 400: full height") << QSize(1000, 400) << QRect(144, 0, 711, 400);
    }
    void canvasFit()
    {
        QFETCH(QSize, frame);
        QFETCH(QRect, canvas);
        CanvasBGView view(ClassModeLive);
        // Created before the resize so as to catch its signal. Resizing and showing may both
        // report a position, so at least one is required and the last one is compared.
        QSignalSpy moved(&view, &CanvasBGView::signal_canvasPosChanged);
        view.resize(frame);
        view.show();
        QVERIFY(moved.size() >= 1);
        QCOMPARE(moved.last().at(0).toRect(), canvas);
        QCOMPARE(view.canvas()->geometry(), canvas);
        // The view size that other code reads globally must follow the canvas, not the frame
        // around it.
        QCOMPARE(GetLocalViewSize(), canvas.size());
        QCOMPARE(view.objectName(), QStringLiteral("CavasBGView"));
    }

    void darkBoardSurvivesFullScreen_data()
    {
        QTest::addColumn<int>("boardMode");
        QTest::addColumn<QString>("colour");
        QTest::newRow("light") << 0 << "#EEEEEE";
        QTest::newRow("dark") << 1 << "#333333";
    }
    void darkBoardSurvivesFullScreen()
    {
        QFETCH(int, boardMode);
        QFETCH(QString, colour);
        // The board mode is part of the current course's theme, so the course is set before the
        // view is built.
        makeCurrent(courseInfo("c-1", "", "", QJsonObject{{"theme", QJsonObject{{"board_mode", boardMode}}}}));
        const QColor expected(PUEngine::getThemeColor(colour));
        CanvasBGView view(ClassModeLive);
        // Without the auto-fill flag the palette colour would be correct but a plain widget would
        // not paint it.
        QVERIFY(view.autoFillBackground());
        QCOMPARE(view.palette().color(QPalette::Window), expected);
        // Entering and leaving full screen are both checked, since either could reset the palette
        // to a fixed colour.
        view.enterFullScreen();
        QCOMPARE(view.palette().color(QPalette::Window), expected);
        view.leaveFullScreen();
        QCOMPARE(view.palette().color(QPalette::Window), expected);
    }

    // The strip follows the stage manager: the teacher's tile first, a tile per shown student,
    // and a leaver's tile goes back to the pool.
    void peerStripFollowsTheRoom()
    {
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        PStageManager::getInstance()->init();
        joinAs(9, 500, QStringLiteral("<i>teacher</i>"));
        PPeerListViewH strip;
        // Takes in the teacher, who joined before the strip existed; the users added below reach
        // it through the managers' signals.
        strip.loadUsers();
        QVERIFY(strip.peerView(500));
        QCOMPARE(strip.handlerPrivate()->teacherView(), strip.peerView(500));
        MultiSdk::UserInfo shown = user(600, 6, QStringLiteral("student"));
        // The stage bit is what makes this student a shown one and earns the tile.
        shown.state_bits = MultiSdk::stage;
        PUserManager::getInstance()->on_remote_user_add(shown);
        PUserManager::getInstance()->on_remote_user_add(user(700, 3, QStringLiteral("observer")));
        QTRY_VERIFY(strip.videoView(600));
        // Checked after the student's tile has appeared. The observer was added later, so the
        // strip may not have dealt with that user in the first moment.
        QVERIFY(!strip.peerView(700));
        PPeerVideoView *student = strip.videoView(600);
        // The tile goes back to the pool rather than being deleted, so the pointer and the spy on
        // it remain usable after the student has left.
        QSignalSpy left(student, &PPeerVideoView::sigLeaved);
        PUserManager::getInstance()->on_del_user(shown);
        QTRY_COMPARE(left.size(), 1);
        QCOMPARE(left.first().at(0).value<uint32_t>(), 600u);
        QVERIFY(!strip.peerView(600));
        // Exactly one tile is in the pool: the student's. The teacher's is still in use, and the
        // observer had none.
        QCOMPARE(strip.handlerPrivate()->cacheList().size(), 1);
    }

private:
    // The service's timing push for a course, as the push channel brings it; back once the
    // program has told it to its listeners.
    bool pushCounter(const QString &courseId, qint64 serverTime, qint64 endTime, qint64 courseTime = 0,
                     qint64 realTime = 0)
    {
        const QJsonObject body{{"course_id", courseId}, {"server_time", serverTime}, {"course_end_time", endTime},
                               {"course_time", courseTime}, {"course_real_time", realTime}};
        return ProgramPush::send(m_push, 163, body, &PWebSocketManager::sigPushCounterDataChanged);
    }

    TestService m_service;
    // Connected once in initTestCase() and kept for the whole run; init() does not renew it.
    PushTestServer m_push;
    QScopedPointer<TempHome> m_home;
};

// As the class is declared in this .cpp, its moc output is included below, where the class is
// already complete.
QTEST_MAIN(TestClassroomWindow)
#include "tst_classroomwindow.moc"
