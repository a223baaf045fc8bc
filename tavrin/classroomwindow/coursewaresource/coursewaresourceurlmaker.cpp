/*
 * Adds the participant's uid, token and role to page addresses, removes them and compares
 * addresses without the token. Addresses are handled as text through split and join, because QUrl
 * counts the query of a hash route as part of the fragment. makeCommonUrl does the work for the
 * role and source variants, and what it logs goes through loggableUrl first.
 */
#include "coursewaresourceurlmaker.h"

#include "ploginmanager.h"
#include "pwebmanager.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QRegularExpression>

namespace KX {

const QString CoursewareSourceUrlMaker::kUid = QStringLiteral("uid");
const QString CoursewareSourceUrlMaker::kToken = QStringLiteral("token");
const QString CoursewareSourceUrlMaker::kRole = QStringLiteral("role");

namespace {
// The address text split around its query: everything before the first "?", the query, and a
// fragment that follows the query. A "#" before the first "?" stays in the prefix, so that a
// hash route's own query is the one that is changed.
struct SplitUrl
{
    QString prefix;
    QString query;
    QString fragment;
    bool hadQuestion = false;
};

// "p?x=1#top" gives "p", "x=1" and "#top"; "p#/r?x=1" gives "p#/r" and "x=1" with no fragment.
// Without a "?" the whole text is the prefix.
SplitUrl split(const QString &text)
{
    SplitUrl parts;
    const int question = text.indexOf(QLatin1Char('?'));
    if (question < 0) {
        parts.prefix = text;
        return parts;
    }
    parts.hadQuestion = true;
    parts.prefix = text.left(question);
    QString rest = text.mid(question + 1);
    const int hash = rest.indexOf(QLatin1Char('#'));
    // After a hash route, a later "#" belongs to the query and is not cut off.
    const bool hashBeforeQuestion = parts.prefix.contains(QLatin1Char('#'));
    if (hash >= 0 && !hashBeforeQuestion) {
        parts.fragment = rest.mid(hash);
        rest.truncate(hash);
    }
    parts.query = rest;
    return parts;
}

// Writes the "?" even for an empty query or an address that had none.
QString join(const SplitUrl &parts, const QUrlQuery &query)
{
    return parts.prefix + QLatin1Char('?') + query.toString() + parts.fragment;
}

// Takes out the first item with exactly this name and keeps the others in order. The list is
// written back only if there was something to remove.
void removeFirst(QUrlQuery &query, const QString &name)
{
    if (!query.hasQueryItem(name))
        return;
    QList<QPair<QString, QString>> items = query.queryItems();
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).first == name) {
            items.removeAt(i);
            break;
        }
    }
    query.setQueryItems(items);
}
} // namespace

// Both conditions must hold: https, in any letter case, and an address that PWebManager accepts.
bool CoursewareSourceUrlMaker::mayCarryToken(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && PWebManager::getInstance()->isTrustedUrl(url);
}

QString CoursewareSourceUrlMaker::loggableUrl(const QString &url_text)
{
    // Blanks the value but keeps the name, so "p?uid=5&token=abc#x" becomes "p?uid=5&token=#x".
    // The leading group requires a separator or the start of the text, so a name such as "mytoken"
    // does not match.
    static const QRegularExpression token(QStringLiteral("(^|[?&#])(token=)[^&#]*"));
    QString text = url_text;
    return text.replace(token, QStringLiteral("\\1\\2"));
}

// Removing before adding replaces a uid that the address already brought along; the new one goes
// to the end. The token and role setters work the same way.
void CoursewareSourceUrlMaker::setUidParameter(QUrlQuery &query)
{
    removeFirst(query, kUid);
    query.addQueryItem(kUid, QString::number(PLoginManager::getInstance()->getInfo().uid));
}

void CoursewareSourceUrlMaker::setTokenParameter(QUrlQuery &query)
{
    removeFirst(query, kToken);
    query.addQueryItem(kToken, PLoginManager::getInstance()->getInfo().token);
}

// An old role is dropped even if no new one can be read, so the address then carries no role
// instead of a stale one.
void CoursewareSourceUrlMaker::setRoleParameter(QUrlQuery &query)
{
    removeFirst(query, kRole);
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    MultiSdk::UserInfo info;
    if (frame && frame->get_local_user(&info) == 0)
        query.addQueryItem(kRole, QString::number(info.identity));
}

QUrl CoursewareSourceUrlMaker::makeCommonUrl(const QUrl &url, const char *caller)
{
    const SplitUrl parts = split(url.toString());
    QUrlQuery query(parts.query);
    setUidParameter(query);
    // The check uses the address as passed in. When it fails, a token already in the address is
    // removed too, and only the host is logged.
    if (mayCarryToken(url)) {
        setTokenParameter(query);
    } else {
        removeFirst(query, kToken);
        LOG_INFO(QStringLiteral("token withheld:host=%1").arg(url.host()));
    }
    setRoleParameter(query);
    const QString result = join(parts, query);
    LOG_INFO(QString::fromLatin1(caller) + QStringLiteral(":urlStr=%1").arg(loggableUrl(result)));
    return QUrl(result, QUrl::TolerantMode);
}

// The word passed on only labels the log line; role and source addresses are built alike.
QUrl CoursewareSourceUrlMaker::makeRoleCommonUrlDirectly(QUrl url) { return makeCommonUrl(url, "role"); }

QUrl CoursewareSourceUrlMaker::makeRoleCommonUrl(const QUrl &url) { return makeRoleCommonUrlDirectly(url); }

QUrl CoursewareSourceUrlMaker::makeSourceCommonUrlDirectly(QUrl url) { return makeCommonUrl(url, "source"); }

QUrl CoursewareSourceUrlMaker::makeSourceCommonUrl(const QUrl &url) { return makeSourceCommonUrlDirectly(url); }

QUrl CoursewareSourceUrlMaker::removeParameterDirectly(QUrl url, const QString &name)
{
    const SplitUrl parts = split(url.toString());
    // Nothing to remove, and join would append a "?" to the address.
    if (!parts.hadQuestion)
        return url;
    QUrlQuery query(parts.query);
    removeFirst(query, name);
    const QString result = join(parts, query);
    LOG_INFO(QStringLiteral("urlStr=%1").arg(loggableUrl(result)));
    return QUrl(result, QUrl::TolerantMode);
}

// Removes only the token; uid and role stay. An address with a fragment goes through the text
// split, since its query may sit behind the "#", where QUrlQuery would not find it.
QUrl CoursewareSourceUrlMaker::stripCommonParameters(QUrl url)
{
    if (url.hasFragment())
        return removeParameterDirectly(url, kToken);
    QUrlQuery query(url);
    removeFirst(query, kToken);
    url.setQuery(query);
    return url;
}

// Addresses that differ only in their token count as equal, so a renewed token does not look like
// another page. A different uid or role still makes them differ.
bool CoursewareSourceUrlMaker::isSameSource(const QUrl &a, const QUrl &b)
{
    return stripCommonParameters(a) == stripCommonParameters(b);
}

} // namespace KX
