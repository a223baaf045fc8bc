/*
 * Shows the signed-in user's card as a pop-up and lets the nick name, picture and organisation be
 * changed. Each change is a request to PLoginManager whose id is stored; sigLoginUserOk and
 * sigLoginUserError arrive later and are matched against those ids. The nick name and organisation
 * on the card are read from the login manager's info after the reply, not from what the user
 * entered. At first the avatar comes from the cache or, failing that, is the built-in picture
 * until a download replaces it.
 */
#include "usersettingwidget.h"
#include "putranslucency.h"

#include "avatarcachename.h"
#include "downloadstatusdata.h"
#include "globalconfig.h"
#include "imagebudget.h"
#include "klocale.h"
#include "mainwindow.h"
#include "nicksettingdialog.h"
#include "pchangeorgdlg.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "puclickewidget.h"
#include "puengine.h"
#include "roundimglabel.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

namespace KX {
namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
const char kDefaultAvatar[] = ":/Image/Content/Nav/default_avatar.png";
} // namespace

UserSettingWidget::UserSettingWidget(QWidget *parent) : QFrame(parent)
{
    // A popup closes when the user clicks outside it, so the dialogs below are parented to the
    // main window and do not go away with the card.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    PUTranslucency::setTranslucentWindow(this, QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));
    const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();

    // Has no size yet; updateOrgRow gives it the card's size.
    m_background = new QFrame(this);
    m_background->setObjectName(QStringLiteral("UserSettingWidget"));
    m_background->move(0, 0);

    m_avatar = new RoundImgLabel(this);

    auto *nickRow = new QWidget(this);
    nickRow->setGeometry(100, 27, 150, 20);
    auto *nickLayout = new QHBoxLayout(nickRow);
    nickLayout->setContentsMargins(0, 0, 0, 0);
    nickLayout->setSpacing(0);
    m_nickLabel = new QLabel(nickRow);
    m_nickLabel->setObjectName(QStringLiteral("UserSettingNickName"));
    m_nickLabel->setText(info.nick_name);
    m_editButton = new QPushButton(nickRow);
    m_editButton->setObjectName(QStringLiteral("UserSetting_editBtn"));
    m_editButton->setFixedSize(16, 16);
    m_editButton->setCursor(Qt::PointingHandCursor);
    nickLayout->addWidget(m_nickLabel);
    nickLayout->addSpacing(5);
    nickLayout->addWidget(m_editButton);
    nickLayout->addStretch();

    m_accountLabel = new QLabel(info.phone, this);
    m_accountLabel->setObjectName(QStringLiteral("UserSettingAccount"));
    m_accountLabel->move(100, 53);
    m_accountLabel->adjustSize();

    m_uploadButton = new QPushButton(text("IDS_CLICK_TO_MODIFY"), this);
    m_uploadButton->setObjectName(QStringLiteral("UserSettingUploadBtn"));
    m_uploadButton->setFlat(true);
    m_uploadButton->setCursor(Qt::PointingHandCursor);
    m_uploadButton->adjustSize();
    m_uploadButton->move(26, 82);

    auto *spliter = new QFrame(this);
    spliter->setObjectName(QStringLiteral("UserSettingWidgetSpliter"));
    spliter->setGeometry(20, 118, 220, 1);

    m_orgRow = new QWidget(this);
    auto *orgLayout = new QHBoxLayout(m_orgRow);
    orgLayout->setContentsMargins(20, 0, 20, 0);
    orgLayout->setSpacing(0);
    m_orgIcon = new PUClickeWidget(m_orgRow);
    m_orgIcon->setObjectName(QStringLiteral("widgetLikeIcon"));
    m_orgIcon->setFixedSize(20, 20);
    m_orgIcon->setImage(QStringLiteral("://style/svg/Common/icon_me_organization.svg"));
    m_orgIcon->setStyleSheetPainted(false);
    m_orgIcon->setMouseTracking(true);
    m_orgLabel = new QLabel(m_orgRow);
    m_orgLabel->setFixedWidth(152);
    m_orgLabel->setObjectName(QStringLiteral("UserSettingOrgLabel"));
    m_orgButton = new QPushButton(text("IDS_CHANGE"), m_orgRow);
    m_orgButton->setObjectName(QStringLiteral("UserSettingOrgBtn"));
    m_orgButton->setCursor(Qt::PointingHandCursor);
    m_orgButton->setFlat(false);
    orgLayout->addWidget(m_orgIcon);
    orgLayout->addSpacing(6);
    orgLayout->addWidget(m_orgLabel);
    orgLayout->addStretch();
    orgLayout->addWidget(m_orgButton, 0, Qt::AlignRight);

    // Both calls need the widgets made above. updateOrgRow also fixes the card's own size, so it
    // must run even for a user without an organisation.
    initAvatar();
    updateOrgRow();
    // The background covers the whole card and has to stay beneath the other children.
    m_background->lower();

    PLoginManager *login = PLoginManager::getInstance();
    connect(m_editButton, &QPushButton::clicked, this, &UserSettingWidget::onChangeNickClicked);
    connect(m_uploadButton, &QPushButton::clicked, this, &UserSettingWidget::onChangeAvatarClicked);
    connect(login, &PLoginManager::sigLoginUserOk, this, &UserSettingWidget::slotLoginUserOk);
    connect(login, &PLoginManager::sigLoginUserError, this, &UserSettingWidget::slotLoginUserError);
    connect(m_orgButton, &QPushButton::clicked, this, &UserSettingWidget::slotChangeOrg);
    connect(PDownloadManager::getInstance(), &PDownloadManager::sigDownloadStatusChanged, this,
            &UserSettingWidget::onDownloadStatus);
}

