#pragma once

#include <QFrame>

class QComboBox;

namespace KX {

// The camera row of the device pop-up: a list only.
class CameraSelectionWidget : public QFrame
{
    Q_OBJECT
public:
    explicit CameraSelectionWidget(QWidget *parent = nullptr);

    QComboBox *deviceList() const { return m_combox; }

public slots:
    void refreshDevices();
    void onCameraChanged(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *m_combox = nullptr;
    bool m_refreshing = false;
};

} // namespace KX
