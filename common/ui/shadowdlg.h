#pragma once

#include "movableframelessdlg.h"

#include <QPixmap>
#include <QPointer>
#include <QVector>

class QFrame;

namespace KX {

// A movable frameless dialog with a soft painted shadow in a translucent 5-px border, a white
// area inside it and an inner frame over that area for the content. Without a compositing
// manager there is no border: the white area reaches the window's edges. Over a window that goes
// full screen (the classroom window) it stays on top while that window fills the screen.
class ShadowDlg : public MovableFramelessDlg
{
    Q_OBJECT
public:
    explicit ShadowDlg(QWidget *parent = nullptr);

    int shadowWidth() const { return m_shadowWidth; }
    QFrame *innerFrame() const { return m_innerFrame; }

    // The eight shadow images: left, right, top, bottom, left-top, right-top, right-bottom,
    // left-bottom.
    static QVector<QPixmap> loadShadowImages();
    // Paints the images around a rectangle of the given size and fills the inside white.
    static void paintShadow(QPainter *painter, const QSize &size, int shadowWidth,
                            const QVector<QPixmap> &images);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setStaysOnTop(bool on);
    void applyShadowMargin();

    QPointer<QWidget> m_host;
    bool m_hostOnTop = false;

    QFrame *m_innerFrame = nullptr;
    int m_shadowWidth = 0;
};

} // namespace KX
