/*
 * Checks that a wake announcement from the login manager becomes a systemResume signal, while a
 * sleep announcement or a message from another sender does not. The setup starts a bus daemon and
 * reads the address it prints; the main test then opens one named connection for each party on
 * that bus. Delivery is asynchronous, so the signal counts are polled with a time limit.
 */
#include "appstatuslistenerlogind.h"

#include <QtDBus>
#include <QtTest>

// A private message bus stands in for the system bus; a second connection plays the login manager.
class TestAppStatusListener : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        // Without forking, the daemon stays the very process that QProcess started and can later
        // kill. It prints its address on descriptor 1, the standard output read below.
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 5000);
        // The line read still has its line end, which would spoil the address.
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }
    void cleanupTestCase()
    {
        // Qt keeps a named connection until it is disconnected by that name, so both are let go
        // before their daemon is killed.
        QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
        QDBusConnection::disconnectFromBus(QStringLiteral("login"));
        m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }

    void resumeOnlyAfterWaking()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("listener"));
        QDBusConnection login = QDBusConnection::connectToBus(m_address, QStringLiteral("login"));
        QVERIFY(bus.isConnected() && login.isConnected());
        // The name is taken before the listener exists; owning it is what sets this connection
        // apart from the stranger, whose message is otherwise the same.
        QVERIFY(login.registerService(QStringLiteral("org.freedesktop.login1")));

        QObject owner;
        auto *listener = new KX::AppStatusListenerLogind(&owner, bus);
        QVERIFY(listener->isListening());
        QSignalSpy spy(listener, &KX::AppStatusListener::systemResume);

        // The argument is true when the machine is about to sleep and false when it has woken.
        auto announce = [&login](bool start) {
            QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                              QStringLiteral("org.freedesktop.login1.Manager"),
                                                              QStringLiteral("PrepareForSleep"));
            message << start;
            QVERIFY(login.send(message));
        };
        // Two announcements go out and one signal is expected, since going to sleep is not a
        // resume.
        announce(true);
        announce(false);
        QTRY_COMPARE(spy.count(), 1);
        // A stranger on the bus cannot fake the announcement.
        QDBusConnection stranger = QDBusConnection::connectToBus(m_address, QStringLiteral("stranger"));
        QDBusMessage fake = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("PrepareForSleep"));
        fake << false;
        QVERIFY(stranger.send(fake));
        // A call answered by the bus after the fake: the fake is on its way to the listener,
        // ahead of anything sent later.
        const QDBusMessage answered = stranger.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
        QCOMPARE(answered.type(), QDBusMessage::ReplyMessage);
        // No sleep came before this wake, yet it still has to count, taking the total from 1 to 2.
        announce(false);
        QTRY_COMPARE(spy.count(), 2);
        // A later sleep and wake counts once more; the stranger's came before it and did not.
        announce(true);
        announce(false);
        QTRY_COMPARE(spy.count(), 3);
        QCOMPARE(spy.count(), 3);
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    }

    void factoryMakesAChild()
    {
        QObject owner;
        KX::AppStatusListener *listener = KX::AppStatusListener::Create(&owner);
        QVERIFY(listener);
        // The parent deletes the listener, so the test does not.
        QCOMPARE(listener->parent(), &owner);
    }

private:
    QProcess m_daemon;
    QString m_address;
};

QTEST_GUILESS_MAIN(TestAppStatusListener)
#include "tst_appstatuslistener.moc"
