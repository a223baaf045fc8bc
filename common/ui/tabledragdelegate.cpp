#include "tabledragdelegate.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QWidget>

namespace KX {

TableDragDelegate::TableDragDelegate(QAbstractItemView *view) : QObject(view), m_view(view)
{
    connect(view, &QAbstractItemView::entered, this, &TableDragDelegate::procMouseEntered);
}

bool TableDragDelegate::isDragDistanceReached(const QPoint &pos)
{
    return qAbs(pos.x() - m_pressPoint.x()) > 5 || qAbs(pos.y() - m_pressPoint.y()) > 5;
}

void TableDragDelegate::procMouseEntered(QModelIndex index)
{
    if (m_dragWidget)
        onMouseEntered(index);
}

bool TableDragDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a view being destroyed still sends its viewport's events here, and it is
    // no longer a whole view to ask for its viewport. Mouse events do not come then.
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove
                       || type == QEvent::MouseButtonRelease;
    if (!mouse || !m_view || watched != m_view->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        const QModelIndex index = m_view->indexAt(e->pos());
        if (canDrag(index)) {
            m_draggedIndex = index;
            if (index.isValid()) {
                if (!m_dragWidget)
                    createDragWidget();
                updateDragWidget();
            }
        }
        m_pressPoint = e->pos();
        m_dragStarted = false;
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->buttons() != Qt::LeftButton || !m_draggedIndex.isValid() || !m_dragWidget)
            break;
        if (m_dragWidget->isHidden() && isDragDistanceReached(e->pos())) {
            m_dragWidget->show();
            m_dragStarted = true;
        }
        const QPoint at = m_dragWidget->isWindow() ? m_view->viewport()->mapToGlobal(e->pos())
                                                   : e->pos();
        m_dragWidget->move(at);
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        const QModelIndex target = m_view->indexAt(e->pos());
        // Only a real drag drops, and only onto another row: a click that wanders a few pixels
        // over a row border, or a release on another cell of the same row, moves nothing.
        if (m_dragStarted && target.isValid() && m_draggedIndex.isValid()
            && (target.row() != m_draggedIndex.row() || target.parent() != m_draggedIndex.parent()))
            dropOn(target);
        m_dragStarted = false;
        if (m_dragWidget)
            m_dragWidget->hide();
        m_draggedIndex = QModelIndex();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace KX
