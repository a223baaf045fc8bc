#pragma once

#include <QObject>

class PLoginDialog;

namespace KX {

class MainWindow;

// The one place that switches between the login dialog and the main window: a sign-in opens
// the main window, a logout brings the login dialog back with its reason. Neither window
// makes the other.
class SessionFlow : public QObject
{
    Q_OBJECT
public:
    static SessionFlow *instance();

    // A login dialog whose sign-in opens the main window; not shown yet.
    PLoginDialog *newLoginDialog();
    // The main window of a signed-in session, shown; its logout brings a login dialog back.
    MainWindow *newMainWindow();

private:
    SessionFlow() = default;
};

} // namespace KX
