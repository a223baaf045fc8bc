#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace KX {

// The text the user reads for a server result code; msg is the server's message of the reply.
QString serverErrorText(int code, const QString &msg);
// Shows a failed request as a toast, or ends the session for the codes that mean it is invalid.
void showServerError(int code, QWidget *widget, QString msg);
// The window that shows server errors; endSession ends the session with the reason the user
// reads (the main window gives both).
void setServerErrorParent(QWidget *widget, std::function<void(const QString &reason)> endSession = {});
void unsetServerErrorParent(QWidget *widget);

QWidget *serverErrorParent();
bool isLogoutCode(int code);

} // namespace KX
