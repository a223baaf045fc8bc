#pragma once

#include "masklayerdlg.h"

// The settings dialog's least form; it deletes itself when closed.
class PSettingDlg : public KX::MaskLayerDlg
{
    Q_OBJECT
public:
    explicit PSettingDlg(QWidget *parent = nullptr);
};
