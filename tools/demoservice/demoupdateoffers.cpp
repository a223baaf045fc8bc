/*
 * Publishes a harmless installer script among the scenario's files and builds update offers that
 * point to it. An offer can start from command words, which parseOfferWords() turns into a request
 * object, or from a JSON body posted to the offer route; both go through offerFor() and end up in
 * the scenario's "upgrade" item. The script must be in the scenario before an offer is built,
 * because the digest is computed from the stored text. An empty object means failure throughout,
 * with the reason in error.
 */
#include "demoupdateoffers.h"

#include "demoservice.h"

#include <QCryptographicHash>
#include <QDir>

namespace DemoUpdateOffers {

namespace {
// Used when the request names no version, which is so for each request made from words.
constexpr const char *kOfferedVersion = "V2.3.3";

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString installerScript(const QString &folder)
{
    // $0 stays as it is here and is expanded by the shell when the script runs, so the record
    // names the path it was started under.
    return QStringLiteral("#!/bin/sh\n"
                          "# The demo's installer: it installs nothing and only records that it ran.\n"
                          "echo \"installer ran: $0\" >> %1\n")
        .arg(shellQuoted(QDir(folder).absoluteFilePath(QString::fromLatin1(kRunRecord))));
}

QString installerText(DemoService &service)
{
    const QJsonObject files = service.scenario().item(QStringLiteral("files")).toObject();
    return files.value(QString::fromLatin1(kInstallerPath)).toObject().value(QStringLiteral("text")).toString();
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    // An empty value matches nothing, not even another empty one, so a request without the header
    // is refused.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    // Differences are gathered over the whole length with no early exit, so the time taken does
    // not tell where the first mismatch is.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}
} // namespace

QJsonObject parseOfferWords(const QString &words, QString *error)
{
    // The kind is preset, so a successful result is never empty and callers can take an empty one
    // as an error. Later words override earlier ones: "forced,wrong-digest" gives kind forced and
    // digest wrong.
    QJsonObject request{{QStringLiteral("kind"), QStringLiteral("optional")}};
    for (const QString &word : words.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString w = word.trimmed();
        if (w == QLatin1String("optional") || w == QLatin1String("forced") || w == QLatin1String("none"))
            request.insert(QStringLiteral("kind"), w);
        else if (w == QLatin1String("wrong-digest"))
            request.insert(QStringLiteral("digest"), QStringLiteral("wrong"));
        else if (w == QLatin1String("no-digest"))
            request.insert(QStringLiteral("digest"), QStringLiteral("none"));
        else if (w == QLatin1String("http"))
            request.insert(QStringLiteral("scheme"), QStringLiteral("http"));
        else {
            *error = QStringLiteral("unknown update offer word \"%1\"").arg(w);
            return {};
        }
    }
    return request;
}

QJsonObject offerFor(DemoService &service, const QJsonObject &request, QString *error)
{
    // A field that is missing or not a string takes its default, so an empty request gives an
    // optional offer with a good digest over https.
    const QString kind = request.value(QStringLiteral("kind")).toString(QStringLiteral("optional"));
    const QString digest = request.value(QStringLiteral("digest")).toString(QStringLiteral("good"));
    const QString scheme = request.value(QStringLiteral("scheme")).toString(QStringLiteral("https"));
    const QString version = request.value(QStringLiteral("version")).toString(QString::fromLatin1(kOfferedVersion));
    // "No update" is an object with blank fields, not an empty object, which would read as a
    // failure. Digest and scheme are not checked for it.
    if (kind == QLatin1String("none"))
        return QJsonObject{{QStringLiteral("version"), QString()}, {QStringLiteral("content"), QString()},
                           {QStringLiteral("upgrade_type"), 0}, {QStringLiteral("download_url"), QString()}};
    if ((kind != QLatin1String("optional") && kind != QLatin1String("forced"))
        || (digest != QLatin1String("good") && digest != QLatin1String("wrong") && digest != QLatin1String("none"))
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        *error = QStringLiteral("unknown update offer");
        return {};
    }
    // The first character of the path is dropped before it is joined to the base address.
    QString url = service.filesUrl() + QString::fromLatin1(kInstallerPath).mid(1);
    // Swaps the first five characters, "https", for "http"; host, port and path stay the same.
    if (scheme == QLatin1String("http"))
        url.replace(0, int(qstrlen("https")), QStringLiteral("http"));
    QJsonObject offer{
        {QStringLiteral("version"), version},
        {QStringLiteral("content"), QStringLiteral("演示版本的升级内容：\n- 课程表更清楚\n\n- 升级后自动重启")},
        {QStringLiteral("upgrade_type"), kind == QLatin1String("forced") ? 1 : 0},
        {QStringLiteral("download_url"), url}};
    // Read from the scenario at each call, so the digest follows the text stored at that moment.
    const QByteArray bytes = installerText(service).toUtf8();
    if (digest == QLatin1String("good"))
        offer.insert(QStringLiteral("download_sha256"), sha256Hex(bytes));
    else if (digest == QLatin1String("wrong"))
        offer.insert(QStringLiteral("download_sha256"), sha256Hex(bytes + "tampered"));
    // With digest "none" the download_sha256 key is absent, not blank.
    return offer;
}

bool install(DemoService &service, const QString &folder, const QString &words, QString *error)
{
    // Reads the whole item, adds the one entry and sets it back, so the scenario's other files are
    // kept.
    QJsonObject files = service.scenario().item(QStringLiteral("files")).toObject();
    files.insert(QString::fromLatin1(kInstallerPath),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("application/x-sh")},
                             {QStringLiteral("text"), installerScript(folder)}});
    service.scenario().setItem(QStringLiteral("files"), files);

    // The route's handler holds this pointer, so the service must outlive the route.
    DemoService *s = &service;
    service.api().addRoute(kOfferPath, false, [s](const DemoApi::Call &call) {
        if (!sameSecret(call.request.header(DemoService::kControlHeader), s->controlToken()))
            return DemoApi::Result::fail(403, QStringLiteral("wrong control token"));
        QString why;
        const QJsonObject offer = offerFor(*s, call.body, &why);
        if (offer.isEmpty())
            return DemoApi::Result::fail(400, why);
        // Reached just for a valid offer; after a failed request the previous one stays in place.
        s->scenario().setItem(QStringLiteral("upgrade"), offer);
        DemoApi::Result r;
        r.data = offer;
        return r;
    });

    // Without words the scenario's own "upgrade" item is left alone, while the script and the
    // route are already in place.
    if (words.isEmpty())
        return true;
    const QJsonObject request = parseOfferWords(words, error);
    if (request.isEmpty())
        return false;
    const QJsonObject offer = offerFor(service, request, error);
    if (offer.isEmpty())
        return false;
    service.scenario().setItem(QStringLiteral("upgrade"), offer);
    return true;
}

} // namespace DemoUpdateOffers