UserSettingWidget::~UserSettingWidget() = default;

void UserSettingWidget::initAvatar()
{
    m_avatar->setFixedSize(60, 60);
    m_avatar->setRadius(40, 40);
    const QString url = PLoginManager::getInstance()->getInfo().photo_url;
    // An empty url gives an empty path, which leads to the default picture and no download.
    const QString imagPath = url.isEmpty() ? QString() : PPathManager::getInstance()->joinCachePath(avatarCacheName(url));
    LOG_INFO(QStringLiteral("avatar_url_=%1").arg(url) + QLatin1Char(',') + QStringLiteral("imagPath=%1").arg(imagPath));
    if (!imagPath.isEmpty() && QFile::exists(imagPath)) {
        showAvatarFile(imagPath);
    } else {
        showAvatarFile(QLatin1String(kDefaultAvatar));
        // The default picture stays until onDownloadStatus reports the file. The download is saved
        // under the path checked above, so a card built later can find it in the cache.
        if (!url.isEmpty())
            m_avatarDownloadId = PDownloadManager::getInstance()->downloadFile(url, imagPath, false);
    }
    m_avatar->move(20, 20);
}

void UserSettingWidget::showAvatarFile(const QString &path)
{
    m_shownAvatar = path;
    m_avatar->setImageFile(path);
}

void UserSettingWidget::onDownloadStatus(const WYXHttp::DownloadStatusData &status)
{
    // The download manager is shared, so only a finished and successful status with this card's id
    // counts. The url test covers the case where no download was started.
    if (m_avatarDownloadId.url.isEmpty() || status.id != m_avatarDownloadId || !status.finished || !status.success)
        return;
    showAvatarFile(status.id.file_save_path);
}

void UserSettingWidget::updateOrgRow()
{
    const QString orgName = PLoginManager::getInstance()->getInfo().org_name;
    const bool hasOrg = !orgName.isEmpty();
    if (hasOrg) {
        // The label receives HTML, so the name is escaped; a "<" in it could otherwise be read as
        // the start of a tag. Both values go into one arg call, so a "%2" inside the name is not
        // taken for the colour's place.
        m_orgLabel->setText(text("IDS_ORG") + QStringLiteral(": ")
                            + QStringLiteral("<font style='font-size:12px; color: %2;'>%1</font>")
                                  .arg(orgName.toHtmlEscaped(), PUEngine::getThemeColor(QStringLiteral("#333333"))));
    }
    m_orgIcon->setVisible(hasOrg);
    m_orgLabel->setVisible(hasOrg);
    m_orgButton->setVisible(hasOrg);
    m_orgRow->setVisible(hasOrg);
    // With an organisation the card is 200 high and the row starts at 200 - 20 - 24 = 156, which
    // leaves 20 below it. Without one the card shrinks to 175 and the row is hidden.
    const QSize cardSize(260, hasOrg ? 200 : 175);
    m_orgRow->setGeometry(0, cardSize.height() - 20 - 24, cardSize.width(), 24);
    m_background->setFixedSize(cardSize);
    setFixedSize(cardSize);
}

