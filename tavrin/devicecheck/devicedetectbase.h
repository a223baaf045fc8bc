#pragma once

#include <QFrame>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTimer;
class QVBoxLayout;

namespace MultiSdk {
class IZoneFrame;
}

namespace KX {

// One check of the device check page: the device combo, the detect button, the state line and
// the search timer. A kind gives its device operations, its test and its bit of the stored
// check outcome.
class DeviceDetectBase : public QFrame
{
    Q_OBJECT
public:
    // The line under a check that says how its device did.
    class DetectStateWidget : public QFrame
    {
    public:
        explicit DetectStateWidget(QWidget *parent = nullptr);

        void setIconState(const QString &state);
        void setMessageState(const QString &state);

        void showSearching();
        void showNoDevice();
        void showUnDetected();
        void showSucceeded();
        void showFailed();
        void showCustom(const QString &text);

        QLabel *icon() const { return icon_; }
        QLabel *message() const { return message_; }

    private:
        void showLook(const QString &iconState, const QString &messageState, const QString &text);
        void hideIcon();

        QLabel *icon_ = nullptr;
        QSpacerItem *gap_ = nullptr;
        QLabel *message_ = nullptr;
    };

    static constexpr int kSearchIntervalMs = 1000;
    static constexpr int kDetectedMic = 1;
    static constexpr int kDetectedSpeaker = 2;
    static constexpr int kDetectedCamera = 4;

    explicit DeviceDetectBase(QWidget *parent = nullptr);
    ~DeviceDetectBase() override;

    virtual void refreshDevices(int searchIntervalMs);
    virtual void startDetect();
    virtual void stopDetect();

    bool isDetecting() const { return detecting_; }
    QPushButton *detectButton() const { return detect_button_; }
    QComboBox *deviceCombo() const { return device_combo_; }
    DetectStateWidget *stateWidget() const { return state_widget_; }
    QTimer *searchTimer() const { return search_timer_; }

    // The style a hint label takes while a test runs.
    static QString hintStyleSheet();

signals:
    void detectedFlagChanged();

protected slots:
    void onClickDetect();
    void onDeviceChange(QString devName);
    virtual void setCurrentDevice();
    void setNoneDeviceState();
    void setStateIfUnDetected();

protected:
    virtual bool isUnDetected();
    virtual void updateDeviceState();
    virtual void resetDetectState();
    virtual bool beginDeviceTest() = 0;
    virtual void afterDetectStarted();
    virtual void afterDetectStopped();
    virtual void onDetectFailed();
    virtual void showDetectingState();
    virtual void onDetectSucceeded();
    virtual void showIdleState();
    virtual void clearDetectedFlag() = 0;
    virtual void setDetectedFlag() = 0;
    virtual void initConnections();
    virtual bool isDeviceAccepted(QString name);
    virtual int deviceCount() = 0;
    virtual int deviceName(int index, char *buf) = 0;
    virtual void selectDevice(const char *utf8, int length) = 0;
    virtual void endDeviceTest() = 0;
    virtual QString savedDeviceName() = 0;
    virtual void saveDeviceName(QString name) = 0;

    // The detecting state's look, or the idle one.
    void applyDetectButtonState();
    // The rows every check starts with: icon, title, caption and combo.
    void buildHead(QVBoxLayout *column, const QString &iconName, const QString &titleId);
    // The shared half of the kinds' bit operations.
    void clearFlagBit(int bit);
    void setFlagBit(int bit);
    bool isFlagBitClear(int bit) const;

    static MultiSdk::IZoneFrame *zone();
    static QString text(const char *id);

    bool detecting_ = false;
    bool refreshing_ = false;
    QLabel *hint_label_ = nullptr;
    QPushButton *detect_button_ = nullptr;
    QComboBox *device_combo_ = nullptr;
    DetectStateWidget *state_widget_ = nullptr;
    QTimer *search_timer_ = nullptr;
};

} // namespace KX
