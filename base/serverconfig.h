#pragma once

#include "servicedescription.h"

#include <QHash>
#include <QString>

namespace KX {

// Which of the two service environments the program talks to, and where the services outside
// the API base URL live. The environment comes from the optional file "config" in the
// application folder ("ENV=rd" or "ENV=pd", key=value lines, "//" comments); the endpoints
// come from a fixed table of development URLs, turned into the current environment's URL on
// every request. Host names and domains are build settings (see base/CMakeLists.txt).
// When the environment variable TAVRIN_SERVICE_FILE names a local service's description file,
// every endpoint points at that service instead, and its authority is to be trusted.
class ServerConfig
{
public:
    enum Env { RD = 1, PD = 2 };

    static ServerConfig &GetInstance();

    // Reads the given "config" file; GetInstance uses the one in the application folder.
    explicit ServerConfig(const QString &configFilePath);
    // As above, and every endpoint moves to the local service of the description file when one is
    // named. A file that cannot be used leaves every endpoint empty: see ServiceFileError.
    ServerConfig(const QString &configFilePath, const QString &serviceFilePath);

    // A description file was named (whether or not it could be used).
    bool HasServiceFile() const { return !m_service.path.isEmpty(); }
    // Why the named description file was refused; empty when it was read or none was named.
    QString ServiceFileError() const { return m_service.error; }
    // The local service's authorities, to be added to every TLS road's trust list.
    QList<QSslCertificate> ServiceAuthorities() const { return m_service.authorities; }
    QString ServiceFilePath() const { return m_service.path; }
    // Adds those authorities to Qt's default TLS configuration (verification stays on); the
    // program also hands them to the libcurl thread (InstallServiceTrust of the network layer).
    void AddServiceAuthoritiesToDefaultTls() const;

    int GetEnv() const { return m_env; }
    QString GetEnvName() const;
    bool IsRD() const { return m_env == RD; }
    QString GetUrl(int id) const;
    QString GetNetdiskBucket() const;

    // The API base URL of the current environment ("https://<api host>/"), which the request
    // road puts in front of every API path.
    QString GetApiBaseUrl() const;

    // Test seam, the one place where the API host can be moved: with a non-empty override,
    // GetApiBaseUrl returns it (normalised to end in "/") and every endpoint on the API host
    // (ids 0 to 47 and 56) is built on it. Set it before the first request; empty restores.
    static void SetApiBaseUrlOverride(const QString &baseUrl);
    static QString ApiBaseUrlOverride();

    // The grammar of one "config" file's content: the value of "ENV" mapped to an environment.
    static int ParseEnv(const QByteArray &content);

private:
    void LoadConfig(const QString &path);
    void LoadServiceFile(const QString &path);
    QString ServiceUrl(int id) const;
    void FillTable();
    QString Resolve(const QString &text) const;

    int m_env = PD;
    QHash<int, QString> m_table;
    ServiceDescription m_service;
};

} // namespace KX
