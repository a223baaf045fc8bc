/*
 * Gathers the rounded outlines of earlier rectangles and free-form shapes into one path. applyTo
 * uses the current radius, so updateProperties has to run first.
 */
#include "bmround.h"

#include "lottierenderer.h"

BMRound::BMRound(const QJsonObject &definition)
    : BMShape(Round)
{
    parseCommon(definition);
    m_radius.construct(definition.value(QLatin1String("r")));
}

void BMRound::updateProperties(qreal frame)
{
    m_radius.update(frame);
}

void BMRound::applyTo(const QList<BMBase *> &siblings)
{
    QPainterPath united;
    united.setFillRule(Qt::WindingFill);
    for (BMBase *sibling : siblings) {
        if (sibling == this)
            break;
        if (sibling->hidden() || (sibling->type() != Rect && sibling->type() != FreeFormShape))
            continue;
        BMShape *shape = static_cast<BMShape *>(sibling);
        united.addPath(shape->roundedPath(radius()));
        // Emptied so the outline is not drawn twice; setPath also clears hasOwnOutline.
        shape->setPath(QPainterPath());
    }
    m_path = united;
}

void BMRound::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
