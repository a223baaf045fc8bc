/*
 * Line edit for the login rows that reports Return and Enter as a signal and restyles itself on
 * each text change, by whether any text is left.
 */
#include "ploginedit.h"

#include "puengine.h"

#include <QKeyEvent>

PLoginEdit::PLoginEdit(QWidget *parent) : KX::CustomLineEdit(true, parent)
{
    connect(this, &QLineEdit::textChanged, this, &PLoginEdit::slotTextChanged);
}

void PLoginEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key ends here: without the base handler, QLineEdit neither checks its validator on
        // Enter nor emits returnPressed, so listeners need enterKeyPress.
        event->accept();
        emit enterKeyPress();
        return;
    }
    KX::CustomLineEdit::keyPressEvent(event);
}

void PLoginEdit::slotTextChanged(QString txt)
{
    // Typed text is shown larger than the placeholder; the own sheet wins over the skin's rule.
    if (txt.isEmpty()) {
        setStyleSheet(QStringLiteral("font-size: 14px;font-weight: 500;color: %1; ")
                          .arg(PUEngine::getThemeColor(QStringLiteral("#CCCCCC"))));
    } else {
        setStyleSheet(QStringLiteral("font-size: 20px;font-weight: 500;color: %1; ")
                          .arg(PUEngine::getThemeColor(QStringLiteral("#333333"))));
    }
}
