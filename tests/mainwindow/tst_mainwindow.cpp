// The main window against the demo service: how it opens, enters rooms and replays, asks for a
// nick name and ends a session. Every case runs in a fresh home.
#include "paccountsessionprovider.h"
#include "aboutdlg.h"
#include "classroomlauncher.h"
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "commontitlebar.h"
#include "contentwidget.h"
#include "sessionflow.h"
#include "tokenkeeper.h"
#include "finishdata.h"
#include "wyxhttpaccount.h"
#include "custominputdlg.h"
#include "customlineedit.h"
#include "custommsgbox.h"
#include "demoserviceprocess.h"
#include "globalconfig.h"
#include "globalnetworkmanager.h"
#include "filesystemtransstatemsgbox.h"
#include "klocale.h"
#include "logcapture.h"
#include "mainwindow.h"
#include "navmenuwidget.h"
#include "navwidget.h"
#include "puicontexthbutton.h"
#include "paccountloginwidget.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ppathmanager.h"
#include "psettingdlg.h"
#include "plogindialog.h"
#include "ploginedit.h"
#include "plogineditwidget.h"
#include "ploginmanager.h"
#include "ploginwidget.h"
#include "psignalmiddleware.h"
#include "pwebsocketmanager.h"
#include "reliable.h"
#include "servicetrust.h"
#include "singleapplication.h"
#include "temphome.h"
#include "toastwidget.h"
#include "zoneframewrapper.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QJsonDocument>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace KX;

namespace {
template <typename T>
QList<T *> topLevels()
{
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *typed = qobject_cast<T *>(widget))
            found << typed;
    return found;
}

QStringList toasts(QWidget *widget)
{
    QStringList texts;
    for (ToastWidget *toast : widget->findChildren<ToastWidget *>())
        texts << toast->text();
    return texts;
}

QSharedPointer<PCourse> course(const QString &id)
{
    auto c = QSharedPointer<PCourse>::create();
    c->setCourseId(id);
    return c;
}

// A main window on a data volume that is short of space.
class CrampedMainWindow : public MainWindow
{
protected:
    bool replaySpaceAvailable() override { return false; }
};

