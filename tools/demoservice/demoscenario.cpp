/*
 * Loads the scenario from JSON, checks its accounts, and answers lookups and changes on the one
 * object kept in memory. load() must succeed first; once the ports are known, resolveAddresses()
 * fills in the addresses, and from then on items are read and replaced whole. Nothing is written
 * back to the file, so changes last as long as the object. Switches are kept apart from the JSON,
 * by path.
 */
#include "demoscenario.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace {
QJsonValue replaced(const QJsonValue &value, const QString &api, const QString &files)
{
    if (value.isString())
        return QString(value.toString()).replace(QLatin1String("{api}"), api).replace(QLatin1String("{files}"), files);
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out << replaced(v, api, files);
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject obj = value.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            out.insert(it.key(), replaced(it.value(), api, files));
        return out;
    }
    return value;
}
} // namespace

bool DemoScenario::load(const QString &path, QString *error)
{
    // Resources linked in from a static library are registered only when this is called; it has to
    // come before the built-in path is opened.
    Q_INIT_RESOURCE(demoservice);
    const QString source = path.isEmpty() ? QStringLiteral(":/demoservice/scenario.json") : path;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open the scenario %1: %2").arg(source, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("the scenario %1 is no JSON object: %2").arg(source, parseError.errorString());
        return false;
    }
    // Set before the accounts are checked, as accounts() reads it. After a failed load the refused
    // scenario is therefore still held, and the caller must not go on with it.
    m_root = doc.object();
    QSet<QString> phones;
    QSet<int> uids;
    // The demo account is in this list even when the scenario has none; it is then an empty object
    // and fails at the missing phone.
    for (const QJsonValue &value : accounts()) {
        const QJsonObject account = value.toObject();
        for (const char *key : {"phone", "password", "uid"}) {
            if (!account.contains(QLatin1String(key))) {
                *error = QStringLiteral("an account of the scenario has no \"%1\"").arg(QLatin1String(key));
                return false;
            }
        }
        // Sign-in goes by phone and sessions by uid: either must name one account.
        const QString phone = account.value(QStringLiteral("phone")).toString();
        const int uid = account.value(QStringLiteral("uid")).toInt();
        // A uid that is no number reads as 0 and is refused here as well.
        if (phones.contains(phone) || uids.contains(uid) || uid <= 0) {
            *error = QStringLiteral("the scenario's account %1 (uid %2) is not unique").arg(phone).arg(uid);
            return false;
        }
        phones.insert(phone);
        uids.insert(uid);
    }
    return true;
}

// Built anew for each call, with the demo account at index 0; changing the returned array does not
// change the scenario.
QJsonArray DemoScenario::accounts() const
{
    QJsonArray all{account()};
    for (const QJsonValue &value : m_root.value(QStringLiteral("accounts")).toArray())
        all.append(value.toObject());
    return all;
}

// An empty number finds nobody. Without that test it would match an account whose phone is not a
// string, as that reads as empty too.
QJsonObject DemoScenario::accountByPhone(const QString &phone) const
{
    for (const QJsonValue &value : accounts())
        if (!phone.isEmpty() && value.toObject().value(QStringLiteral("phone")).toString() == phone)
            return value.toObject();
    return QJsonObject();
}

// A missing uid reads as 0 and finds no loaded account, since load() refuses any uid below 1.
QJsonObject DemoScenario::accountByUid(int uid) const
{
    for (const QJsonValue &value : accounts())
        if (value.toObject().value(QStringLiteral("uid")).toInt() == uid)
            return value.toObject();
    return QJsonObject();
}

// The account is replaced whole, not merged, so the caller passes all its fields. A uid that no
// account has changes nothing.
void DemoScenario::updateAccount(const QJsonObject &account)
{
    const int uid = account.value(QStringLiteral("uid")).toInt();
    if (this->account().value(QStringLiteral("uid")).toInt() == uid) {
        setAccount(account);
        return;
    }
    QJsonArray others = m_root.value(QStringLiteral("accounts")).toArray();
    for (int i = 0; i < others.size(); ++i) {
        if (others.at(i).toObject().value(QStringLiteral("uid")).toInt() == uid) {
            others.replace(i, account);
            m_root.insert(QStringLiteral("accounts"), others);
            return;
        }
    }
}

// Works on what the scenario holds at this moment: items set afterwards keep their placeholders.
void DemoScenario::resolveAddresses(const QString &api, const QString &files)
{
    m_root = replaced(m_root, api, files).toObject();
}

// The path is percent-decoded before the lookup, so the keys of "files" are plain text. An entry's
// content comes from "text" first, then "base64", then "size".
bool DemoScenario::file(const QByteArray &path, QByteArray *content, QByteArray *type) const
{
    const QJsonObject files = m_root.value(QStringLiteral("files")).toObject();
    const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(path));
    if (!files.contains(key))
        return false;
    const QJsonObject entry = files.value(key).toObject();
    *type = entry.value(QStringLiteral("type")).toString(QStringLiteral("application/octet-stream")).toUtf8();
    if (entry.contains(QStringLiteral("text"))) {
        *content = entry.value(QStringLiteral("text")).toString().toUtf8();
    } else if (entry.contains(QStringLiteral("base64"))) {
        // Binary files such as course packages.
        *content = QByteArray::fromBase64(entry.value(QStringLiteral("base64")).toString().toLatin1());
    } else {
        // A file of the given size with a pattern that shows where each byte came from.
        const int size = qBound(0, entry.value(QStringLiteral("size")).toInt(), 64 * 1024 * 1024);
        // The size is held between 0 and 64 MiB. The byte at 300 is 300 * 7 + 300 / 251 = 2101, of
        // which the low eight bits are 53. The second term moves the pattern on by one every 251
        // bytes; without it the bytes would repeat every 256.
        content->resize(size);
        for (int i = 0; i < size; ++i)
            (*content)[i] = char((i * 7 + i / 251) & 0xFF);
    }
    return true;
}

// A switch that changes nothing removes the entry, which is how a path gets its normal answer
// back. A message without a fail code counts as nothing.
void DemoScenario::setSwitch(const QByteArray &path, const Switch &s)
{
    if (s.delayMs == 0 && s.failCode == 0 && s.httpStatus == 0 && !s.drop)
        m_switches.remove(path);
    else
        m_switches.insert(path, s);
}
