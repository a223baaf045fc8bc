/*
 * Builds the main window and ties navigation, login, web socket and file-transfer signals to it.
 * Requests to enter a room or replay pass to ClassroomLauncher only while no classroom window
 * exists. The ways to log out meet in logout(), which records the reason and calls close();
 * closeEvent() then either refuses because a classroom is open, or sets m_closed and emits
 * sigSessionEnded. A nickname change spans two steps, joined by a remembered request id: the
 * dialog sends the request, and onNickNameReply() finishes it and may carry on into the waiting
 * course.
 */
#include "mainwindow.h"
#include "sharedglcontext.h"

#include "aboutdlg.h"
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "contentwidget.h"
#include "coursematewidget.h"
#include "custominputdlg.h"
#include "custommsgbox.h"
#include "filesystemnotifier.h"
#include "filesystempreviews.h"
#include "filesystemtransstatemsgbox.h"
#include "filesystemuploadtablemodel.h"
#include "globalconfig.h"
#include "globalfilesystemmodel.h"
#include "klocale.h"
#include "mainwindowscalingsupport.h"
#include "navwidget.h"
#include "nicknamevalidator.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "psettingdlg.h"
#include "psignalmiddleware.h"
#include "pwebmanager.h"
#include "pwebsocketmanager.h"
#include "servererror.h"
#include "singleapplication.h"
#include "supervisionwindow.h"
#include "timecalibrator.h"
#include "toastwidget.h"
#include "tokenkeeper.h"
#include "wyxlog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QQuickWindow>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace KX {
namespace {
// Set by the constructor and returned by instance(); null before the first window and after the
// current one is destroyed.
MainWindow *g_instance = nullptr;

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// A null course gives an empty id, which the nickname code takes to mean that no room is waiting
// to be entered.
QString courseIdOf(const QSharedPointer<PCourse> &course)
{
    return course ? course->getBaseInfo().course_id : QString();
}

void bringUp(QWidget *window)
{
    if (window->isMinimized()) {
        // A plain show() would leave the window minimized.
        window->showNormal();
    } else {
        window->show();
        // Raised as well: activating alone leaves the window behind others on some desktops.
        window->raise();
        window->activateWindow();
    }
}
} // namespace

MainWindow::MainWindow(QWidget *parent) : PUDialog(parent)
{
    // The cloud-disk page opens its previews in the courseware views.
    FileSystemPreviews::install();
    // Its pages hold web views and OpenGL widgets.
    SharedGLContext::ensure();
    // The notifier and the launcher must exist before makeConnections(), which connects to their
    // signals.
    m_fileSystemNotifier = new FileSystemNotifier(this);
    m_classroomLauncher = new ClassroomLauncher(this);
    g_instance = this;
    // Has to come before setupUi(), which takes the minimum size from MainWindowScalingSupport.
    MainWindowScalingSupport::setEnabled(GlobalConfig::GetInstance().IsHighDpiScalingEnabled());
    setupUi();
    m_classroomLauncher->enableNameCheck();
    makeConnections();
    m_tokenKeeper = new TokenKeeper(this);
    m_tokenKeeper->start();
    if (!CourseMateWidget::instance())
        CourseMateWidget::createInstance(this);
    // There may be no guard object, in which case no message can bring the window up.
    if (SingleApplication *guard = SingleApplication::GetInstance()) {
        connect(guard, &SingleApplication::messageAvailable, this, [this](const QString &message) {
            if (message != QLatin1String("app_show"))
                return;
            // An open classroom takes precedence over the main window.
            if (ClassroomWindow *classroom = ClassroomWindow::currentWindow())
                bringUp(classroom);
            else
                bringUp(this);
        });
    }
    // The callback captures this, so the destructor has to withdraw it with
    // unsetServerErrorParent().
    setServerErrorParent(this, [this](const QString &reason) { doLogout(reason); });
    PWebSocketManager::getInstance()->initConnection();
    TimeCalibrator::instance()->requestServerTime();
    checkOpenGLMode();
    GlobalFileSystemModel::instance()->cdRoot();
}

MainWindow::~MainWindow()
{
    // If another MainWindow was constructed in the meantime, g_instance already points to that one
    // and must be left alone.
    if (g_instance == this)
        g_instance = nullptr;
    PWebSocketManager::getInstance()->logout();
    m_tokenKeeper->stop();
    unsetServerErrorParent(this);
    CourseMateWidget::destroyInstance();
    PWebManager::getInstance()->uninitialize();
}

MainWindow *MainWindow::instance() { return g_instance; }

int MainWindow::titleBarHeight() { return MainWindowScalingSupport::titleBarHeight(); }

