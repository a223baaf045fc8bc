/*
 * Loads the renderer module on demand, opens documents through it, and does two jobs with them:
 * describing a file at open and rendering one page to the cache folder. The caller of openDocument
 * must hold popplerLock, while loadFileInfo and render take it themselves; as the mutex is not
 * recursive, neither may be called with it held. Pages travel as files: render leaves a PNG under
 * the lock name, and the reader renames it.
 */
#include "kxpdfutils.h"

#include "kxkey.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QMessageLogger>

#include <dlfcn.h>

namespace KXPdfUtils {

std::mutex &popplerLock()
{
    static std::mutex lock;
    return lock;
}

OpenedDocument::~OpenedDocument() = default;

namespace {

struct Renderer
{
    KXPdfLoadDocument load = nullptr;
    QString error;
};

// The module lies beside the object this code is linked into: the library, or a test program.
QString rendererPath()
{
    const QByteArray named = qgetenv(kRendererVariable);
    if (!named.isEmpty())
        return QString::fromLocal8Bit(named);
    // dladdr on a function of this code gives the path of the object holding it; if the module is
    // not beside that, the folder of the running executable is used.
    Dl_info info{};
    QString dir;
    if (dladdr(reinterpret_cast<void *>(&rendererPath), &info) && info.dli_fname && *info.dli_fname)
        dir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    if (dir.isEmpty() || !QFileInfo(dir + QStringLiteral("/libKXPdfPoppler.so")).exists())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return dir + QStringLiteral("/libKXPdfPoppler.so");
}

// Loaded once, with the first document.
const Renderer &renderer()
{
    // A failed load is kept too, so it is logged once and not tried again before the process ends.
    static const Renderer loaded = [] {
        Renderer r;
        const QString path = rendererPath();
        void *module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char *reason = dlerror();
            r.error = QStringLiteral("the renderer %1 could not be loaded: %2")
                          .arg(path, reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown reason"));
        } else {
            r.load = reinterpret_cast<KXPdfLoadDocument>(dlsym(module, KXPDF_LOAD_DOCUMENT_SYMBOL));
            if (!r.load) {
                r.error = QStringLiteral("the renderer %1 has no %2").arg(path, QStringLiteral(KXPDF_LOAD_DOCUMENT_SYMBOL));
                dlclose(module);
            }
        }
        if (!r.error.isEmpty())
            log(Critical, r.error);
        return r;
    }();
    return loaded;
}

} // namespace

QString rendererError() { return renderer().error; }

std::unique_ptr<OpenedDocument> openDocument(const QString &path)
{
    const Renderer &r = renderer();
    if (!r.load)
        return nullptr;
    auto opened = std::make_unique<OpenedDocument>();
    opened->file.setFileName(path);
    if (!opened->file.open(QIODevice::ReadOnly))
        return nullptr;
    // The document goes on reading from this QFile, which is why both live in one object.
    opened->document.reset(r.load(&opened->file));
    if (!opened->document)
        return nullptr;
    return opened;
}

QString fileMd5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    char block[4096];
    for (;;) {
        // A 10000-byte file comes as 4096, 4096 and 1808 bytes, then 0 for the end. An error
        // midway gives a null string, not the digest of a part.
        const qint64 n = file.read(block, sizeof block);
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        hash.addData(block, int(n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool loadFileInfo(const QString &path, KXPdfFileInfo &info)
{
    bool result = false;
    {
        // The document is declared after the locker and so is destroyed before the unlock, as it
        // must be. The digest is taken later without the lock, so that reading a large file does
        // not hold up rendering.
        std::lock_guard<std::mutex> locker(popplerLock());
        std::unique_ptr<OpenedDocument> opened = openDocument(path);
        if (opened) {
            info.pageCount = opened->document->pageCount();
            if (info.pageCount > 0) {
                const QSizeF size = opened->document->pageSize(0);
                if (size.isValid()) {
                    info.pageSize = size;
                    result = info.pageSize.width() >= 0 && info.pageSize.height() >= 0;
                }
            }
        }
    }
    if (result) {
        // A file whose digest cannot be taken stays closed: it must not share the folder of the
        // empty digest with every other unreadable file.
        const QString md5 = fileMd5(path);
        result = !md5.isEmpty();
        if (result) {
            // Path and digest are set only on success, so an empty path means that no file was
            // loaded, which getPagePixmap relies on.
            info.path = path;
            info.md5 = md5;
        }
    }
    QMessageLogger().info("[KXPDF] %s",
                          qUtf8Printable(QStringLiteral("open file=%1,%2")
                                             .arg(result ? QStringLiteral("T") : QStringLiteral("F"),
                                                  info.toString())));
    return result;
}

bool render(const KXPdfDocument *document, const KXKey &key, const std::atomic<bool> *abort)
{
    if (!document)
        return false;
    const QSize size = key.renderSize();
    QImage image;
    {
        // Only the drawing needs the lock; the PNG is encoded after its release.
        std::lock_guard<std::mutex> locker(popplerLock());
        image = document->render(key.page, size, abort);
    }
    if (image.isNull() || image.size() != size)
        return false;
    try {
        // Text pages are grey: a grey PNG is a third of the bytes to write and to read back.
        if (image.allGray())
            image = image.convertToFormat(QImage::Format_Grayscale8);
        return image.save(key.lockPath(), "PNG");
    } catch (...) {
        return false;
    }
}

void log(int level, const QString &text)
{
    const QByteArray line = QStringLiteral("[KXPDF] %1").arg(text).toUtf8();
    QMessageLogger logger;
    // The text goes in through %s, so percent signs in a path are not taken as format codes.
    // Levels other than Debug and Info come out as critical.
    if (level == Debug)
        logger.debug("%s", line.constData());
    else if (level == Info)
        logger.info("%s", line.constData());
    else
        logger.critical("%s", line.constData());
}

} // namespace KXPdfUtils
