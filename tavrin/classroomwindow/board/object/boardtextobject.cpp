/*
 * Puts an editable label on the board and signals when its text first appears and when it changes.
 * A press places the object and opens the child editor; text changes come back through
 * onTextItemTextChanged(), which compares them with m_text and sends created() once, then
 * modified(). Escape and loss of focus both lead to onTextItemEditFinished(), which closes the
 * editor and removes an announced text that was left empty.
 */
#include "boardtextobject.h"

#include "boardboundingbox.h"
#include "boardscene.h"
#include "boardstaticboundingbox.h"
#include "boardtextitem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QGraphicsSceneMouseEvent>
#include <QInputMethod>

namespace KX {

BoardTextObject::BoardTextObject(bool notYetAnnounced, BoardLayer *layer)
    : BoardStandardObject(false, layer), m_editor(new BoardTextItem(this)), m_notYetAnnounced(notYetAnnounced)
{
    setFlag(ItemHasNoContents);
    connect(m_editor, &BoardTextItem::canceled, this, &BoardTextObject::onTextItemCanceled);
    connect(m_editor, &BoardTextItem::confirmed, this, &BoardTextObject::onTextItemConfirmed);
    connect(m_editor, &BoardTextItem::textChanged, this, &BoardTextObject::onTextItemTextChanged);
}

void BoardTextObject::setText(const QString &text)
{
    // Stored before the editor gets it, so the change report that follows finds no difference and
    // text set from code is not sent out as a user's edit.
    m_text = text;
    prepareGeometryChange();
    m_editor->setText(text);
    buildBoundingBox();
}

void BoardTextObject::setTextColor(const QColor &color) { m_editor->setTextColor(color); }

void BoardTextObject::setFontPixelSize(int px)
{
    prepareGeometryChange();
    m_editor->setFontPixelSize(px);
}

void BoardTextObject::setEditing(bool on)
{
    m_editor->setEditing(on);
    setBoxCursor(on);
}

void BoardTextObject::setBoxCursor(bool ibeam)
{
    BoardBoundingBox *box = boundingBox();
    if (!box)
        return;
    if (ibeam)
        box->setCursor(Qt::IBeamCursor);
    else
        box->unsetCursor();
}

QString BoardTextObject::syncText() const
{
    const QString text = m_editor->plainText();
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QColor BoardTextObject::textColor() const { return m_editor->textColor(); }

int BoardTextObject::fontPixelSize() const { return m_editor->fontPixelSize(); }

QRectF BoardTextObject::rect() const { return m_editor ? m_editor->boundingRect() : QRectF(); }

bool BoardTextObject::isBusy() const { return m_editor && m_editor->isEditing(); }

QPointF BoardTextObject::boardPos() const
{
    // With the margin of 10, an object at (90, 40) reports (100, 50); setBoardPos() takes the
    // margin off again.
    const qreal m = m_editor->documentMargin();
    return pos() + QPointF(m, m);
}

void BoardTextObject::setBoardPos(const QPointF &p)
{
    const qreal m = m_editor->documentMargin();
    setPos(p - QPointF(m, m));
}

BoardBoundingBox *BoardTextObject::createBoundingBox() { return new BoardStaticBoundingBox(this); }

bool BoardTextObject::isSelectAction() const
{
    BoardScene *scene = boardScene();
    return scene && (scene->action() == BoardActionSelect || scene->action() == BoardActionText);
}

void BoardTextObject::onMousePress(QGraphicsSceneMouseEvent *event)
{
    const QSizeF size = toScene(m_editor->contentSize());
    // Centres the text on the click, shifted right by 1 unit: with a scene size of 40 x 44 a click
    // at (200, 100) puts the top left corner at (181, 78) in the scene.
    setPos(fromScene(event->scenePos() - QPointF(size.width() / 2, size.height() / 2) + QPointF(1, 0)));
    // Comes before setBoxCursor(), which does nothing while there is no box.
    buildBoundingBox();
    m_editor->setEditing(true);
    setBoxCursor(true);
    setSelected(true);
}

void BoardTextObject::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isSelectAction()) {
        BoardStandardObject::mouseDoubleClickEvent(event);
        return;
    }
    setEditing(true);
}

void BoardTextObject::onTextItemTextChanged()
{
    if (!isEditable())
        return;
    const QString text = m_editor->plainText();
    if (text == m_text)
        return;
    m_text = text;
    if (m_notYetAnnounced) {
        // Cleared before the signal, so a slot already sees isAnnounced() as true and a further
        // change sends modified().
        m_notYetAnnounced = false;
        emit created();
    } else {
        emit modified();
    }
}

void BoardTextObject::onTextItemCanceled()
{
    // Escape keeps the typed text, as losing the focus does; the reset drops any unfinished input
    // method composition.
    onTextItemEditFinished();
    QGuiApplication::inputMethod()->reset();
}

void BoardTextObject::onTextItemConfirmed()
{
    onTextItemEditFinished();
    QGuiApplication::inputMethod()->reset();
}

void BoardTextObject::onTextItemEditFinished()
{
    const QString text = m_editor->plainText();
    m_editor->setEditing(false);
    setBoxCursor(false);
    m_text = text;
    // Only an announced text is removed here; one not yet announced stays as it is.
    if (text.isEmpty() && !m_notYetAnnounced)
        remove();
}

} // namespace KX
