#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The demo service as a process in a temporary folder: started, its description file read, and
// ended (SIGTERM, then SIGKILL) when the fixture goes, also when a test failed half-way.
// The helpers talk to it over HTTPS with its own authority trusted and verification on.
class DemoServiceProcess
{
public:
    DemoServiceProcess();
    ~DemoServiceProcess();
    DemoServiceProcess(const DemoServiceProcess &) = delete;
    DemoServiceProcess &operator=(const DemoServiceProcess &) = delete;

    // Starts it and waits (bounded) for its description file; false with errorString() set.
    bool start(const QStringList &options = {});
    // SIGTERM; true when it ended by itself with exit code 0.
    bool terminate();
    QString errorString() const { return m_error; }

    QString folder() const { return m_dir.path(); }
    QString descriptionFile() const;
    QJsonObject description() const { return m_description; }
    QString apiUrl() const { return m_description.value(QStringLiteral("api")).toString(); }
    QString filesUrl() const { return m_description.value(QStringLiteral("files")).toString(); }
    QString pushHost() const;
    quint16 pushPort() const;
    QSslCertificate authority() const { return m_authority; }
    QJsonObject account() const { return m_description.value(QStringLiteral("account")).toObject(); }
    // The further accounts of the scenario (phone, password, sms_code, uid, nick_name), such as
    // the student of the demo account's courses.
    QJsonArray otherAccounts() const { return m_description.value(QStringLiteral("other_accounts")).toArray(); }
    QProcess &process() { return m_process; }

    // One POST of a JSON body to an API path ("user/auth/login/pwd"); the reply's JSON object,
    // or an empty one on a transport failure. Headers are added as given.
    QJsonObject post(const QString &path, const QJsonObject &body,
                     const QList<QPair<QByteArray, QByteArray>> &headers = {}, int *httpStatus = nullptr) const;
    // The same on the control path ("push", "switch", "log"), with the control token.
    QJsonObject control(const QString &op, const QJsonObject &body = {}, int *httpStatus = nullptr) const;
    // The request log's entries whose "path" is the given one ("/user/auth/login/token", or a
    // push message id such as "100").
    QJsonArray logEntries(const QString &path) const;
    // A session token from a password sign-in of the demo account, or of the given one; empty
    // on failure.
    QString signIn() const { return signIn(account()); }
    QString signIn(const QJsonObject &account) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonObject m_description;
    QSslCertificate m_authority;
    QString m_error;
};
