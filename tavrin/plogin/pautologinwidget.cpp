/*
 * Runs an unattended sign-in and shows its progress. start() keeps the credentials, picks an
 * avatar and sends a token request, or a password request when there is no token. Results arrive
 * through signals of the login manager and are matched by request id against the two ids kept
 * here. A failed token falls back to the stored password; a failed password either offers a retry
 * or is reported through sigAutoLoginError. setOnState() switches the text, spinner and retry
 * button together.
 */
#include "pautologinwidget.h"

#include "globalconfig.h"
#include "klocale.h"
#include "lottieview.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "puengine.h"
#include "roundimglabel.h"
#include "wyxlog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
QString tr_id(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
const QString kDefaultAvatar = QStringLiteral(":/Image/Login/icon_login_avatar.png");
} // namespace

PAutoLoginWidget::PAutoLoginWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PAutoLoginWidget"));
    resize(375, 434);
    setWindowTitle(QStringLiteral("PAutoLoginWidget"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addSpacerItem(new QSpacerItem(20, 115, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_avatarLayout = new QHBoxLayout;
    m_avatarLayout->setObjectName(QStringLiteral("horizontalLayoutAvator"));
    m_avatarLayout->setSpacing(6);
    layout->addLayout(m_avatarLayout);
    layout->addSpacerItem(new QSpacerItem(13, 13, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_stateLayout = new QHBoxLayout;
    m_stateLayout->setObjectName(QStringLiteral("horizontalLayoutLoginState"));
    m_stateLayout->setSpacing(0);
    layout->addLayout(m_stateLayout);
    layout->addSpacerItem(new QSpacerItem(20, 60, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto *retryLine = new QHBoxLayout;
    retryLine->setObjectName(QStringLiteral("horizontalLayout_2"));
    retryLine->setSpacing(6);
    retryLine->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_retryButton = new QPushButton(this);
    m_retryButton->setMinimumSize(100, 32);
    m_retryButton->setMaximumSize(100, 32);
    retryLine->addWidget(m_retryButton);
    retryLine->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(retryLine);
    layout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_avatar = new KX::RoundImgLabel(this);
    // The radius is half of the 100 pixel side, which rounds the square into a circle.
    m_avatar->setRadius(50, 50);
    m_avatar->setFixedSize(100, 100);
    m_avatar->setBorder(QColor(PUEngine::getThemeColor(QStringLiteral("#CCCCCC"))), 1);
    m_avatarLayout->addStretch();
    m_avatarLayout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_avatarLayout->addStretch();

    m_stateText = new QLabel(this);
    m_stateText->setObjectName(QStringLiteral("AutoLoginWindow_msg"));
    m_stateText->setProperty("state", QStringLiteral("logining"));
    m_stateText->setText(tr_id("IDS_LOGINNING_V2"));
    m_stateText->setMinimumWidth(42);
    m_stateText->setFixedHeight(20);
    m_stateText->setAlignment(Qt::AlignCenter);

    m_spinner = new KX::LottieView(QStringLiteral(":/Image/Login/logining.json"), KX::LottieView::AutoPlay, this);
    m_spinner->setFixedSize(20, 20);
    // Kept as a member because setOnState() resizes it; once added below, the layout owns it.
    m_spinnerSpacer = new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Preferred);

    m_stateLayout->addStretch();
    m_stateLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_stateLayout->addSpacerItem(m_spinnerSpacer);
    m_stateLayout->addWidget(m_stateText, 0, Qt::AlignHCenter);
    m_stateLayout->addStretch();

    m_retryButton->setObjectName(QStringLiteral("CommonBtn1"));
    m_retryButton->setText(tr_id("IDS_RETRY"));
    m_retryButton->hide();
    // A retry repeats the whole sequence, so a stored token is tried again before the password.
    // The arguments refer to the members that start() assigns to, which is harmless
    // self-assignment for QString and int.
    connect(m_retryButton, &QPushButton::clicked, this, [this] { start(m_account, m_password, m_flag, m_token); });

    PLoginManager *manager = PLoginManager::getInstance();
    connect(manager, &PLoginManager::sigLoginUserOk, this, &PAutoLoginWidget::slotLoginUserOk);
    connect(manager, &PLoginManager::sigLoginUserError, this, &PAutoLoginWidget::slotLoginUserError);
}

// Finds the cached picture whose file name contains the avatar key, matching case. Files are
// visited in name order without regard to case and the first match wins: for key "ab1",
// "ab1_a.png" is taken before "ab1_b.png". An empty result makes start() use the default picture.
QString PAutoLoginWidget::findAvatarFile() const
{
    const QString key = KX::GlobalConfig::GetInstance().GetAvatar();
    // Has to come before the search: every string contains the empty string, so an empty key would
    // match the first file in the cache.
    if (key.isEmpty())
        return QString();
    const QDir cache(PPathManager::getInstance()->getCachePath());
    if (!cache.exists())
        return QString();
    const QFileInfoList files = cache.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        if (file.fileName().contains(key, Qt::CaseSensitive))
            return file.absoluteFilePath();
    }
    return QString();
}

void PAutoLoginWidget::start(const QString &account, const QString &password, int flag, const QString &token)
{
    // Done before the request goes out, so a retry hides its button and shows the spinner again
    // while the new attempt runs.
    setOnState(LoggingIn);
    m_account = account;
    m_password = password;
    m_flag = flag;
    m_token = token;

    const QString found = findAvatarFile();
    m_avatarFile = found.isEmpty() ? kDefaultAvatar : found;
    m_avatar->setImageFile(m_avatarFile);

    // The id is stored only after the call returns, and the result slots compare against it, so a
    // result can be matched only if it is delivered after that.
    if (m_token.isEmpty())
        loginByPassword();
    else
        m_tokenLoginId = PLoginManager::getInstance()->loginByToken(m_account, m_token);
}

void PAutoLoginWidget::loginByPassword()
{
    // The last argument is true for flag 2 alone; a flag of 0 or 1 gives false.
    m_passwordLoginId = PLoginManager::getInstance()->loginByPassword(m_account, m_password, m_flag == 2);
}

void PAutoLoginWidget::setOnState(LoginState state)
{
    // Logged before the assignment so that the line holds both the old and the new state.
    LOG_INFO(QStringLiteral("m_status=%1").arg(m_state) + QLatin1Char(',') + QStringLiteral("state=%1").arg(state));
    m_state = state;
    switch (state) {
    case LoggingIn:
        m_retryButton->hide();
        m_stateText->setText(tr_id("IDS_LOGINNING_V2"));
        m_stateText->adjustSize();
        m_spinnerSpacer->changeSize(10, 10, QSizePolicy::Minimum, QSizePolicy::Minimum);
        m_spinner->show();
        break;
    case NetworkFailed:
        m_retryButton->show();
        m_stateText->setText(tr_id("IDS_NET_ERROR"));
        m_stateText->adjustSize();
        m_spinner->hide();
        // Collapses the gap along with the hidden spinner; otherwise 10 spare pixels would push
        // the error text off centre.
        m_spinnerSpacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        break;
    }
    // changeSize() does not tell the layout about the new size, so the cached geometry has to be
    // dropped here.
    m_stateLayout->invalidate();
}

// An id that is null is refused first, because the stored ids are null while no request is pending
// and would compare equal. Results of requests made elsewhere match neither id and are ignored.
// Both ids are cleared before the signal, so a repeated result is not announced twice.
void PAutoLoginWidget::slotLoginUserOk(QUuid id, QVariant value)
{
    Q_UNUSED(value)
    if (id.isNull())
        return;
    if (id == m_tokenLoginId || id == m_passwordLoginId) {
        m_tokenLoginId = QUuid();
        m_passwordLoginId = QUuid();
        emit sigAutoLoginOk();
    }
}

// Only a failure of one of this page's own pending requests counts. Each id is cleared before
// anything else happens, so a new attempt begun by a receiver of the signal keeps its own id.
void PAutoLoginWidget::slotLoginUserError(QUuid id, int code, QString msg)
{
    if (id.isNull())
        return;
    if (id == m_passwordLoginId) {
        m_passwordLoginId = QUuid();
        // Codes of 0 and below count as a connection failure and show the retry button; a code
        // such as 5 is passed on as an error with its message.
        if (code < 1)
            setOnState(NetworkFailed);
        else
            emit sigAutoLoginError(msg);
    } else if (id == m_tokenLoginId) {
        m_tokenLoginId = QUuid();
        // The token's error code and message are dropped whatever they were. With a stored
        // password the second request starts and the page stays in its logging-in state; without
        // one the error goes out with empty details.
        if (m_password.isEmpty())
            emit sigAutoLoginError(QString());
        else
            loginByPassword();
    }
}
