#pragma once

#include "boxview.h"

namespace KX {

// The two ways to take a screenshot: with the classroom window shown or hidden.
class ScreenshotBoxView : public BoxView
{
    Q_OBJECT
public:
    ScreenshotBoxView(QWidget *anchor, QWidget *parent);

signals:
    void screenshotShowWindowButtonClicked();
    void screenshotHideWindowButtonClicked();
};

} // namespace KX
