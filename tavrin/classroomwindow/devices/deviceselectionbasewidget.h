#pragma once

#include <QFrame>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace MultiSdk {
class IZoneFrame;
}

namespace KX {

class CustomRoundedProgressBar;

// One row of the device pop-up for a sound device: the list, the volume and a test with its level
// meter. What the device is (microphone or speaker) is the derived class's.
class DeviceSelectionBaseWidget : public QFrame
{
    Q_OBJECT
public:
    // iconName: the icon label's object name; nameId: the string-table id of the row's title.
    DeviceSelectionBaseWidget(const QString &iconName, const QString &nameId, QWidget *parent = nullptr);

    QComboBox *deviceList() const { return m_combox; }
    QSlider *volumeSlider() const { return m_slider; }
    QLabel *percentLabel() const { return m_percentLabel; }
    QPushButton *testButton() const { return m_testButton; }
    CustomRoundedProgressBar *levelBar() const { return m_levelBar; }
    QTimer *levelTimer() const { return m_levelTimer; }

public slots:
    virtual void updateLevel() = 0;
    virtual void refreshDevices() = 0;
    virtual void onVolumeChanged(int value) = 0;
    virtual void onDeviceChanged(QString name) = 0;
    virtual void startTest();
    virtual void stopTest();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    static MultiSdk::IZoneFrame *zoneFrame();
    static QString text(const char *id);
    // Refills the list from count and name(index) (index -1: the device in use); the saved
    // device is made current and handed to select, else the device in use is shown.
    // Returns whether there are devices.
    bool fillList(int count, const std::function<int(int, char *)> &name, const QString &saved,
                  const std::function<void(const QByteArray &)> &select);
    void showVolume(int volume);
    void setPercent(int value);
    // The engine's test started (0) or not.
    void testStarted(int result);

    bool m_refreshing = false;

private:
    QComboBox *m_combox = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_percentLabel = nullptr;
    QPushButton *m_testButton = nullptr;
    CustomRoundedProgressBar *m_levelBar = nullptr;
    QTimer *m_levelTimer = nullptr;
};

} // namespace KX
