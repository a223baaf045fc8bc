/*
 * Creates the one owner of the render thread on first use, hands page requests to that thread and
 * stops it through a Qt post routine when the application object goes away.
 */
#include "kxpdfmanager.h"

#include "kxpdfreaderthread.h"

#include <QAtomicPointer>
#include <QCoreApplication>

#include <mutex>

namespace {

QAtomicPointer<KXPdfManager> g_instance;
KXPdfReaderThread *g_thread = nullptr;

// The thread would otherwise still be rendering while the application's statics go away.
void stopRenderThread()
{
    if (g_thread)
        g_thread->stop();
}

} // namespace

KXPdfManager *KXPdfManager::getInstance()
{
    KXPdfManager *instance = g_instance.loadAcquire();
    if (instance)
        return instance;
    static std::mutex creation;
    std::lock_guard<std::mutex> locker(creation);
    // Another thread may have made the instance while this one waited for the mutex.
    instance = g_instance.loadAcquire();
    if (!instance) {
        instance = new KXPdfManager;
        g_instance.storeRelease(instance);
    }
    return instance;
}

KXPdfManager::KXPdfManager() : m_thread(new KXPdfReaderThread)
{
    qRegisterMetaType<KXKey>("KXKey");
    // A post routine takes no argument, so it reaches the thread through this global.
    g_thread = m_thread;
    qAddPostRoutine(stopRenderThread);
}

void KXPdfManager::addWork(const KXKey &key)
{
    m_thread->addWork(key);
}
