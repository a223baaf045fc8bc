/*
 * Ties the tool box's QML items to its C++ signals: a QML signal comes out as the C++ signal of
 * the same name, and that one then hides the box. A new tool needs an entry in both lists, one to
 * be forwarded and one to close the box.
 */
#include "gadgetboxview.h"

namespace KX {

GadgetBoxView::GadgetBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/GadgetBoxView.qml"), anchor, parent)
{
    // SIGNAL() makes strings that are matched at run time, so a name the QML root does not declare
    // ends in forwardSignal()'s warning, not in a build error.
    static const char *const signalNames[] = {
        SIGNAL(diceButtonClicked()),        SIGNAL(raceButtonClicked()),
        SIGNAL(clockButtonClicked()),       SIGNAL(answerCardButtonClicked()),
        SIGNAL(answerSheetButtonClicked()), SIGNAL(screenShareButtonClicked()),
        SIGNAL(loadButtonClicked()),        SIGNAL(saveButtonClicked()),
        SIGNAL(praiseListButtonClicked())};
    // The box's QML items speak by name.
    for (const char *each : signalNames)
        forwardSignal(each, each);
    // A used item closes the box.
    for (auto each : {&GadgetBoxView::diceButtonClicked, &GadgetBoxView::raceButtonClicked,
                      &GadgetBoxView::clockButtonClicked, &GadgetBoxView::answerCardButtonClicked,
                      &GadgetBoxView::answerSheetButtonClicked, &GadgetBoxView::screenShareButtonClicked,
                      &GadgetBoxView::loadButtonClicked, &GadgetBoxView::saveButtonClicked,
                      &GadgetBoxView::praiseListButtonClicked})
        connect(this, each, this, &QWidget::hide);
}

} // namespace KX
