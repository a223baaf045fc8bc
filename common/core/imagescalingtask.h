#pragma once

#include <QObject>
#include <QPixmap>
#include <QRunnable>
#include <QSize>
#include <QString>

class QImage;

namespace KX {

// Loads a picture, cuts its largest centred square and scales it to a size, on Qt's global
// thread pool. The image is made on the pool thread; the pixmap is made and the result
// signalled on the GUI thread, where the task then deletes itself.
//
//   auto *task = new KX::ImageScalingTask(path, size);
//   connect(task, &KX::ImageScalingTask::taskFinished, this, &Foo::onPixmap, Qt::QueuedConnection);
//   QThreadPool::globalInstance()->start(task);
class ImageScalingTask : public QObject, public QRunnable
{
    Q_OBJECT
public:
    ImageScalingTask(const QString &imagePath, const QSize &size);

    // The key under which callers keep the result in QPixmapCache: "<path>_<width>_<height>".
    static QString cacheKey(const QString &imagePath, const QSize &size);

    // The centred square of image scaled to size (expanding, smooth); null for a null image.
    static QImage scaledSquare(const QImage &image, const QSize &size);

    void run() override;

signals:
    void taskFinished(QPixmap pixmap, QString cacheKey);
    void taskFailed();

private:
    void deliver(const QImage &image);
    void fail();

    const QString m_imgpath;
    const QSize m_size;
};

} // namespace KX
