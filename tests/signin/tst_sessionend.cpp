/*
 * Runs the real login dialog, main window and push listener against a local HTTPS service and a
 * local push server, and checks which windows remain when a session dies and when it survives. One
 * case signs in through the dialog, ends the session by a reply or a push frame, and then counts
 * windows by type. The other opens the main window directly and counts token renewals on the
 * signal bus. The service, the push server and the application's singletons are shared, so a case
 * first clears the records it will count, and cleanup() removes the windows it leaves.
 */
#include "globalconfig.h"
#include "klocale.h"
#include "mainwindow.h"
#include "paccountloginwidget.h"
#include "ploginedit.h"
#include "plogineditwidget.h"
#include "plogindialog.h"
#include "ploginmanager.h"
#include "ploginwidget.h"
#include "psignalmiddleware.h"
#include "ploginverifyeditwidget.h"
#include "pushtestserver.h"
#include "pverifyloginwidget.h"
#include "pwebsocketmanager.h"
#include "reliable.h"
#include "serverconfig.h"
#include "sessionflow.h"
#include "temphome.h"
#include "tokenkeeper.h"
#include "testcertificates.h"
#include "testservice.h"
#include "toastwidget.h"
#include "websocketlistener.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using Reply = TestService::Reply;

namespace {
const QString kPhone = QStringLiteral("13800138000");

// Builds the body the service answers with. "data" is present even when left out of the call:
// envelope(7, "x") gives code 7, msg "x" and an empty object.
QByteArray envelope(int code, const QString &msg, const QJsonObject &data = QJsonObject())
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg},
                                     {QStringLiteral("data"), data}})
        .toJson();
}

// Finds windows by type, subclasses and hidden windows included, so visibility needs its own
// check. A window waiting for its deferred deletion still counts, which is why callers poll with
// QTRY_.
template <typename T>
QList<T *> topLevels()
{
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *typed = qobject_cast<T *>(widget))
            found << typed;
    return found;
}
} // namespace

