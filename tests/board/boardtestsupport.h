#pragma once

// A board view for items that need no page geometry, and a small standard object to put on boards.
#include "boardrectangularboundingbox.h"
#include "boardstandardobject.h"
#include "boardview.h"

#include <QPainter>
#include <QtTest>

namespace BoardTest {

// A board view of one tall page, for items that need a view but no page geometry.
class TestView : public KX::BoardView
{
public:
    explicit TestView(QWidget *parent = nullptr) : KX::BoardView(false, Qt::white, parent) {}
    QPointF toScenePos(const KX::BoardPosition &position) const override { return position.point; }
    KX::BoardPosition fromScenePos(const QPointF &scenePoint, int page = -1) const override
    {
        return KX::BoardPosition{page < 0 ? 0 : page, scenePoint};
    }
};

class TestObject : public KX::BoardStandardObject
{
public:
    explicit TestObject(KX::BoardLayer *layer, QSizeF size = QSizeF(200, 100))
        : KX::BoardStandardObject(false, layer), m_size(size)
    {
    }
    QRectF rect() const override { return QRectF(QPointF(), m_size); }
    void paint(QPainter *) override {}
    using KX::BoardStandardObject::paint;
    bool isSelectable() const override { return selectable; }
    KX::BoardBoundingBox *createBoundingBox() override
    {
        return boxHandles ? new KX::BoardRectangularBoundingBox(boxHandles, this) : nullptr;
    }
    void remove() override
    {
        ++removals;
        KX::BoardStandardObject::remove();
    }

    QSizeF m_size;
    bool selectable = true;
    int removals = 0;
    int boxHandles = 0; // 4 or 8 give a rectangular box
};

} // namespace BoardTest
