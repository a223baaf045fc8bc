/*
 * Makes a plain widget with a translucent background, without drawing of its own.
 */
#include "chatdisplayview.h"

namespace KX {

ChatDisplayView::ChatDisplayView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

ChatDisplayView::~ChatDisplayView() = default;

} // namespace KX
