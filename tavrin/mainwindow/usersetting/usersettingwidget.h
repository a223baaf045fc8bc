/*
 * Declares an account card that sends requests and later has to recognise the answers. Private
 * slots start the work, and QUuid members keep one request id per kind, so that slotLoginUserOk
 * and slotLoginUserError, which both receive an id, can tell the card's own replies from others.
 * Results leave the card through its three signals, while the const getters expose the child
 * widgets and the avatar state.
 */
#pragma once

#include "downloadstatusdata.h"
#include "http_wyx/wyxhttpcommon.h"

#include <QFrame>
#include <QUuid>
#include <QVariant>

class PUClickeWidget;
class QLabel;
class QPushButton;

namespace KX {

// Declared inside KX, unlike the classes above; moved out of the namespace it would name a
// different type and m_avatar would no longer fit.
class RoundImgLabel;

// The card beside the navigation bar's avatar: avatar, nick name, account and organisation, with
// the avatar upload, the nick-name dialog and the organisation switch. Requests go through the
// login manager; the card acts only on the replies whose ids it kept.
class UserSettingWidget : public QFrame
{
    Q_OBJECT
public:
    // The product is 2,097,152 and is computed as int before it widens to qint64; a factor of 2048
    // in place of 2 would overflow int.
    static constexpr qint64 kMaxAvatarBytes = 2 * 1024 * 1024;

    explicit UserSettingWidget(QWidget *parent = nullptr);
    ~UserSettingWidget() override;

    RoundImgLabel *avatar() const { return m_avatar; }
    QLabel *nickLabel() const { return m_nickLabel; }
    QLabel *accountLabel() const { return m_accountLabel; }
    QLabel *orgLabel() const { return m_orgLabel; }
    QPushButton *orgButton() const { return m_orgButton; }
    QPushButton *editButton() const { return m_editButton; }
    QPushButton *uploadButton() const { return m_uploadButton; }
    QFrame *background() const { return m_background; }
    WYXHttp::PDownloadId avatarDownloadId() const { return m_avatarDownloadId; }
    QString shownAvatar() const { return m_shownAvatar; }

signals:
    void sigNickNameUpdated();
    void sigUpdateUserInfoError(int code, QString msg);
    void sigAvatarUpdated(QString url, QString filePath);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onChangeNickClicked();
    void commitNick(QString nick);
    void onChangeAvatarClicked();
    void uploadAvatar(QString filePath);
    void slotChangeOrg();
    void slotUpdateOrg(int orgId);
    void slotLoginUserOk(QUuid id, QVariant);
    void slotLoginUserError(QUuid id, int code, QString msg);

private:
    void initAvatar();
    void updateOrgRow();
    void showAvatarFile(const QString &path);
    void onDownloadStatus(const WYXHttp::DownloadStatusData &status);
    void toast(const QString &textId);

    QFrame *m_background = nullptr;
    RoundImgLabel *m_avatar = nullptr;
    QLabel *m_nickLabel = nullptr;
    QPushButton *m_editButton = nullptr;
    QLabel *m_accountLabel = nullptr;
    QPushButton *m_uploadButton = nullptr;
    QWidget *m_orgRow = nullptr;
    WYXHttp::PDownloadId m_avatarDownloadId;
    PUClickeWidget *m_orgIcon = nullptr;
    QLabel *m_orgLabel = nullptr;
    QPushButton *m_orgButton = nullptr;
    // A default QUuid is null, so these ids match no real reply until a request has stored its
    // own.
    QUuid m_nickRequestId;
    QUuid m_orgListRequestId;
    QUuid m_orgChangeRequestId;
    QString m_avatarFile;
    QUuid m_avatarUploadRequestId;
    QString m_shownAvatar;
};

} // namespace KX
