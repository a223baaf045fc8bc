/*
 * Declares a board object whose size, colour and font come from a child editor, while the object
 * itself holds the last known text and whether it has been announced. As a mouse handler it acts
 * on the press alone, which places the text and starts editing.
 */
#pragma once

#include "boardstandardobject.h"
#include "iboardmouseeventhandler.h"

namespace KX {

class BoardTextItem;

// A plain-text label typed in place; announced with its first character.
class BoardTextObject : public BoardStandardObject, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    BoardTextObject(bool notYetAnnounced, BoardLayer *layer);

    void setText(const QString &text);
    void setTextColor(const QColor &color);
    void setFontPixelSize(int px);
    void setEditing(bool on);

    // The last text stored by setText() or an edit; syncText() asks the editor instead.
    QString text() const { return m_text; }
    // The room keeps no empty value.
    QString syncText() const;
    QColor textColor() const;
    int fontPixelSize() const;
    BoardTextItem *editor() const { return m_editor; }
    bool isAnnounced() const { return !m_notYetAnnounced; }

    QRectF rect() const override;
    void paint(QPainter *) override {}
    using BoardStandardObject::paint;
    bool isSelectable() const override { return isEditable(); }
    // True for as long as the editor takes input.
    bool isBusy() const override;
    // The synced position is the text's content origin, inside the editor's margin.
    QPointF boardPos() const override;
    void setBoardPos(const QPointF &pos) override;
    BoardBoundingBox *createBoundingBox() override;
    bool isSelectAction() const override;

    void onMousePress(QGraphicsSceneMouseEvent *event) override;
    void onMouseMove(QGraphicsSceneMouseEvent *) override {}
    void onMouseRelease(QGraphicsSceneMouseEvent *) override {}

public slots:
    void onTextItemCanceled();
    void onTextItemConfirmed();
    void onTextItemEditFinished();
    void onTextItemTextChanged();

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void setBoxCursor(bool ibeam);

    QString m_text;
    // A child item, deleted together with this object.
    BoardTextItem *m_editor;
    // Goes from true to false once, with the first text typed, and is not set again.
    bool m_notYetAnnounced;
};

} // namespace KX
