/*
 * Parses, updates and draws an ordered list of shape items, for groups and for layers alike. An
 * update evaluates the items and then applies modifiers to the results; drawing sets up trimming
 * and the transform before walking the list backwards. The static helpers work on the caller's
 * list, and renderItems() leaves saving and restoring the renderer state to its caller.
 */
#include "bmgroup.h"

#include "bmround.h"
#include "bmshape.h"
#include "bmtrimpath.h"
#include "lottierenderer.h"

#include <QJsonArray>

BMGroup::BMGroup(const QJsonObject &definition)
    : BMBase(Group)
{
    parseCommon(definition);
    parseItems(this, definition.value(QLatin1String("it")).toArray());
}

void BMGroup::parseItems(BMBase *owner, const QJsonArray &items)
{
    for (const QJsonValue &item : items) {
        // Items for which no element is made are skipped, so the list holds no null pointers.
        if (BMBase *element = BMShape::construct(item.toObject(), owner))
            owner->appendChild(element);
    }
}

void BMGroup::updateItems(const QList<BMBase *> &items, qreal frame)
{
    // All values are evaluated before any modifier runs, because an update rebuilds the shapes'
    // outlines and would discard a modification made earlier.
    for (BMBase *item : items) {
        if (!item->hidden())
            item->updateProperties(frame);
    }
    // Modifiers act on what comes before them, in file order.
    for (BMBase *item : items) {
        if (item->hidden())
            continue;
        if (item->type() == Round) {
            static_cast<BMRound *>(item)->applyTo(items);
        } else if (item->type() == TrimPath) {
            const BMTrimPath *trim = static_cast<const BMTrimPath *>(item);
            // An individual trim changes no outline here; it is left to the renderer.
            if (trim->simultaneous())
                trim->applyTo(items);
        }
    }
}

void BMGroup::renderItems(const QList<BMBase *> &items, LottieRenderer &renderer)
{
    // Only the first visible transform and the first visible trim get special treatment; further
    // ones are rendered in the backward walk like other items.
    const BMBase *transform = nullptr;
    const BMTrimPath *trim = nullptr;
    for (const BMBase *item : items) {
        if (item->hidden())
            continue;
        if (!transform && item->type() == ShapeTransform)
            transform = item;
        else if (!trim && item->type() == TrimPath)
            trim = static_cast<const BMTrimPath *>(item);
    }
    // Set before any shape is rendered, so that the renderer knows the mode when the shapes reach
    // it.
    if (trim)
        renderer.setTrimmingState(trim->simultaneous() ? LottieRenderer::Simultaneous : LottieRenderer::Individual);
    if (transform)
        transform->render(renderer);
    // Paint state (fills, strokes, repeaters) comes after the shapes it applies to in the file,
    // so walk backwards; an individual trim draws last, from what the shapes collected.
    for (int i = items.size() - 1; i >= 0; --i) {
        const BMBase *item = items.at(i);
        if (item->hidden() || item == transform || item == trim)
            continue;
        item->render(renderer);
    }
    if (trim)
        trim->render(renderer);
}

void BMGroup::updateProperties(qreal frame)
{
    updateItems(m_children, frame);
}

void BMGroup::render(LottieRenderer &renderer) const
{
    // Brackets the group so that its transform and paint state do not carry over to its siblings.
    renderer.saveState();
    renderItems(m_children, renderer);
    renderer.restoreState();
}
