#pragma once

#include "http_wyx/wyxhttpcommon.h"
#include "puclickedwidget.h"

#include <QFrame>
#include <QMap>
#include <QPointer>

class QLabel;
class PUIconTextHButton;

namespace WYXHttp {
struct DownloadStatusData;
}

namespace KX {

class NavMenuWidget;
class RoundImgLabel;
class ServerConfig;
class UserSettingWidget;

// The strip on the left of the main window: avatar, nick name, the navigation buttons with their
// badges and the device-check dot, the version text, the user settings card and the settings menu.
// It only reports choices; the main window acts on them.
class NavWidget : public QFrame
{
    Q_OBJECT
public:
    enum NavType { NAV_COURSE = 0, NAV_MY_CLASS = 1, NAV_CLOUD_DISK = 2, NAV_DEVICE_DETECT = 3, NAV_SETTING = 4 };

    explicit NavWidget(QWidget *parent = nullptr);
    ~NavWidget() override;

    void setNickName(const QString &name);
    QString nickName() const;
    static QString versionText(const ServerConfig &config);

    PUIconTextHButton *button(int id) const { return m_buttons.value(id); }
    NavMenuWidget *menu() const;
    UserSettingWidget *userSetting() const;
    RoundImgLabel *avatar() const { return m_avatar; }
    QLabel *versionLabel() const { return m_versionLabel; }
    QString avatarPath() const { return m_avatarPath; }
    WYXHttp::PDownloadId avatarDownloadId() const { return m_avatarDownloadId; }

public slots:
    void onDeviceDetectedFlagChanged();

signals:
    void btnClicked(int nav_type);
    void menuAboutBtnClicked();
    void menuLogoutBtnClicked();
    void menuSystemSettingBtnClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onNavClicked(PUClickedWidget::ID id);
    void OnDownloadAvatarSucceed(QString avatar_local_path);

private:
    void SetUserAvatar();
    void setAvatarPath(const QString &path);
    void downloadAvatar(const QString &url);
    void onDownloadStatus(const WYXHttp::DownloadStatusData &status);
    void createUserSetting();
    void createMenu();
    void updateDeviceDetectDot();
    void showAvatar();

    RoundImgLabel *m_avatar = nullptr;
    QLabel *m_nameLabel = nullptr;
    QMap<int, PUIconTextHButton *> m_buttons;
    QString m_avatarPath;
    QString m_avatarUrl;
    QPointer<NavMenuWidget> m_menu;
    QPointer<UserSettingWidget> m_userSetting;
    WYXHttp::PDownloadId m_avatarDownloadId;
    QLabel *m_versionLabel = nullptr;
};

} // namespace KX
