#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QSize>

class QAbstractItemView;
class QWidget;

namespace KX {

// Turns a press, drag and release on a table view's viewport into dragging one row onto
// another. The owning view installs the delegate as its viewport's event filter; subclasses
// make the floating widget and carry out the drop.
class TableDragDelegate : public QObject
{
    Q_OBJECT
public:
    explicit TableDragDelegate(QAbstractItemView *view);

    virtual void createDragWidget() = 0;
    virtual void updateDragWidget() = 0;
    virtual void onMouseEntered(QModelIndex index) = 0;
    // More than 5 pixels away from the press in x or in y.
    virtual bool isDragDistanceReached(const QPoint &pos);
    virtual QSize dragWidgetSize() = 0;
    virtual void dropOn(QModelIndex target) = 0;
    virtual bool canDrag(QModelIndex index) = 0;

    QAbstractItemView *view() const { return m_view; }
    QModelIndex draggedIndex() const { return m_draggedIndex; }
    QWidget *dragWidget() const { return m_dragWidget; }

signals:
    void sigDragFinished(bool ok, int code, QString msg);

public slots:
    void procMouseEntered(QModelIndex index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QAbstractItemView *m_view = nullptr;
    QModelIndex m_draggedIndex;
    QWidget *m_dragWidget = nullptr;
    QPoint m_pressPoint;
    bool m_dragStarted = false;
};

} // namespace KX
