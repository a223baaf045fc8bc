#include "boardplayercapture.h"

#include "ppathmanager.h"
#include "wyxlog.h"

#include <QDateTime>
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
    if (double(frame.width()) / frame.height() < 16.0 / 9.0)
        scaled = frame.scaledToWidth(kWidth, Qt::SmoothTransformation);
    else
        scaled = frame.scaledToHeight(kHeight, Qt::SmoothTransformation);
    const QRect cut(qMax(0, (scaled.width() - kWidth) / 2), qMax(0, (scaled.height() - kHeight) / 2),
                    qMin(scaled.width(), kWidth), qMin(scaled.height(), kHeight));
    QPixmap out(kWidth, kHeight);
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
    PPathManager *paths = PPathManager::getInstance();
    QString path = paths->joinCachePath(QStringLiteral("VideoSnapshot_%1.png").arg(time));
    // Two videos captured within one second keep their own thumbnails.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = paths->joinCachePath(QStringLiteral("VideoSnapshot_%1_%2.png").arg(time).arg(n));
    return path;
}

bool BoardPlayerCapture::receiveFrame(const QtAV::VideoFrame &frame)
{
    LOG_INFO(QStringLiteral("frame.width()=%1").arg(frame.width()));
    if (m_done || !frame.isValid())
        return true;
    // QPixmap belongs to the GUI thread; the frame is taken as an image here.
    const QImage image = frame.toImage();
    QMetaObject::invokeMethod(this, [this, image] {
        if (m_done || !m_pixmap.isNull())
            return;
        const QString file =
            snapshotPath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
        m_pixmap = makeThumbnail(QPixmap::fromImage(image));
        if (!m_pixmap.save(file, "png")) {
            LOG_WARNING(QStringLiteral("[Board][Player] snapshot not saved,file=%1").arg(file));
            m_pixmap = QPixmap(); // the next frame tries again
            return;
        }
        m_done = true;
        emit finished(file);
    }, Qt::QueuedConnection);
    return true;
}

} // namespace KX
