/*
 * Builds a vertical strip of buttons from a list of actions and places it beside the object they
 * belong to, as a widget embedded in the scene's bounding layer. Placement is a separate call, to
 * be repeated when the object moves or changes size.
 */
#include "boardtoolbar.h"

#include "boardboundinglayer.h"
#include "boardconstants.h"
#include "boardscene.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

namespace {
QGraphicsItem *boundingLayerOf(BoardStandardObject *owner)
{
    BoardScene *scene = owner ? owner->boardScene() : nullptr;
    return scene ? scene->boundingLayer() : nullptr;
}
} // namespace

BoardToolBar::BoardToolBar(BoardStandardObject *owner, const QList<BoardStandardObject::ToolAction> &actions)
    : QGraphicsProxyWidget(boundingLayerOf(owner)), m_owner(owner)
{
    // A click on the bar must leave the focus with the object (a proxy only works in one scene).
    if (parentItem() && owner)
        setFocusProxy(owner);
    // Made without a parent, since a proxy embeds only top-level widgets; setWidget() then takes
    // ownership.
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("BoardToolBar"));
    auto *layout = new QVBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const BoardStandardObject::ToolAction &action : actions) {
        auto *button = new QPushButton(frame);
        button->setFixedSize(BoardConstants::toolBarButtonSize());
        button->setToolTip(action.toolTip);
        button->setObjectName(action.name);
        button->setCursor(Qt::PointingHandCursor);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        // A copy, because the action list may be gone by the time of a click.
        const std::function<void()> callback = action.callback;
        connect(button, &QPushButton::clicked, button, [callback] {
            if (callback)
                callback();
        });
        layout->addWidget(button);
    }
    frame->resize(layout->sizeHint());
    setWidget(frame);
}

void BoardToolBar::placeNextTo()
{
    if (!m_owner)
        return;
    const QWidget *frame = widget();
    const qreal height = frame ? frame->height() : 0;
    // An owner at (100, 50) measuring 200 x 120 with a bar 90 high gives (310, 80), so both
    // bottoms are at 170.
    setPos(m_owner->pos() + m_owner->rect().bottomRight() + QPointF(10, -height));
}

} // namespace KX