void MainWindow::setupUi()
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    setWindowTitle(text("IDS_APP_NAME"));
    setMoveable(true);
    setResizable(true);
    const int margin = shadowWidth();
    // The layout margin leaves room for the shadow on both sides, so it is added twice: a shadow
    // of 10 makes the minimum 20 wider and 20 higher than the scaled window size.
    setMinimumSize(MainWindowScalingSupport::mainWindowSize() + QSize(2 * margin, 2 * margin));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin, margin, margin, margin);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addLayout(row);
    m_navWidget = new NavWidget(this);
    m_navWidget->setNickName(PLoginManager::getInstance()->getInfo().nick_name);
    row->addWidget(m_navWidget);
    m_navWidget->setFocus();
    m_stack = new QStackedWidget(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_contentWidget = new ContentWidget(m_stack);
    m_stack->addWidget(m_contentWidget);
    row->addWidget(m_stack);
}

void MainWindow::makeConnections()
{
    connect(m_navWidget, &NavWidget::btnClicked, this, &MainWindow::navTo);
    connect(m_navWidget, &NavWidget::menuLogoutBtnClicked, this, [this] { logout(QString()); });
    // Queued: the dialogs come after the menu that asked for them has closed.
    connect(m_navWidget, &NavWidget::menuAboutBtnClicked, this, &MainWindow::showAbout, Qt::QueuedConnection);
    connect(m_navWidget, &NavWidget::menuSystemSettingBtnClicked, this, &MainWindow::showSettings,
            Qt::QueuedConnection);
    connect(m_contentWidget, &ContentWidget::deviceDetectedFlagChanged, m_navWidget,
            &NavWidget::onDeviceDetectedFlagChanged);
    connect(PWebSocketManager::getInstance(), &PWebSocketManager::sigForceLogoutNotify, this,
            &MainWindow::slotForceLogout);
    connect(m_fileSystemNotifier, &FileSystemNotifier::fileStatusUpdated, this, &MainWindow::slotFileTransFailed);
    connect(m_classroomLauncher, &ClassroomLauncher::enterRoomRejected, this, &MainWindow::toast);
    connect(m_classroomLauncher, &ClassroomLauncher::enterReplayRejected, this, &MainWindow::toast);
    connect(m_classroomLauncher, &ClassroomLauncher::sigCheckNameRejected, this, &MainWindow::slotShowNickNameSetting);
    connect(m_classroomLauncher, &ClassroomLauncher::fetchCourseInfoNetError, this,
            [this] { toast(text("IDS_FETCH_COURSE_INFO_NET_ERROR")); });
    connect(ClassroomWindowNotifier::getInstance(), &ClassroomWindowNotifier::closeForforceLogout, this,
            &MainWindow::slotForceLogout);
    // Lets the classroom window finish closing first, so that the logout's close is not refused.
    m_invalidSessionLogout = new QTimer(this);
    m_invalidSessionLogout->setObjectName(QStringLiteral("invalidSessionLogout"));
    // Calling start() again while the timer runs restarts the 200 ms, so signals in quick
    // succession lead to one logout.
    m_invalidSessionLogout->setSingleShot(true);
    m_invalidSessionLogout->setInterval(200);
    connect(m_invalidSessionLogout, &QTimer::timeout, this, [this] { logout(text("IDS_LOGIN_INVALID")); });
    connect(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal, this, &MainWindow::onPublicSignal);
    PLoginManager *login = PLoginManager::getInstance();
    // These signals are not limited to nickname requests made here; onNickNameReply() picks out
    // its own by the id.
    connect(login, &PLoginManager::sigLoginUserOk, this,
            [this](QUuid id, QVariant) { onNickNameReply(id, true, QString()); });
    connect(login, &PLoginManager::sigLoginUserError, this,
            [this](QUuid id, int, QString msg) { onNickNameReply(id, false, msg); });
}

void MainWindow::toast(const QString &message) { ToastWidget::showToast(this, message, 3000); }

