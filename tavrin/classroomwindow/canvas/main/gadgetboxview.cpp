#include "gadgetboxview.h"

namespace KX {

GadgetBoxView::GadgetBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/GadgetBoxView.qml"), anchor, parent)
{
    static const char *const signalNames[] = {
        SIGNAL(diceButtonClicked()),        SIGNAL(raceButtonClicked()),
        SIGNAL(clockButtonClicked()),       SIGNAL(answerCardButtonClicked()),
        SIGNAL(answerSheetButtonClicked()), SIGNAL(screenShareButtonClicked()),
        SIGNAL(loadButtonClicked()),        SIGNAL(saveButtonClicked()),
        SIGNAL(praiseListButtonClicked())};
    for (const char *each : signalNames) {
        forwardSignal(each, each);
        // A used item closes the box.
        connect(this, each, this, SLOT(hide()));
    }
}

} // namespace KX
