#include "screenshotboxview.h"

namespace KX {

ScreenshotBoxView::ScreenshotBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/ScreenshotBoxView.qml"), anchor, parent)
{
    forwardSignal(SIGNAL(screenshotShowWindowButtonClicked()), SIGNAL(screenshotShowWindowButtonClicked()));
    forwardSignal(SIGNAL(screenshotHideWindowButtonClicked()), SIGNAL(screenshotHideWindowButtonClicked()));
    // Once a way is chosen the box has done its job.
    connect(this, &ScreenshotBoxView::screenshotShowWindowButtonClicked, this, &QWidget::hide);
    connect(this, &ScreenshotBoxView::screenshotHideWindowButtonClicked, this, &QWidget::hide);
}

} // namespace KX
