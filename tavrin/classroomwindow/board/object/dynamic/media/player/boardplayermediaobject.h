#pragma once

#include "boardmediaobject.h"
#include "boardplayermediawidget.h"

#include <QImage>
#include <QPainterPath>

namespace KX {

class BoardPlayerRenderer;

// The window that shows a playing video, with the creator's controls over it.
class BoardPlayerMediaObject : public BoardMediaObject
{
    Q_OBJECT
public:
    explicit BoardPlayerMediaObject(BoardLayer *layer);

    quint16 mediaId() const override { return m_mid; }
    void setMid(quint16 mid) { m_mid = mid; }
    quint16 mid() const { return m_mid; }
    void setSourceId(quint16 id) { setMid(id); }
    quint16 sourceId() const { return m_mid; }
    BoardPlayerRenderer *renderer() const { return m_renderer; }
    BoardPlayerMediaWidget *playerWidget() const { return m_playerWidget; }

    void setMaximized(bool maximized);
    bool isMaximized() const { return m_max; }
    // In logical units unless sceneUnits is set.
    void setContentSize(const QSizeF &size, bool sceneUnits);
    QSizeF contentSize() const { return m_size; }
    QSizeF logicalContentSize() const;
    void resetContentSize();
    QRectF restoreRect() const { return m_restoreRect; }
    // A window without a size yet gets the standard one, centred.
    void centreInView();

    QRectF rect() const override { return QRectF(QPointF(0, 0), m_size); }
    // The window draws its own drop shadow around the content; hits stay on the content.
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter) override;
    using BoardMediaObject::paint;
    void onEditableChanged(bool editable) override;
    BoardBoundingBox *createBoundingBox() override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private slots:
    void onBoundingBoxResized() {}
    void onBoundingBoxResizing();
    void onCloseButtonClicked();
    void onReplayButtonClicked();
    void onEnterMaxButtonClicked();
    void onLeaveMaxButtonClicked();

private:
    void applySize(const QSizeF &size);

    bool m_max = false;
    quint16 m_mid = 0;
    QSizeF m_size;
    QRectF m_restoreRect;
    QImage m_shadow; // the blurred shadow of m_shadowFor, at a fraction of its size
    QSizeF m_shadowFor;
    BoardPlayerRenderer *m_renderer = nullptr;
    QPointer<BoardPlayerMediaWidget> m_playerWidget;
};

} // namespace KX
