/*
 * Makes a still picture from video frames for use as a thumbnail. Frames come in through
 * receiveFrame(), are turned into images there and queued to the object's own thread, where
 * takeFrame() scales, crops and saves them. A failed save leaves the capture open for the next
 * frame; the first success sets m_done and sends the path.
 */
#include "boardplayercapture.h"

#include "ppathmanager.h"
#include "wyxlog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

namespace KX {

namespace {
constexpr int kWidth = 512;
constexpr int kHeight = 288;
} // namespace

BoardPlayerCapture::BoardPlayerCapture(QObject *parent) : QObject(parent) {}

BoardPlayerCapture::~BoardPlayerCapture() { detachFromPlayer(); }

QPixmap BoardPlayerCapture::makeThumbnail(const QPixmap &frame)
{
    if (frame.isNull())
        return QPixmap();
    QPixmap scaled;
    // Scales so the picture covers the whole target: 640 x 480 becomes 512 x 384, and 1920 x 800
    // becomes 691 x 288.
    if (double(frame.width()) / frame.height() < 16.0 / 9.0)
        scaled = frame.scaledToWidth(kWidth, Qt::SmoothTransformation);
    else
        scaled = frame.scaledToHeight(kHeight, Qt::SmoothTransformation);
    // Takes the middle part: from 512 x 384 the cut starts at y = 48. The limits cover a size that
    // comes out a pixel short by rounding.
    const QRect cut(qMax(0, (scaled.width() - kWidth) / 2), qMax(0, (scaled.height() - kHeight) / 2),
                    qMin(scaled.width(), kWidth), qMin(scaled.height(), kHeight));
    QPixmap out(kWidth, kHeight);
    // The corners outside the clip stay transparent, and PNG keeps that.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 10, 10);
    painter.setClipPath(clip);
    painter.drawPixmap(QPointF(0, 0), scaled, QRectF(cut));
    return out;
}

QString BoardPlayerCapture::snapshotPath(const QString &time)
{
    // Without a cache folder there is no place for it (never the file system's root).
    const QString folder = PPathManager::getInstance()->getCachePath();
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("VideoSnapshot_%1.png").arg(time));
    // Two videos captured within one second keep their own thumbnails.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("VideoSnapshot_%1_%2.png").arg(time).arg(n));
    return path;
}

void BoardPlayerCapture::takeFrame(const QImage &image)
{
    LOG_INFO(QStringLiteral("frame.width()=%1").arg(image.width()));
    // Several frames may be queued before the first is handled; those that come after a success
    // are dropped here.
    if (m_done || !m_pixmap.isNull())
        return;
    const QString file = snapshotPath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    m_pixmap = makeThumbnail(QPixmap::fromImage(image));
    if (file.isEmpty() || !m_pixmap.save(file, "png")) {
        LOG_WARNING(QStringLiteral("[Board][Player] snapshot not saved,file=%1").arg(file));
        m_pixmap = QPixmap(); // the next frame tries again
        return;
    }
    m_done = true;
    emit finished(file);
}

bool BoardPlayerCapture::receiveFrame(const QtAV::VideoFrame &frame)
{
    if (m_done || !frame.isValid())
        return true;
    // QPixmap and the log belong to the GUI thread; the frame is taken as an image here.
    const QImage image = frame.toImage();
    // The lambda holds its own image, so the frame need not outlive this call; calls still queued
    // are dropped when the object is destroyed.
    QMetaObject::invokeMethod(this, [this, image] { takeFrame(image); }, Qt::QueuedConnection);
    return true;
}

} // namespace KX
