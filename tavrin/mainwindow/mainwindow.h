#pragma once

#include "pudialog.h"

namespace KX {

// The main window after sign-in. After a logout its close brings back the login dialog.
class MainWindow : public PUDialog
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    bool isLoggedOut() const { return m_loggedOut; }
    QString logoutDetail() const { return m_logoutDetail; }

public slots:
    // The session ended: close and keep the reason to show.
    void doLogout(QString detail);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onInstanceMessage(const QString &message);
    void onPublicSignal(int signalId, const QVariant &value);
    void onForceLogout();

private:
    bool m_loggedOut = false;
    QString m_logoutDetail;
    bool m_loginReopened = false;
};

} // namespace KX
