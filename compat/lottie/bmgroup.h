#ifndef BMGROUP_H
#define BMGROUP_H

#include "bmbase.h"

// A shape group ("gr"): its items ("it") with their transform.
class BMGroup : public BMBase
{
public:
    explicit BMGroup(const QJsonObject &definition);

    BMBase *clone() const override { return new BMGroup(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    // Shared with layers, whose shape list is a group of its own.
    static void parseItems(BMBase *owner, const QJsonArray &items);
    static void updateItems(const QList<BMBase *> &items, qreal frame);
    static void renderItems(const QList<BMBase *> &items, LottieRenderer &renderer);

protected:
    BMGroup(const BMGroup &other) = default;
};

#endif // BMGROUP_H
