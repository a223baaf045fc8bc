#include "demoparthasher.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {
// The digest so far, leaving the running one as it is.
QByteArray digestOf(const EVP_MD_CTX *running)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> copy(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), running) != 1 || EVP_DigestFinal_ex(copy.get(), digest, &length) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}
} // namespace

DemoPartHasher::DemoPartHasher(const QString &path) : m_path(path), m_thread([this] { run(); }) {}

DemoPartHasher::~DemoPartHasher()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void DemoPartHasher::grown(qint64 size)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_available = qMax(m_available, size);
    }
    m_wake.notify_all();
}

void DemoPartHasher::whenHashed(qint64 size, Done done)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wanted = size;
        m_done = std::move(done);
    }
    m_wake.notify_all();
}

void DemoPartHasher::run()
{
    constexpr qint64 kPiece = 1024 * 1024;
    QFile file(m_path);
    // The library's MD5 keeps up with the data port better than Qt's.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray piece;
    qint64 hashed = 0;
    bool failed = !hash || EVP_DigestInit_ex(hash.get(), EVP_md5(), nullptr) != 1;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] {
            return m_stopping || (!failed && hashed < m_available) || (m_done && (failed || hashed >= m_wanted));
        });
        if (m_stopping)
            return;
        if (m_done && (failed || hashed >= m_wanted)) {
            Done done = std::move(m_done);
            m_done = nullptr;
            const bool exact = !failed && hashed == m_wanted;
            lock.unlock();
            done(exact ? digestOf(hash.get()) : QByteArray());
            lock.lock();
            continue;
        }
        const qint64 until = m_available;
        lock.unlock();
        if (!file.isOpen() && !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            failed = true;
        while (!failed && hashed < until) {
            piece.resize(int(qMin(kPiece, until - hashed)));
            const qint64 got = file.read(piece.data(), piece.size());
            if (got <= 0) {
                failed = true;
                break;
            }
            if (EVP_DigestUpdate(hash.get(), piece.constData(), size_t(got)) != 1) {
                failed = true;
                break;
            }
            hashed += got;
        }
        lock.lock();
    }
}