void UserSettingWidget::showEvent(QShowEvent *event)
{
    // The name may have changed since the card was built, so it is read again at each show.
    m_nickLabel->setText(PLoginManager::getInstance()->getInfo().nick_name);
    QFrame::showEvent(event);
}

void UserSettingWidget::onChangeNickClicked()
{
    if (MainWindow *main = MainWindow::instance()) {
        auto *dialog = new NickSettingDialog(main);
        dialog->setNickName(m_nickLabel->text());
        connect(dialog, &NickSettingDialog::ok, this, &UserSettingWidget::commitNick);
        // The dialog deletes itself on close, so this runs after a cancel as well as after a
        // confirmed name.
        connect(dialog, &QObject::destroyed, this, &QWidget::hide);
        dialog->show();
    }
    hide();
}

void UserSettingWidget::commitNick(QString nick)
{
    // The label keeps the old name until slotLoginUserOk sees this id.
    m_nickRequestId = PLoginManager::getInstance()->requestUpdateNickName(nick);
}

void UserSettingWidget::onChangeAvatarClicked()
{
    QString folder = GlobalConfig::GetInstance().GetUploadOpenDir();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (MainWindow *main = MainWindow::instance()) {
        auto *dialog = new QFileDialog(main, text("IDS_CHOOSE_FILE"), folder);
        dialog->setObjectName(QStringLiteral("UserSettingAvatarDialog"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        connect(dialog, &QFileDialog::fileSelected, this, &UserSettingWidget::uploadAvatar);
        // Brings the card back after a cancelled choice too, because the dialog is deleted on
        // close.
        connect(dialog, &QObject::destroyed, this, &QWidget::show);
        dialog->show();
    }
}

void UserSettingWidget::toast(const QString &message) { ToastWidget::showToast(this, message, 3000); }

void UserSettingWidget::uploadAvatar(QString filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        toast(text("IDS_OPEN_FILE_FAILED"));
        return;
    }
    // Judged by its size before a byte of it is read.
    if (file.size() > kMaxAvatarBytes) {
        toast(text("IDS_FILE_TOO_BIG"));
        return;
    }
    // The decoded image is dropped; only whether it is null matters. It is loaded by path, so the
    // open file is still at its start for readAll below.
    if (KX::loadImageWithinBudget(filePath).isNull()) {
        toast(text("IDS_INVALID_FORMAT"));
        return;
    }
    // Kept for the reply: slotLoginUserOk shows this local file instead of downloading the new
    // picture.
    m_avatarFile = filePath;
    const QByteArray bytes = file.readAll();
    m_avatarUploadRequestId = PLoginManager::getInstance()->uploadAvatar(filePath, bytes);
}

// The dialog is opened on the reply and not here, because PChangeOrgWidget reads the list from the
// login manager when it is built.
void UserSettingWidget::slotChangeOrg() { m_orgListRequestId = PLoginManager::getInstance()->requestOrgList(); }

void UserSettingWidget::slotUpdateOrg(int orgId)
{
    m_orgChangeRequestId = PLoginManager::getInstance()->requestChangeOrg(orgId);
}

void UserSettingWidget::slotLoginUserOk(QUuid id, QVariant)
{
    // A null id would match any stored request id that has not been set yet.
    if (id.isNull())
        return;
    if (id == m_nickRequestId) {
        m_nickLabel->setText(PLoginManager::getInstance()->getInfo().nick_name);
        emit sigNickNameUpdated();
    } else if (id == m_avatarUploadRequestId) {
        showAvatarFile(m_avatarFile);
        emit sigAvatarUpdated(PLoginManager::getInstance()->getInfo().photo_url, m_avatarFile);
    } else if (id == m_orgListRequestId) {
        if (MainWindow *main = MainWindow::instance()) {
            auto *dialog = new PChangeOrgDlg(main);
            connect(dialog, &PChangeOrgDlg::sigOK, this, &UserSettingWidget::slotUpdateOrg);
            dialog->show();
        }
        hide();
    } else if (id == m_orgChangeRequestId) {
        // The organisation name decides the row's visibility and the card's height, so both are
        // worked out again.
        updateOrgRow();
    }
}

void UserSettingWidget::slotLoginUserError(QUuid id, int code, QString msg)
{
    if (id.isNull())
        return;
    // Only failures of the nick name and avatar requests are passed on.
    if (id == m_nickRequestId || id == m_avatarUploadRequestId)
        emit sigUpdateUserInfoError(code, msg);
}

} // namespace KX
