#pragma once

#include "devicedetectbase.h"

class QHBoxLayout;

namespace KX {

// A check whose test ends with the user's answer: while it runs, OK and fail buttons take the
// detect button's place.
class DeviceDetectSelectableWidget : public DeviceDetectBase
{
    Q_OBJECT
public:
    explicit DeviceDetectSelectableWidget(QWidget *parent = nullptr);

    virtual QPushButton *okButton();
    virtual QPushButton *failButton();

protected:
    virtual QString okButtonText() = 0;
    virtual QString failButtonText() = 0;
    virtual void showConfirmQuestion() = 0;

    void onDetectSucceeded() override;
    void afterDetectStopped() override;

    // The row under the state line; holds the detect button until a test asks its question.
    QHBoxLayout *buildButtonRow();

private slots:
    void slotOkBtnClicked();
    void slotFailedClicked();

private:
    void clearButtonRow();

    QHBoxLayout *button_row_ = nullptr;
    QPushButton *ok_button_ = nullptr;
    QPushButton *fail_button_ = nullptr;
};

} // namespace KX
