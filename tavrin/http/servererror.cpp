/*
 * Turns server result codes into text and decides how the user learns of a failure.
 * showServerError() normally shows a toast, but outside a class a logout code goes to the
 * registered callback, which ends the session. One window and its callback are registered at a
 * time, in two globals that setServerErrorParent() and unsetServerErrorParent() change together.
 * Text comes from the server's message, the table or a general fallback, depending on the code.
 */
#include "servererror.h"

#include "classroompresence.h"
#include "klocale.h"
#include "toastwidget.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace KX {
namespace {

// Filled once, on the first call, so the texts keep the language of that moment. Codes may share a
// text, as 2 and 5 do, and gaps such as 37 and 38 fall through to the unknown-error text.
const QHash<int, QString> &errorTable()
{
    static const QHash<int, QString> table = [] {
        static const struct {
            int code;
            const char *id;
        } ids[] = {
        {1, "IDS_LOGIN_MISSING_TOKEN_UID"},
        {2, "IDS_LOGIN_INTERNAL_ERROR"},
        {3, "IDS_LOGIN_TOKEN_INVALID"},
        {4, "IDS_LOGIN_TOKEN_EXPIRED"},
        {5, "IDS_LOGIN_INTERNAL_ERROR"},
        {6, "IDS_VERSION_TOO_LOW"},
        {7, "IDS_LOGIN_TOKEN_INVALID"},
        {8, "IDS_LOGIN_EMPTY_ACCOUNT_OR_PWD"},
        {9, "IDS_SERVER_VERIFY_FAILED"},
        {10, "IDS_SERVER_VERIFY_RESPONSE_INVALID"},
        {11, "IDS_ACCOUNT_OR_PWD_ERROR"},
        {12, "IDS_INVALID_ACCOUNT"},
        {13, "IDS_SERVER_READ_REQUEST_FAILED"},
        {14, "IDS_SERVER_UNMARSHAL_REQUEST_FAILED"},
        {15, "IDS_SERVER_LOAD_DB_FAILED"},
        {16, "IDS_SERVER_INVALID_PARAM"},
        {17, "IDS_SERVER_REMOVE_DIR_ERROR"},
        {18, "IDS_SERVER_CONVERT_STATUS_ERROR"},
        {19, "IDS_SERVER_NO_TRANS_SERVICE"},
        {20, "IDS_SERVER_TRANS_FAILED"},
        {21, "IDS_SERVER_SEND_TRANS_FAILED"},
        {22, "IDS_SERVER_NO_NEED_TRANS"},
        {23, "IDS_SERVER_INVALID_DIR_NAME"},
        {24, "IDS_SERVER_NOT_FOUND_MD5"},
        {25, "IDS_SERVER_UPLOAD_FAILED"},
        {26, "IDS_SERVER_FILE_NOT_EXIST"},
        {27, "IDS_SERVER_PERMISSION_DENIED"},
        {28, "IDS_SERVER_GET_UUID_FAILED"},
        {29, "IDS_SERVER_GET_ROOM_ID_FAILED"},
        {30, "IDS_SERVER_UPLOAD_FAILED"},
        {31, "IDS_SERVER_INVALID_NAME"},
        {32, "IDS_SERVER_NOT_FOUND_INVITE_CODE"},
        {33, "IDS_SERVER_INVALID_NAME"},
        {34, "IDS_SERVER_INVALID_DIR"},
        {35, "IDS_SERVER_INVALID_FILE_NAME"},
        {36, "IDS_SERVER_NOT_FOUND_COURSE_ID"},
        {39, "IDS_SERVER_USER_STILL_INCLASS"},
        {40, "IDS_SERVER_SEND_SHORT_MSG_FAILED"},
        {41, "IDS_SERVER_USER_IN_BLACKLIST"},
        {42, "IDS_SERVER_SEND_SHORT_MSG_TOO_MANY"},
        {43, "IDS_SERVER_SEND_SHORT_MSG_WAIT_MOMENT"},
        {44, "IDS_SERVER_SEND_SHORT_MSG_WRONG_CODE"},
        {45, "IDS_SERVER_REQUEST_ACCOUNT_CENTER_FAILED"},
        {46, "IDS_SERVER_REQUEST_ACCOUNT_CENTER_GET_USER_INFO_FAILED"},
        {47, "IDS_SERVER_REQUEST_ACCOUNT_CENTER_AUTO_REGISTER_FAILED"},
        {48, "IDS_SERVER_NOT_ALLOW_GOOD"},
        {49, "IDS_SERVER_INTERNAL_SERVER_ERROR"},
        {50, "IDS_SERVER_CREATE_TRAIL_FREQUENT"},
        {51, "IDS_SHORT_MSG_EXPIRED"},
        {52, "IDS_PRAISE_REACH_UPPER_LIMIT"},
        {53, "IDS_USER_TRANS_FILE_COUNT_LIMIT"},
        {54, "IDS_CHANGE_NAME_FREQUENT"},
        };
        QHash<int, QString> t;
        for (const auto &e : ids)
            t.insert(e.code, Locale::GetInstance().GetStringFromID(QString::fromLatin1(e.id)));
        return t;
    }();
    return table;
}

const QString &unknownErrorText()
{
    static const QString text = Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_UNKOWN_ERROR"));
    return text;
}

// Becomes null by itself when the window is destroyed, while the callback below stays set; users
// of the callback therefore check both.
QPointer<QWidget> g_parent;
std::function<void(const QString &)> g_endSession;

} // namespace

bool isLogoutCode(int code)
{
    return code == 2 || code == 3 || code == 4 || code == 7 || code == 56;
}

QString serverErrorText(int code, const QString &msg)
{
    // From 55 on, the server's own message wins if there is one. For lower codes msg is ignored,
    // so code 11 reads the same whatever the server wrote.
    if (code >= 55 && !msg.isEmpty())
        return msg;
    const auto &table = errorTable();
    const auto it = table.constFind(code);
    if (it != table.constEnd())
        return it.value();
    // The number is kept for support: code 37 gives the unknown-error text followed by ":37".
    return unknownErrorText() + QLatin1Char(':') + QString::number(code);
}

void showServerError(int code, QWidget *widget, QString msg)
{
    // The caller's widget carries the toast if given, otherwise the registered window does; with
    // neither, the error is dropped.
    QWidget *window = widget ? widget : g_parent.data();
    if (!window)
        return;
    // During a class a logout code does not end the session; it is shown as a toast like other
    // errors.
    if (isLogoutCode(code) && ClassroomPresence::current() == ClassroomPresence::None) {
        // Only the window that can end the session does; without it nothing is shown.
        if (g_parent && g_endSession)
            g_endSession(serverErrorText(code, QString()));
        return;
    }
    ToastWidget::showToast(window, serverErrorText(code, msg), 3000);
}

void setServerErrorParent(QWidget *widget, std::function<void(const QString &reason)> endSession)
{
    // A null widget leaves the earlier registration in place; removing one is the job of
    // unsetServerErrorParent().
    if (!widget)
        return;
    g_parent = widget;
    g_endSession = std::move(endSession);
}

void unsetServerErrorParent(QWidget *widget)
{
    // Only the registered window can remove itself. If window B has registered before A signs off,
    // A's late call leaves B in place.
    if (g_parent != widget)
        return;
    g_parent = nullptr;
    g_endSession = nullptr;
}

QWidget *serverErrorParent() { return g_parent.data(); }

} // namespace KX
