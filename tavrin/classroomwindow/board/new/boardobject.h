/*
 * Declares the common item base: subclasses supply the bounds and the drawing, and may react to
 * entering or leaving a scene.
 */
#pragma once

#include <QGraphicsObject>
#include <QRectF>

class QGraphicsScene;

namespace KX {

class BoardScene;
class BoardView;

// Root of every item the whiteboard puts into its scene.
class BoardObject : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit BoardObject(QGraphicsItem *parent = nullptr);

    // Also serves as the bounding rectangle, so call prepareGeometryChange() before its result
    // changes.
    virtual QRectF rect() const = 0;
    virtual void paint(QPainter *painter) = 0;
    virtual void enteredScene(QGraphicsScene *scene);
    virtual void leftScene(QGraphicsScene *scene);

    // Null outside a board scene.
    BoardScene *boardScene() const;
    BoardView *boardView() const;
    QRectF sceneRect() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    // Hides QObject's signal of the same name; connect with &BoardObject::destroyed to get this
    // one.
    void destroyed();

public slots:
    void destroy();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
};

} // namespace KX
