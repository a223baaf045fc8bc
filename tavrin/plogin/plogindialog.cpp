/*
 * Hosts the login widget in a fixed-size window and links it to the rest of the application.
 * Stored sign-ins and logout details are handed down to the widget, and its success signal comes
 * back up, closes the window and is sent on. A message from the single-instance guard brings the
 * window to the front.
 */
#include "plogindialog.h"

#include "klocale.h"
#include "ploginmanager.h"
#include "ploginwidget.h"
#include "puutils.h"
#include "singleapplication.h"
#include "wyxlog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>

PLoginDialog::PLoginDialog(QWidget *parent) : PUContentDialog(parent)
{
    setSeparatorVisible(false);
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    // Closing also destroys the dialog, so a holder must not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setIgnoreEnterKey(false);
    setMoveable(true);
    setWindowTitle(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")));

    // The looks of the pages, keyed by object name like the application's sheets.
    QFile sheet(QStringLiteral(":/Signin/login.css"));
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    m_loginWidget = new PLoginWidget(this);
    auto *layout = new QHBoxLayout(contentWidget());
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_loginWidget);

    setObjectName(QStringLiteral("PLoginDialog"));
    setDialogFixedSize(385, 677);

    // The guard may not exist; the dialog then works without show requests.
    if (KX::SingleApplication *guard = KX::SingleApplication::GetInstance())
        connect(guard, &KX::SingleApplication::messageAvailable, this, &PLoginDialog::onInstanceMessage);
    connect(m_loginWidget, &PLoginWidget::sigLoginSucc, this, &PLoginDialog::onLoginSucceed);
}

PLoginDialog::~PLoginDialog() = default;

void PLoginDialog::startAutoLogin() { m_loginWidget->tryAutoLogin(); }

void PLoginDialog::setLogoutInfo(const QString &reason)
{
    m_loginWidget->setLogoutInfo(PLoginManager::getInstance()->getInfo().phone, reason);
}

void PLoginDialog::centerToParent()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    const int x = (parent->width() - width()) / 2;
    // Sits 40 pixels above the centre but not above the parent's top edge. For a height of 677, a
    // parent 800 high gives 61 - 40 = 21, and one 700 high gives 11 - 40, raised to 0.
    const int y = qMax(0, (parent->height() - height()) / 2 - 40);
    move(PUUtils::mapToScreen(parent, QPoint(x, y)));
}

void PLoginDialog::onInstanceMessage(const QString &message)
{
    if (message != QLatin1String("app_show"))
        return;
    LOG_INFO(QStringLiteral("login dialog:message=%1").arg(message));
    // Raised as well: activating alone leaves the window behind others on some desktops.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void PLoginDialog::onLoginSucceed()
{
    // Delete-on-close defers the deletion to the event loop, so the object still exists for the
    // emit. Receivers run with the window already closed.
    close();
    emit sigLoginSucceeded();
}
