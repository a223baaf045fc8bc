/*
 * Keeps the colour, opacity and enabled flag of a layer-wide fill, with the first two animated and
 * the flag fixed at construction.
 */
#ifndef BMFILLEFFECT_H
#define BMFILLEFFECT_H

#include "bmbase.h"
#include "bmproperty.h"

#include <QColor>

// The layer effect "Fill" (effect type 21): paints the whole layer in one colour.
class BMFillEffect : public BMBase
{
public:
    explicit BMFillEffect(const QJsonObject &definition);

    BMBase *clone() const override { return new BMFillEffect(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    QColor color() const;
    // 0..1.
    qreal opacity() const;
    bool enabled() const { return m_enabled; }

protected:
    BMFillEffect(const BMFillEffect &other) = default;

private:
    // These defaults remain when the definition has no matching value object.
    BMProperty<QVector4D> m_color{QVector4D(1, 0, 0, 1)};
    BMProperty<qreal> m_opacity{1.0};
    // A definition without the flag counts as enabled.
    bool m_enabled = true;
};

#endif // BMFILLEFFECT_H
