#pragma once

#include <QPointF>
#include <QVector>

namespace KX {

// A recogniser's answer in the stroke's own coordinates; type -1 when nothing was recognised.
struct RecognizedShape
{
    int type = -1;
    QVector<QPointF> points;
};

} // namespace KX
