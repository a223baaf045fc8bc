#pragma once

#include "pustatusobject.h"

#include <QImage>
#include <QSize>

// Four image paths and the image of the last state asked for, kept at the screen's pixel ratio.
class PUStatusImageObject : public PUStatusObject
{
public:
    PUStatusImageObject() = default;
    PUStatusImageObject(const QString &normal, const QString &hover, const QString &pressed,
                        const QString &disabled);
    ~PUStatusImageObject() override;

    // ratio <= 0 means the application's device pixel ratio.
    QImage image(int state, const QSize &size, int ratio);
    void clearCache();

private:
    QString m_cachedPath;
    QImage m_cachedImage;
};
