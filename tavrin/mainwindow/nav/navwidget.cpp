/*
 * Builds the navigation strip and turns clicks on it into signals for the main window. A button
 * click runs through onNavClicked, which updates the checked state, emits the choice and, for the
 * setting button, opens the popup menu. The avatar comes from the cache folder or is downloaded,
 * and a finished download is matched by URL before it is shown and its name saved. The menu and
 * the user card are windows without a parent, held by guarded pointers and released in the
 * destructor.
 */
#include "navwidget.h"

#include "avatarcachename.h"
#include "downloadstatusdata.h"
#include "globalconfig.h"
#include "klocale.h"
#include "mainwindowscalingsupport.h"
#include "navmenuwidget.h"
#include "pcoursecategorylist.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "psignalmiddleware.h"
#include "puengine.h"
#include "puicontexthbutton.h"
#include "puutils.h"
#include "pversion.h"
#include "roundimglabel.h"
#include "serverconfig.h"
#include "toastwidget.h"
#include "usersettingwidget.h"
#include "wyxlog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {
namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

struct NavEntry
{
    const char *textId;
    const char *icon;
};
// Indexed directly by NavType, so the order here must follow the enum values 0 to 4; a new entry
// needs both places changed together.
const NavEntry kEntries[] = {
    {"IDS_MY_COURSE", "://image_svg_invariable/icon_menu_homepage_normal.svg"},
    {"IDS_MY_CLASS", "://image_svg_invariable/icon_menu_class_normal.svg"},
    {"IDS_MY_CLOUD_DISK", "://image_svg_invariable/icon_menu_icloud_normal.svg"},
    {"IDS_DEVICE_DETECT", "://image_svg_invariable/icon_menu_equipment_normal.svg"},
    {"IDS_SOFTWARE_SETTING", "://image_svg_invariable/icon_menu_setting_normal.svg"},
};
} // namespace

NavWidget::NavWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("NavWidget"));
    setFixedWidth(MainWindowScalingSupport::navWidth());
    setMinimumHeight(MainWindowScalingSupport::mainWindowSize().height() - 10);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignCenter);
    outer->addLayout(column);

    m_avatar = new RoundImgLabel(this);
    // A radius of 30 on a 60 by 60 label makes the picture a full circle.
    m_avatar->setRadius(30, 30);
    m_avatar->setFixedSize(60, 60);
    m_avatar->setBorder(QColor(PUEngine::getThemeColor(QStringLiteral("#F0F0F0"))), 1);
    m_avatar->setCursor(Qt::PointingHandCursor);

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("NavWidget_nameLabel"));
    m_nameLabel->setText(PLoginManager::getInstance()->getInfo().nick_name);

    column->addSpacing(42);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(m_nameLabel, 0, Qt::AlignHCenter);
    column->addSpacing(40);
    for (int id = NAV_COURSE; id <= NAV_SETTING; ++id) {
        auto *button = new PUIconTextHButton(8, text(kEntries[id].textId), QLatin1String(kEntries[id].icon));
        button->setParent(this);
        m_buttons.insert(id, button);
    }
    // The id set here is what sigClicked later carries to onNavClicked, so it must equal the map
    // key.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        PUIconTextHButton *button = it.value();
        button->setId(it.key());
        button->setFixedSize(130, 30);
        connect(button, &PUClickedWidget::sigClicked, this, &NavWidget::onNavClicked);
        button->setHandCursor(true);
    }
    // The setting button is left out of this loop and added after the stretch, which pins it to
    // the bottom of the column.
    for (int id = NAV_COURSE; id <= NAV_DEVICE_DETECT; ++id) {
        column->addWidget(m_buttons.value(id), 0, Qt::AlignHCenter);
        column->addSpacing(6);
    }
    column->addStretch(1);
    column->addWidget(m_buttons.value(NAV_SETTING), 0, Qt::AlignHCenter);
    column->addSpacing(20);

    connect(m_avatar, &ClickableLabel::clicked, this, &NavWidget::createUserSetting);
    connect(PCourseManager::getInstance(), &PCourseManager::sigCourseListChanged, this, [this] {
        // The list pointer may be null, which counts as zero courses.
        const QSharedPointer<PCourseCategoryList> future = PCourseManager::getInstance()->getFutureCourseList();
        m_buttons.value(NAV_COURSE)->setBadgeCount(future ? future->getTotalCount() : 0);
    });
    connect(PDownloadManager::getInstance(), &PDownloadManager::sigDownloadStatusChanged, this,
            &NavWidget::onDownloadStatus);
    connect(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal, this,
            [this](int signalId, QVariant value) {
                // QVariant::toInt yields 0 for a value it cannot convert.
                if (signalId == 4)
                    m_buttons.value(NAV_MY_CLASS)->setBadgeCount(value.toInt());
            });

    // This runs after the download signal is connected, so the result of a download started here
    // reaches onDownloadStatus.
    SetUserAvatar();
    updateDeviceDetectDot();
    createMenu();

    // Only checks the first button: the main window connects btnClicked after the bar is built.
    PUIconTextHButton *first = m_buttons.value(NAV_COURSE);
    // The emit passes through onNavClicked, so the buttons must already be in the map, with ids
    // set and the signal connected.
    emit first->sigClicked(first->id());
    first->setChecked(true);

    m_versionLabel = new QLabel(this);
    m_versionLabel->setText(versionText(ServerConfig::GetInstance()));
    m_versionLabel->setFixedSize(80, 20);
    m_versionLabel->setStyleSheet(
        QStringLiteral("QLabel{color:%1;font-size: 14px;}").arg(PUEngine::getThemeColor(QStringLiteral("#3D3D3D"))));
}

