#pragma once

#include "boardlayer.h"
#include "boardplainwritingunit.h"
#include "boardsmoothwritingunit.h"
#include "boardwritingcanvas.h"
#include "boardwritingdata.h"
#include "iboardmouseeventhandler.h"
#include "iboardpeneventhandler.h"

#include <QHash>
#include <QLineF>
#include <QList>
#include <QPointer>
#include <QSet>

class QGraphicsScene;

namespace KX {

class BoardStrokeRecognition;

// Strokes are kept in groups of consecutive ones, so that a paint or an update skips every group
// away from the changed area instead of visiting each stroke of the board. A group paints nothing
// and covers everything its strokes ever covered; strokes keep their order because groups fill
// one after the other.
class BoardWritingGroup : public QGraphicsItem
{
public:
    enum { Type = UserType + 741 };
    static constexpr int kCapacity = 128;

    explicit BoardWritingGroup(QGraphicsItem *parent);

    int type() const override { return Type; }
    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

    // Grows to cover the area, in this group's coordinates.
    void include(const QRectF &area);
    bool isFull() const { return m_taken >= kCapacity; }
    void take() { ++m_taken; }

private:
    QRectF m_bounds;
    int m_taken = 0;
};


// The free-hand writing of a board: local mouse and pen strokes, received strokes, erasing and
// the rebuild of a moved stroke. Every local change is reported through the signals.
class BoardWritingLayer : public BoardLayer, public IBoardPenEventHandler, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardWritingLayer(QGraphicsScene *scene);
    ~BoardWritingLayer() override;

    void relayout() override;
    // Shape recognition would be switched here; without a recogniser there is nothing to do.
    void setScrollEnabled(bool on) override;
    bool removeWriting(qint64 uniqueId, bool silent, bool isGroup) override;

    void penEvent(const PenEvent &event) override;
    void onMouseMove(QGraphicsSceneMouseEvent *event) override;
    void onMousePress(QGraphicsSceneMouseEvent *event) override;
    void onMouseRelease(QGraphicsSceneMouseEvent *event) override;

    // A segment another participant wrote; dropped when its stroke was erased here.
    void addRemoteSegment(const BoardWritingData &data);
    void showCanvas();
    // Hides the canvas (the pending mouse stroke is built first) and forgets the current strokes.
    void endWriting();

    BoardWritingCanvas *canvas() const { return m_canvas; }
    BoardAbstractWritingUnit *unit(quint64 uniqueId) const { return m_units.value(uniqueId); }
    QList<BoardAbstractWritingUnit *> units() const { return m_units.values(); }
    bool isErased(quint64 uniqueId) const { return m_erased.contains(uniqueId); }
    BoardPlainWritingUnit *currentPenUnit() const { return m_penUnit; }
    BoardSmoothWritingUnit *currentMouseUnit() const { return m_mouseUnit; }
    // The shape recognition of held strokes; it has no recogniser unless the user may use one.
    BoardStrokeRecognition *recognition() const { return m_recognition; }

signals:
    void erased(qlonglong uniqueId, bool isGroup);
    void writed(KX::BoardWritingData data);
    void sigWriteFinished(qlonglong uniqueId, bool isGroup);

private slots:
    void createCanvas();
    void buildSmoothWritingUnit(QPainterPath path);
    void buildSmoothWritingUnit2(QList<QPointF> points);
    void doRestRequested(qulonglong uniqueId, uint unitId, uint creatorId, QList<QList<QLineF>> objList,
                         bool need_selected);

private:
    void adopt(BoardAbstractWritingUnit *unit);
    // Moves a new stroke into the newest group that has room.
    void group(BoardAbstractWritingUnit *unit);
    void applyCanvasPen();

    QSet<quint64> m_erased;
    QPointer<BoardWritingCanvas> m_canvas;
    QPointer<BoardPlainWritingUnit> m_penUnit;
    QPointer<BoardSmoothWritingUnit> m_mouseUnit;
    QHash<quint64, BoardAbstractWritingUnit *> m_units;
    BoardWritingGroup *m_group = nullptr;
    bool m_rebuilding = false;
    BoardStrokeRecognition *m_recognition = nullptr;
};

} // namespace KX