// Nothing is launched while a classroom window exists. The same course brings that window forward,
// and a different one only gets a toast asking the user to leave first.
void MainWindow::EnterRoom(QSharedPointer<PCourse> course, WYXHttp::EnterRoomType type)
{
    WYX::AutoTimer timer(QLatin1String(Q_FUNC_INFO), QLatin1String(__FILE__), QString::number(__LINE__));
    if (ClassroomWindow *window = ClassroomWindow::currentWindow()) {
        if (courseIdOf(course) == courseIdOf(window->GetCourse())) {
            // While a screen share is being received the classroom window is left as it is, and a
            // toast answers instead.
            if (PCourseManager::getInstance()->isScreenShareReceiving()) {
                toast(text("IDS_ALREADY_IN_CLASS"));
            } else {
                // The window is hidden first so that showNormal() shows it anew; showNormal() also
                // ends a minimized, maximized or full-screen state.
                window->hide();
                window->showNormal();
            }
        } else {
            toast(text(window->isReplay() ? "IDS_PLEASE_LEAVE_REPLAY_CLASS" : "IDS_PLEASE_LEAVE_CLASS"));
        }
        return;
    }
    // Only a pending launch is reported here. Rejections arrive through the launcher's signals,
    // which makeConnections() ties to toast() or to the nickname dialog.
    if (m_classroomLauncher->launch(course, type) == ClassroomLauncher::LAUNCH_PENDING)
        toast(text("IDS_CLASSROOM_LAUNCHING"));
}

void MainWindow::EnterRoomReplay(QSharedPointer<PCourse> course)
{
    WYX::AutoTimer timer(QLatin1String(Q_FUNC_INFO), QLatin1String(__FILE__), QString::number(__LINE__));
    if (ClassroomWindow::currentWindow()) {
        toast(text("IDS_PLEASE_LEAVE_CLASS"));
        return;
    }
    if (replaySpaceAvailable()) {
        m_classroomLauncher->launchReplay(course);
        return;
    }
    // The message box callback may run after this window is gone. The guarded pointer turns null
    // with the launcher, and the captured shared pointer keeps the course alive until then.
    QPointer<ClassroomLauncher> launcher = m_classroomLauncher;
    ShowCustomMsgBox(
        this, text("IDS_SPACE_NOT_ENOUGH"), text("IDS_SPACE_NOT_ENOUGH_REPLAY"),
        [launcher, course] {
            if (launcher)
                launcher->launchReplay(course);
        },
        nullptr, 1);
}

bool MainWindow::replaySpaceAvailable() { return PPathManager::getInstance()->isLeftEnoughSpace(); }

void MainWindow::showEvent(QShowEvent *event)
{
    PUDialog::showEvent(event);
    // Deferred to the event loop so that the name dialog opens after this show event has been
    // handled. The null course means that no room is entered once the name is set. With this as
    // context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!ClassroomLauncher::checkLocalNickname())
            slotShowNickNameSetting(QSharedPointer<PCourse>());
    });
}

void MainWindow::resizeEvent(QResizeEvent *event) { PUDialog::resizeEvent(event); }

void MainWindow::slotShowNickNameSetting(QSharedPointer<PCourse> course)
{
    auto *box = new CustomInputDlg(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("NickNameInputDlg"));
    // A waiting course selects the title that speaks of entering a room; without one, the general
    // title is used.
    box->setTitle(text(courseIdOf(course).isEmpty() ? "IDS_SET_NAME_TIP" : "IDS_ENTER_ROOM_SET_NAME_TIP"));
    box->setValidator(new NickNameValidator(box));
    box->setContentText(text("IDS_SET_NAME_CONTENT_TIP"));
    box->setTipText(text("IDS_SET_NAME_CONSTRAINT"));
    box->setMaxLength(12);
    // The box deletes itself on close, so the slot checks that it still exists before closing it.
    QPointer<CustomInputDlg> guard = box;
    connect(box, &CustomInputDlg::ok, this, [this, guard, course](const QString &name) {
        // The id is known only once this call returns, so the reply has to arrive later or it will
        // not match. A further request replaces the id, name and course, and the reply to the
        // earlier one is then ignored.
        m_nickNameRequestId = PLoginManager::getInstance()->requestUpdateNickName(name);
        m_pendingNickName = name;
        m_pendingNickCourse = course;
        if (guard)
            guard->close();
    });
    box->show();
}

void MainWindow::onNickNameReply(const QUuid &id, bool ok, const QString &msg)
{
    // With no request in flight the stored id is null, so the null check keeps a reply without an
    // id from matching it.
    if (id.isNull() || id != m_nickNameRequestId)
        return;
    // One answer per request.
    m_nickNameRequestId = QUuid();
    // Copied and cleared before anything else runs, so that a new request started from the steps
    // below keeps its own pending values.
    const QString name = m_pendingNickName;
    const QSharedPointer<PCourse> course = m_pendingNickCourse;
    m_pendingNickName.clear();
    m_pendingNickCourse.reset();
    if (!ok) {
        toast(msg);
        return;
    }
    toast(text("IDS_SET_NAME_SUCCEED"));
    // The name is saved and shown only after the server has accepted it; a failure leaves the old
    // one in place.
    GlobalConfig::GetInstance().SetNickName(name);
    m_navWidget->setNickName(name);
    // Resumes the room entry that the missing or rejected name had interrupted.
    if (!courseIdOf(course).isEmpty())
        EnterRoom(course, WYXHttp::ENTER_ROOM_DEFAULT);
}