QJsonObject bodyOf(const QJsonValue &entry)
{
    return QJsonDocument::fromJson(entry.toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private:
    DemoServiceProcess m_demo;
    QScopedPointer<TempHome> m_home;
    QPointer<MainWindow> m_window;

    static QString guardKey() { return QStringLiteral("tst_mainwindow-%1").arg(QCoreApplication::applicationPid()); }
    QString phone() const { return m_demo.account().value(QStringLiteral("phone")).toString(); }

    // A signed-in session as the login dialog leaves it, with the nick name given.
    MainWindow *openWindow(const QString &nick = QStringLiteral("演示老师"), bool cramped = false)
    {
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = phone();
        info.token = m_demo.signIn();
        info.nick_name = nick;
        PLoginManager::getInstance()->setInfo(info);
        if (cramped) {
            m_window = new CrampedMainWindow;
            m_window->setAttribute(Qt::WA_DeleteOnClose);
            m_window->show();
        } else {
            m_window = SessionFlow::instance()->newMainWindow();
        }
        return m_window;
    }

    ClassroomWindow *openClassroom(const QString &courseId, bool replay)
    {
        auto *room = new ClassroomWindow(replay ? ClassModeReplay : ClassModeLive);
        room->setAttribute(Qt::WA_DeleteOnClose);
        room->SetCourse(course(courseId));
        ClassroomWindowNotifier::getInstance()->watchWindow(room);
        room->show();
        return room;
    }

    // The reason that the one login dialog shows; empty when there is no dialog.
    QString loginReason()
    {
        const QList<PLoginDialog *> dialogs = topLevels<PLoginDialog>();
        if (dialogs.size() != 1 || !dialogs.first()->isVisible())
            return QString();
        const QStringList texts = toasts(dialogs.first()->loginWidget()->accountPage());
        return texts.value(0);
    }

    // Push message id with body once the service has heard this case's push login.
    int pushWhenLoggedIn(int id, const QJsonValue &body)
    {
        if (!QTest::qWaitFor([this] { return !requests(QStringLiteral("100")).isEmpty(); }, 15000))
            return 0;
        return m_demo.control(QStringLiteral("push"), {{"id", id}, {"body", body}})
            .value(QStringLiteral("data")).toObject().value(QStringLiteral("delivered")).toInt();
    }

    // The token keeper's five minutes are up: its keep-alive leaves now.
    static bool keepAliveNow(MainWindow *window)
    {
        return QMetaObject::invokeMethod(window->tokenKeeper()->timer(), "timeout", Qt::DirectConnection);
    }

    // The service has ended the session: its next answer carries the session-invalid code.
    void endSessionOnTheService()
    {
        m_demo.control(QStringLiteral("switch"), {{"path", "/user/auth/keepalive"}, {"fail_code", 7},
                                                 {"fail_msg", QStringLiteral("登录已失效，请重新登录")}});
    }

    // Waits until the login manager has taken more kept-alive answers than given, from a spy on
    // its finished requests; the window's constructor sends the first keep-alive, for the time.
    static bool keptAlive(QSignalSpy &finished, int before)
    {
        const auto kept = [&] {
            int n = 0;
            for (const QList<QVariant> &args : finished)
                n += args.first().value<WYXHttp::FinishData>().data.userType() == qMetaTypeId<WYXHttp::RspKeepliveInfo>();
            return n;
        };
        return QTest::qWaitFor([&] { return kept() > before; }, 15000);
    }

    // A visible message box with the text that the classroom shows.
    static CustomMsgBox *shownBox(QWidget *room, const QString &text)
    {
        for (CustomMsgBox *box : room->findChildren<CustomMsgBox *>())
            if (box->isVisible() && box->text() == text)
                return box;
        return nullptr;
    }

    // The service's log keeps every case's requests: only those since init() count.
    QJsonArray requests(const QString &path)
    {
        const QJsonArray all = m_demo.logEntries(path);
        QJsonArray recent;
        for (int i = m_logStart.value(path, -1) < 0 ? 0 : m_logStart.value(path); i < all.size(); ++i)
            recent << all.at(i);
        return recent;
    }
    QHash<QString, int> m_logStart;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        PAccountSessionProvider::install(); // as start-up does
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        GlobalNetworkManager::instance()->startThread();
        // The machine's free disk space is not what these cases are about.
        PPathManager::getInstance()->setSpaceProbe([](const QString &) { return qint64(64) << 30; });
    }
    void cleanupTestCase()
    {
        GlobalNetworkManager::instance()->exitThread();
    }
    void init()
    {
        m_home.reset(new TempHome);
        // The guard belongs to the user's home, as a second copy started there finds it.
        QVERIFY(SingleApplication::createInstance(guardKey()));
        m_logStart.clear();
        for (const char *path : {"100", "103", "/course/room/connect", "/course/record/info", "/user/update", "/netdisk/dir/cd",
                                 "/user/auth/keepalive"})
            m_logStart.insert(QLatin1String(path), m_demo.logEntries(QLatin1String(path)).size());
        m_demo.control(QStringLiteral("switch"), {{"path", "/course/room/connect"}});
        m_demo.control(QStringLiteral("switch"), {{"path", "/user/update"}});
        m_demo.control(QStringLiteral("switch"), {{"path", "/user/auth/keepalive"}});
    }
    void cleanup()
    {
        if (ClassroomWindow *room = ClassroomWindow::currentWindow())
            room->close();
        // Guarded: deleting one window also deletes the pop-ups it owns. Main windows go first,
        // since their parts delete the parentless pop-ups they made themselves.
        QList<QPointer<QWidget>> windows;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<MainWindow *>(widget))
                windows << widget;
        for (QWidget *widget : QApplication::topLevelWidgets())
            windows << widget;
        for (const QPointer<QWidget> &widget : windows)
            if (widget && !widget->parentWidget())
                delete widget.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SingleApplication::destroyInstance();
        m_home.reset();
    }

    void signInOpensTheMainWindow()
    {
        PLoginDialog *dialog = SessionFlow::instance()->newLoginDialog();
        dialog->show();
        PAccountLoginWidget *page = dialog->loginWidget()->accountPage();
        QTest::keyClicks(page->accountRow()->lineEdit(), phone());
        QTest::keyClicks(page->passwordRow()->lineEdit(), m_demo.account().value(QStringLiteral("password")).toString());
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(topLevels<MainWindow>().size(), 1, 15000);
        MainWindow *window = topLevels<MainWindow>().first();
        QCOMPARE(MainWindow::instance(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->minimumSize(), QSize(1070, 690));
        QCOMPARE(window->size(), window->minimumSize());
        QCOMPARE(window->windowTitle(), QStringLiteral("Orvane会议"));
        QCOMPARE(window->titleBarHeight(), 64);
        QCOMPARE(window->navWidget()->nickName(), QStringLiteral("演示老师"));
        QVERIFY(window->tokenKeeper()->isActive());
        QVERIFY(window->classroomLauncher()->isNameCheckEnabled());
        // The push login and the cloud disk's root listing leave from the constructor.
        QTRY_VERIFY_WITH_TIMEOUT(!requests(QStringLiteral("/netdisk/dir/cd")).isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!requests(QStringLiteral("100")).isEmpty(), 15000);
    }

    // Every road that ends a session brings one login dialog with its reason.
    void sessionEnds_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("reason");
        QTest::newRow("push 150 from the control path") << 0 << QStringLiteral("该帐号已在其他设备上登录，请重新登录!");
        QTest::newRow("a keep-alive answered with the session-invalid code") << 1 << QStringLiteral("登录失效，请重新登录");
        QTest::newRow("classroom closed for a forced logout") << 3 << QStringLiteral("该帐号已在其他设备上登录，请重新登录!");
        QTest::newRow("the server-error presenter") << 4 << QStringLiteral("账号异常");
        QTest::newRow("the quit-account entry") << 5 << QString();
    }
    void sessionEnds()
    {
        QFETCH(int, road);
        QFETCH(QString, reason);
        QSignalSpy finished(PLoginManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
        QPointer<MainWindow> window = openWindow();
        switch (road) {
        case 0:
            QCOMPARE(pushWhenLoggedIn(150, QStringLiteral("{}")), 1);
            break;
        case 1:
            QVERIFY(keptAlive(finished, 0)); // the constructor's, before the session ends
            endSessionOnTheService();
            QVERIFY(keepAliveNow(window));
            break;
        case 3: {
            // The classroom asks first; the main window's own logout is refused while it is open.
            QPointer<ClassroomWindow> room = openClassroom(QStringLiteral("c-1001"), false);
            QCOMPARE(pushWhenLoggedIn(150, QStringLiteral("{}")), 1);
            QTRY_VERIFY_WITH_TIMEOUT(shownBox(room, reason), 15000);
            QVERIFY(window && window->isVisible());
            QTest::mouseClick(shownBox(room, reason)->okButton(), Qt::LeftButton);
            break;
        }
        case 4:
            window->doLogout(QStringLiteral("账号异常"));
            break;
        case 5:
            window->navWidget()->menu()->quitButton()->click();
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 15000);
        QVERIFY(!MainWindow::instance());
        QTRY_COMPARE(topLevels<PLoginDialog>().size(), 1);
        QCOMPARE(loginReason(), reason);
        // The window's end reaches the service as push 103.
        QTRY_VERIFY_WITH_TIMEOUT(!requests(QStringLiteral("103")).isEmpty(), 15000);
    }

    // A classroom the user closes and a kept-alive session leave the session open.
    void classroomClosedByTheUserKeepsTheSession()
    {
        QSignalSpy finished(PLoginManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
        QPointer<MainWindow> window = openWindow();
        QVERIFY(keptAlive(finished, 0));
        QTimer *logout = window->findChild<QTimer *>(QStringLiteral("invalidSessionLogout"));
        QVERIFY(logout);
        ClassroomWindow *room = openClassroom(QStringLiteral("c-1001"), false);
        room->close();
        QVERIFY(!ClassroomWindow::currentWindow());
        // The keep-alive is answered after anything the close set going.
        QVERIFY(keepAliveNow(window));
        QVERIFY(keptAlive(finished, 1));
        QVERIFY(!logout->isActive());
        QVERIFY(window && window->isVisible() && !window->isLoggedOut());
        QVERIFY(topLevels<PLoginDialog>().isEmpty());
    }

    void closeWithoutLogoutShowsNoLoginDialog()
    {
        QPointer<MainWindow> window = openWindow();
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(topLevels<PLoginDialog>().isEmpty());
    }

    // An ended session while a class is open only toasts in the main window; the classroom
    // closes and reports it, and the main window logs out a moment later with the reason.
    void logoutRefusedWhileInClass_data()
    {
        QTest::addColumn<bool>("replay");
        QTest::addColumn<QString>("toast");
        QTest::newRow("live") << false << QStringLiteral("请先退出当前会议");
        QTest::newRow("replay") << true << QStringLiteral("请先退出当前回放");
    }
    void logoutRefusedWhileInClass()
    {
        QFETCH(bool, replay);
        QFETCH(QString, toast);
        QSignalSpy finished(PLoginManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
        QPointer<MainWindow> window = openWindow();
        QVERIFY(keptAlive(finished, 0)); // the constructor's, before the session ends
        QPointer<QTimer> logout = window->findChild<QTimer *>(QStringLiteral("invalidSessionLogout"));
        QVERIFY(logout);
        openClassroom(QStringLiteral("c-1001"), replay);
        // What the main window shows at the moment the classroom reports its close.
        struct
        {
            int invalid = 0;
            int reports = 0;
            QVariant value;
            bool visible = false;
            bool logoutPending = false;
            bool loginShown = true;
            QStringList toasts;
        } seen;
        QObject listener;
        connect(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal, &listener,
                [&](int id, const QVariant &value) {
                    seen.invalid += id == PSignalMiddleware::SIG_SESSION_INVALID ? 1 : 0;
                    if (id != PSignalMiddleware::SIG_CLASSROOM_CLOSED_BY_INVALID_SESSION || seen.reports++)
                        return;
                    seen.value = value;
                    seen.visible = window && window->isVisible();
                    seen.logoutPending = logout && logout->isActive();
                    seen.loginShown = !topLevels<PLoginDialog>().isEmpty();
                    seen.toasts = toasts(window);
                });
        endSessionOnTheService();
        // Two answers end the session, as requests in flight together do.
        QVERIFY(keepAliveNow(window));
        QVERIFY(keepAliveNow(window));
        QTRY_VERIFY_WITH_TIMEOUT(seen.invalid >= 2, 15000);
        QCOMPARE(seen.reports, 1);
        QCOMPARE(seen.value.toInt(), 7);
        QVERIFY(!ClassroomWindow::currentWindow());
        QVERIFY(seen.visible); // deferred, not at once
        QVERIFY(seen.logoutPending);
        QVERIFY(!seen.loginShown);
        QCOMPARE(seen.toasts, QStringList{toast});
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 15000);
        QCOMPARE(loginReason(), QStringLiteral("登录失效，请重新登录"));
    }

    void enterRoomWhileInClass_data()
    {
        QTest::addColumn<bool>("replayOpen");
        QTest::addColumn<QString>("courseId");
        QTest::addColumn<bool>("sharing");
        QTest::addColumn<QString>("toast"); // empty: the classroom window is raised instead
        QTest::newRow("the open course") << false << "c-1001" << false << QString();
        QTest::newRow("the open course, receiving a screen share") << false << "c-1001" << true << "已在会议";
        QTest::newRow("another course") << false << "c-1002" << false << "请先退出当前会议";
        QTest::newRow("another course while a replay is open") << true << "c-1002" << false << "请先退出当前回放";
    }
    void enterRoomWhileInClass()
    {
        QFETCH(bool, replayOpen);
        QFETCH(QString, courseId);
        QFETCH(bool, sharing);
        QFETCH(QString, toast);
        MainWindow *window = openWindow();
        ClassroomWindow *room = openClassroom(QStringLiteral("c-1001"), replayOpen);
        room->showMinimized();
        PCourseManager::getInstance()->setScreenShareReceiving(sharing);
        window->EnterRoom(course(courseId), WYXHttp::ENTER_ROOM_COURSE_CARD);
        PCourseManager::getInstance()->setScreenShareReceiving(false);
        QCOMPARE(toasts(window), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(room->isMinimized(), !toast.isEmpty());
        QVERIFY(room->isVisible());
        // No launch was started: the open classroom's own rejoin may ask the service meanwhile.
        QVERIFY(!window->classroomLauncher()->isPending());
    }

    void enterReplayWhileInClass()
    {
        MainWindow *window = openWindow();
        openClassroom(QStringLiteral("c-1001"), true);
        window->EnterRoomReplay(course(QStringLiteral("c-0901")));
        QCOMPARE(toasts(window), QStringList{QStringLiteral("请先退出当前会议")});
    }

    // With no classroom open, the launcher asks the service; its refusals come back as toasts.
    void enterRoomAsksTheService_data()
    {
        QTest::addColumn<QString>("courseId");
        QTest::addColumn<QString>("toast"); // empty: the room answer arrived
        QTest::newRow("a running course") << "c-1001" << QString();
        QTest::newRow("an unknown course") << "c-9999" << "会议不存在";
        QTest::newRow("a course that is over") << "c-0901" << "会议已结束";
    }
    void enterRoomAsksTheService()
    {
        QFETCH(QString, courseId);
        QFETCH(QString, toast);
        MainWindow *window = openWindow();
        window->EnterRoom(course(courseId), WYXHttp::ENTER_ROOM_COURSE_CARD);
        if (toast.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow(), 15000);
            const auto roomCourse = ClassroomWindow::currentWindow()->GetCourse();
            QCOMPARE(roomCourse->getBaseInfo().course_id, courseId);
            QVERIFY(!roomCourse->getRoomData().isEmpty());
            QVERIFY(!ClassroomWindow::currentWindow()->isReplay());
            // The room admits the host by the room data's identity.
            QTRY_VERIFY_WITH_TIMEOUT(ZoneFrameWrapper::instance()->IsLocalTeacher(), 15000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(toasts(window), QStringList{toast}, 15000);
            QVERIFY(!ClassroomWindow::currentWindow());
        }
        const QJsonArray sent = requests(QStringLiteral("/course/room/connect"));
        // The launcher asks once, and a joined classroom has no need to ask again.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(bodyOf(sent.first()).value(QStringLiteral("course_id")).toString(), courseId);
        QCOMPARE(window->classroomLauncher()->lastEnterType(), WYXHttp::ENTER_ROOM_COURSE_CARD); // passed through
        QVERIFY(!window->classroomLauncher()->isPending());
    }

    void secondEntryWhileOneIsPending()
    {
        m_demo.control(QStringLiteral("switch"), {{"path", "/course/room/connect"}, {"delay_ms", 800}});
        MainWindow *window = openWindow();
        window->EnterRoom(course(QStringLiteral("c-1001")), WYXHttp::ENTER_ROOM_COURSE_CARD);
        window->EnterRoom(course(QStringLiteral("c-1002")), WYXHttp::ENTER_ROOM_COURSE_CARD);
        QCOMPARE(toasts(window), QStringList{QStringLiteral("正在进入会议，请稍后")});
        QTRY_VERIFY_WITH_TIMEOUT(!window->classroomLauncher()->isPending(), 15000);
        // Only the first course is asked for; the opened classroom may ask again for its own course.
        const QJsonArray sent = requests(QStringLiteral("/course/room/connect"));
        QVERIFY(!sent.isEmpty());
        for (const QJsonValue &request : sent)
            QCOMPARE(bodyOf(request).value(QStringLiteral("course_id")).toString(), QStringLiteral("c-1001"));
    }

    void enterReplay_data()
    {
        QTest::addColumn<QString>("courseId");
        QTest::addColumn<QString>("toast"); // empty: the record answer arrived
        QTest::newRow("a course with a replay") << "c-0901" << QString();
        QTest::newRow("a course without one") << "c-1001" << "该会议不支持回放";
        QTest::newRow("an unknown course") << "c-9999" << "会议不存在";
    }
    void enterReplay()
    {
        QFETCH(QString, courseId);
        QFETCH(QString, toast);
        MainWindow *window = openWindow();
        window->EnterRoomReplay(course(courseId));
        if (toast.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow(), 15000);
            QVERIFY(ClassroomWindow::currentWindow()->isReplay());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(toasts(window), QStringList{toast}, 15000);
        }
        QCOMPARE(requests(QStringLiteral("/course/record/info")).size(), 1);
    }

    // Short of space, a box asks first; its OK still opens the replay, its close does not.
    void replayShortOfSpace_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("closed") << false;
    }
    void replayShortOfSpace()
    {
        QFETCH(bool, confirm);
        MainWindow *window = openWindow(QStringLiteral("演示老师"), true);
        window->EnterRoomReplay(course(QStringLiteral("c-0901")));
        const QList<CustomMsgBox *> boxes = window->findChildren<CustomMsgBox *>();
        QCOMPARE(boxes.size(), 1);
        CustomMsgBox *box = boxes.first();
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("可尝试【系统设置-清除缓存】后继续使用"));
        QVERIFY(box->cancelButton() == nullptr || !box->cancelButton()->isVisible());
        QVERIFY(requests(QStringLiteral("/course/record/info")).isEmpty());
        if (confirm) {
            QTest::mouseClick(box->okButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow(), 15000);
            QCOMPARE(requests(QStringLiteral("/course/record/info")).size(), 1);
        } else {
            box->close();
            // The next replay, confirmed, is the only one that asks.
            window->EnterRoomReplay(course(QStringLiteral("c-0901")));
            QList<CustomMsgBox *> again;
            for (CustomMsgBox *shown : window->findChildren<CustomMsgBox *>())
                if (shown->isVisible())
                    again << shown;
            QCOMPARE(again.size(), 1);
            QTest::mouseClick(again.first()->okButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow(), 15000);
            QCOMPARE(requests(QStringLiteral("/course/record/info")).size(), 1);
        }
    }

    void appShowBringsUpTheClassroomFirst()
    {
        MainWindow *window = openWindow();
        window->showMinimized();
        ClassroomWindow *room = openClassroom(QStringLiteral("c-1001"), false);
        room->showMinimized();
        // A second copy of the program, started in the same home, passes its message on.
        SingleApplication second(guardKey());
        QVERIFY(second.isRunning());
        QSignalSpy heard(SingleApplication::GetInstance(), &SingleApplication::messageAvailable);
        QVERIFY(second.sendMessage(QStringLiteral("another text")));
        QVERIFY(heard.wait(5000));
        QVERIFY(room->isMinimized());
        QVERIFY(second.sendMessage(QStringLiteral("app_show")));
        QVERIFY(heard.wait(5000));
        QVERIFY(!room->isMinimized());
        QVERIFY(window->isMinimized());
        room->close();
        QVERIFY(second.sendMessage(QStringLiteral("app_show")));
        QVERIFY(heard.wait(5000));
        QVERIFY(!window->isMinimized());
    }

    // A nick that breaks the rule opens the input box on every show; OK sends "user/update".
    void nickPromptOnShow()
    {
        MainWindow *window = openWindow(QStringLiteral("Tom_1"));
        QTRY_COMPARE(window->findChildren<CustomInputDlg *>().size(), 1);
        CustomInputDlg *box = window->findChildren<CustomInputDlg *>().first();
        QCOMPARE(box->tipLabel()->text(), QStringLiteral("昵称要求6个汉字或12字母以内，且不能包含数字"));
        QCOMPARE(box->lineEdit()->maxLength(), 12);
        QTest::keyClicks(box->lineEdit(), QStringLiteral("Anna 2"));
        QCOMPARE(box->lineEdit()->text(), QStringLiteral("Anna"));
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window->findChildren<CustomInputDlg *>().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(toasts(window), QStringList{QStringLiteral("设置昵称成功")}, 15000);
        const QJsonArray sent = requests(QStringLiteral("/user/update"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(bodyOf(sent.first()).value(QStringLiteral("nick_name")).toString(), QStringLiteral("Anna"));
        QCOMPARE(window->navWidget()->nickName(), QStringLiteral("Anna"));
        QCOMPARE(GlobalConfig::GetInstance().GetNickName(), QStringLiteral("Anna"));
        // A null course enters nothing: a keep-alive sent after the answer reaches the service,
        // and no room request before it.
        const int keptAlive = requests(QStringLiteral("/user/auth/keepalive")).size();
        QVERIFY(keepAliveNow(window));
        QTRY_VERIFY_WITH_TIMEOUT(requests(QStringLiteral("/user/auth/keepalive")).size() > keptAlive, 15000);
        // (A classroom of an earlier case may still ask for its own course meanwhile.)
        for (const QJsonValue &request : requests(QStringLiteral("/course/room/connect")))
            QVERIFY2(!bodyOf(request).value(QStringLiteral("course_id")).toString().isEmpty(), "a room request for no course");

        // The name now keeps the rule: a new show asks nothing; one that breaks it asks again.
        window->hide();
        window->show();
        QCoreApplication::processEvents();
        QVERIFY(window->findChildren<CustomInputDlg *>().isEmpty());
        PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
        info.nick_name = QStringLiteral("一二三四五六七");
        PLoginManager::getInstance()->setInfo(info);
        window->hide();
        window->show();
        QTRY_COMPARE(window->findChildren<CustomInputDlg *>().size(), 1);
    }

    // Entering a room with a name that breaks the rule asks for one, then enters with type 0.
    void nickPromptFromARoomEntry()
    {
        MainWindow *window = openWindow(QString());
        QTRY_COMPARE(window->findChildren<CustomInputDlg *>().size(), 1);
        delete window->findChildren<CustomInputDlg *>().first();
        window->EnterRoom(course(QStringLiteral("c-1002")), WYXHttp::ENTER_ROOM_COURSE_CARD);
        QCOMPARE(window->findChildren<CustomInputDlg *>().size(), 1);
        CustomInputDlg *box = window->findChildren<CustomInputDlg *>().first();
        // Ideographs arrive as an input method commits them.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("小明"));
        QCoreApplication::sendEvent(box->lineEdit(), &commit);
        QVERIFY(box->okButton()->isEnabled());
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow(), 15000);
        QCOMPARE(window->classroomLauncher()->lastEnterType(), WYXHttp::ENTER_ROOM_DEFAULT);
        const QJsonArray sent = requests(QStringLiteral("/course/room/connect"));
        QVERIFY(!sent.isEmpty());
        for (const QJsonValue &request : sent)
            QCOMPARE(bodyOf(request).value(QStringLiteral("course_id")).toString(), QStringLiteral("c-1002"));
    }

    void nickReplies()
    {
        QSignalSpy finished(PLoginManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
        QSignalSpy error(PLoginManager::getInstance(), &PLoginManager::sigLoginUserError);
        MainWindow *window = openWindow(QStringLiteral("Tom_1"));
        QTRY_COMPARE(window->findChildren<CustomInputDlg *>().size(), 1);
        // Answers to the login manager's other requests change nothing: a keep-alive kept, and
        // one refused.
        QVERIFY(keptAlive(finished, 0));
        QVERIFY(keepAliveNow(window));
        QVERIFY(keptAlive(finished, 1));
        m_demo.control(QStringLiteral("switch"), {{"path", "/user/auth/keepalive"}, {"fail_code", 1}, {"fail_msg", "x"}});
        QVERIFY(keepAliveNow(window));
        QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 15000);
        QCOMPARE(error.size(), 1);
        QCOMPARE(error.first().at(1).toInt(), 1);
        QCOMPARE(error.first().at(2).toString(), QStringLiteral("x"));
        QVERIFY(toasts(window).isEmpty());
        QCOMPARE(window->findChildren<CustomInputDlg *>().size(), 1);
        // A refused change shows the service's text and keeps the name.
        m_demo.control(QStringLiteral("switch"), {{"path", "/user/update"}, {"fail_code", 1004}, {"fail_msg", "昵称已被占用"}});
        CustomInputDlg *box = window->findChildren<CustomInputDlg *>().first();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("Anna"));
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(toasts(window), QStringList{QStringLiteral("昵称已被占用")}, 15000);
        QCOMPARE(window->navWidget()->nickName(), QStringLiteral("Tom_1"));
        QCOMPARE(PLoginManager::getInstance()->getInfo().nick_name, QStringLiteral("Tom_1"));
        QVERIFY(window->findChildren<CustomInputDlg *>().isEmpty());
    }

    void dialogsFromTheMenu()
    {
        MainWindow *window = openWindow();
        NavMenuWidget *menu = window->navWidget()->menu();
        menu->aboutButton()->click();
        QTRY_VERIFY(window->aboutDialog() && window->aboutDialog()->isVisible());
        AboutDlg *about = window->aboutDialog();
        about->close();
        menu->aboutButton()->click();
        QTRY_VERIFY(about->isVisible());
        QCOMPARE(window->aboutDialog(), about);

        menu->systemSettingButton()->click();
        QTRY_VERIFY(window->settingDialog() && window->settingDialog()->isVisible());
        QPointer<PSettingDlg> settings = window->settingDialog();
        QVERIFY(settings->isModal());
        // Kept with its controls between showings.
        settings->close();
        QVERIFY(settings);
        menu->systemSettingButton()->click();
        QTRY_VERIFY(settings->isVisible());
        QCOMPARE(window->settingDialog(), settings.data());
        settings->close();
        // Made anew once it is gone.
        delete settings.data();
        menu->systemSettingButton()->click();
        QTRY_VERIFY(window->settingDialog() && window->settingDialog()->isVisible());
    }

    // A cloud-disk file whose conversion failed, pushed by the service, gets its box; others none.
    void conversionFailureBox()
    {
        MainWindow *window = openWindow();
        const auto file = [](int status, const QString &path) {
            return QJsonObject{{"file", QJsonObject{{"file_id", "f-9"}, {"file_path", path}, {"trans_status", status},
                                                    {"trans_result_code", 31}, {"trans_result_msg", "格式不支持"}}}};
        };
        QCOMPARE(pushWhenLoggedIn(166, file(2, QStringLiteral("/课件/好.pdf"))), 1);
        QCOMPARE(pushWhenLoggedIn(167, file(3, QStringLiteral("/课件/坏.pptx"))), 1);
        QTRY_COMPARE_WITH_TIMEOUT(window->findChildren<FileSystemTransStateMsgBox *>().size(), 1, 15000);
        FileSystemTransStateMsgBox *box = window->findChildren<FileSystemTransStateMsgBox *>().first();
        QVERIFY(box->text().contains(QStringLiteral("格式不支持")));
        QVERIFY(box->nameText().contains(QStringLiteral("坏.pptx")));
    }

    void rendererLines()
    {
        MainWindow *window = openWindow();
        LogCapture log;
        window->checkOpenGLMode();
        QVERIFY(log.contains(QStringLiteral("Global Renderer: Default")));
        QVERIFY(log.contains(QStringLiteral("QtQuick Renderer::QQuickWindow::sceneGraphBackend()=")));
    }

    void navigation()
    {
        MainWindow *window = openWindow();
        QTest::mouseClick(window->navWidget()->button(2), Qt::LeftButton);
        QCOMPARE(window->contentWidget()->currentPage(), 2);
        window->navTo(4); // the settings menu has no page
        QCOMPARE(window->contentWidget()->currentPage(), 2);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
