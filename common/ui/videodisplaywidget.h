#pragma once

#include <QColor>
#include <QFrame>
#include <QSize>

#include <cstdint>

namespace KX {

// Shows I420 frames that arrive on a media thread. setFrame may be called on any thread; it
// stores the frame and emits displayFrame(), which reaches updateFrame on the GUI thread through
// a queued connection. Every other operation belongs to the GUI thread.
class VideoDisplayWidget : public QFrame
{
    Q_OBJECT
public:
    explicit VideoDisplayWidget(QWidget *parent = nullptr);
    ~VideoDisplayWidget() override;

    QSize videoSize() const { return m_videoSize; }

signals:
    void displayFrame();

public slots:
    virtual void setBackgroundColor(const QColor &color) = 0;
    // planes: Y, U, V; strides: their row strides in bytes; width and height in pixels. The
    // planes need to stay valid only for the duration of the call.
    virtual void setFrame(const uint8_t *const *planes, const int *strides, int width, int height);
    virtual void clearFrame() = 0;
    virtual void updateFrame() = 0;
    virtual void setVideoSize(const QSize &size);

protected:
    // What a frame needs before it may be read: three planes, their strides, a positive size.
    static bool isValidFrame(const uint8_t *const *planes, const int *strides, int width,
                             int height);

private:
    QSize m_videoSize;
};

} // namespace KX
