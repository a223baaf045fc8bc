#pragma once

#include <QFrame>
#include <QRect>

#include <atomic>
#include <cstdint>

class QLabel;

namespace KX {

class VideoDisplayOpenGLWidget;

// Shows the screen another participant shares, fitted into a rectangle of its parent without
// ever enlarging the picture, with a small "sharing" label in its corner.
class ScreenShareView : public QFrame
{
    Q_OBJECT
public:
    explicit ScreenShareView(QWidget *parent);
    ~ScreenShareView() override;

    void setShowRect(const QRect &rect);
    QRect showRect() const { return m_showRect; }
    // Any thread (the media SDK's): the video widget copies the planes during the call. A picture
    // of a new size re-fits the view on the GUI thread.
    void onVideoFrame(const uint8_t *const *planes, const int *strides, int width, int height);
    VideoDisplayOpenGLWidget *display() const { return m_display; }
    QLabel *tipLabel() const { return m_tip; }
    QSize sourceSize() const { return QSize(m_sourceWidth, m_sourceHeight); }

    // The size of a w x h picture inside an area: scaled down to fit, never up.
    static QSize fittedSize(int w, int h, const QSize &area);

signals:
    void signal_adjustPos();

public slots:
    void adjustGeometry();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    VideoDisplayOpenGLWidget *m_display = nullptr;
    QLabel *m_tip = nullptr;
    QRect m_showRect;
    std::atomic<int> m_sourceWidth{0};
    std::atomic<int> m_sourceHeight{0};
};

} // namespace KX
