#pragma once

#include <QWidget>

class QLabel;

namespace KX {

// The device check page as far as this build has it: it keeps whether checks were asked for and
// reports no finished check, since no check runs here; the stored check outcome stays untouched.
class DeviceDetectView : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceDetectView(QWidget *parent = nullptr);

    void startDetect();
    // Harmless when no check runs.
    void stopDetect();
    bool isDetecting() const { return m_detecting; }

signals:
    void deviceDetectedFlagChanged();

private:
    QLabel *m_label = nullptr;
    bool m_detecting = false;
};

} // namespace KX
