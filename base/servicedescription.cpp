/*
 * Reads the JSON description of a local service and checks it before its addresses are used. The
 * method read loads the file within a size limit and parse does the checking. Both report trouble
 * through the error text of the returned object, which keeps its path in every case. Checking ends
 * at the first problem, so fields filled before it may still hold values.
 */
#include "servicedescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

#include <limits>

namespace KX {
namespace {
constexpr qint64 kMaxFileSize = 64 * 1024;

// A base URL ends in "/" so that paths can be put behind it.
QString withSlash(const QString &url)
{
    return url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

// Refuses addresses without a host or with user data in them. Plain http passes only where the
// caller allows it, which parse does for "upload" alone.
bool isWebUrl(const QString &text, bool plainAllowed)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    return url.scheme() == QLatin1String("https") || (plainAllowed && url.scheme() == QLatin1String("http"));
}

bool isHostPort(const QString &text)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    return ok && port > 0 && port < 65536 && !text.left(colon).contains(QLatin1Char('/'));
}
} // namespace

ServiceDescription ServiceDescription::read(const QString &path)
{
    ServiceDescription d;
    d.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        d.error = QStringLiteral("cannot open the description file: %1").arg(file.errorString());
        return d;
    }
    if (file.size() > kMaxFileSize) {
        d.error = QStringLiteral("the description file is too large");
        return d;
    }
    return parse(file.readAll(), path);
}

ServiceDescription ServiceDescription::parse(const QByteArray &content, const QString &path)
{
    ServiceDescription d;
    d.path = path;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        d.error = QStringLiteral("the description file is no JSON object: %1").arg(parseError.errorString());
        return d;
    }
    const QJsonObject obj = doc.object();
    auto text = [&obj](const char *key) { return obj.value(QLatin1String(key)).toString(); };
    // A key that is missing or no string reads as empty. With the slash added it becomes "/",
    // which has no host, so isWebUrl refuses it below.
    d.api = withSlash(text("api"));
    d.files = withSlash(text("files"));
    d.cdn = withSlash(text("cdn"));
    d.upload = text("upload");
    d.tracking = text("tracking");
    d.push = text("push");
    d.controlToken = text("control_token");
    // A number outside what a process id can be reads as none.
    const double pid = obj.value(QStringLiteral("pid")).toDouble();
    // A missing pid also gives 0, and a fraction is cut off.
    d.pid = (pid >= 0 && pid <= double(std::numeric_limits<qint32>::max())) ? qint64(pid) : 0;
    const struct
    {
        const char *key;
        QString value;
        bool plainAllowed;
    } urls[] = {{"api", d.api, false},       {"files", d.files, false},      {"cdn", d.cdn, false},
                {"upload", d.upload, true},  {"tracking", d.tracking, false}};
    for (const auto &u : urls) {
        if (!isWebUrl(u.value, u.plainAllowed)) {
            d.error = QStringLiteral("\"%1\" is no valid service address").arg(QLatin1String(u.key));
            return d;
        }
    }
    if (!isHostPort(d.push)) {
        d.error = QStringLiteral("\"push\" is no host:port");
        return d;
    }
    const QString authority = text("authority");
    if (authority.isEmpty()) {
        d.error = QStringLiteral("\"authority\" is missing");
        return d;
    }
    // A relative name counts from the description file's folder, not from the working directory:
    // "ca.pem" is looked for beside the description.
    d.authorityFile = QFileInfo(authority).isAbsolute()
                          ? authority
                          : QFileInfo(path).absoluteDir().filePath(authority);
    QFile ca(d.authorityFile);
    if (!QFileInfo(d.authorityFile).isFile() || !ca.open(QIODevice::ReadOnly)) {
        d.error = QStringLiteral("cannot read the authority file %1").arg(d.authorityFile);
        return d;
    }
    // The file may hold several PEM certificates. At most 64 KiB of it is read, and content
    // without a certificate gives an empty list, which the next check refuses.
    d.authorities = QSslCertificate::fromData(ca.read(kMaxFileSize), QSsl::Pem);
    if (d.authorities.isEmpty()) {
        d.error = QStringLiteral("the authority file %1 holds no certificate").arg(d.authorityFile);
        return d;
    }
    return d;
}

} // namespace KX
