#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The demo service's state, in memory, seeded from a scenario file (JSON): the demo account
// ("account"), further accounts of the same organisation ("accounts", such as a student of the
// demo account's courses), organisations, courses, the cloud-disk tree, monitored courses, served files and offers such as
// an update. Texts may name "{api}" and "{files}", replaced by the service's addresses once it
// listens. Switches change how one path answers (a delay, a failure) while the service runs.
class DemoScenario
{
public:
    struct Switch
    {
        int delayMs = 0;
        int failCode = 0;  // not 0: the envelope's code instead of the real answer
        QString failMsg;
        int httpStatus = 0; // not 0: this HTTP status with an empty body
        bool drop = false;  // close the connection without an answer
    };

    // The built-in scenario when path is empty.
    bool load(const QString &path, QString *error);
    void resolveAddresses(const QString &api, const QString &files);

    QJsonObject account() const { return m_root.value(QStringLiteral("account")).toObject(); }
    void setAccount(const QJsonObject &account) { m_root.insert(QStringLiteral("account"), account); }
    // The demo account first, then the further ones.
    QJsonArray accounts() const;
    // The account of that phone number or uid; empty when there is none.
    QJsonObject accountByPhone(const QString &phone) const;
    QJsonObject accountByUid(int uid) const;
    // Replaces the account of the same uid, the demo account or a further one.
    void updateAccount(const QJsonObject &account);
    QJsonValue item(const QString &name) const { return m_root.value(name); }
    // Replaces one item of the scenario, such as the update offer "upgrade".
    void setItem(const QString &name, const QJsonValue &value) { m_root.insert(name, value); }

    // A served file of the "files" item: its bytes and type; false when there is no such file.
    bool file(const QByteArray &path, QByteArray *content, QByteArray *type) const;

    Switch switchFor(const QByteArray &path) const { return m_switches.value(path); }
    void setSwitch(const QByteArray &path, const Switch &s);

private:
    QJsonObject m_root;
    QHash<QByteArray, Switch> m_switches;
};
