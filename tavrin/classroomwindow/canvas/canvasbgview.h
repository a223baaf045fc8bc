#pragma once

#include "coursewarecommon.h"

#include <QColor>
#include <QFrame>
#include <QRect>

namespace KX {

// The frame around the canvas: paints the board colour of the course's theme and keeps the
// canvas at the largest centred 16:9 size that fits.
class CanvasBGView : public QFrame
{
    Q_OBJECT
public:
    explicit CanvasBGView(ClassMode mode, QWidget *parent = nullptr);

    QWidget *canvas() const { return m_canvas; }

    // The canvas rectangle inside a frame of that size: full width unless that is too high.
    static QRect fittedCanvasRect(const QSize &frame);
    // The surround of a board of that mode (non-zero: dark).
    static QColor boardColor(int boardMode);

    void enterFullScreen();
    void leaveFullScreen();

signals:
    void signal_canvasPosChanged(QRect rect);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyBoardColor();

    QWidget *m_canvas = nullptr;
};

} // namespace KX