// A signed-in session ends by an invalid token on any reply or by a forced logout from the push
// channel: each brings the login dialog back, once, with the reason.
class TestSessionEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_home.reset(new TempHome);
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        QVERIFY(m_push.listen());
        // Has to be set before the first main window, because that window opens the push channel.
        PWebSocketManager::getInstance()->listener()->setEndpoint(QStringLiteral("127.0.0.1:%1").arg(m_push.port()));
    }

    void cleanup()
    {
        // Guarded: deleting one window also deletes the pop-ups it owns.
        QList<QPointer<QWidget>> windows;
        for (QWidget *widget : QApplication::topLevelWidgets())
            windows << widget;
        // A pointer that went null in the meantime casts to null and is skipped. Top-level widgets
        // that are not a PUDialog are left alone.
        for (const QPointer<QWidget> &widget : windows)
            if (qobject_cast<PUDialog *>(widget.data()))
                delete widget.data();
        // Deferred deletions normally wait for the event loop. Carried out here, they cannot leave
        // a window for the next case to count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void sessionEnds_data()
    {
        QTest::addColumn<int>("keepAliveCode"); // the reply to the main window's first request
        QTest::addColumn<int>("pushFrame");     // 0: none
        QTest::addColumn<QString>("reason");
        const QString invalid = QStringLiteral("登录失效，请重新登录");
        const QString elsewhere = QStringLiteral("该帐号已在其他设备上登录，请重新登录!");
        // Only here does the keep-alive refuse the session. The other two rows let it succeed with
        // code 0, so that the push frame alone can end the login.
        QTest::newRow("reply with code 7") << 7 << 0 << invalid;
        QTest::newRow("push message 150") << 0 << 150 << elsewhere;
        // 0xFFFE is 65534, which still fits the quint16 that sendFrame() is given.
        QTest::newRow("push channel ended the login") << 0 << 0xFFFE << elsewhere;
    }
    void sessionEnds()
    {
        QFETCH(int, keepAliveCode);
        QFETCH(int, pushFrame);
        QFETCH(QString, reason);
        // Without this the second row would find two password sign-ins recorded at the end instead
        // of one, and an old frame 100 would pass for a new connection.
        m_service.clear();
        m_push.clearFrames();
        m_service.setReply("/user/auth/login/pwd",
                           Reply::json(envelope(0, QString(),
                                                QJsonObject{{QStringLiteral("uid"), 1001},
                                                            {QStringLiteral("phone"), kPhone},
                                                            {QStringLiteral("token"), QStringLiteral("tok-1")}})));
        // The text "token expired" differs from every expected reason on purpose of the check
        // below: the toast must not simply repeat the reply's msg.
        m_service.setReply("/user/auth/keepalive",
                           Reply::json(envelope(keepAliveCode, QStringLiteral("token expired"),
                                                QJsonObject{{QStringLiteral("server_now_ts"), 1700000000}})));

        PLoginDialog *dialog = KX::SessionFlow::instance()->newLoginDialog();
        dialog->show();
        PAccountLoginWidget *page = dialog->loginWidget()->accountPage();
        QTest::keyClicks(page->accountRow()->lineEdit(), kPhone);
        QTest::keyClicks(page->passwordRow()->lineEdit(), QStringLiteral("Secret123"));
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        QTRY_COMPARE(topLevels<KX::MainWindow>().size(), 1);
        // The window deletes itself at the end of the session; the QPointer is how the case
        // notices.
        QPointer<KX::MainWindow> window = topLevels<KX::MainWindow>().first();
        if (pushFrame) {
            // Frame 100 comes from the client, so its arrival shows a connection to send on. A
            // frame sent earlier could find nobody listening.
            QTRY_COMPARE(m_push.framesWithId(100).size(), 1);
            m_push.sendFrame(quint16(pushFrame), pushFrame == 150 ? QByteArray("{}") : QByteArray());
        }

        // The old window must be gone before the login dialogs are counted, as both can exist for
        // a moment during the change.
        QTRY_VERIFY(window.isNull());
        QTRY_COMPARE(topLevels<PLoginDialog>().size(), 1);
        PLoginDialog *back = topLevels<PLoginDialog>().first();
        QVERIFY(back->isVisible());
        PLoginWidget *stack = back->loginWidget();
        QCOMPARE(stack->stack()->currentWidget(), stack->accountPage());
        // Searches the page at any depth, so a second toast with the same reason would show up
        // wherever it hangs.
        const QList<KX::ToastWidget *> toasts = stack->accountPage()->findChildren<KX::ToastWidget *>();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->text(), reason);
        // Nothing brings a second dialog or signs in again by itself: a code request that a
        // page sends after all this reaches the service first.
        {
            // Each row's own number: a resend of an earlier row's may still come in.
            static int rows = 0;
            // The counter is static and goes on over the rows: the first gets 1390000 and 1001,
            // which is 13900001001, a full eleven digits.
            const QString phone = QStringLiteral("1390000%1").arg(1000 + ++rows);
            PVerifyLoginWidget later;
            later.setAccount(phone);
            QTest::mouseClick(later.verifyRow()->fetchButton(), Qt::LeftButton);
            const auto arrived = [&] {
                for (const TestService::Request &request : m_service.requests("/user/auth/msg/code"))
                    if (request.body.contains(phone.toLatin1()))
                        return true;
                return false;
            };
            QTRY_VERIFY(arrived());
        }
        QCOMPARE(topLevels<PLoginDialog>().size(), 1);
        QVERIFY(topLevels<KX::MainWindow>().isEmpty());
        // The one request is the typed sign-in. A second would mean that the returned dialog had
        // signed in without the user.
        QCOMPARE(m_service.requests("/user/auth/login/pwd").size(), 1);
    }

    // A keep-alive that renews the token keeps the session, however often it comes.
    void renewedTokenKeepsTheSession()
    {
        m_service.clear();
        // A random token cannot equal one left in the singletons by an earlier case, so finding it
        // proves that this reply was taken over.
        const QString renewed = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_service.setReply("/user/auth/keepalive",
                           Reply::json(envelope(0, QString(),
                                                QJsonObject{{QStringLiteral("token"), renewed},
                                                            {QStringLiteral("server_now_ts"), 1700000000}})));
        // Attached before the window exists, because the constructor already sends a keep-alive
        // and a spy made later could miss its signal.
        QSignalSpy bus(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
        // The bus carries other signals too, so the spy's plain count would be too high; the first
        // argument tells them apart.
        const auto renewals = [&bus] {
            int n = 0;
            for (const QList<QVariant> &args : bus)
                n += args.first().toInt() == PSignalMiddleware::SIG_TOKEN_RENEWED ? 1 : 0;
            return n;
        };
        QPointer<KX::MainWindow> window = KX::SessionFlow::instance()->newMainWindow();
        // The constructor's keep-alive for the server's time renews the token first.
        QTRY_COMPARE(renewals(), 1);
        QCOMPARE(PLoginManager::getInstance()->getInfo().token, renewed);
        // Then the token keeper's own, with a token renewed once more.
        m_service.setReply("/user/auth/keepalive",
                           Reply::json(envelope(0, QString(),
                                                QJsonObject{{QStringLiteral("token"), renewed + QStringLiteral("-2")},
                                                            {QStringLiteral("server_now_ts"), 1700000000}})));
        // Emits the timer's signal instead of waiting out its interval. With the direct connection
        // its slots on this thread have run when the call returns.
        QVERIFY(QMetaObject::invokeMethod(window->tokenKeeper()->timer(), "timeout", Qt::DirectConnection));
        // The spy is not cleared in between, so this is the total: one from the constructor and
        // one from the token keeper.
        QTRY_COMPARE(renewals(), 2);
        QVERIFY(window && window->isVisible() && !window->isLoggedOut());
        // The timer is looked up by object name. If the main window renames it, findChild()
        // returns null and this line crashes.
        QVERIFY(!window->findChild<QTimer *>(QStringLiteral("invalidSessionLogout"))->isActive());
        QVERIFY(topLevels<PLoginDialog>().isEmpty());
    }

private:
    QScopedPointer<TempHome> m_home;
    TestService m_service;
    PushTestServer m_push;
};

QTEST_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
