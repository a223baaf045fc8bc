#include "boardscene.h"

#include "boardboundinglayer.h"
#include "boardindicatorlayer.h"
#include "boardlayer.h"
#include "boardlayerobject.h"
#include "boardobjectlayer.h"
#include "boardstandardobject.h"
#include "boardview.h"

#include <map>

namespace KX {

BoardScene::BoardScene(QObject *parent) : QGraphicsScene(parent)
{
    setSceneRect(0, 0, -1, -1);
    setItemIndexMethod(QGraphicsScene::NoIndex);
    m_objectLayer = new BoardObjectLayer(this);
    m_objectLayer->setZValue(101);
    m_writingLayer = new BoardLayer(true, this);
    m_writingLayer->setZValue(102);
    m_boundingLayer = new BoardBoundingLayer(this);
    m_boundingLayer->setZValue(200);
    m_indicatorLayer = new BoardIndicatorLayer(this);
    m_indicatorLayer->setZValue(103);
    m_multimediaLayer = new BoardLayer(true, this);
    m_multimediaLayer->setZValue(104);
    m_scaledLayers = {m_objectLayer, m_writingLayer, m_multimediaLayer, m_boundingLayer};
    connect(this, &QGraphicsScene::sceneRectChanged, this, &BoardScene::fit);
}

void BoardScene::setAction(BoardAction action) { m_action = action; }

BoardView *BoardScene::boardView() const { return qobject_cast<BoardView *>(parent()); }

void BoardScene::fit()
{
    for (BoardLayer *layer : qAsConst(m_scaledLayers))
        layer->relayout();
}

void BoardScene::registerViewportObject(BoardLayerObject *object)
{
    if (!object || !object->isDeferred() || m_tracked.contains(object))
        return;
    BoardView *view = boardView();
    QRect r = object->rect().toRect();
    if (r.topLeft() == QPoint(0, 0))
        r.moveTopLeft(object->pos().toPoint());
    const QRectF visible = view ? object->fromScene(QRectF(view->visibleSceneRect())) : QRectF();
    if (!r.isEmpty() && !visible.intersects(r))
        return;
    object->onForeground();
    m_tracked.append(object);
}

void visitBoardObjects(const QSet<BoardLayerObject *> &objects, const std::function<void(BoardLayerObject *)> &visit)
{
    QList<BoardLayerObject *> plain;
    std::map<quint16, BoardStandardObject *> standard;
    for (BoardLayerObject *object : objects) {
        if (auto *s = qobject_cast<BoardStandardObject *>(object))
            standard[s->objectId()] = s;
        else if (object)
            plain.append(object);
    }
    for (BoardLayerObject *object : qAsConst(plain))
        visit(object);
    for (const auto &entry : standard)
        visit(entry.second);
}

} // namespace KX
