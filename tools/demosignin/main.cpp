// demosignin SERVICE_FILE HOME ACCOUNT
//
// Signs one account of a running demo service in (ACCOUNT 0 is the demo account, 1 the first
// further account, such as the student) and stores its sign-in in HOME the way the program does
// after a sign-in: the phone number and the session token, sealed under that home's own key. A
// program started with that HOME then signs in by the stored token.
#include "globalconfig.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <cstdio>

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "demosignin: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: demosignin SERVICE_FILE HOME ACCOUNT"));
    QFile file(args.at(1));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    const QJsonObject service = QJsonDocument::fromJson(file.readAll()).object();
    bool numeric = false;
    const int index = args.at(3).toInt(&numeric);
    const QJsonArray others = service.value(QStringLiteral("other_accounts")).toArray();
    if (!numeric || index < 0 || index > others.size())
        return fail(QStringLiteral("no account %1 in %2").arg(args.at(3), file.fileName()));
    const QJsonObject account =
        index == 0 ? service.value(QStringLiteral("account")).toObject() : others.at(index - 1).toObject();
    const QList<QSslCertificate> authority =
        QSslCertificate::fromPath(service.value(QStringLiteral("authority")).toString());
    if (authority.isEmpty())
        return fail(QStringLiteral("the service file names no authority"));

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(service.value(QStringLiteral("api")).toString() + QStringLiteral("user/auth/login/pwd")));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(authority); // the demo's own authority only
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray hash =
        QCryptographicHash::hash(account.value(QStringLiteral("password")).toString().toUtf8(), QCryptographicHash::Md5)
            .toHex();
    const QJsonObject body{{QStringLiteral("phone"), account.value(QStringLiteral("phone"))},
                           {QStringLiteral("pwd"), QString::fromLatin1(hash)}};
    QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return fail(QStringLiteral("sign-in failed: %1").arg(reply->errorString()));
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QString token = answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("token")).toString();
    if (answer.value(QStringLiteral("code")).toInt(-1) != 0 || token.isEmpty())
        return fail(QStringLiteral("sign-in refused: %1").arg(answer.value(QStringLiteral("msg")).toString()));

    // The home's own key and settings file, where the program started with that home looks.
    const QString home = QDir(args.at(2)).absolutePath();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    if (!QDir().mkpath(home + QStringLiteral("/data/Tavrin")))
        return fail(QStringLiteral("cannot make %1/data/Tavrin").arg(home));
    {
        KX::GlobalConfig settings(home + QStringLiteral("/data/Tavrin/userdata.ini"));
        settings.SetLoginInfo(account.value(QStringLiteral("phone")).toString(), QByteArray(), 0);
        settings.SetToken(token);
    }
    std::printf("%s signed in\n", qPrintable(account.value(QStringLiteral("nick_name")).toString()));
    return 0;
}
