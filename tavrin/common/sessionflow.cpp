/*
 * Each window's signal creates its successor through the two factory methods, so sign-in and
 * logout can alternate for as long as the program runs.
 */
#include "sessionflow.h"

#include "mainwindow.h"
#include "plogindialog.h"

namespace KX {

SessionFlow *SessionFlow::instance()
{
    static SessionFlow flow;
    return &flow;
}

PLoginDialog *SessionFlow::newLoginDialog()
{
    auto *login = new PLoginDialog(nullptr);
    connect(login, &PLoginDialog::sigLoginSucceeded, this, [this] { newMainWindow(); });
    return login;
}

MainWindow *SessionFlow::newMainWindow()
{
    auto *window = new MainWindow(nullptr);
    // Nothing here keeps the pointer, and Qt deletes the window once it closes, so callers must
    // not use it afterwards.
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &MainWindow::sigSessionEnded, this, [this](const QString &detail) {
        // The signed-out phone and the reason; no automatic sign-in follows.
        PLoginDialog *login = newLoginDialog();
        login->setLogoutInfo(detail);
        login->show();
        login->activateWindow();
    });
    window->show();
    window->activateWindow();
    return window;
}

} // namespace KX
