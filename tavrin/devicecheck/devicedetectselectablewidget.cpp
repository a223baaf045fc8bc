/*
 * Puts a question to the user between a running test and its result. onDetectSucceeded() swaps the
 * detect button for two answer buttons and records nothing yet; a click on either stops the test
 * and then reports the outcome to DeviceDetectBase. afterDetectStopped() puts the detect button
 * back. All of them share one layout row, which is emptied and refilled at each swap.
 */
#include "devicedetectselectablewidget.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace KX {

namespace {
// The button has no parent yet; it gets one when it is placed in the row.
QPushButton *makeAnswerButton(const QString &name, const QString &icon, const QString &text)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(13, 13));
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

DeviceDetectSelectableWidget::DeviceDetectSelectableWidget(QWidget *parent) : DeviceDetectBase(parent) {}

QHBoxLayout *DeviceDetectSelectableWidget::buildButtonRow()
{
    if (!button_row_) {
        button_row_ = new QHBoxLayout;
        button_row_->setContentsMargins(0, 0, 0, 0);
        button_row_->addStretch();
        button_row_->addWidget(detect_button_);
        button_row_->addStretch();
    }
    return button_row_;
}

// Made on first use, when the derived object is complete: okButtonText() is pure virtual here, so
// this class's constructor could not call it.
QPushButton *DeviceDetectSelectableWidget::okButton()
{
    if (!ok_button_) {
        ok_button_ = makeAnswerButton(QStringLiteral("DeviceDetectSpeakerWidget_okBtn"),
                                      QStringLiteral(":/Image/Content/Dev/icon_detect_suc"), okButtonText());
        connect(ok_button_, &QPushButton::clicked, this, &DeviceDetectSelectableWidget::slotOkBtnClicked);
    }
    return ok_button_;
}

QPushButton *DeviceDetectSelectableWidget::failButton()
{
    if (!fail_button_) {
        fail_button_ = makeAnswerButton(QStringLiteral("DeviceDetectSpeakerWidget_failBtn"),
                                        QStringLiteral(":/Image/Content/Dev/icon_detect_failed"), failButtonText());
        connect(fail_button_, &QPushButton::clicked, this, &DeviceDetectSelectableWidget::slotFailedClicked);
    }
    return fail_button_;
}

void DeviceDetectSelectableWidget::clearButtonRow()
{
    if (!button_row_)
        return;
    // The buttons stay; only their places go.
    while (QLayoutItem *item = button_row_->takeAt(0))
        delete item;
}

// Leaves out the base version on purpose of order: the result is known only after the click.
// buildButtonRow() fills only a row it creates, so an emptied one is refilled by hand.
void DeviceDetectSelectableWidget::onDetectSucceeded()
{
    showConfirmQuestion();
    detect_button_->hide();
    QPushButton *ok = okButton();
    QPushButton *fail = failButton();
    ok->show();
    fail->show();
    clearButtonRow();
    buildButtonRow();
    button_row_->addStretch(1);
    button_row_->addWidget(ok);
    button_row_->addSpacing(50);
    button_row_->addWidget(fail);
    button_row_->addStretch(1);
    ok->setMinimumWidth(60);
    fail->setMinimumWidth(60);
}

void DeviceDetectSelectableWidget::afterDetectStopped()
{
    DeviceDetectBase::afterDetectStopped();
    clearButtonRow();
    // The answer buttons may not exist yet if no test got as far as the question.
    if (ok_button_)
        ok_button_->hide();
    if (fail_button_)
        fail_button_->hide();
    detect_button_->show();
    buildButtonRow();
    button_row_->addStretch(1);
    button_row_->addWidget(detect_button_);
    button_row_->addStretch(1);
}

void DeviceDetectSelectableWidget::slotOkBtnClicked()
{
    stopDetect();
    // The qualified name matters: a virtual call would land in the override above and ask the
    // question again.
    DeviceDetectBase::onDetectSucceeded();
}

void DeviceDetectSelectableWidget::slotFailedClicked()
{
    stopDetect();
    DeviceDetectBase::onDetectFailed();
}

} // namespace KX
