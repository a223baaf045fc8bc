/*
 * Turns a JSON shape item into the matching element and holds the outline handling shared by
 * shapes that have one. The factory also builds fills, strokes, transforms and modifiers, which is
 * why it returns the base type. Subclasses store their geometry through setOutline, while
 * modifiers overwrite it through setPath.
 */
#include "bmshape.h"

#include "bmellipse.h"
#include "bmfill.h"
#include "bmfreeformshape.h"
#include "bmgfill.h"
#include "bmgroup.h"
#include "bmrect.h"
#include "bmrepeater.h"
#include "bmround.h"
#include "bmshapetransform.h"
#include "bmstroke.h"
#include "bmtrimpath.h"
#include "lottielogging.h"

BMBase *BMShape::construct(const QJsonObject &definition, BMBase *parent)
{
    const QString type = definition.value(QLatin1String("ty")).toString();
    BMBase *shape = nullptr;
    if (type == QLatin1String("gr"))
        shape = new BMGroup(definition);
    else if (type == QLatin1String("rc"))
        shape = new BMRect(definition);
    else if (type == QLatin1String("el"))
        shape = new BMEllipse(definition);
    else if (type == QLatin1String("sh"))
        shape = new BMFreeFormShape(definition);
    else if (type == QLatin1String("rd"))
        shape = new BMRound(definition);
    else if (type == QLatin1String("fl"))
        shape = new BMFill(definition);
    else if (type == QLatin1String("gf"))
        shape = new BMGFill(definition);
    else if (type == QLatin1String("st"))
        shape = new BMStroke(definition);
    else if (type == QLatin1String("tr"))
        shape = new BMShapeTransform(definition);
    else if (type == QLatin1String("tm"))
        shape = new BMTrimPath(definition);
    else if (type == QLatin1String("rp"))
        shape = new BMRepeater(definition);
    // An unknown type is logged and skipped rather than treated as an error, so callers must
    // expect null.
    if (!shape) {
        qCDebug(lcLottieParser) << "Unsupported shape type:" << type;
        return nullptr;
    }
    shape->setParent(parent);
    return shape;
}

// Callers cast to BMShape on the strength of this test, so a type listed here must derive from
// BMShape.
bool BMShape::isShape(const BMBase *element)
{
    switch (element->type()) {
    case Rect:
    case Ellipse:
    case Round:
    case FreeFormShape:
        return true;
    default:
        return false;
    }
}

// Fallback for shapes without corner rounding of their own: the radius is ignored and the current
// outline returned.
QPainterPath BMShape::roundedPath(qreal radius) const
{
    Q_UNUSED(radius)
    return m_path;
}

void BMShape::parseDirection(const QJsonObject &definition)
{
    // Only the value 3 reverses the outline; a missing direction reads as 0 and keeps it forward.
    m_reversed = definition.value(QLatin1String("d")).toInt() == 3;
}

void BMShape::setOutline(QPainterPath path)
{
    path.setFillRule(Qt::WindingFill);
    m_path = m_reversed ? path.toReversed() : path;
    // A fresh outline cancels the mark left by an earlier setPath.
    m_ownOutline = true;
}