void MainWindow::navTo(int type) { m_contentWidget->navTo(type); }

void MainWindow::logout(const QString &detail)
{
    // The close has already been accepted, so a late logout signal must not change the reason or
    // clear the queue again.
    if (m_closed)
        return;
    LOG_INFO(QStringLiteral("MainWindow:logout,detail=%1").arg(detail));
    // Both fields are set before close() because closeEvent() reads them. If an open classroom
    // makes it refuse, they stay set, and the next accepted close still reports this logout.
    m_logoutRequested = true;
    m_logoutDetail = detail;
    // The queue belongs to the program, not to this window, so its rows would otherwise still be
    // there for the next session.
    FileSystemUploadTableModel::getInstance()->clear();
    close();
}

void MainWindow::doLogout(QString detail) { logout(detail); }

void MainWindow::slotForceLogout() { logout(text("IDS_FORCE_LOGOUT_CLASSROOM")); }

void MainWindow::onPublicSignal(int signalId, QVariant value)
{
    // An invalid session logs out at once, whereas a classroom closed for that reason goes through
    // the short timer. The second case needs the value 7; an empty QVariant converts to 0 and does
    // nothing.
    if (signalId == PSignalMiddleware::SIG_SESSION_INVALID) {
        logout(text("IDS_LOGIN_INVALID"));
    } else if (signalId == PSignalMiddleware::SIG_CLASSROOM_CLOSED_BY_INVALID_SESSION && value.toInt() == 7) {
        m_invalidSessionLogout->start();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A repeated close is accepted without emitting sigSessionEnded a second time.
    if (m_closed) {
        event->accept();
        return;
    }
    // Applies to logouts as well: the window stays open until the classroom is gone. The check
    // precedes all teardown, so a refused close leaves the supervision window untouched.
    if (ClassroomWindow::currentWindow()) {
        toast(text(ClassroomWindow::isReplayWindowOpen() ? "IDS_PLEASE_LEAVE_REPLAY_CLASS" : "IDS_PLEASE_LEAVE_CLASS"));
        event->ignore();
        return;
    }
    SupervisionWindow::closeSupervisionWindow();
    // Set before the signal, so that a slot which calls back into logout() returns at once.
    m_closed = true;
    // An ordinary close by the user ends without this signal.
    if (m_logoutRequested)
        emit sigSessionEnded(m_logoutDetail);
    event->accept();
}

void MainWindow::slotFileTransFailed(WYXHttp::FileInfo info)
{
    // Reports with another status are dropped without a message.
    if (info.trans_status != 3)
        return;
    auto *box = new FileSystemTransStateMsgBox(QFileInfo(info.file_path).fileName(), info.trans_result_code,
                                               info.trans_result_msg, this);
    // show() returns at once, so several failures can each have their own box open.
    box->show();
}

void MainWindow::showAbout()
{
    // Created on first use and kept. The plain pointer requires the dialog to live as long as this
    // window, so it must not delete itself on close.
    if (!m_aboutDlg)
        m_aboutDlg = new AboutDlg(this);
    m_aboutDlg->show();
}

void MainWindow::showSettings()
{
    // m_settingDlg is a QPointer, so a dialog that has been destroyed reads as null here and is
    // created afresh.
    if (!m_settingDlg)
        m_settingDlg = new PSettingDlg(this);
    m_settingDlg->setModal(true);
    m_settingDlg->show();
}

// Only logs the application attributes and the Qt Quick backend, and changes neither. The first
// attribute found set gives the name, with desktop OpenGL tested first, and "Default" remains when
// none is set.
void MainWindow::checkOpenGLMode()
{
    QString renderer = QStringLiteral("Default");
    if (QCoreApplication::testAttribute(Qt::AA_UseDesktopOpenGL))
        renderer = QStringLiteral("Desktop");
    else if (QCoreApplication::testAttribute(Qt::AA_UseOpenGLES))
        renderer = QStringLiteral("OpenGLES");
    else if (QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL))
        renderer = QStringLiteral("Software");
    LOG_INFO(QStringLiteral("Global Renderer: ") + renderer);
    LOG_INFO(QStringLiteral("QtQuick Renderer:") + QLatin1Char(':')
             + QStringLiteral("QQuickWindow::sceneGraphBackend()=%1").arg(QQuickWindow::sceneGraphBackend()));
}

} // namespace KX
