#include "kxpdfutils.h"

#include "kxkey.h"

#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QMessageLogger>

#include <poppler-qt5.h>

namespace KXPdfUtils {

std::mutex &popplerLock()
{
    static std::mutex lock;
    return lock;
}

OpenedDocument::~OpenedDocument() = default;

std::unique_ptr<OpenedDocument> openDocument(const QString &path)
{
    auto opened = std::make_unique<OpenedDocument>();
    opened->file.setFileName(path);
    if (!opened->file.open(QIODevice::ReadOnly))
        return nullptr;
    opened->document.reset(Poppler::Document::load(&opened->file));
    // A document that wants a password to be read is as good as none.
    if (!opened->document || opened->document->isLocked())
        return nullptr;
    opened->document->setPaperColor(Qt::white);
    opened->document->setRenderHint(Poppler::Document::Antialiasing);
    opened->document->setRenderHint(Poppler::Document::TextAntialiasing);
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
        std::lock_guard<std::mutex> locker(popplerLock());
        std::unique_ptr<OpenedDocument> opened = openDocument(path);
        if (opened) {
            info.pageCount = opened->document->numPages();
            if (info.pageCount > 0) {
                std::unique_ptr<Poppler::Page> page(opened->document->page(0));
                if (page) {
                    info.pageSize = page->pageSizeF();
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

bool render(Poppler::Document *document, const KXKey &key)
{
    if (!document)
        return false;
    const QSize size = key.renderSize();
    QImage image;
    try {
        std::lock_guard<std::mutex> locker(popplerLock());
        std::unique_ptr<Poppler::Page> page(document->page(key.page));
        if (!page)
            return false;
        const QSizeF points = page->pageSizeF();
        if (points.width() <= 0 || points.height() <= 0 || size.isEmpty())
            return false;
        // The resolution that maps the page onto exactly the asked pixels.
        image = page->renderToImage(72.0 * size.width() / points.width(),
                                    72.0 * size.height() / points.height(), 0, 0, size.width(),
                                    size.height());
    } catch (...) {
        return false;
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
    if (level == Debug)
        logger.debug("%s", line.constData());
    else if (level == Info)
        logger.info("%s", line.constData());
    else
        logger.critical("%s", line.constData());
}

} // namespace KXPdfUtils
