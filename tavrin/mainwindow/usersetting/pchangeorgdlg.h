#pragma once

#include "masklayerdlg.h"

class PChangeOrgWidget;

// The organisation switch as a pop-up over its parent; reports the chosen id and closes.
class PChangeOrgDlg : public KX::MaskLayerDlg
{
    Q_OBJECT
public:
    explicit PChangeOrgDlg(QWidget *parent = nullptr);

    PChangeOrgWidget *widget() const { return m_widget; }

signals:
    void sigOK(int orgId);

public slots:
    void slotOK(int orgId);
    void centerToParent() override;

private:
    PChangeOrgWidget *m_widget = nullptr;
};
