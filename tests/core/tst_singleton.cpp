/*
 * Races sixteen pool threads for the first use of a singleton and checks that they all get the one
 * object, built once; a second test sends a signal through the shared PSignalMiddleware object.
 */
#include "psignalmiddleware.h"
#include "psingleton.h"

#include <QtConcurrent>
#include <QtTest>

#include <atomic>

namespace {
// Atomic because the constructors run on pool threads.
std::atomic<int> g_constructed{0};
std::atomic<int> g_innerConstructed{0};

class Inner : public PSingleton<Inner>
{
public:
    Inner() { ++g_innerConstructed; }
};

// Builds another singleton in its constructor: each class has its own lock.
class SlowManager : public QObject, public PSingleton<SlowManager>
{
public:
    explicit SlowManager(QObject *parent) : QObject(parent)
    {
        ++g_constructed;
        Inner::getInstance();
        // Keeps the constructor running for 50 ms, so that other threads ask for the instance
        // while it is still being built.
        QThread::msleep(50);
    }
};
} // namespace

class TestSingleton : public QObject
{
    Q_OBJECT
private slots:
    void concurrentFirstUse()
    {
        QThreadPool pool;
        // One thread per task; with fewer, some calls would start only after the object was
        // finished.
        pool.setMaxThreadCount(16);
        QList<QFuture<SlowManager *>> futures;
        for (int i = 0; i < 16; ++i)
            futures << QtConcurrent::run(&pool, [] { return SlowManager::getInstance(); });
        SlowManager *first = nullptr;
        for (auto &f : futures) {
            SlowManager *p = f.result();
            QVERIFY(p);
            if (!first)
                first = p;
            QCOMPARE(p, first);
        }
        QCOMPARE(g_constructed.load(), 1);
        QCOMPARE(g_innerConstructed.load(), 1);
        // uninitialize() does not discard the object: the next getInstance() returns the same
        // pointer.
        first->uninitialize();
        QCOMPARE(SlowManager::getInstance(), first);
    }

    void busDeliversInOrder()
    {
        QSignalSpy spy(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
        emit PSignalMiddleware::getInstance()->sigPublicSignal(6, QStringLiteral("bye"));
        // Read without running an event loop, so the signal must arrive during the emit itself.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 6);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("bye"));
    }
};

QTEST_GUILESS_MAIN(TestSingleton)
#include "tst_singleton.moc"
