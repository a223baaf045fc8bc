#include "kxpdfreaderthread.h"

#include "kxpdfutils.h"

#include <QElapsedTimer>

#include <chrono>

KXPdfReaderThread::KXPdfReaderThread(QObject *parent) : QThread(parent) {}

KXPdfReaderThread::~KXPdfReaderThread()
{
    stop();
}

void KXPdfReaderThread::addWork(const KXKey &key)
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (m_workList.contains(key)) {
            KXPdfUtils::log(KXPdfUtils::Critical,
                            QStringLiteral("key is in work list,id=%1").arg(key.toString()));
        } else {
            m_workList.append(key);
            m_workAdded.notify_one();
        }
    }
    if (!isRunning()) {
        m_exit.storeRelease(0);
        m_abort.store(false);
        start(QThread::InheritPriority);
    }
}

void KXPdfReaderThread::stop()
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_exit.storeRelease(1);
        m_workAdded.notify_one();
    }
    // The page being drawn is left: an exit must not wait out a heavy page.
    m_abort.store(true);
    if (!wait(kStopWaitMs)) {
        // One drawing operation of the renderer can run long between its abort checks; the
        // program ends all the same and the thread goes with the process.
        KXPdfUtils::log(KXPdfUtils::Critical,
                        QStringLiteral("render thread still busy at stop,waited=%1ms").arg(kStopWaitMs));
    }
}

int KXPdfReaderThread::queuedCount() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_workList.size();
}

void KXPdfReaderThread::run()
{
    while (!m_exit.loadAcquire()) {
        KXKey key;
        {
            std::unique_lock<std::mutex> locker(m_mutex);
            if (m_workList.isEmpty()) {
                // The idle poll: at most 50 ms, cut short when work comes, so that a reader's
                // next page does not wait out the rest of the nap.
                m_workAdded.wait_for(locker, std::chrono::milliseconds(50));
                continue;
            }
            key = m_workList.takeLast();
        }
        doWork(key);
    }
}

void KXPdfReaderThread::doWork(const KXKey &key)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<KXPdfUtils::OpenedDocument> opened;
    {
        std::lock_guard<std::mutex> locker(KXPdfUtils::popplerLock());
        opened = KXPdfUtils::openDocument(key.path);
    }
    if (opened) {
        // Whether it worked shows in the cache folder; the reader looks there.
        KXPdfUtils::render(opened->document.get(), key, &m_abort);
        std::lock_guard<std::mutex> locker(KXPdfUtils::popplerLock());
        opened.reset();
    }
    KXKey done = key;
    done.ms = int(timer.elapsed());
    emit sigReadFinished(done);
}
