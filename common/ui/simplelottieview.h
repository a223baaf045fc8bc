#ifndef SIMPLELOTTIEVIEW_H
#define SIMPLELOTTIEVIEW_H

#include "lottieview.h"

namespace KX {

// A looping animation at its own size that starts as soon as it is loaded.
class SimpleLottieView : public LottieView
{
    Q_OBJECT

public:
    explicit SimpleLottieView(const QString &path, QWidget *parent = nullptr);
};

} // namespace KX

#endif // SIMPLELOTTIEVIEW_H
