/*
 * Turns numeric endpoint ids into URLs. The constructor reads the environment, fills a table with
 * development URLs and loads a local service's description if one is named; the table itself is
 * the same in both environments. GetUrl then decides per request between three sources: the
 * process-wide API override, the local service, and the table text rewritten by Resolve.
 * GetApiBaseUrl follows the same order of precedence. The override is shared by all instances and
 * has its own mutex.
 */
#include "serverconfig.h"

#include "ppathmanager.h"
#include "wyxlog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSslConfiguration>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef TAVRIN_API_HOST
#error "TAVRIN_API_HOST must come from the build"
#endif

namespace KX {
namespace {
const QString kApiHost = QStringLiteral(TAVRIN_API_HOST);
const QString kFileHost = QStringLiteral(TAVRIN_FILE_HOST);
const QString kPushHost = QStringLiteral(TAVRIN_PUSH_HOST);
const QString kTrackHost = QStringLiteral(TAVRIN_TRACK_HOST);
const QString kCdnHost = QStringLiteral(TAVRIN_CDN_HOST);
const QString kTableDomain = QStringLiteral(TAVRIN_TABLE_DOMAIN);
const QString kServiceDomain = QStringLiteral(TAVRIN_SERVICE_DOMAIN);
const QString kMarker = QStringLiteral("-rd");

QMutex g_overrideMutex;
QString g_apiBaseOverride;

// The position in this list is the endpoint id, so "user/auth/login" is id 3. An entry put in the
// middle shifts all ids after it; the assertion below notices a changed count but not a changed
// order.
const char *const kApiPaths[] = {
    "rtc/room/connect", "rtc/device/echo_report", "user/auth/keepalive", "user/auth/login",
    "user/auth/code_login", "user/auth/reset_password", "user/auth/msg_code", "user/upload_photo",
    "user/nickname", "user/user_info", "user/org/list", "user/org/update", "course/user_courses",
    "course/join", "course/playback_record", "course/history_meta", "course/history_page",
    "course/create_trial", "course/members", "course/praise", "course/praise/give",
    "course/play_record_id", "course/play_record_time", "course/record_info", "course/group_info",
    "course/operate_mates", "course/tool/commit_answer", "course/tool/prepare_card",
    "course/class_tool/destroy", "course/class_tool", "course/tool/sifter_result",
    "course/tool/preemptive_answer", "course/tool/preemptive_choice", "course/tool/start_counter",
    "course/monitor/rtclass", "course/monitor/addr", "course/org_conf", "course/finish",
    "netdisk/source_info", "netdisk/cd_pc", "netdisk/file", "netdisk/dir/del", "netdisk/file/del",
    "netdisk/dir/create", "netdisk/upload_file", "netdisk/file/move", "netdisk/search",
    "event/report"};
static_assert(sizeof(kApiPaths) / sizeof(kApiPaths[0]) == 48, "48 API endpoints");

QString url(const QString &scheme, const QString &host, const QString &port, const QString &path)
{
    QString text;
    if (!scheme.isEmpty())
        text += scheme + QStringLiteral("://");
    text += host;
    if (!port.isEmpty())
        text += QLatin1Char(':') + port;
    if (!path.isEmpty())
        text += QLatin1Char('/') + path;
    return text;
}

// Id 56 lies outside the block of API paths, but FillTable puts it on the API host too.
bool onApiHost(int id) { return (id >= 0 && id <= 47) || id == 56; }
} // namespace

ServerConfig &ServerConfig::GetInstance()
{
    // Built once, on the first call, so a change to the environment variable after that has no
    // effect. An unset variable reads as empty, which means no local service.
    static ServerConfig instance(
        PPathManager::getInstance()->getAppDirPath() + QDir::separator() + QStringLiteral("config"),
        qEnvironmentVariable("TAVRIN_SERVICE_FILE"));
    return instance;
}

ServerConfig::ServerConfig(const QString &configFilePath) : ServerConfig(configFilePath, QString()) {}

ServerConfig::ServerConfig(const QString &configFilePath, const QString &serviceFilePath)
{
    LoadConfig(configFilePath);
    FillTable();
    LoadServiceFile(serviceFilePath);
}

void ServerConfig::LoadServiceFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // A refused description is stored as well. Its path stays set, so HasServiceFile is true and
    // GetUrl returns empty strings instead of quietly turning to the public hosts.
    m_service = ServiceDescription::read(path);
    if (!m_service.isValid()) {
        LOG_ERROR(QStringLiteral("service file refused:path=%1,reason=%2").arg(path, m_service.error));
        return;
    }
    LOG_INFO(QStringLiteral("service file:path=%1,api=%2,files=%3,push=%4,authority=%5")
                 .arg(path, m_service.api, m_service.files, m_service.push, m_service.authorityFile));
}

