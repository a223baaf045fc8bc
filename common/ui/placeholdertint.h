#pragma once

#include <QObject>

class QLineEdit;

namespace KX {

// Keeps a line edit's placeholder faint. A style sheet that gives an edit its text colour gives
// the placeholder the same colour, so a hint looks like typed text; after every style or palette
// change the placeholder gets the text colour at a third of its strength again.
class PlaceholderTint : public QObject
{
    Q_OBJECT
public:
    static void install(QLineEdit *edit);
    static void apply(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PlaceholderTint(QObject *parent) : QObject(parent) {}
};

} // namespace KX
