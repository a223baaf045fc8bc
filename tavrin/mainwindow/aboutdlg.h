#pragma once

#include "masklayerdlg.h"

namespace KX {

class ClickableLabel;

// The about box: logo, name, version and rights notice. The logo answers clicks with a small
// game: two shakes, then it drops out of the box.
class AboutDlg : public MaskLayerDlg
{
    Q_OBJECT
public:
    static const QSize kDialogSize;
    static const QSize kLogoSize;
    static const QPoint kLogoHome;
    static const QPoint kShakeLeft;
    static const QPoint kShakeRight;
    static const int kNoticeMargin;
    // Logo clicks that still react; set to 3 whenever the dialog is shown.
    static int touchesLeft;

    explicit AboutDlg(QWidget *parent = nullptr);

    ClickableLabel *logo() const { return m_logo; }

public slots:
    void onIconClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ClickableLabel *m_logo = nullptr;
};

} // namespace KX
