#pragma once

#include <QUuid>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;
class QSpacerItem;
class QHBoxLayout;

namespace KX {
class LottieView;
class RoundImgLabel;
} // namespace KX

// Signs in without input from what the last sign-in stored: the token first, then the password.
// Shows the avatar and a spinner, and a retry button when the service cannot be reached.
class PAutoLoginWidget : public QWidget
{
    Q_OBJECT
public:
    enum LoginState { LoggingIn = 0, NetworkFailed = 1 };

    explicit PAutoLoginWidget(QWidget *parent = nullptr);

    // flag is the stored password's form; 2 means it already is its hex MD5.
    void start(const QString &account, const QString &password, int flag, const QString &token);
    void setOnState(LoginState state);
    LoginState state() const { return m_state; }

    QPushButton *retryButton() const { return m_retryButton; }
    QLabel *stateLabel() const { return m_stateText; }
    KX::LottieView *spinner() const { return m_spinner; }
    QString avatarFile() const { return m_avatarFile; }

signals:
    void sigAutoLoginOk();
    void sigAutoLoginError(QString details);

public slots:
    void slotLoginUserOk(QUuid id, QVariant value);
    void slotLoginUserError(QUuid id, int code, QString msg);

private:
    void loginByPassword();
    QString findAvatarFile() const;

    QHBoxLayout *m_avatarLayout = nullptr;
    QHBoxLayout *m_stateLayout = nullptr;
    QPushButton *m_retryButton = nullptr;
    QString m_account;
    QString m_token;
    KX::RoundImgLabel *m_avatar = nullptr;
    QLabel *m_stateText = nullptr;
    KX::LottieView *m_spinner = nullptr;
    QSpacerItem *m_spinnerSpacer = nullptr;
    LoginState m_state = LoggingIn;
    QString m_password;
    int m_flag = 0;
    QUuid m_tokenLoginId;
    QUuid m_passwordLoginId;
    QString m_avatarFile;
};
