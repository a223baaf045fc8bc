/*
 * Shows frames in a widget: receiveFrame() stores the picture on the delivering thread and queues
 * the repaint to this object's own thread, where the paint event draws what was kept.
 */
#include "videooutput.h"

#include <QPainter>
#include <QWidget>

namespace QtAV {

class VideoOutputWidget : public QWidget
{
public:
    explicit VideoOutputWidget(VideoOutput *output) : m_output(output)
    {
        // The paint event covers the whole rectangle, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(16, 9);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_output)
            m_output->drawFrame(&painter, rect());
        else
            painter.fillRect(rect(), Qt::black);
    }

private:
    QPointer<VideoOutput> m_output;
};

VideoOutput::VideoOutput(QObject *parent) : QObject(parent), m_widget(new VideoOutputWidget(this)) {}

VideoOutput::~VideoOutput()
{
    detachFromPlayer();
    // Null when a parent has already deleted the widget; deleting null does nothing.
    delete m_widget.data();
}

QWidget *VideoOutput::widget() { return m_widget.data(); }

bool VideoOutput::receiveFrame(const VideoFrame &frame)
{
    const bool ok = prepareFrame(frame);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_widget)
                m_widget->update();
            emit frameUpdated();
        },
        Qt::QueuedConnection);
    return ok;
}

} // namespace QtAV
