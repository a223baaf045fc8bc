#pragma once

#include "masklayerdlg.h"

namespace KX {

// The about dialog's least form: the program's name and version.
class AboutDlg : public MaskLayerDlg
{
    Q_OBJECT
public:
    explicit AboutDlg(QWidget *parent = nullptr);
};

} // namespace KX
