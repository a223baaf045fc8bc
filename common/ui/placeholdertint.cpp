/*
 * Installs an event filter on a line edit that recomputes its placeholder colour from its text
 * colour. The filter is a child of the edit, so it is deleted with it and its presence marks the
 * edit as already handled.
 */
#include "placeholdertint.h"

#include <QEvent>
#include <QLineEdit>

namespace KX {

void PlaceholderTint::install(QLineEdit *edit)
{
    if (!edit || edit->findChild<PlaceholderTint *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    edit->installEventFilter(new PlaceholderTint(edit));
    apply(edit);
}

void PlaceholderTint::apply(QLineEdit *edit)
{
    QPalette palette = edit->palette();
    QColor faint = palette.color(QPalette::Text);
    // Integer maths on the text's own alpha: opaque text gives 255 / 3 + 20 = 105, and the 20
    // keeps very transparent text from losing its hint.
    faint.setAlpha(faint.alpha() / 3 + 20);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (palette.color(group, QPalette::PlaceholderText) == faint)
            continue;
        palette.setColor(group, QPalette::PlaceholderText, faint);
    }
    // Only when it differs: setting the palette sends the change this filter listens to.
    if (palette != edit->palette())
        edit->setPalette(palette);
}

bool PlaceholderTint::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::PaletteChange || type == QEvent::StyleChange) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            apply(edit);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace KX
