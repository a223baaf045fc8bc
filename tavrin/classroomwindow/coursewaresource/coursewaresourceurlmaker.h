#pragma once

#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace KX {

// Puts the participant's identity into the address of an outside page ("uid", "token",
// "role"), takes items out again and compares source addresses regardless of the token.
class CoursewareSourceUrlMaker
{
public:
    static const QString kUid;
    static const QString kToken;
    static const QString kRole;

    static QUrl makeRoleCommonUrlDirectly(QUrl url);
    static QUrl makeRoleCommonUrl(const QUrl &url);
    static QUrl makeSourceCommonUrlDirectly(QUrl url);
    static QUrl makeSourceCommonUrl(const QUrl &url);

    static QUrl removeParameterDirectly(QUrl url, const QString &name);
    static QUrl stripCommonParameters(QUrl url);
    static bool isSameSource(const QUrl &a, const QUrl &b);

    static void setUidParameter(QUrlQuery &query);
    static void setTokenParameter(QUrlQuery &query);
    static void setRoleParameter(QUrlQuery &query);

    // The sign-in token goes only to https pages of a host the program trusts with the session.
    static bool mayCarryToken(const QUrl &url);
    // The address as the log may show it: a token item keeps its name, not its value.
    static QString loggableUrl(const QString &url_text);

private:
    static QUrl makeCommonUrl(const QUrl &url, const char *caller);
};

} // namespace KX
