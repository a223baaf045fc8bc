#pragma once

#include "pucontentdialog.h"

class QGridLayout;

// A content dialog that shows the widget kit's buttons in their states, for looking at them.
class GalleryWindow : public PUContentDialog
{
    Q_OBJECT
public:
    explicit GalleryWindow(QWidget *parent = nullptr);

    // What start-up does for every window: the string table, theme 1 and the style sheets.
    static void applyAppLook();

    // The dialog over a plain backdrop, so that its shadow shows in a picture.
    QImage snapshot(int margin = 24) const;
};
