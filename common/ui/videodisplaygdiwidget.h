#pragma once

#include "videodisplaywidget.h"

#include <mutex>

#include <vector>

namespace KX {

// Converts each frame to ARGB and scales it on the delivering thread, so that the GUI thread
// only blits an image of the widget's size.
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
    QColor m_backgroundColor{Qt::black};
    std::vector<uint8_t> m_converted;
    int m_convertedWidth = 0;
    int m_convertedHeight = 0;
    std::vector<uint8_t> m_scaled;
    int m_scaledWidth = 0;
    int m_scaledHeight = 0;
    // The widget's size as the GUI thread last saw it: setFrame runs on another thread and must
    // not ask the widget itself.
    QSize m_widgetSize;
    // Guards the buffers, sizes and strides. A plain pthread mutex, which thread checkers see.
    mutable std::mutex m_mutex;
};

} // namespace KX
