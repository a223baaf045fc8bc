/*
 * Declares the common state and hooks of selectable board objects: identity, stacking order,
 * editing rights, and the box and tool bar that accompany the object. An object starts uneditable;
 * setCreator has to run before tool actions are added, and buildBoundingBox once the subclass is
 * constructed. Subclasses adapt it through the virtual hooks, whose defaults describe a movable
 * object without a box.
 */
#pragma once

#include "boardlayerobject.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

namespace KX {

class BoardBoundingBox;
class BoardToolBar;

// Base of every board object that is synchronised with the room and can be selected.
class BoardStandardObject : public BoardLayerObject
{
    Q_OBJECT
public:
    // One button of the object's tool bar.
    struct ToolAction
    {
        QString name;    // the button's object name, which the style sheet draws
        QString toolTip;
        std::function<void()> callback;
    };

    BoardStandardObject(bool deferred, BoardLayer *layer);
    ~BoardStandardObject() override;

    int z() const { return m_z; }
    // Sets both the number z returns and the item's stacking value; an unchanged number does
    // nothing.
    void setZ(int z);
    quint16 objectId() const { return m_objectId; }
    void setObjectId(quint16 id) { m_objectId = id; }
    int creatorId() const { return m_creatorId; }
    bool isEditable() const { return m_editable; }
    void setCreator(int uid);
    void setInteractive(bool on);
    bool isOwnedByLocalUser() const;

    BoardBoundingBox *boundingBox() const;
    BoardToolBar *toolBar() const;
    const QList<ToolAction> &toolActions() const { return m_toolActions; }

    void remove() override;
    void destroyQuietly();
    void moveToViewCentre();
    // Subtracts the position only; rotation or scale of the object is not taken into account.
    QPointF localPos(const QPointF &scenePoint) const;

    void addToolAction(const ToolAction &action);
    void prepareToolBar();
    void repositionToolBar();
    void destroyToolBar();

    virtual bool isMovable() const;
    // While this is true, remove does nothing. By default it is true during a resize by the box.
    virtual bool isBusy() const;
    virtual QPointF boardPos() const;
    virtual void setBoardPos(const QPointF &pos);
    virtual void onEditableChanged(bool editable);
    // The returned box becomes this object's to delete; null means the object has none.
    virtual BoardBoundingBox *createBoundingBox();
    virtual void onVisibleChanged(bool visible);
    virtual void onSelectedChanged(bool selected);
    // Called after the move. An override that skips the base version leaves the box behind.
    virtual void onPositionChanged(const QPointF &pos);
    virtual bool isSelectAction() const;

signals:
    void created();
    void modified();

public slots:
    void buildBoundingBox();

protected:
    friend class BoardObjectLayer; // hands its objects a hover leave
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void dropBoundingBox();
    void setBoxOpacity(bool on);

    int m_z = -1;
    quint16 m_objectId = 0;
    int m_creatorId = 0;
    // Stays false until setCreator finds that the local user is the teacher or the creator.
    bool m_editable = false;
    // Both are owned here but are items of the bounding layer, which may go first.
    QPointer<BoardToolBar> m_toolBar;
    QPointer<BoardBoundingBox> m_boundingBox;
    QList<ToolAction> m_toolActions;
};

} // namespace KX
