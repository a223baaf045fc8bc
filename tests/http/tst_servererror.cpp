/*
 * Checks how a server error code becomes a text and where that text ends up: in a toast, as the
 * end of the session, or nowhere. The text table is tested alone; the later cases pass codes
 * through showServerError and look at real windows. What a logout code does depends on which main
 * and classroom windows exist, so their order of creation and removal matters.
 */
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "klocale.h"
#include "mainwindow.h"
#include "pwebsocketmanager.h"
#include "serverconfig.h"
#include "websocketlistener.h"
#include "servererror.h"
#include "toastwidget.h"

#include <QLabel>
#include <QtTest>

using namespace KX;

namespace {
// The search covers all descendants, so asking the main window also meets toasts inside its child
// widgets; the last in tree order is read. Without a toast or label the result is a null string.
QString toastText(QWidget *window)
{
    const auto toasts = window->findChildren<ToastWidget *>();
    if (toasts.isEmpty())
        return QString();
    const auto labels = toasts.last()->findChildren<QLabel *>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}
} // namespace

class TestServerError : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        // The main window opens the push channel and asks for the server time: keep both local.
        ServerConfig::SetApiBaseUrlOverride(QStringLiteral("https://127.0.0.1:1/"));
        PWebSocketManager::getInstance()->listener()->setEndpoint(QStringLiteral("127.0.0.1:1"));
    }

    void texts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("expected");
        const QString unknown = QStringLiteral("未知错误");
        // Code 37 arrives with a message and still gives the generic text plus its number. Code 55
        // below does show the server's message, and falls back to the generic text when that is
        // empty.
        QTest::newRow("37") << 37 << "srv" << unknown + ":37";
        QTest::newRow("38") << 38 << "" << unknown + ":38";
        QTest::newRow("54 ignores msg") << 54 << "srv" << QStringLiteral("修改姓名过于频繁");
        QTest::newRow("55 takes msg") << 55 << "server says" << QStringLiteral("server says");
        QTest::newRow("55 empty") << 55 << "" << unknown + ":55";
        QTest::newRow("-999") << -999 << "x" << unknown + ":-999";
        QTest::newRow("3") << 3 << "" << QStringLiteral("验证失败，请重新登录");
        QTest::newRow("7 same as 3") << 7 << "zzz" << QStringLiteral("验证失败，请重新登录");
        QTest::newRow("11") << 11 << "" << QStringLiteral("手机号码或密码错误");
        QTest::newRow("25 same as 30") << 30 << "" << QStringLiteral("文件上传失败，请重试");
        QTest::newRow("33 same as 31") << 33 << "" << QStringLiteral("名称非法，请更换");
    }
    void texts()
    {
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, expected);
        QCOMPARE(serverErrorText(code, msg), expected);
    }

    void logoutOrToast()
    {
        MainWindow main;
        main.show();
        QCOMPARE(serverErrorParent(), &main);
        QWidget child(&main);

        // A plain error shows its toast in the requesting view.
        showServerError(11, &child, QString());
        QCOMPARE(toastText(&child), QStringLiteral("手机号码或密码错误"));
        QVERIFY(!main.isLoggedOut());

        // Inside a class a logout code is a toast; 56 then shows the server's message.
        auto *classroom = new ClassroomWindow;
        ClassroomWindowNotifier::getInstance()->watchWindow(classroom);
        QVERIFY(ClassroomWindow::hasCurrentWindow());
        // With no parent passed, the toast is expected in serverErrorParent(), here the main
        // window.
        showServerError(56, nullptr, QStringLiteral("kicked"));
        QCOMPARE(toastText(&main), QStringLiteral("kicked"));
        QVERIFY(!main.isLoggedOut());
        classroom->close();
        delete classroom;
        // The class must count as over before 56 is sent again, or it would end in another toast
        // instead of a logout.
        QVERIFY(!ClassroomWindow::hasCurrentWindow());

        // Outside a class it ends the session, with the client's text only.
        showServerError(56, &child, QStringLiteral("kicked"));
        QVERIFY(main.isLoggedOut());
        QCOMPARE(main.logoutDetail(), QStringLiteral("未知错误:56"));
    }

    void parentRules()
    {
        QWidget other;
        {
            MainWindow main;
            setServerErrorParent(nullptr);
            QCOMPARE(serverErrorParent(), &main);
            // This widget was never set as the parent, so unsetting it must leave the main window
            // in place.
            unsetServerErrorParent(&other);
            QCOMPARE(serverErrorParent(), &main);
        }
        // The main window died with the scope above; the lookup must give null, not a pointer to
        // it.
        QCOMPARE(serverErrorParent(), nullptr);
        // No main window: a logout code from a dialog shows nothing and ends nothing.
        QWidget dialog;
        showServerError(3, &dialog, QString());
        QVERIFY(dialog.findChildren<ToastWidget *>().isEmpty());
        showServerError(11, nullptr, QString()); // no window at all: dropped
    }
};

QTEST_MAIN(TestServerError)
#include "tst_servererror.moc"