NavWidget::~NavWidget()
{
    // The menu has no parent widget, so nothing else in this class frees it; the guarded pointer
    // is null if it has already gone.
    if (m_menu)
        m_menu->deleteLater();
    // Deleting null is harmless, which covers a user card that was never opened.
    delete m_userSetting.data();
}

NavMenuWidget *NavWidget::menu() const { return m_menu.data(); }

UserSettingWidget *NavWidget::userSetting() const { return m_userSetting.data(); }

void NavWidget::setNickName(const QString &name) { m_nameLabel->setText(name); }

QString NavWidget::nickName() const { return m_nameLabel->text(); }

QString NavWidget::versionText(const ServerConfig &config)
{
    // The PD environment shows no version text; any other gives the upper-cased environment name,
    // a space and the version, so "test" starts the text with "TEST ".
    if (config.GetEnv() == ServerConfig::PD)
        return QString();
    return config.GetEnvName().toUpper() + QLatin1Char(' ') + PVersion::current().toFullString();
}

void NavWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The label belongs to no layout and has to be moved by hand. It is created last in the
    // constructor, hence the null check.
    if (m_versionLabel)
        m_versionLabel->move(x() + (width() - m_versionLabel->width()) / 2,
                             y() + height() - m_versionLabel->height() - 4);
}

void NavWidget::onNavClicked(PUClickedWidget::ID id)
{
    // Setting opens a menu rather than a page, so the current page's button stays checked beside
    // it. Any other choice clears all the checks first.
    if (id.id != NAV_SETTING) {
        for (PUIconTextHButton *button : qAsConst(m_buttons))
            button->setChecked(false);
    }
    // The map returns null for an id without a button, and then no choice is reported.
    PUIconTextHButton *button = m_buttons.value(id.id);
    if (!button)
        return;
    button->setChecked(true);
    emit btnClicked(id.id);
    if (id.id == NAV_SETTING) {
        if (!m_menu)
            createMenu();
        QPoint at = PUUtils::mapToScreen(this, button->pos());
        // The menu opens 10 pixels right of the button and 79 above its top. With a 114 pixel
        // frame it ends 35 below that top, which is 5 below the 30 pixel button.
        at += QPoint(button->width() + 10, -79);
        m_menu->move(at);
        m_menu->show();
    }
}

// With a cached file the picture is set at once. Otherwise a download starts, m_avatarPath stays
// as it was, and showAvatar draws the default picture if that is empty; the real one follows from
// OnDownloadAvatarSucceed.
void NavWidget::SetUserAvatar()
{
    m_avatarUrl = PLoginManager::getInstance()->getInfo().photo_url;
    if (!m_avatarUrl.isEmpty()) {
        const QString file = PPathManager::getInstance()->joinCachePath(avatarCacheName(m_avatarUrl));
        if (QFile::exists(file))
            setAvatarPath(file);
        else
            downloadAvatar(m_avatarUrl);
    }
    LOG_INFO(QStringLiteral("avatar_local_path_=%1").arg(m_avatarPath));
    showAvatar();
}

void NavWidget::showAvatar()
{
    // A user without a picture (or before it has arrived) gets the default one, as on the user
    // card, not an empty circle.
    m_avatar->setImageFile(m_avatarPath.isEmpty() ? QStringLiteral(":/Image/Content/Nav/default_avatar.png") : m_avatarPath);
}

void NavWidget::downloadAvatar(const QString &url)
{
    const QString file = PPathManager::getInstance()->joinCachePath(avatarCacheName(url));
    // Only the latest download is remembered, so when a newer one has a different URL, the result
    // of the older one is ignored.
    m_avatarDownloadId = PDownloadManager::getInstance()->downloadFile(url, file, false);
}

