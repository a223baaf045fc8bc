#ifndef BMFILL_H
#define BMFILL_H

#include "bmbase.h"
#include "bmproperty.h"

#include <QColor>

// Solid fill: colour ("c"), opacity ("o") and fill rule ("r": 1 non-zero, 2 even-odd).
class BMFill : public BMBase
{
public:
    explicit BMFill(const QJsonObject &definition);

    BMBase *clone() const override { return new BMFill(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    // The colour with the fill's opacity in its alpha.
    QColor color() const;
    qreal opacity() const { return m_opacity.value() / 100.0; }
    Qt::FillRule fillRule() const { return m_fillRule; }

protected:
    BMFill(const BMFill &other) = default;

private:
    BMProperty<QVector4D> m_color{QVector4D(0, 0, 0, 1)};
    BMProperty<qreal> m_opacity{100.0};
    Qt::FillRule m_fillRule = Qt::WindingFill;
};

#endif // BMFILL_H
