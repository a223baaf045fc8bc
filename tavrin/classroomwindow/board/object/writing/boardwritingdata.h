#pragma once

#include <QColor>
#include <QMetaType>
#include <QPointF>

namespace KX {

// One segment of a stroke as the writing layer reports it. Flags: bit 0 a pressure-scaled pen
// width, bit 1 a hover trace that is not drawn, bit 2 a mouse stroke drawn smooth; sent as 4
// (mouse), 1 (pen writing) and 3 (pen hover).
struct BoardWritingData
{
    enum Flag { ExactWidth = 1, HoverOnly = 2, MouseStroke = 4 };

    int flags = 0;
    double width = 0;
    QColor color;
    quint32 unitId = 0;
    quint32 creatorId = 0;
    QPointF from; // scene coordinates
    QPointF to;

    quint64 uniqueId() const { return (quint64(unitId) << 32) | creatorId; }
};

} // namespace KX

using BoardWritingData = KX::BoardWritingData;
Q_DECLARE_METATYPE(KX::BoardWritingData)
