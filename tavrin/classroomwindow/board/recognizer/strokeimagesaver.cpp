/*
 * Draws a stroke on a transparent image and writes it as a PNG into its label's folder. An empty
 * stroke, a blank label or a failure of the image, folder or file ends in an empty string, and
 * nothing is put on disk before the image has been drawn. The file's permissions are set only
 * after the write has succeeded.
 */
#include "strokeimagesaver.h"

#include "boardglobaldata.h"
#include "privatefiles.h"
#include "wyxlog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace KX {

QString StrokeImageSaver::save(const QPainterPath &stroke, const QPen &pen, const QString &label,
                               const QString &desktopFolder)
{
    if (stroke.isEmpty())
        return QString();
    if (label.trimmed().isEmpty()) {
        LOG_WARNING(QStringLiteral("[Board][Recognizer] Stroke not saved:reason=no label chosen"));
        return QString();
    }
    const QRectF bounds = stroke.boundingRect();
    // The path's bounds leave out the pen's width, so the margin gives the line room: a 100 by 40
    // stroke makes a 150 by 90 image.
    const QRectF rect = bounds.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    QImage image(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        LOG_WARNING(QStringLiteral("[Board][Recognizer] Stroke not saved:reason=no image,width=%1,height=%2")
                        .arg(rect.width()).arg(rect.height()));
        return QString();
    }
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A stroke whose bounds start at (200, 80) moves by (-175, -55) and so starts at (25, 25).
        painter.drawPath(stroke.translated(QPointF(kMargin, kMargin) - bounds.topLeft()));
    }
    // The label comes from a file beside the program: it names one folder, never a path.
    const QString folder = desktopFolder + QStringLiteral("/Tavrin/") + safeFolderName(label) + QLatin1Char('/');
    if (!QDir().mkpath(folder)) {
        LOG_WARNING(QStringLiteral("[Board][Recognizer] Stroke not saved:reason=no folder,folder=%1").arg(folder));
        return QString();
    }
    const QString file = folder + QStringLiteral("%1.png").arg(QDateTime::currentMSecsSinceEpoch());
    if (!image.save(file, "png")) {
        LOG_WARNING(QStringLiteral("[Board][Recognizer] Stroke not saved:reason=write failed,file=%1").arg(file));
        return QString();
    }
    // The samples go to the user's desktop, with the mode of the user's own files.
    QFile::setPermissions(file, KX::userFilePermissions());
    return file;
}

} // namespace KX
