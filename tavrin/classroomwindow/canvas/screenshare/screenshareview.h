#pragma once

#include <QRect>
#include <QWidget>

#include <atomic>
#include <cstdint>

namespace MultiSdk {
struct VideoFrame;
}

namespace KX {

class VideoDisplayGDIWidget;

// Shows the screen another participant shares, inside the rectangle its owner gives it, at the
// picture's own aspect ratio.
class ScreenShareView : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenShareView(QWidget *parent);
    ~ScreenShareView() override;

    void setShowRect(const QRect &rect);
    QRect showRect() const { return m_showRect; }
    // Any thread: the display copies the planes during the call. A picture of a new size makes
    // the view fit itself again on the GUI thread.
    void onVideoFrame(const MultiSdk::VideoFrame &frame, const uint8_t *const *planes, int width, int height);
    VideoDisplayGDIWidget *display() const { return m_display; }

public slots:
    // The largest rectangle of the picture's aspect that fits the show rectangle, centred.
    void adjustGeometry();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    VideoDisplayGDIWidget *m_display = nullptr;
    QRect m_showRect;
    std::atomic<int> m_frameWidth{0};
    std::atomic<int> m_frameHeight{0};
};

} // namespace KX
