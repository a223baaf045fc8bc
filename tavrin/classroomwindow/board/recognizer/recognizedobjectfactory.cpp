/*
 * Turns a recogniser's answer into a board object for the object layer. create() first asks
 * canCreate(), then makes either a sticker, placed and sized by the stroke's rectangle, or a shape
 * drawn through the answer's points, converting coordinates from the writing layer. Both kinds
 * take the next object id, the local user as creator and the pen's colour. The object is returned
 * to the caller and not added to a scene here.
 */
#include "recognizedobjectfactory.h"

#include "boardglobaldata.h"
#include "boardlayer.h"
#include "boardlineshapeobject.h"
#include "boardshapeobject.h"
#include "boardstickerobject.h"

namespace KX {

namespace {

// The point goes up to the scene and down again, so the two layers may be placed or scaled
// differently.
QPointF toObjectLayer(const QPointF &p, const BoardLayer *from, const BoardLayer *to)
{
    return to->fromScene(from->toScene(p));
}

BoardShapeObject *newShape(int type, BoardLayer *layer)
{
    switch (type) {
    case 1:
        return new BoardLineShapeObject(layer);
    case 2:
        return new BoardArrowShapeObject(layer);
    case 3:
        return new BoardCircleShapeObject(layer);
    case 4:
        return new BoardRectangleShapeObject(layer);
    case 51:
        return new BoardPolylineShapeObject(true, layer);
    case 52:
        return new BoardPolylineShapeObject(false, layer);
    // create() relies on canCreate() having refused such types, so a type added there needs a case
    // here too.
    default:
        return nullptr;
    }
}

} // namespace

int RecognizedObjectFactory::stickerType(int recognizedType)
{
    // 101 gives 1 and 103 gives 3; 0 means the type is no sticker.
    return recognizedType >= 101 && recognizedType <= 103 ? recognizedType - 100 : 0;
}

bool RecognizedObjectFactory::canCreate(const RecognizedShape &shape)
{
    if (stickerType(shape.type) != 0)
        return true;
    if (shape.type >= 1 && shape.type <= 4)
        return shape.points.size() == 2;
    if (shape.type == 51 || shape.type == 52)
        return shape.points.size() >= 2;
    return false;
}

BoardStandardObject *RecognizedObjectFactory::create(const RecognizedShape &shape, const QRectF &strokeRect,
                                                     const QPen &pen, const BoardLayer *writingLayer,
                                                     BoardLayer *objectLayer)
{
    // A shape that would never get geometry is never sent; the writing must not go for it.
    if (!canCreate(shape) || !writingLayer || !objectLayer)
        return nullptr;
    BoardGlobalData *global = BoardGlobalData::getInstance();

    if (const int sticker = stickerType(shape.type)) {
        auto *object = new BoardStickerObject(sticker, pen.color(), objectLayer);
        object->setObjectId(quint16(global->nextObjectId()));
        object->setCreator(global->getUserId());
        object->setPos(toObjectLayer(strokeRect.topLeft(), writingLayer, objectLayer));
        object->setDisplaySize(objectLayer->fromScene(writingLayer->toScene(strokeRect.size())));
        return object;
    }

    BoardShapeObject *object = newShape(shape.type, objectLayer);
    object->setShapeType(shape.type);
    object->setObjectId(quint16(global->nextObjectId()));
    object->setCreator(global->getUserId());
    // The width loses its fraction: a pen of 2.8 gives 2.
    object->setStyle(int(pen.widthF()), 1, pen.color());
    QVector<QPointF> points;
    points.reserve(shape.points.size());
    for (const QPointF &p : shape.points)
        points.append(toObjectLayer(p, writingLayer, objectLayer));
    object->setPoints(points);
    return object;
}

} // namespace KX
