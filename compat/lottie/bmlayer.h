#ifndef BMLAYER_H
#define BMLAYER_H

#include "bmbase.h"

class BMBasicTransform;
class BMFillEffect;

// A shape layer: visible from its in point ("ip") up to its out point ("op"), its content
// running in its own time (frame - "st") / "sr". A layer with "td" set is a matte: its shapes
// clip the layer that follows it, in the way given by that layer's "tt".
class BMLayer : public BMBase
{
public:
    enum LayerType { PrecompLayer = 0, SolidLayer = 1, ImageLayer = 2, NullLayer = 3, ShapeLayer = 4, TextLayer = 5 };

    // The layer of the definition, or null for kinds that are not drawn here.
    static BMLayer *construct(const QJsonObject &definition);

    explicit BMLayer(const QJsonObject &definition);
    ~BMLayer() override;

    BMBase *clone() const override { return new BMLayer(*this); }
    bool active(int frame) const override;
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    int layerIndex() const { return m_layerIndex; }
    qreal inPoint() const { return m_inPoint; }
    qreal outPoint() const { return m_outPoint; }
    qreal startTime() const { return m_startTime; }
    // The frame in the layer's own time.
    qreal localFrame(qreal frame) const;

    bool isMaskLayer() const { return m_maskLayer; }
    // 0 none, 1 alpha matte, 2 inverted alpha matte, 3 luma, 4 inverted luma.
    int clipMode() const { return m_clipMode; }
    bool isClippedLayer() const { return m_clipMode != 0; }

    const BMBasicTransform *layerTransform() const { return m_layerTransform; }
    const BMFillEffect *effect() const { return m_effect; }

protected:
    BMLayer(const BMLayer &other);

private:
    int m_layerIndex = 0;
    qreal m_inPoint = 0.0;
    qreal m_outPoint = 0.0;
    qreal m_startTime = 0.0;
    qreal m_stretch = 1.0;
    bool m_maskLayer = false;
    int m_clipMode = 0;
    BMBasicTransform *m_layerTransform = nullptr;
    BMFillEffect *m_effect = nullptr;
};

#endif // BMLAYER_H
