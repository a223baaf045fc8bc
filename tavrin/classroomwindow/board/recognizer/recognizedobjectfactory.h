#pragma once

#include "recognizedshape.h"

#include <QPen>
#include <QRectF>

namespace KX {

class BoardLayer;
class BoardStandardObject;

// Builds the board object that replaces a recognised stroke. The stroke's rectangle and the
// shape's points are in the writing layer's coordinates; the object lives in objectLayer.
class RecognizedObjectFactory
{
public:
    // Sticker types of the recogniser's sticker answers (101, 102, 103).
    static int stickerType(int recognizedType);
    // True when an answer can become an object: a known type with the points it needs.
    static bool canCreate(const RecognizedShape &shape);

    // The new object with the next object id and the local user as creator, or none when the
    // answer cannot become one (then the stroke must stay).
    static BoardStandardObject *create(const RecognizedShape &shape, const QRectF &strokeRect,
                                       const QPen &pen, const BoardLayer *writingLayer,
                                       BoardLayer *objectLayer);
};

} // namespace KX
