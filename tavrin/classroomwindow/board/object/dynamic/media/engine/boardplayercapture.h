#pragma once

#include "qpainterrenderer.h"

#include <QObject>
#include <QPixmap>
#include <QString>

#include <atomic>

namespace KX {

// Turns the first decoded frame of a video into a 512 x 288 thumbnail file with rounded corners.
// Frames arrive on the player's output thread; finished() is sent once.
class BoardPlayerCapture : public QObject, public QtAV::QPainterRenderer
{
    Q_OBJECT
public:
    explicit BoardPlayerCapture(QObject *parent = nullptr);
    ~BoardPlayerCapture() override;

    int id() const { return 0; }
    static QPixmap makeThumbnail(const QPixmap &frame);
    // A free "VideoSnapshot_<time>.png" in the user's cache folder ("_1", "_2" … when taken).
    static QString snapshotPath(const QString &time);

signals:
    void finished(const QString &file);

protected:
    bool receiveFrame(const QtAV::VideoFrame &frame) override;

private slots:
    void takeFrame(const QImage &image);

private:
    QPixmap m_pixmap;
    // Read on the output thread too.
    std::atomic_bool m_done{false};
};

} // namespace KX
