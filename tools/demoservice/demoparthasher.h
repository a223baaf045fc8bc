#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The digest of a partial file that only grows, worked out beside the data port from the file as
// it is written: the data port goes on receiving while the bytes before are hashed, and no
// received byte is held in memory for it.
//
// A sender may say what the running MD5 state is at the start of a chunk (it worked the digest out
// before it sent anything). From there the file is hashed on a thread of its own, beside the
// stretch before, and the word is checked once that stretch is hashed: each stretch must end in
// the state the next one was said to start from. A false word costs only the fallback of hashing
// the whole file again; the digest given out is always that of the bytes in the file.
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
    // The sender's running MD5 state (16 bytes: the four words, little-endian) after the first
    // offset bytes, offset being no less than what the file holds now. Ignored unless offset is a
    // whole number of 64-byte blocks past the start of the last stretch, or once a digest was
    // asked for.
    void claim(qint64 offset, const QByteArray &state);
    // done comes once, on a hasher thread, when the first size bytes are hashed (the digest of
    // exactly those bytes), or with an empty digest when the file could not be read that far or a
    // claimed state did not hold. A later call replaces an earlier one that has not come yet.
    void whenHashed(qint64 size, Done done);

    class Stretch;

private:
    struct Link
    {
        std::unique_ptr<Stretch> stretch;
        QByteArray claimed; // the state it starts from, as the sender said; empty from the start
        QByteArray endState;
        QByteArray digest;
        qint64 start = 0;
        bool ended = false; // its result came
    };
    void linkEnded(size_t index, const QByteArray &endState, const QByteArray &digest);
    void finishIfReady(std::unique_lock<std::mutex> &lock);

    const QString m_path;
    std::mutex m_mutex;
    std::vector<Link> m_links;
    qint64 m_available = 0;
    Done m_done;
    bool m_stopping = false;
};
