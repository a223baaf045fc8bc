/*
 * Lets a board text be typed in place and keeps it plain and short. While editing is on, key
 * presses either end the session, paste text without its formatting or go on to the Qt base class.
 * Each change of the document passes through the length check before textChanged() is sent, so
 * listeners read the shortened text. Losing the focus is reported as a confirmation.
 */
#include "boardtextitem.h"

#include "boardglobaldata.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>

namespace KX {

BoardTextItem::BoardTextItem(QGraphicsItem *parent) : QGraphicsTextItem(parent)
{
    m_font.setFamily(fontFamily());
    m_font.setPixelSize(qMax(1, BoardGlobalData::getInstance()->textSize()));
    m_font.setHintingPreference(QFont::PreferNoHinting);
    setFont(m_font);
    setDefaultTextColor(BoardGlobalData::getInstance()->textColor());
    document()->setDocumentMargin(10);
    // Connected last, so that setting up the font and margin above does not reach the slot.
    connect(document(), &QTextDocument::contentsChanged, this, &BoardTextItem::onDocumentContentsChanged);
}

QString BoardTextItem::fontFamily()
{
    // Worked out once, on the first call, which needs a running QGuiApplication. With neither
    // family installed the wanted name is returned and Qt picks a substitute.
    static const QString family = [] {
        const QString wanted = QStringLiteral("Source Han Sans CN Normal");
        const QStringList families = QFontDatabase().families();
        if (families.contains(wanted))
            return wanted;
        const QString fallback = QStringLiteral("WenQuanYi Micro Hei");
        return families.contains(fallback) ? fallback : wanted;
    }();
    return family;
}

void BoardTextItem::setEditing(bool on)
{
    if (on) {
        // The flags come first: they make the item focusable, and setFocus() has no effect without
        // that.
        setTextInteractionFlags(Qt::TextEditorInteraction);
        setFocus(Qt::OtherFocusReason);
        setCursor(Qt::IBeamCursor);
        QTextCursor cursor = textCursor();
        cursor.movePosition(QTextCursor::End);
        setTextCursor(cursor);
    } else {
        setTextInteractionFlags(Qt::NoTextInteraction);
        unsetCursor();
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
    }
}

void BoardTextItem::setText(const QString &text)
{
    // Setting the same text again would reset the cursor and the undo history.
    if (text != toPlainText())
        setPlainText(text);
}

void BoardTextItem::setTextColor(const QColor &color)
{
    if (color != defaultTextColor())
        setDefaultTextColor(color);
}

void BoardTextItem::setFontPixelSize(int px)
{
    // QFont accepts only sizes above zero, so 0 or less becomes 1.
    m_font.setPixelSize(qMax(1, px));
    m_font.setHintingPreference(QFont::PreferNoHinting);
    setFont(m_font);
}

qreal BoardTextItem::documentMargin() const { return document() ? document()->documentMargin() : 0; }

void BoardTextItem::onDocumentContentsChanged()
{
    // Each deletion changes the document again; the outer call finishes the trimming.
    if (m_trimming)
        return;
    if (toPlainText().toUtf8().size() > kTextLimitBytes) {
        m_trimming = true;
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        // Deletes backwards from the cursor, so fresh input goes first and the text behind the
        // cursor stays. With 83 CJK characters of three bytes (249) an 84th makes 252 and is taken
        // out again. At position 0 nothing is left to delete and the loop ends.
        while (toPlainText().toUtf8().size() > kTextLimitBytes && cursor.position() > 0)
            cursor.deletePreviousChar();
        setTextCursor(cursor);
        m_trimming = false;
    }
    emit textChanged();
}

void BoardTextItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit canceled();
        return;
    }
    if (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier) {
        // Rich content from elsewhere never reaches the board.
        const QString text = QApplication::clipboard()->text();
        if (!text.isEmpty()) {
            QTextCursor cursor = textCursor();
            cursor.insertText(text);
            setTextCursor(cursor);
        }
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

void BoardTextItem::focusOutEvent(QFocusEvent *event)
{
    emit confirmed();
    QGraphicsTextItem::focusOutEvent(event);
}

void BoardTextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // The option is const, so the state is cleared in a copy.
    QStyleOptionGraphicsItem plain(*option);
    // No focus or selection frame around the text.
    if (plain.state & (QStyle::State_Active | QStyle::State_Editing | QStyle::State_HasFocus | QStyle::State_Selected))
        plain.state = QStyle::State_None;
    QGraphicsTextItem::paint(painter, &plain, widget);
}

} // namespace KX
