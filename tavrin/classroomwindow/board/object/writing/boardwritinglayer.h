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
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QTransform>
#include <QVector>

#include <deque>
#include <vector>
#include <functional>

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
    // Groups a shelf holds.
    static constexpr int kShelfCapacity = 16;

    explicit BoardWritingGroup(QGraphicsItem *parent);

    int type() const override { return Type; }
    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

    // Grows to cover the area, in this group's coordinates.
    void include(const QRectF &area);
    bool isFull(int capacity = kCapacity) const { return m_taken >= capacity; }
    void take() { ++m_taken; }

private:
    QRectF m_bounds;
    int m_taken = 0;
};


// The free-hand writing of a board: local mouse and pen strokes, received strokes, erasing and
// the rebuild of a moved stroke. Every local change is reported through the signals.
// A stroke that has stopped changing is drawn once into an image of the board's view that the
// layer keeps, and the view copies its ink from there: a paint under the pen costs about the
// same on a full board as on an empty one. Strokes still being written here, and strokes that
// change again, draw themselves until they settle. A received stroke of straight segments that
// only grows goes into the image as it arrives, each new segment drawn there once.
class BoardWritingLayer : public BoardLayer, public IBoardPenEventHandler, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardWritingLayer(QGraphicsScene *scene);
    ~BoardWritingLayer() override;

    void relayout() override;
    // The settled strokes, from the image kept for the board's view.
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void onBackground() override;
    void onForeground() override;
    // Puts every stroke that is not being written into the image now, without waiting for it to
    // settle.
    void settleInk();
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
    friend class BoardAbstractWritingUnit;
    // A stroke looks different now: it draws itself again until it settles.
    void strokeChanged(BoardAbstractWritingUnit *unit);
    // A stroke leaves the layer or is deleted: its ink goes from the image.
    void inkGone(BoardAbstractWritingUnit *unit, bool dying);
    // Settles the strokes unchanged for long enough, a few milliseconds' worth at a time.
    void settle(bool all);
    void bake(BoardAbstractWritingUnit *unit, QPainter *onImage);
    // Whether a received stroke may be drawn in the image from its first segment on.
    bool mayGrowInImage() const;
    // Whether a stroke in the image may take a new segment there without being drawn again.
    bool growsInImage(const BoardAbstractWritingUnit *unit) const;
    // The stroke's newest segment, to be drawn in the image at the next paint.
    void grow(BoardAbstractWritingUnit *unit);
    void showGrowth();
    // To draw again in the image, in this layer's coordinates; the views repaint there.
    void inkDirty(const QVector<QRectF> &areas);
    static QVector<QRectF> paintedAreas(QPainter *painter, const QRectF &exposed);
    // Every settled, visible stroke of the groups the test lets through that it lets through too.
    void drawSettled(QPainter *painter, const std::function<bool(const QRectF &)> &touches);
    // Brings the image up to the view's transform and draws its changed areas again.
    void refreshImage(QWidget *widget, const QTransform &toDevice);
    // Draws the settled strokes of a picture from the image when the picture matches the view.
    bool copyImage(QPainter *painter, const QRectF &exposed);
    void adopt(BoardAbstractWritingUnit *unit);
    // Moves a new stroke into the newest group that has room.
    void group(BoardAbstractWritingUnit *unit);
    void applyCanvasPen();

    QSet<quint64> m_erased;
    QPointer<BoardWritingCanvas> m_canvas;
    QPointer<BoardPlainWritingUnit> m_penUnit;
    bool m_penDown = false; // a digital pen touches the board
    QPointer<BoardSmoothWritingUnit> m_mouseUnit;
    QHash<quint64, BoardAbstractWritingUnit *> m_units;
    // Units go into groups of consecutive strokes, and groups into shelves: a paint walks by the
    // shelves and into the few that it touches rather than by every group of a full board.
    BoardWritingGroup *m_shelf = nullptr;
    BoardWritingGroup *m_group = nullptr;
    bool m_rebuilding = false;
    BoardStrokeRecognition *m_recognition = nullptr;

    QPixmap m_inkImage;
    QPointer<QWidget> m_inkWidget;
    QTransform m_inkTransform; // from this layer to the view when the image was last brought up
    bool m_inkValid = false;
    bool m_inkCaching = true;
    QVector<QRectF> m_inkDirty;
    bool m_inkAllDirty = false;
    int m_inkAreasAsked = 0; // since the image was last brought up
    std::deque<QPointer<BoardAbstractWritingUnit>> m_settling;
    QTimer m_settleTimer;
    QElapsedTimer m_inkClock;
    qint64 m_settleCutAtNs = -1; // when the last slice stopped with strokes left to settle
    quint64 m_nextSerial = 0;
    quint64 m_newestBaked = 0; // the latest made of the strokes in the image
    // Segments of strokes growing in the image, in this layer's coordinates, not yet drawn there.
    struct Growth
    {
        QLineF segment;
        QPen pen;
    };
    std::vector<Growth> m_growth;
    QVector<QRectF> m_growthShown; // to repaint in the views once the loop comes round
    QTimer m_growthTimer;
    BoardAbstractWritingUnit *m_growing = nullptr; // changes while it grows are not changes
};

} // namespace KX
