#pragma once

#include "boardstandardobject.h"

#include <QGraphicsProxyWidget>
#include <QList>

namespace KX {

// The strip of action buttons next to a selected object, in the bounding layer.
class BoardToolBar : public QGraphicsProxyWidget
{
    Q_OBJECT
public:
    BoardToolBar(BoardStandardObject *owner, const QList<BoardStandardObject::ToolAction> &actions);

    BoardStandardObject *owner() const { return m_owner; }
    // 10 units right of the owner's right edge, its bottom level with the owner's bottom.
    void placeNextTo();

private:
    BoardStandardObject *m_owner;
};

} // namespace KX
