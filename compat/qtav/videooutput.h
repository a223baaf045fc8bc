#pragma once

#include "qpainterrenderer.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace QtAV {

// A renderer with a widget of its own that shows the frames fitted into it on black. The
// widget has no parent until it is put into a layout; the output deletes it if nobody else did.
class VideoOutput : public QObject, public QPainterRenderer
{
    Q_OBJECT
public:
    explicit VideoOutput(QObject *parent = nullptr);
    ~VideoOutput() override;

    QWidget *widget() override;

signals:
    // A new frame (or a clear) is ready to be painted; emitted on the GUI thread.
    void frameUpdated();

protected:
    bool receiveFrame(const VideoFrame &frame) override;

private:
    friend class VideoOutputWidget;
    QPointer<QWidget> m_widget;
};

} // namespace QtAV
