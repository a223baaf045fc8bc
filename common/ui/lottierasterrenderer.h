#ifndef LOTTIERASTERRENDERER_H
#define LOTTIERASTERRENDERER_H

#include "lottierenderer.h"

#include <QPainterPath>
#include <QStack>

class QPainter;
class BMBase;
class BMRepeaterTransform;

// Paints one prepared Lottie frame on a QPainter. Used for one frame and dropped.
class LottieRasterRenderer : public LottieRenderer
{
public:
    explicit LottieRasterRenderer(QPainter *painter);

    void saveState() override;
    void restoreState() override;

    void render(const BMLayer &layer) override;
    void render(const BMRect &rect) override;
    void render(const BMEllipse &ellipse) override;
    void render(const BMRound &round) override;
    void render(const BMFill &fill) override;
    void render(const BMGFill &gradient) override;
    void render(const BMStroke &stroke) override;
    void render(const BMBasicTransform &transform) override;
    void render(const BMShapeTransform &transform) override;
    void render(const BMFreeFormShape &shape) override;
    void render(const BMTrimPath &trimPath) override;
    void render(const BMFillEffect &effect) override;
    void render(const BMRepeater &repeater) override;

private:
    void applyRepeaterTransform(int instance);
    void applyTransform(const BMBasicTransform &transform, const BMShapeTransform *skew);
    // Draws the outline, or collects it for an individual trim or a matte.
    void renderShape(const QPainterPath &path);
    // Paints a full circle straight into the image painted on, where the painter's state allows
    // it; false leaves it to the path.
    bool paintCircle(const BMEllipse &ellipse);
    static QString parentName(const BMBase &element);

    QPainter *m_painter = nullptr;
    QPainterPath m_unitedPath;
    QStack<QPainterPath> m_pathStack;
    QStack<const BMFillEffect *> m_fillEffectStack;
    const BMFillEffect *m_fillEffect = nullptr;
    const BMRepeaterTransform *m_repeaterTransform = nullptr;
    int m_repeatCount = 1;
    qreal m_repeatOffset = 0.0;
    bool m_buildingClipRegion = false;
    // A matte layer was met and its outlines wait for the layer they clip.
    bool m_matteCollected = false;
    QPainterPath m_clipPath;
};

#endif // LOTTIERASTERRENDERER_H
