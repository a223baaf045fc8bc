#include "boxview.h"

#include "pcourse.h"
#include "pcoursemanager.h"
#include "wyxlog.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QtMath>
#include <QQuickItem>
#include <QTabletEvent>

namespace KX {

BoxView::BoxView(const QString &qml, QWidget *anchor, QWidget *parent) : QmlWidget(qml, parent), m_anchor(anchor)
{
    m_hideTimer.setInterval(HideDelayMs);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    setAttribute(Qt::WA_TabletTracking);
    if (anchor) {
        anchor->setProperty("box", true);
        anchor->installEventFilter(this);
    }
    if (QQuickItem *root = rootObject()) {
        // Items shown or hidden change the box's size; it follows at once, not a frame later.
        connect(root, &QQuickItem::widthChanged, this, &BoxView::fitToRoot);
        connect(root, &QQuickItem::heightChanged, this, &BoxView::fitToRoot);
    }
    int boardMode = 0;
    if (QSharedPointer<PCourse> course = PCourseManager::getInstance()->getCurrentCourse())
        boardMode = course->getConfigInfo().theme.board_mode;
    setBoardColor(boardMode);
}

void BoxView::setVertical(bool vertical)
{
    m_vertical = vertical;
    setRootProperty("$vertical", vertical);
}

void BoxView::setMinimal(bool minimal)
{
    setRootProperty("$minimal", minimal);
}

void BoxView::setSaveDataEnable(bool enable)
{
    setRootProperty("$saveDataEnable", enable);
}

void BoxView::setBoardColor(int boardColor)
{
    setRootProperty("$boardColor", boardColor);
}

void BoxView::reset()
{
    if (QQuickItem *root = rootObject())
        QMetaObject::invokeMethod(root, "reset");
}

void BoxView::setRootProperty(const char *name, const QVariant &value)
{
    if (QQuickItem *root = rootObject())
        root->setProperty(name, value);
}

QVariant BoxView::rootProperty(const char *name) const
{
    QQuickItem *root = rootObject();
    return root ? root->property(name) : QVariant();
}

void BoxView::forwardSignal(const char *qmlSignal, const char *ownSignal)
{
    QQuickItem *root = rootObject();
    if (!root || !connect(root, qmlSignal, this, ownSignal))
        LOG_WARNING(QStringLiteral("BoxView: signal not connected, signal=%1").arg(QLatin1String(qmlSignal + 1)));
}

bool BoxView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_anchor && m_anchor->property("box").toBool()) {
        if (event->type() == QEvent::Enter) {
            show();
            m_hideTimer.stop();
        } else if (event->type() == QEvent::Leave) {
            m_hideTimer.start();
        }
    }
    return QmlWidget::eventFilter(watched, event);
}

void BoxView::enterEvent(QEvent *event)
{
    m_hideTimer.stop();
    QmlWidget::enterEvent(event);
}

void BoxView::leaveEvent(QEvent *event)
{
    m_hideTimer.start();
    QmlWidget::leaveEvent(event);
}

void BoxView::showEvent(QShowEvent *event)
{
    QmlWidget::showEvent(event);
    // The box takes its QML's size while hidden, and a hidden Qt Quick widget keeps the picture
    // buffer of its last show: drawn stretched to the new size, the items would not be where
    // the clicks find them. A resize seen while visible makes the buffer anew at this size.
    QResizeEvent resize(size(), size());
    QmlWidget::resizeEvent(&resize);
    raise();
    place();
}

void BoxView::resizeEvent(QResizeEvent *event)
{
    QmlWidget::resizeEvent(event);
    // The widget takes its QML's size only after the QML has laid itself out, which may be after
    // the show: the box must stay at its button with its final size.
    if (isVisible())
        place();
}

void BoxView::fitToRoot()
{
    if (QQuickItem *root = rootObject()) {
        const QSize size(qCeil(root->width()), qCeil(root->height()));
        if (!size.isEmpty() && size != this->size())
            resize(size);
    }
}

void BoxView::place()
{
    if (!m_anchor)
        return;
    // The box is a child of the top-level window, so the window's coordinates are its parent's.
    const QPoint p = m_anchor->mapTo(m_anchor->window(), QPoint(0, 0));
    QPoint to;
    if (m_vertical)
        to = QPoint(p.x() + m_anchor->width() / 2 - width() / 2, p.y() + m_anchor->height() + 12);
    else
        to = QPoint(p.x() - width() - 12, p.y() + m_anchor->height() / 2 - height() / 2);
    if (QWidget *parent = parentWidget(); parent && parent != m_anchor->window())
        to = parent->mapFrom(m_anchor->window(), to);
    move(to);
    update();
}

void BoxView::tabletEvent(QTabletEvent *event)
{
    // The QML only understands the mouse: a pen becomes a left-button mouse.
    const QPoint pos = event->pos();
    switch (event->type()) {
    case QEvent::TabletPress: {
        QMouseEvent press(QEvent::MouseButtonPress, event->posF(), event->globalPosF(), event->button(),
                          event->buttons(), event->modifiers());
        m_lastTabletPos = pos;
        mousePressEvent(&press);
        break;
    }
    case QEvent::TabletMove:
        // A resting pen keeps reporting the same point; the QML should not see it as moves.
        if (pos != m_lastTabletPos) {
            m_lastTabletPos = pos;
            QMouseEvent move(QEvent::MouseMove, event->posF(), event->globalPosF(), event->button(),
                             event->buttons(), event->modifiers());
            mouseMoveEvent(&move);
        }
        break;
    case QEvent::TabletRelease: {
        QMouseEvent release(QEvent::MouseButtonRelease, event->posF(), event->globalPosF(), event->button(),
                            event->buttons(), event->modifiers());
        mouseReleaseEvent(&release);
        break;
    }
    default:
        break;
    }
    event->accept();
}

} // namespace KX
