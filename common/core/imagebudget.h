#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace KX {

// The most pixels a picture from outside (a download, a dropped or pasted file, a room's board
// picture) is decoded to: 64 megapixels, 256 MB at 32 bits a pixel. A small file can declare a
// picture thousands of times that large.
constexpr qint64 kImagePixelBudget = qint64(8192) * 8192;

// Decodes the picture on the device within the pixel budget. The size is read first; the
// picture is decoded at the scaled size when one is given (at its own size otherwise), made
// smaller still to fit the budget. A format that can only be decoded whole (anything but JPEG,
// which decodes straight to an eighth of its size) is refused when whole it is over the budget.
// A refused or undecodable picture gives a null image and, in refusal, the reason.
QImage readImageWithinBudget(QIODevice *device, const QByteArray &format = QByteArray(),
                             const QSize &scaled = QSize(), QString *refusal = nullptr);
QImage loadImageWithinBudget(const QString &path, const QSize &scaled = QSize(), QString *refusal = nullptr);
QImage imageFromDataWithinBudget(const QByteArray &data, const QSize &scaled = QSize(), QString *refusal = nullptr);

} // namespace KX
