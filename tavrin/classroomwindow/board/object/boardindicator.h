#pragma once

#include "boardlayerobject.h"
#include "iboardpeneventhandler.h"

#include <QColor>
#include <QPixmap>
#include <QTimer>

namespace KX {

// Common base of the pen and writing indicators.
class BoardIndicator : public BoardLayerObject
{
    Q_OBJECT
public:
    explicit BoardIndicator(BoardLayer *layer) : BoardLayerObject(false, layer) {}
};

// Where a remote participant's laser pointer is.
class BoardMouseIndicator : public BoardLayerObject
{
    Q_OBJECT
public:
    explicit BoardMouseIndicator(BoardLayer *layer);

    QPixmap pixmap() const { return m_pixmap; }
    // Places the picture's point (16, 16) on the pointer.
    void moveToPointer(const QPointF &pos) { setPos(pos - QPointF(16, 16)); }

    QRectF rect() const override;
    void paint(QPainter *painter) override;
    using BoardObject::paint;

private:
    QPixmap m_pixmap;
};

// A pen picture that follows a digital pen and goes 2.5 s after its last event.
class BoardPenIndicator : public BoardIndicator, public IBoardPenEventHandler
{
    Q_OBJECT
public:
    explicit BoardPenIndicator(BoardLayer *layer);

    QPixmap pixmap() const { return m_pixmap; }
    QTimer *hideTimer() { return &m_hideTimer; }

    void penEvent(const PenEvent &event) override;

    QRectF rect() const override;
    void paint(QPainter *painter) override;
    using BoardObject::paint;

public slots:
    void updatePenImage();

private:
    QPixmap m_pixmap;
    QTimer m_hideTimer;
};

// A pen picture with the writer's name near the end of another participant's strokes.
class BoardWritingIndicator : public BoardIndicator
{
    Q_OBJECT
public:
    BoardWritingIndicator(int writerId, BoardLayer *layer);

    QString name() const { return m_name; }
    QPixmap pixmap() const { return m_pixmap; }
    QColor textColour() const { return m_textColour; }
    int colourCode() const { return m_colourCode; }
    QTimer *hideTimer() { return &m_hideTimer; }

    void showAt(int colourCode, const QPointF &scenePoint);

    QRectF rect() const override;
    void paint(QPainter *painter) override;
    using BoardObject::paint;

private:
    QPixmap m_pixmap;
    QString m_name;
    QColor m_textColour;
    int m_colourCode = 0;
    QTimer m_hideTimer;
};

} // namespace KX
