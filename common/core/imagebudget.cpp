/*
 * Decodes pictures from a device, a file or bytes in memory without exceeding a fixed pixel count.
 * The file and memory entry points only open a device and hand it to readImageWithinBudget, which
 * makes every size decision. It works from the declared size, estimates what the decoder must
 * hold, and decodes only after that estimate passes.
 */
#include "imagebudget.h"

#include "logbounds.h"
#include "wyxlog.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cmath>

namespace KX {

namespace {
// Widened before multiplying: 65536 x 65536 would overflow an int.
qint64 pixels(const QSize &size) { return qint64(size.width()) * size.height(); }

// The size within the budget, keeping the shape.
QSize fitBudget(const QSize &size)
{
    if (pixels(size) <= kImagePixelBudget)
        return size;
    // The root is taken because the factor applies to both sides: 16384 x 8192 is twice the
    // budget, so the factor is 0.707 and the result 11585 x 5792.
    const double factor = std::sqrt(double(kImagePixelBudget) / double(pixels(size)));
    return QSize(qMax(1, int(size.width() * factor)), qMax(1, int(size.height() * factor)));
}

QImage refuse(QString *refusal, const QString &reason)
{
    if (refusal)
        *refusal = reason;
    LOG_WARNING_LIMITED(QStringLiteral("picture refused:reason=%1").arg(reason));
    return QImage();
}
} // namespace

QImage readImageWithinBudget(QIODevice *device, const QByteArray &format, const QSize &scaled, QString *refusal)
{
    QImageReader reader(device, format);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return refuse(refusal, reader.canRead() ? QStringLiteral("size unknown") : reader.errorString());
    QSize target = scaled.isValid() && !scaled.isEmpty() ? scaled : size;
    target = fitBudget(target);
    const QByteArray kind = reader.format().toLower();
    // libjpeg decodes at a half, a quarter or an eighth of the size before the last scaling step.
    const bool decodesSmaller = kind == "jpeg" || kind == "jpg";
    // An eighth per side is 1/64 of the pixels, the least a JPEG decode holds. A 20000 x 16000
    // JPEG therefore passes, while a PNG of that size counts as 320 million and is refused.
    const qint64 decoded = decodesSmaller && target != size ? qMax(pixels(target), pixels(size) / 64) : pixels(size);
    if (decoded > kImagePixelBudget) {
        return refuse(refusal, QStringLiteral("size=%1x%2,format=%3 over %4 pixels")
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(QString::fromLatin1(kind))
                                   .arg(kImagePixelBudget));
    }
    // Must come before read(), which applies it while decoding.
    if (target != size)
        reader.setScaledSize(target);
    const QImage image = reader.read();
    if (image.isNull() && refusal)
        *refusal = reader.errorString();
    return image;
}

QImage loadImageWithinBudget(const QString &path, const QSize &scaled, QString *refusal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (refusal)
            *refusal = file.errorString();
        return QImage();
    }
    return readImageWithinBudget(&file, QByteArray(), scaled, refusal);
}

QImage imageFromDataWithinBudget(const QByteArray &data, const QSize &scaled, QString *refusal)
{
    // QBuffer wants a non-const array; the copy shares its bytes with data.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readImageWithinBudget(&buffer, QByteArray(), scaled, refusal);
}

} // namespace KX
