#include "demoparthasher.h"

#include "md5state.h"

#include <QFile>

#include <condition_variable>
#include <limits>
#include <thread>

namespace {
constexpr qint64 kBlock = 64;

} // namespace

// One stretch of the file, hashed on its own thread from its start as the file grows.
class DemoPartHasher::Stretch
{
public:
    struct Result
    {
        bool ok = false;
        QByteArray state;     // when the stretch ended on a block boundary
        QByteArray hexDigest; // as if the file ended there
    };
    using Done = std::function<void(const Result &)>;

    Stretch(const QString &path, qint64 start, const QByteArray &state)
        : m_path(path), m_start(start), m_ctx(zedur_upload::md5ContextFrom(start, state)), m_thread([this] { run(); })
    {
    }
    ~Stretch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void grown(qint64 size)
    {
        bool idle = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_available = qMax(m_available, size);
            idle = m_idle;
        }
        // A busy thread looks again when its batch is done; waking it is a system call each time.
        if (idle)
            m_wake.notify_all();
    }
    // final: the stretch ends at size; its thread ends after the answer.
    void whenHashed(qint64 size, Done done, bool final)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wanted = size;
            m_done = std::move(done);
            m_final = final;
            if (final)
                m_end = size;
        }
        m_wake.notify_all();
    }

private:
    void run()
    {
        constexpr qint64 kPiece = 1024 * 1024;
        QFile file(m_path);
        QByteArray piece;
        qint64 hashed = m_start;
        bool failed = false;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_idle = true;
            m_wake.wait(lock, [&] {
                return m_stopping || (!failed && hashed < qMin(m_available, m_end))
                       || (m_done && (failed || hashed >= m_wanted));
            });
            m_idle = false;
            if (m_stopping)
                return;
            if (m_done && (failed || hashed >= m_wanted)) {
                Done done = std::move(m_done);
                m_done = nullptr;
                const bool final = m_final;
                Result r;
                r.ok = !failed && hashed == m_wanted;
                lock.unlock();
                if (r.ok) {
                    if ((hashed - m_start) % kBlock == 0)
                        r.state = zedur_upload::md5StateOf(m_ctx);
                    MD5_CTX copy = m_ctx;
                    unsigned char digest[MD5_DIGEST_LENGTH];
                    MD5_Final(digest, &copy);
                    r.hexDigest = QByteArray(reinterpret_cast<const char *>(digest), MD5_DIGEST_LENGTH).toHex();
                }
                done(r);
                if (final)
                    return;
                lock.lock();
                continue;
            }
            const qint64 until = qMin(m_available, m_end);
            lock.unlock();
            if (!file.isOpen() && (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(m_start)))
                failed = true;
            while (!failed && hashed < until) {
                piece.resize(int(qMin(kPiece, until - hashed)));
                const qint64 got = file.read(piece.data(), piece.size());
                if (got <= 0) {
                    failed = true;
                    break;
                }
                MD5_Update(&m_ctx, piece.constData(), size_t(got));
                hashed += got;
            }
            lock.lock();
        }
    }

    const QString m_path;
    const qint64 m_start;
    MD5_CTX m_ctx; // the hashing thread's only
    std::mutex m_mutex;
    std::condition_variable m_wake;
    qint64 m_available = 0;
    qint64 m_wanted = -1;
    qint64 m_end = std::numeric_limits<qint64>::max();
    Done m_done;
    bool m_final = false;
    bool m_idle = false; // waiting for bytes or a question
    bool m_stopping = false;
    std::thread m_thread;
};

DemoPartHasher::DemoPartHasher(const QString &path) : m_path(path)
{
    Link first;
    first.stretch = std::make_unique<Stretch>(path, 0, QByteArray());
    m_links.push_back(std::move(first));
}

DemoPartHasher::~DemoPartHasher()
{
    std::vector<Link> links;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        links.swap(m_links);
    }
    // Joined outside the lock: a stretch may be waiting for it to hand in its result.
    links.clear();
}

void DemoPartHasher::grown(qint64 size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_available = qMax(m_available, size);
    // Only the stretches the bytes have reached are woken; the others wait for their start.
    for (const Link &link : m_links)
        if (!link.ended && link.start < m_available)
            link.stretch->grown(m_available);
}

void DemoPartHasher::claim(qint64 offset, const QByteArray &state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Link &last = m_links.back();
    if (m_done || state.size() != 16 || offset < m_available || offset <= last.start || (offset - last.start) % kBlock != 0)
        return;
    const size_t index = m_links.size() - 1;
    last.stretch->whenHashed(
        offset, [this, index](const Stretch::Result &r) { linkEnded(index, r.state, r.hexDigest); }, true);
    Link next;
    next.start = offset;
    next.claimed = state;
    next.stretch = std::make_unique<Stretch>(m_path, offset, state);
    next.stretch->grown(m_available);
    m_links.push_back(std::move(next));
}

void DemoPartHasher::whenHashed(qint64 size, Done done)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = std::move(done);
    const size_t index = m_links.size() - 1;
    m_links[index].ended = false;
    m_links.back().stretch->whenHashed(
        size, [this, index](const Stretch::Result &r) { linkEnded(index, r.state, r.hexDigest); }, false);
}

// A link's stretch has been hashed as far as it was asked: the state it ended in is checked
// against the next link's claim, the digest of the last link is the whole file's.
void DemoPartHasher::linkEnded(size_t index, const QByteArray &endState, const QByteArray &digest)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopping)
        return;
    Link &link = m_links[index];
    link.endState = endState;
    link.digest = digest;
    link.ended = true;
    finishIfReady(lock);
}

void DemoPartHasher::finishIfReady(std::unique_lock<std::mutex> &lock)
{
    if (!m_done)
        return;
    bool chained = true;
    for (size_t i = 0; i < m_links.size(); ++i) {
        if (!m_links[i].ended)
            return;
        if (i + 1 < m_links.size() && (m_links[i].endState.isEmpty() || m_links[i].endState != m_links[i + 1].claimed))
            chained = false;
    }
    Done done = std::move(m_done);
    m_done = nullptr;
    const QByteArray digest = chained ? m_links.back().digest : QByteArray();
    lock.unlock();
    done(digest);
    lock.lock();
}
