#include "kxpdfreaderthread.h"

#include "kxpdfutils.h"

#include <QElapsedTimer>
#include <QMutexLocker>

#include <poppler-qt5.h>

KXPdfReaderThread::KXPdfReaderThread(QObject *parent) : QThread(parent) {}

KXPdfReaderThread::~KXPdfReaderThread()
{
    stop();
}

void KXPdfReaderThread::addWork(const KXKey &key)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_workList.contains(key)) {
            KXPdfUtils::log(KXPdfUtils::Critical,
                            QStringLiteral("key is in work list,id=%1").arg(key.toString()));
        } else {
            m_workList.append(key);
        }
    }
    if (!isRunning()) {
        m_exit.storeRelease(0);
        start(QThread::InheritPriority);
    }
}

void KXPdfReaderThread::stop()
{
    m_exit.storeRelease(1);
    wait();
}

int KXPdfReaderThread::queuedCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_workList.size();
}

void KXPdfReaderThread::run()
{
    while (!m_exit.loadAcquire()) {
        bool idle = true;
        KXKey key;
        {
            QMutexLocker locker(&m_mutex);
            if (!m_workList.isEmpty()) {
                key = m_workList.takeLast();
                idle = false;
            }
        }
        if (idle)
            QThread::msleep(50);
        else
            doWork(key);
    }
}

void KXPdfReaderThread::doWork(const KXKey &key)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<KXPdfUtils::OpenedDocument> opened;
    {
        QMutexLocker locker(&KXPdfUtils::popplerLock());
        opened = KXPdfUtils::openDocument(key.path);
    }
    if (opened) {
        // Whether it worked shows in the cache folder; the reader looks there.
        KXPdfUtils::render(opened->document.get(), key);
        QMutexLocker locker(&KXPdfUtils::popplerLock());
        opened.reset();
    }
    KXKey done = key;
    done.ms = int(timer.elapsed());
    emit sigReadFinished(done);
}
