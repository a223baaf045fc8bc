#pragma once

#include "boardmediaobject.h"

namespace KX {

class BoardPlayerRenderer;

// The window that shows a playing video.
class BoardPlayerMediaObject : public BoardMediaObject
{
    Q_OBJECT
public:
    explicit BoardPlayerMediaObject(BoardLayer *layer) : BoardMediaObject(false, layer) {}

    quint16 mediaId() const override { return m_sourceId; }
    void setSourceId(quint16 id) { m_sourceId = id; }
    quint16 sourceId() const { return m_sourceId; }
    // Null until a player back end renders video.
    BoardPlayerRenderer *renderer() const { return nullptr; }
    void centreInView() { moveToViewCentre(); }

    QRectF rect() const override { return QRectF(0, 0, 640, 360); }
    BoardBoundingBox *createBoundingBox() override;

private:
    quint16 m_sourceId = 0;
};

} // namespace KX
