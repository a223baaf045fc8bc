#pragma once

#include "masklayerdlg.h"

class PSettingWidget;

namespace KX {
class CommonTitleBar;
}

// The system settings window over the main window; it lives as long as the main window.
class PSettingDlg : public KX::MaskLayerDlg
{
    Q_OBJECT
public:
    explicit PSettingDlg(QWidget *parent = nullptr);

    PSettingWidget *settingWidget() const { return m_widget; }
    KX::CommonTitleBar *titleBar() const { return m_titleBar; }

public slots:
    void centerToParent() override;

private:
    KX::CommonTitleBar *m_titleBar = nullptr;
    PSettingWidget *m_widget = nullptr;
};
