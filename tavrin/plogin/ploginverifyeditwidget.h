#pragma once

#include <QFrame>

class PLoginEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

// The SMS-code row: a four-digit edit, a clear button, a separator and the fetch button, which
// counts down 60 seconds after each request. The page starts and resets the countdown.
class PLoginVerifyEditWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 60;

    explicit PLoginVerifyEditWidget(QWidget *parent = nullptr);

    PLoginEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *fetchButton() const { return m_pushButtonVerify; }
    QPushButton *clearButton() const { return m_pushButtonClear; }
    QTimer *countdownTimer();
    int remainingSeconds() const { return m_remaining; }

    void startCountdown();
    void resetCountdown();
    void setFetchEnabled(bool enabled);
    void showCountdownStep(bool idle);

signals:
    void sigFetchMsgCode();
    void sigTextChanged(QString txt);
    void sigFocusIn();
    void sigFocusOut();

public slots:
    void slotTextChanged(QString txt);
    void slotTextEdited(QString txt);
    void slotClearBtnClicked();
    void slotFetchMsgCode();
    void slotLineEditFocusIn();
    void slotLineEditFocusOut();
    void slotTimeout();

private:
    void setState(const QString &state);

    QTimer *m_timer = nullptr;
    int m_remaining = kCountdownSeconds;
    QHBoxLayout *m_horizontalLayout = nullptr;
    PLoginEdit *m_lineEdit = nullptr;
    QPushButton *m_pushButtonClear = nullptr;
    QLabel *m_labelSpliter = nullptr;
    QPushButton *m_pushButtonVerify = nullptr;
};