void NavWidget::onDownloadStatus(const WYXHttp::DownloadStatusData &status)
{
    // The manager reports other downloads through the same signal, so the URL must match. The
    // empty check stops a status without a URL from matching before an avatar download has been
    // requested.
    if (!status.finished || m_avatarDownloadId.url.isEmpty() || status.id.url != m_avatarDownloadId.url)
        return;
    if (status.success)
        OnDownloadAvatarSucceed(status.id.file_save_path);
    else
        ToastWidget::showToast(parentWidget() ? parentWidget() : this, text("IDS_AVATAR_DOWNLOAD_FAILED"), 3000);
}

void NavWidget::OnDownloadAvatarSucceed(QString avatar_local_path)
{
    LOG_INFO(QStringLiteral("avatar_local_path=%1").arg(avatar_local_path));
    setAvatarPath(avatar_local_path);
    showAvatar();
}

void NavWidget::setAvatarPath(const QString &path)
{
    LOG_INFO(QStringLiteral("avatarPath=%1").arg(path));
    m_avatarPath = path;
    // For "avatar_12.png" the setting becomes "12"; a path that yields no name leaves the saved
    // setting unchanged.
    const QString name = avatarSettingName(path);
    if (!name.isEmpty())
        GlobalConfig::GetInstance().SetAvatar(name);
}

// Works as a toggle: a click on the avatar hides a visible card and otherwise places and shows it.
void NavWidget::createUserSetting()
{
    // The connections are made only when the card is created; making them on each click would
    // repeat the toasts.
    if (!m_userSetting) {
        m_userSetting = new UserSettingWidget(nullptr);
        connect(m_userSetting, &UserSettingWidget::sigNickNameUpdated, this, [this] {
            ToastWidget::showToast(window(), text("IDS_NICK_NAME_UPDATE_SUCCEED"), 3000);
            // The signal only says that the name changed; the text itself is read again from the
            // login manager.
            m_nameLabel->setText(PLoginManager::getInstance()->getInfo().nick_name);
        });
        connect(m_userSetting, &UserSettingWidget::sigUpdateUserInfoError, this,
                [this](int, QString msg) { ToastWidget::showToast(window(), msg, 3000); });
        connect(m_userSetting, &UserSettingWidget::sigAvatarUpdated, this, [this](QString url, QString filePath) {
            ToastWidget::showToast(window(), text("IDS_AVATAR_UPDATE_SUCCEED"), 3000);
            LOG_INFO(QStringLiteral("url=%1").arg(url) + QLatin1Char(',') + QStringLiteral("path=%1").arg(filePath));
            // The local file is shown at once. The download that follows fills the cache and, when
            // it succeeds, updates m_avatarPath and the saved setting.
            m_avatar->setImageFile(filePath);
            downloadAvatar(url);
        });
    }
    if (m_userSetting->isVisible()) {
        m_userSetting->hide();
        return;
    }
    // The avatar is a direct child of this widget, so its x and width are already in the
    // coordinates mapToScreen is given; the card starts 16 pixels right of it.
    m_userSetting->move(PUUtils::mapToScreen(this, QPoint(m_avatar->x() + m_avatar->width() + 16, 41)));
    m_userSetting->hide();
    m_userSetting->show();
}

void NavWidget::createMenu()
{
    m_menu = new NavMenuWidget(nullptr);
    // Qt::Popup makes a click outside close the menu, which ends in sigCloseMenu.
    m_menu->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_menu->hide();
    const auto relay = [this](QPushButton *button, void (NavWidget::*signal)()) {
        connect(button, &QPushButton::clicked, this, [this, signal] {
            // Closing comes before the signal, so the popup is gone, and the setting button
            // unchecked, by the time the main window reacts, even if it opens a dialog.
            if (m_menu)
                m_menu->close();
            emit(this->*signal)();
        });
    };
    relay(m_menu->systemSettingButton(), &NavWidget::menuSystemSettingBtnClicked);
    relay(m_menu->quitButton(), &NavWidget::menuLogoutBtnClicked);
    relay(m_menu->aboutButton(), &NavWidget::menuAboutBtnClicked);
    // onNavClicked checks the setting button when the menu opens; this is the matching uncheck for
    // each way of closing it.
    connect(m_menu, &NavMenuWidget::sigCloseMenu, this, [this] { m_buttons.value(NAV_SETTING)->setChecked(false); });
}

void NavWidget::updateDeviceDetectDot()
{
    // The dot is hidden only for the flag value 7. It is evaluated at construction and again on
    // onDeviceDetectedFlagChanged, so a changed flag needs that slot to be called.
    m_buttons.value(NAV_DEVICE_DETECT)->setShowDot(GlobalConfig::GetInstance().GetDeviceDetectedFlag() != 7);
}

void NavWidget::onDeviceDetectedFlagChanged() { updateDeviceDetectDot(); }

} // namespace KX
