#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The digest of a partial file that only grows, worked out on a thread of its own from the
// file as it is written: the data port goes on receiving while the bytes before are hashed, and
// no received byte is held in memory for it.
class DemoPartHasher
{
public:
    using Done = std::function<void(const QByteArray &hexDigest)>;

    explicit DemoPartHasher(const QString &path);
    ~DemoPartHasher();
    DemoPartHasher(const DemoPartHasher &) = delete;
    DemoPartHasher &operator=(const DemoPartHasher &) = delete;

    // The file now holds this many bytes, written and flushed.
    void grown(qint64 size);
    // done comes once, on the hasher's thread, when the first size bytes are hashed (the digest of
    // exactly those bytes), or with an empty digest when the file could not be read that far.
    // A later call replaces an earlier one that has not come yet.
    void whenHashed(qint64 size, Done done);

private:
    void run();

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    qint64 m_available = 0;
    qint64 m_wanted = -1;
    Done m_done;
    bool m_stopping = false;
    std::thread m_thread;
};
