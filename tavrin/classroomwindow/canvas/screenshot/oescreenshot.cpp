#include "oescreenshot.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

OEScreenshot::OEScreenshot(QWidget *parent) : QWidget(parent)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_grab = screen->grabWindow(0);
    setUp();
}

OEScreenshot::OEScreenshot(const QPixmap &grab, QWidget *parent) : QWidget(parent), m_grab(grab) { setUp(); }

void OEScreenshot::setUp()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
}

void OEScreenshot::finish(const QRect &selection)
{
    const qreal ratio = m_grab.devicePixelRatio();
    const QRect pixels(QPoint(qRound(selection.x() * ratio), qRound(selection.y() * ratio)),
                       QSize(qRound(selection.width() * ratio), qRound(selection.height() * ratio)));
    const QRect part = pixels.intersected(m_grab.rect());
    if (!part.isEmpty())
        emit gotScreenshot(m_grab.copy(part));
    close();
}

void OEScreenshot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_grab);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
    if (!m_selection.isEmpty()) {
        const qreal ratio = m_grab.devicePixelRatio();
        painter.drawPixmap(m_selection, m_grab,
                           QRectF(m_selection.x() * ratio, m_selection.y() * ratio, m_selection.width() * ratio,
                                  m_selection.height() * ratio));
        painter.setPen(QPen(QColor(QStringLiteral("#FF6A00")), 1));
        painter.drawRect(m_selection.adjusted(0, 0, -1, -1));
    }
}

void OEScreenshot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        close();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_anchor = event->pos();
    m_selection = QRect();
    update();
}

void OEScreenshot::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_selection = QRect(m_anchor, event->pos()).normalized();
    update();
}

void OEScreenshot::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_selection = QRect(m_anchor, event->pos()).normalized();
    finish(m_selection);
}

void OEScreenshot::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
}

void OEScreenshot::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        emit signalClose();
    }
    QWidget::closeEvent(event);
}
