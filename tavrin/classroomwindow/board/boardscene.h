#pragma once

#include <QGraphicsScene>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>

namespace KX {

class BoardBoundingLayer;
class BoardIndicatorLayer;
class BoardLayer;
class BoardLayerObject;
class BoardObjectLayer;
class BoardStandardObject;
class BoardView;

// The board tools.
typedef int BoardAction;
enum BoardActionValue : int {
    BoardActionNone = 0,
    BoardActionSelect = 1,
    BoardActionEraser = 2,
    BoardActionPointer = 3,
    BoardActionText = 11,
    BoardActionShape = 12,
    BoardActionPen = 13,
};

// The scene of one board with its five layers. This holds the layers, the current tool and the
// tracking of deferred objects that the board items need; tool input is added on top.
class BoardScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit BoardScene(QObject *parent = nullptr);

    BoardAction action() const { return m_action; }
    void setAction(BoardAction action);

    BoardObjectLayer *objectLayer() const { return m_objectLayer; }
    BoardLayer *writingLayer() const { return m_writingLayer; }
    BoardBoundingLayer *boundingLayer() const { return m_boundingLayer; }
    BoardIndicatorLayer *indicatorLayer() const { return m_indicatorLayer; }
    BoardLayer *multimediaLayer() const { return m_multimediaLayer; }
    BoardView *boardView() const;

    // A deferred object that became visible: loaded when it lies in the shown part of the board.
    void registerViewportObject(BoardLayerObject *object);

public slots:
    // Fits the scaled layers to the view.
    void fit();

signals:
    void elementAdded(KX::BoardStandardObject *element);
    void elementRemoved(KX::BoardStandardObject *element);

private:
    BoardAction m_action = BoardActionNone;
    BoardObjectLayer *m_objectLayer = nullptr;
    BoardLayer *m_writingLayer = nullptr;
    BoardBoundingLayer *m_boundingLayer = nullptr;
    BoardIndicatorLayer *m_indicatorLayer = nullptr;
    BoardLayer *m_multimediaLayer = nullptr;
    QList<BoardLayer *> m_scaledLayers;
    QList<QPointer<BoardLayerObject>> m_tracked;
};

// Visits plain layer objects first, then standard objects in ascending object id (of two with
// one id only the last met), so that removals happen in a stable order.
void visitBoardObjects(const QSet<BoardLayerObject *> &objects, const std::function<void(BoardLayerObject *)> &visit);

} // namespace KX
