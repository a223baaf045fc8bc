#pragma once

#include "videodisplaywidget.h"

#include <mutex>

#include <vector>

namespace KX {

// Converts each frame to ARGB and scales it on the delivering thread (large frames with the
// help of one more thread, see convertI420ToARGB), so that the GUI thread only blits an image of
// the widget's size. Two pictures take turns: a frame is converted into the one the GUI thread is
// not painting, which is then shown, so neither thread waits for the other's long work and a
// frame of the widget's size is converted straight into what is painted.
class VideoDisplayGDIWidget : public VideoDisplayWidget
{
    Q_OBJECT
public:
    explicit VideoDisplayGDIWidget(QWidget *parent = nullptr);
    ~VideoDisplayGDIWidget() override;

    // Sizes of the converted and of the scaled frame; 0 × 0 without a frame.
    QSize convertedSize() const;
    QSize scaledSize() const;

public slots:
    void setBackgroundColor(const QColor &color) override;
    void setFrame(const uint8_t *const *planes, const int *strides, int width,
                  int height) override;
    void clearFrame() override;
    void updateFrame() override;
    void setVideoSize(const QSize &size) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Picture
    {
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
    };
    static void sizePicture(Picture &picture, int width, int height);

    QColor m_backgroundColor{Qt::black};
    // The frame as converted, before scaling; used only when the frame needs scaling.
    std::vector<uint8_t> m_converted;
    int m_convertedWidth = 0;
    int m_convertedHeight = 0;
    int m_scaledWidth = 0;
    int m_scaledHeight = 0;
    // The newest frame is m_pictures[m_shown], none while m_shown is -1. paintEvent draws
    // m_pictures[m_painting] without holding the lock, so that a delivery never waits for a paint:
    // the third picture is always free to be filled.
    Picture m_pictures[3];
    int m_shown = -1;
    int m_painting = -1;
    // The widget's size as the GUI thread last saw it: setFrame runs on another thread and must
    // not ask the widget itself.
    QSize m_widgetSize;
    // m_mutex guards which pictures are shown and painted, the sizes and the widget size;
    // m_convertMutex orders the deliveries and guards the picture being filled and m_converted.
    // Taken in this order. Plain pthread mutexes, which thread checkers see.
    mutable std::mutex m_mutex;
    std::mutex m_convertMutex;
};

} // namespace KX
