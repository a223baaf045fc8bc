/*
 * Puts a caller-facing object in front of a worker that lives on its own thread. Calls are checked
 * on the caller's thread, then their arguments are copied and posted to the worker's event loop,
 * where they run in the order they were posted. A return of 0 therefore means queued, not done.
 * One global instance is created on demand and torn down by joining its thread.
 */
#include "peeker.h"
#include "peekwire.h"
#include "peekworker.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace zedur {
namespace {
constexpr int kVersion = 1;

// Copies the caller's array, because the queued call reads the list after the caller may have
// freed it.
QVector<qint32> uidVector(int count, const int *uids)
{
    QVector<qint32> out;
    if (count <= 0 || !uids)
        return out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(uids[i]);
    return out;
}

class PeekFrameWork : public MultiSdk::IPeekFrameWork
{
public:
    PeekFrameWork()
    {
        m_thread.setObjectName(QStringLiteral("peeker"));
        m_worker = new PeekWorker;
        m_worker->moveToThread(&m_thread);
        m_thread.start();
    }
    // Must not run on the worker's own thread, for example from a callback: the blocking call
    // would wait for itself.
    ~PeekFrameWork() override
    {
        // Synchronous: when it returns nothing is called back any more.
        QMetaObject::invokeMethod(m_worker, [this] { m_worker->stop(true); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_worker;
    }

    int get_version() const override { return kVersion; }

    int set_event(MultiSdk::IPeekEvent *event) override
    {
        // The previous receiver can still be called until this has run on the worker.
        QMetaObject::invokeMethod(m_worker, [w = m_worker, event] { w->setEvent(event); }, Qt::QueuedConnection);
        return 0;
    }

    int start_peek(unsigned int uid, const char *host, unsigned short port, int count, int *uids,
                   MultiSdk::IPeekerFilter *filter) override
    {
        if (m_started || !host || !*host || port == 0 || count < 0 || count > peekwire::kMaxWatched
            || (count > 0 && !uids))
            return -1;
        // Stays set when the connection fails or is lost, since the worker does not change it;
        // stop_peek must come before another start_peek.
        m_started = true;
        const QString hostText = QString::fromLocal8Bit(host);
        const QVector<qint32> list = uidVector(count, uids);
        QMetaObject::invokeMethod(
            m_worker, [w = m_worker, uid, hostText, port, list, filter] { w->start(uid, hostText, port, list, filter); },
            Qt::QueuedConnection);
        return 0;
    }

    int stop_peek() override
    {
        m_started = false;
        QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->stop(false); }, Qt::QueuedConnection);
        return 0;
    }

    int update_peek(bool flush, int count, int *uids) override
    {
        if (!m_started || count < 0 || count > peekwire::kMaxWatched || (count > 0 && !uids))
            return -1;
        const QVector<qint32> list = uidVector(count, uids);
        QMetaObject::invokeMethod(m_worker, [w = m_worker, flush, list] { w->update(flush, list); },
                                  Qt::QueuedConnection);
        return 0;
    }

private:
    QThread m_thread;
    PeekWorker *m_worker = nullptr;
    bool m_started = false;
};

QMutex g_mutex;
PeekFrameWork *g_peeker = nullptr;
} // namespace
} // namespace zedur

MultiSdk::IPeekFrameWork *MultiSdk::create_peeker()
{
    QMutexLocker lock(&zedur::g_mutex);
    if (!zedur::g_peeker)
        zedur::g_peeker = new zedur::PeekFrameWork;
    return zedur::g_peeker;
}

void MultiSdk::destroy_peeker()
{
    zedur::PeekFrameWork *peeker = nullptr;
    {
        QMutexLocker lock(&zedur::g_mutex);
        peeker = zedur::g_peeker;
        zedur::g_peeker = nullptr;
    }
    // Deleted after the lock is released, so joining the thread does not hold up create_peeker; a
    // null pointer does nothing.
    delete peeker;
}
