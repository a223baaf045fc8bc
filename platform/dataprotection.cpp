/*
 * Encrypts and decrypts byte strings with AES-256-GCM under one random 32-byte key kept in a file.
 * Both directions first fetch the key, from the in-process cache when the key path is unchanged,
 * else from the file, which is made if nothing stands at that path. protect writes magic, nonce,
 * cipher text and tag in that order and unprotect cuts the blob at the same offsets, so the two
 * must change together.
 */
#include "dataprotection.h"

#include "wyxlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kMagic("KXP1");
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// Guards the two cache fields below and stays held while the key file is read or made, so threads
// of this process cannot race to create it.
QMutex g_mutex;
QString g_cachedPath;
QByteArray g_cachedKey;

bool readKey(const QByteArray &path, QByteArray *key)
{
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. The checks
    // use fstat on the descriptor, so they describe the same file that is read.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Accepts just a regular file of exactly 32 bytes, owned by the effective user, without group
    // or other permission bits: mode 0600 passes, 0640 does not.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 && st.st_size == kKeySize;
    if (ok) {
        char buffer[kKeySize];
        ok = ::read(fd, buffer, kKeySize) == kKeySize;
        if (ok)
            *key = QByteArray(buffer, kKeySize);
        OPENSSL_cleanse(buffer, kKeySize);
    } else {
        LOG_WARNING(QStringLiteral("protection key refused:reason=owner, mode or size"));
    }
    ::close(fd);
    return ok;
}

// Writes a new key beside the final name and links it into place, so two processes that
// start together agree on one key.
bool createKey(const QString &path, QByteArray *key)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    unsigned char buffer[kKeySize];
    if (RAND_bytes(buffer, kKeySize) != 1)
        return false;
    const QByteArray fresh(reinterpret_cast<const char *>(buffer), kKeySize);
    OPENSSL_cleanse(buffer, kKeySize);
    QByteArray tmpl = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    const bool written = ::write(fd, fresh.constData(), static_cast<size_t>(fresh.size())) == kKeySize && ::fsync(fd) == 0;
    ::close(fd);
    const QByteArray finalPath = QFile::encodeName(path);
    bool ok = false;
    if (written) {
        // The key was written in full and flushed before it gets its final name, so no other
        // process finds a partial one there. link fails with EEXIST rather than replace a key that
        // another process put there first; that key is then used and the fresh one dropped.
        if (::link(tmpl.constData(), finalPath.constData()) == 0) {
            *key = fresh;
            ok = true;
        } else if (errno == EEXIST) {
            ok = readKey(finalPath, key);
        }
    }
    ::unlink(tmpl.constData());
    return ok;
}

bool currentKey(QByteArray *key)
{
    const QString path = DataProtection::keyFilePath();
    QMutexLocker locker(&g_mutex);
    // The path follows the environment, so a different configuration home must load its own key.
    if (path == g_cachedPath && !g_cachedKey.isEmpty()) {
        *key = g_cachedKey;
        return true;
    }
    QByteArray loaded;
    if (!readKey(QFile::encodeName(path), &loaded)) {
        // A file that exists but was refused is not replaced, since a new key would make
        // everything protected with the old one unreadable. isSymLink catches a dangling link, for
        // which exists returns false.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink() || !createKey(path, &loaded)) {
            LOG_WARNING(QStringLiteral("protection key unavailable:path=%1").arg(path));
            return false;
        }
    }
    g_cachedPath = path;
    g_cachedKey = loaded;
    *key = loaded;
    return true;
}

using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
} // namespace

QString DataProtection::keyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tavrin/protection.key");
}

QByteArray DataProtection::protect(const QByteArray &plain)
{
    if (plain.isEmpty())
        return QByteArray();
    QByteArray key;
    if (!currentKey(&key))
        return QByteArray();
    QByteArray out = kMagic;
    QByteArray nonce(kNonceSize, '\0');
    // GCM must not reuse a nonce under one key, so each call draws a new one.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceSize) != 1)
        return QByteArray();
    out += nonce;
    CtxPtr ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(plain.size() + 16, '\0');
    int len = 0;
    int total = 0;
    auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    auto *c = reinterpret_cast<unsigned char *>(cipher.data());
    QByteArray tag(kTagSize, '\0');
    // The update with a null output feeds in the magic as additional authenticated data: it is not
    // encrypted, but the tag covers it.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, n) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                             reinterpret_cast<const unsigned char *>(kMagic.constData()), kMagic.size()) != 1
        || EVP_EncryptUpdate(ctx.get(), c, &len,
                             reinterpret_cast<const unsigned char *>(plain.constData()), plain.size()) != 1) {
        return QByteArray();
    }
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), c + total, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1) {
        return QByteArray();
    }
    total += len;
    cipher.resize(total);
    // Five plain bytes give 4 + 12 + 5 + 16 = 37 bytes.
    return out + cipher + tag;
}

QByteArray DataProtection::unprotect(const QByteArray &blob, bool *ok)
{
    if (ok)
        *ok = false;
    // At least 4 + 12 + 16 = 32 bytes are needed, which keeps the cipher length below from going
    // negative; a blob of 37 leaves 5.
    if (blob.size() < kMagic.size() + kNonceSize + kTagSize || !blob.startsWith(kMagic))
        return QByteArray();
    QByteArray key;
    if (!currentKey(&key))
        return QByteArray();
    const QByteArray nonce = blob.mid(kMagic.size(), kNonceSize);
    const QByteArray cipher =
        blob.mid(kMagic.size() + kNonceSize, blob.size() - kMagic.size() - kNonceSize - kTagSize);
    QByteArray tag = blob.right(kTagSize);
    CtxPtr ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size() + 16, '\0');
    int len = 0;
    auto *p = reinterpret_cast<unsigned char *>(plain.data());
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData())) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                             reinterpret_cast<const unsigned char *>(kMagic.constData()), kMagic.size()) != 1
        || EVP_DecryptUpdate(ctx.get(), p, &len,
                             reinterpret_cast<const unsigned char *>(cipher.constData()), cipher.size()) != 1) {
        return QByteArray();
    }
    int total = len;
    // The plain bytes are decrypted by now but unverified: EVP_DecryptFinal_ex compares the tag,
    // so nothing may be returned before it succeeds. A wrong key or an altered cipher byte ends
    // here.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), p + total, &len) != 1) {
        return QByteArray();
    }
    total += len;
    plain.resize(total);
    if (ok)
        *ok = true;
    return plain;
}
