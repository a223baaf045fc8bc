/*
 * Passes the path and the fixed value 0x3c to LottieView.
 */
#include "simplelottieview.h"

namespace KX {

SimpleLottieView::SimpleLottieView(const QString &path, QWidget *parent)
    : LottieView(path, 0x3c, parent)
{
}

} // namespace KX
