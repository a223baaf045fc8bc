#include "boardview.h"

#include "boardscene.h"

#include <QScrollBar>

#include <cmath>

namespace KX {

BoardView::BoardView(QWidget *parent) : QGraphicsView(parent)
{
    m_scene = new BoardScene(this);
    setScene(m_scene);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BoardView::yOffsetChanged);
}

void BoardView::fitScene(int pageCount, double aspectRatio)
{
    m_pageCount = pageCount;
    m_aspectRatio = std::abs(aspectRatio) <= 1e-12 ? 16.0 / 9.0 : aspectRatio;
    m_scene->fit();
}

int BoardView::scrollPosition() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar ? bar->value() : 0;
}

int BoardView::horizontalScrollPosition() const
{
    const QScrollBar *bar = horizontalScrollBar();
    return bar ? bar->value() : 0;
}

QPoint BoardView::scrollOffset() const { return QPoint(horizontalScrollPosition(), scrollPosition()); }

QRect BoardView::visibleSceneRect() const { return QRect(scrollOffset(), size()); }

} // namespace KX
