#pragma once

#include "kxkey.h"

#include <QAtomicInt>
#include <QList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The library's one render thread: page requests of every reader in one queue, newest first.
class KXPdfReaderThread : public QThread
{
    Q_OBJECT
public:
    explicit KXPdfReaderThread(QObject *parent = nullptr);
    ~KXPdfReaderThread() override;

    void addWork(const KXKey &key);
    // Asks the loop to end, the page in progress being left, and waits for it at most
    // kStopWaitMs (used when the application goes away).
    void stop();
    static constexpr int kStopWaitMs = 3000;
    int queuedCount() const;

signals:
    void sigReadFinished(KXKey key);

protected:
    void run() override;

private:
    void doWork(const KXKey &key);

    QList<KXKey> m_workList;
    mutable std::mutex m_mutex;
    std::condition_variable m_workAdded;
    QAtomicInt m_exit = 0;
    // Set by stop: the renderer leaves the page it is drawing.
    std::atomic<bool> m_abort{false};
};
