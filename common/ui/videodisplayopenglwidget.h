#pragma once

#include "videodisplaywidget.h"

namespace KX {

class VideoDisplayOpenGLWidgetImpl;

// Copies the planes of each frame and converts them to RGB on the graphics card.
class VideoDisplayOpenGLWidget : public VideoDisplayWidget
{
    Q_OBJECT
public:
    explicit VideoDisplayOpenGLWidget(QWidget *parent = nullptr);
    ~VideoDisplayOpenGLWidget() override;

    VideoDisplayOpenGLWidgetImpl *surface() const { return m_impl; }

public slots:
    void setBackgroundColor(const QColor &color) override;
    void setFrame(const uint8_t *const *planes, const int *strides, int width,
                  int height) override;
    void clearFrame() override;
    void updateFrame() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    VideoDisplayOpenGLWidgetImpl *m_impl = nullptr;
};

} // namespace KX
