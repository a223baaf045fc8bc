#pragma once

#include "classroomlauncher.h"
#include "http_wyx/wyxhttpcommon.h"
#include "psettingdlg.h"
#include "pudialog.h"

#include <QPointer>
#include <QSharedPointer>
#include <QUuid>
#include <QVariant>

class PCourse;
class QStackedWidget;
class QTimer;

namespace KX {

class AboutDlg;
class ContentWidget;
class FileSystemNotifier;
class NavWidget;
class TokenKeeper;

// The window of a signed-in session: navigation and content, the one door into a course's room
// or replay, and the one place where a session ends and the login dialog comes back.
class MainWindow : public PUDialog
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static MainWindow *instance();

    void EnterRoom(QSharedPointer<PCourse> course, WYXHttp::EnterRoomType type);
    void EnterRoomReplay(QSharedPointer<PCourse> course);
    void checkOpenGLMode();

    int titleBarHeight() override;

    bool isLoggedOut() const { return m_logoutRequested; }
    QString logoutDetail() const { return m_logoutDetail; }
    NavWidget *navWidget() const { return m_navWidget; }
    ContentWidget *contentWidget() const { return m_contentWidget; }
    TokenKeeper *tokenKeeper() const { return m_tokenKeeper; }
    ClassroomLauncher *classroomLauncher() const { return m_classroomLauncher; }
    AboutDlg *aboutDialog() const { return m_aboutDlg; }
    PSettingDlg *settingDialog() const { return m_settingDlg; }
    QUuid nickNameRequestId() const { return m_nickNameRequestId; }

public slots:
    void navTo(int type);
    void doLogout(QString detail = QString());
    void slotForceLogout();
    void slotFileTransFailed(WYXHttp::FileInfo info);
    void slotShowNickNameSetting(QSharedPointer<PCourse> course);
    void onPublicSignal(int signalId, QVariant value);

signals:
    // Closed after a logout: the login dialog comes back with the reason.
    void sigSessionEnded(QString detail);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Whether the data volume has room for a replay's files.
    virtual bool replaySpaceAvailable();

private:
    void setupUi();
    void makeConnections();
    void logout(const QString &detail);
    void toast(const QString &text);
    void onNickNameReply(const QUuid &id, bool ok, const QString &msg);
    void showAbout();
    void showSettings();

    NavWidget *m_navWidget = nullptr;
    ContentWidget *m_contentWidget = nullptr;
    TokenKeeper *m_tokenKeeper = nullptr;
    bool m_logoutRequested = false;
    QString m_logoutDetail;
    AboutDlg *m_aboutDlg = nullptr;
    FileSystemNotifier *m_fileSystemNotifier = nullptr;
    ClassroomLauncher *m_classroomLauncher = nullptr;
    QUuid m_nickNameRequestId;
    QPointer<PSettingDlg> m_settingDlg;
    QStackedWidget *m_stack = nullptr;
    // The name and course of the nick-name request in flight, acted on by its one reply.
    QString m_pendingNickName;
    QSharedPointer<PCourse> m_pendingNickCourse;
    // Set by the accepted close: the window is on its way out and starts nothing more.
    bool m_closed = false;
    // The logout that waits for a classroom closed by an invalid session.
    QTimer *m_invalidSessionLogout = nullptr;
};

} // namespace KX