void ServerConfig::AddServiceAuthoritiesToDefaultTls() const
{
    if (m_service.authorities.isEmpty())
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted = tls.caCertificates();
    // Authorities already in the list are skipped, so calling this again adds no duplicates, and
    // the system's own certificates stay in place.
    for (const QSslCertificate &cert : m_service.authorities)
        if (!trusted.contains(cert))
            trusted << cert;
    tls.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(tls);
}

// Every endpoint of the table on the local service; nothing at all when its file was refused.
QString ServerConfig::ServiceUrl(int id) const
{
    if (!m_service.isValid() || !m_table.contains(id))
        return QString();
    // The table text of ids 0 to 47 starts with exactly this prefix, so cutting it off leaves the
    // path: id 3 becomes the service's API base plus "user/auth/login". The base already ends in a
    // slash.
    const QString prefix = url(QStringLiteral("https"), kApiHost, QString(), QString()) + QLatin1Char('/');
    if (id >= 0 && id <= 47)
        return m_service.api + m_table.value(id).mid(prefix.size());
    switch (id) {
    case 48: return m_service.files + QStringLiteral("filesys/ask_auth");
    case 49: return m_service.files + QStringLiteral("filesys/try_upload");
    case 50: return m_service.upload;
    case 51: return m_service.files + QStringLiteral("filesys/fetch_meta");
    case 53: return m_service.push;
    case 55: return m_service.cdn + QStringLiteral("client/sensi_words.txt");
    case 56: return m_service.api + QStringLiteral("client/upgrade/check");
    case 57: return m_service.tracking;
    default: return QString();
    }
}

int ServerConfig::ParseEnv(const QByteArray &content)
{
    QByteArray copy = content;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QMap<QString, QString> entries;
    // Every line but the end of the file keeps its line end, so only the end reads empty.
    QString line = QString::fromUtf8(buffer.readLine());
    while (!line.isEmpty()) {
        if (!line.startsWith(QStringLiteral("//"))) {
            const QStringList pieces = line.split(QLatin1Char('='));
            // Only lines with exactly one "=" count: "ENV=rd" gives two pieces, a blank line one
            // and "A=b=c" three. When a key is repeated, the last line wins.
            if (pieces.size() == 2)
                entries.insert(pieces.at(0).trimmed(), pieces.at(1).trimmed());
        }
        line = QString::fromUtf8(buffer.readLine());
    }
    const QString env = entries.value(QStringLiteral("ENV"));
    // The comparison is exact, so "RD", an unknown value or a missing key all end up as PD.
    if (env == QLatin1String("rd"))
        return RD;
    return PD;
}

