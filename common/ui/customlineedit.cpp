/*
 * Adds signals to a line edit for focus changes and mouse releases, and can report to the platform
 * that input methods are not wanted.
 */
#include "customlineedit.h"

#include "placeholdertint.h"

namespace KX {

CustomLineEdit::CustomLineEdit(QWidget *parent) : CustomLineEdit(false, parent) {}

CustomLineEdit::CustomLineEdit(bool disableInputMethod, QWidget *parent)
    : QLineEdit(parent), m_inputMethodDisabled(disableInputMethod)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    PlaceholderTint::install(this);
}

QVariant CustomLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Only the question whether input methods are enabled is answered here; the other queries need
    // the real values of the base class.
    if (query == Qt::ImEnabled && m_inputMethodDisabled)
        return false;
    return QLineEdit::inputMethodQuery(query);
}

void CustomLineEdit::focusInEvent(QFocusEvent *event)
{
    // The signal precedes the base handling, so receivers run before the line edit reacts itself.
    emit signal_focusInEvent();
    QLineEdit::focusInEvent(event);
}

void CustomLineEdit::focusOutEvent(QFocusEvent *event)
{
    emit signal_focusOutEvent();
    QLineEdit::focusOutEvent(event);
}

void CustomLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    emit signal_mouseReleaseEvent();
    QLineEdit::mouseReleaseEvent(event);
}

} // namespace KX
