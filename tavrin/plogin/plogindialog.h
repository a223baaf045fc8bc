#pragma once

#include "pucontentdialog.h"

class PLoginWidget;

// The sign-in window: shown at start-up and after a logout; it closes once a sign-in succeeds
// and says so (the session flow then opens the main window).
class PLoginDialog : public PUContentDialog
{
    Q_OBJECT
public:
    explicit PLoginDialog(QWidget *parent = nullptr);
    ~PLoginDialog() override;

    // Signs in with the stored record, if there is one.
    void startAutoLogin();
    // After a logout: the signed-out phone and the reason; no automatic sign-in follows.
    void setLogoutInfo(const QString &reason);
    void centerToParent() override;

    PLoginWidget *loginWidget() const { return m_loginWidget; }

signals:
    void sigLoginSucceeded();

private slots:
    void onInstanceMessage(const QString &message);
    void onLoginSucceed();

private:
    PLoginWidget *m_loginWidget = nullptr;
};
