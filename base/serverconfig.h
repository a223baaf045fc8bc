#pragma once

#include <QHash>
#include <QString>

namespace KX {

// Which of the two service environments the program talks to, and where the services outside
// the API base URL live. The environment comes from the optional file "config" in the
// application folder ("ENV=rd" or "ENV=pd", key=value lines, "//" comments); the endpoints
// come from a fixed table of development URLs, turned into the current environment's URL on
// every request. Host names and domains are build settings (see base/CMakeLists.txt).
class ServerConfig
{
public:
    enum Env { RD = 1, PD = 2 };

    static ServerConfig &GetInstance();

    // Reads the given "config" file; GetInstance uses the one in the application folder.
    explicit ServerConfig(const QString &configFilePath);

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
    void FillTable();
    QString Resolve(const QString &text) const;

    int m_env = PD;
    QHash<int, QString> m_table;
};

} // namespace KX
