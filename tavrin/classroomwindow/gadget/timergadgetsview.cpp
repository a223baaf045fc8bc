/*
 * Supplies the constructor and destructor of a bare widget.
 */
#include "timergadgetsview.h"

namespace KX {

TimerGadgetsView::TimerGadgetsView(QWidget *parent) : QWidget(parent) {}

TimerGadgetsView::~TimerGadgetsView() = default;

} // namespace KX
