#include "imagescalingtask.h"

#include "imagebudget.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QThread>

namespace KX {

ImageScalingTask::ImageScalingTask(const QString &imagePath, const QSize &size)
    : m_imgpath(imagePath), m_size(size)
{
    // The pool must not delete the task: it still has to hand its result over on its own
    // thread, and deletes itself there.
    setAutoDelete(false);
    // Pixmaps may only be made on the GUI thread, which is where the result is converted.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (thread() != app->thread())
            moveToThread(app->thread());
    }
}

QString ImageScalingTask::cacheKey(const QString &imagePath, const QSize &size)
{
    return imagePath + QLatin1Char('_') + QString::number(size.width()) + QLatin1Char('_')
           + QString::number(size.height());
}

QImage ImageScalingTask::scaledSquare(const QImage &image, const QSize &size)
{
    if (image.isNull())
        return QImage();
    const int width = image.width();
    const int height = image.height();
    const int side = qMin(width, height);
    const int x = width > height ? (width - height) / 2 : 0;
    const int y = width > height ? 0 : (height - width) / 2;
    return image.copy(x, y, side, side)
        .scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

void ImageScalingTask::run()
{
    QFile file(m_imgpath);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_INFO(QStringLiteral("file open failed.:m_imgpath=%1").arg(m_imgpath));
        QMetaObject::invokeMethod(this, [this] { fail(); }, Qt::QueuedConnection);
        return;
    }
    // The data tells the format, whatever the suffix says; the picture is decoded within the budget.
    const QImage image = readImageWithinBudget(&file);
    const QImage square = scaledSquare(image, m_size);
    // Nothing may touch the task after this: its own thread may delete it at once.
    QMetaObject::invokeMethod(this, [this, square] { deliver(square); }, Qt::QueuedConnection);
}

void ImageScalingTask::deliver(const QImage &image)
{
    emit taskFinished(QPixmap::fromImage(image), cacheKey(m_imgpath, m_size));
    deleteLater();
}

void ImageScalingTask::fail()
{
    emit taskFailed();
    deleteLater();
}

} // namespace KX
