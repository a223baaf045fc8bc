#pragma once

#include <QString>

class QWidget;

namespace KX {

// The text the user reads for a server result code; msg is the server's message of the reply.
QString serverErrorText(int code, const QString &msg);
// Shows a failed request as a toast, or ends the session for the codes that mean it is invalid.
void showServerError(int code, QWidget *widget, QString msg);
void setServerErrorParent(QWidget *widget);
void unsetServerErrorParent(QWidget *widget);
QWidget *serverErrorParent();
bool isLogoutCode(int code);

} // namespace KX