void ServerConfig::LoadConfig(const QString &path)
{
    LOG_INFO(QStringLiteral("config_file_path=%1").arg(path));
    // Opened without blocking and checked on the open descriptor: a FIFO, a device or a folder
    // in its place must neither hang the start nor be read without end.
    constexpr qint64 kMaxSize = 1024 * 1024;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    QString problem;
    if (::fstat(fd, &st) != 0)
        problem = QStringLiteral("cannot be examined");
    else if (S_ISDIR(st.st_mode))
        problem = QStringLiteral("is a folder");
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("is not a regular file");
    else if (st.st_size > kMaxSize)
        problem = QStringLiteral("is larger than 1 MiB");
    // Until QFile takes the descriptor over with AutoCloseHandle, each way out has to close it by
    // hand. Every early return leaves m_env at its default, PD.
    if (!problem.isEmpty()) {
        ::close(fd);
        LOG_WARNING(QStringLiteral("config file ignored:file=%1,reason=%2").arg(path, problem));
        return;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    // The size may have grown since fstat: read no more than the bound.
    const QByteArray content = file.read(kMaxSize + 1);
    // Asking for one byte more than the limit tells the cases apart: 1048576 bytes are accepted,
    // while 1048577 show that the file is too large without reading the rest.
    if (content.size() > kMaxSize) {
        LOG_WARNING(QStringLiteral("config file ignored:file=%1,reason=is larger than 1 MiB").arg(path));
        return;
    }
    m_env = ParseEnv(content);
}

// Stores the URLs with their development names; Resolve adapts them on each request. Ids 52 and 54
// have no entry, so GetUrl returns an empty string for them. Id 53 has no scheme and is a plain
// host and port.
void ServerConfig::FillTable()
{
    const QString https = QStringLiteral("https");
    for (int id = 0; id < 48; ++id)
        m_table.insert(id, url(https, kApiHost, QString(), QString::fromLatin1(kApiPaths[id])));
    m_table.insert(48, url(https, kFileHost, QString(), QStringLiteral("filesys/ask_auth")));
    m_table.insert(49, url(https, kFileHost, QString(), QStringLiteral("filesys/try_upload")));
    m_table.insert(50, url(QStringLiteral("http"), kFileHost, QStringLiteral("23620"), QStringLiteral("upload")));
    m_table.insert(51, url(https, kFileHost, QString(), QStringLiteral("filesys/fetch_meta")));
    m_table.insert(53, url(QString(), kPushHost, QStringLiteral("9669"), QString()));
    m_table.insert(55, url(https, kCdnHost, QString(), QStringLiteral("client/sensi_words.txt")));
    m_table.insert(56, url(https, kApiHost, QString(), QStringLiteral("client/upgrade/check")));
    m_table.insert(57, url(https, kTrackHost, QString(), QString()));
}

QString ServerConfig::GetEnvName() const
{
    switch (m_env) {
    case RD: return QStringLiteral("RD");
    case PD: return QStringLiteral("PD");
    default: return QString();
    }
}

QString ServerConfig::Resolve(const QString &text) const
{
    QString result = text;
    // Outside RD every "-rd" goes, in the path as well as in the host, so a new path must not
    // contain it. With table domain T and service domain S, "api-rd.T" becomes "api.S" in PD and
    // "api-rd.S" in RD. The service domain goes in last and is therefore not searched for the
    // marker.
    if (m_env != RD)
        result.remove(kMarker, Qt::CaseSensitive);
    result.replace(kTableDomain, kServiceDomain, Qt::CaseSensitive);
    return result;
}

QString ServerConfig::GetUrl(int id) const
{
    const QString text = m_table.value(id);
    if (text.isEmpty())
        return text;
    // The override comes before the service file but covers only ids on the API host; with both
    // set, the other ids still go to the local service. Working on a copy keeps the check and its
    // use consistent if another thread changes the override.
    const QString base = ApiBaseUrlOverride();
    if (!base.isEmpty() && onApiHost(id)) {
        const QString prefix = url(QStringLiteral("https"), kApiHost, QString(), QString()) + QLatin1Char('/');
        return base + text.mid(prefix.size());
    }
    if (HasServiceFile())
        return ServiceUrl(id);
    return Resolve(text);
}

QString ServerConfig::GetApiBaseUrl() const
{
    const QString base = ApiBaseUrlOverride();
    if (!base.isEmpty())
        return base;
    if (HasServiceFile())
        return m_service.isValid() ? m_service.api : QString();
    return Resolve(QStringLiteral("https://") + kApiHost + QLatin1Char('/'));
}

QString ServerConfig::GetNetdiskBucket() const
{
    return m_env == RD ? QStringLiteral("kexora_netdisk") : QStringLiteral("tessro_netdisk_pd");
}

void ServerConfig::SetApiBaseUrlOverride(const QString &baseUrl)
{
    QMutexLocker locker(&g_overrideMutex);
    g_apiBaseOverride = baseUrl;
    if (!g_apiBaseOverride.isEmpty() && !g_apiBaseOverride.endsWith(QLatin1Char('/')))
        g_apiBaseOverride += QLatin1Char('/');
}

QString ServerConfig::ApiBaseUrlOverride()
{
    QMutexLocker locker(&g_overrideMutex);
    return g_apiBaseOverride;
}

} // namespace KX
