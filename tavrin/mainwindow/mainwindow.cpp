#include "mainwindow.h"

#include "classroomwindow.h"
#include "klocale.h"
#include "plogindialog.h"
#include "psignalmiddleware.h"
#include "pwebsocketmanager.h"
#include "servererror.h"
#include "singleapplication.h"
#include "timecalibrator.h"
#include "wyxlog.h"

#include <QCloseEvent>
#include <QTimer>

namespace KX {
namespace {
void bringForward(QWidget *window)
{
    // Raised as well: activating alone leaves the window behind others on some desktops.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

MainWindow::MainWindow(QWidget *parent) : PUDialog(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")));
    // A window the user can see and move until the schedule fills it.
    resize(1200, 760);
    setMoveable(true);
    if (SingleApplication *guard = SingleApplication::GetInstance())
        connect(guard, &SingleApplication::messageAvailable, this, &MainWindow::onInstanceMessage);
    setServerErrorParent(this);
    // The two other roads by which a session ends: an invalid token on any reply, a forced logout.
    connect(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal, this,
            &MainWindow::onPublicSignal);
    connect(PWebSocketManager::getInstance(), &PWebSocketManager::sigForceLogoutNotify, this,
            &MainWindow::onForceLogout);
    PWebSocketManager::getInstance()->initConnection();
    TimeCalibrator::instance()->requestServerTime();
}

MainWindow::~MainWindow()
{
    PWebSocketManager::getInstance()->logout();
    unsetServerErrorParent(this);
}

void MainWindow::onPublicSignal(int signalId, const QVariant &value)
{
    if (signalId == PSignalMiddleware::SIG_SESSION_INVALID) {
        doLogout(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_LOGIN_INVALID")));
    } else if (signalId == PSignalMiddleware::SIG_CLASSROOM_CLOSED_BY_INVALID_SESSION && value.toInt() == 7) {
        QTimer::singleShot(200, this, [this] {
            doLogout(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_LOGIN_INVALID")));
        });
    }
}

void MainWindow::onForceLogout()
{
    doLogout(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_FORCE_LOGOUT_CLASSROOM")));
}

void MainWindow::doLogout(QString detail)
{
    // Several roads may report the same end; the first reason stands.
    if (m_loggedOut)
        return;
    LOG_INFO(QStringLiteral("doLogout:detail=%1").arg(detail));
    m_loggedOut = true;
    m_logoutDetail = detail;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    PUDialog::closeEvent(event);
    if (!m_loggedOut || m_loginReopened)
        return;
    m_loginReopened = true;
    // Back to the login dialog with the phone and the reason; it does not sign in by itself.
    auto *login = new PLoginDialog(nullptr);
    login->setLogoutInfo(m_logoutDetail);
    login->show();
    login->activateWindow();
}

void MainWindow::onInstanceMessage(const QString &message)
{
    if (message != QLatin1String("app_show"))
        return;
    if (ClassroomWindow *classroom = ClassroomWindow::currentWindow())
        bringForward(classroom);
    else
        bringForward(this);
}

} // namespace KX
