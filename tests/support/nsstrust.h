#pragma once

#include "testcertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QString>

// The web engine trusts the authorities of the user's NSS store: the demo service's authority is
// put into a new store under the test's home before the engine starts.
inline bool trustInNssStore(const QString &home, const QSslCertificate &authority)
{
    const QString certutil = QStandardPaths::findExecutable(QStringLiteral("certutil"));
    if (certutil.isEmpty() || authority.isNull())
        return false;
    const QString db = home + QStringLiteral("/.pki/nssdb");
    const QString pem = home + QStringLiteral("/demo-authority.pem");
    QFile file(pem);
    if (!QDir().mkpath(db) || !file.open(QIODevice::WriteOnly))
        return false;
    file.write(authority.toPem());
    file.close();
    const QString store = QStringLiteral("sql:") + db;
    const auto run = [&certutil](const QStringList &args) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(certutil, args);
        const bool ok = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
        if (!ok)
            qWarning("certutil: %s", process.readAll().constData());
        return ok;
    };
    return run({QStringLiteral("-N"), QStringLiteral("--empty-password"), QStringLiteral("-d"), store})
        && run({QStringLiteral("-A"), QStringLiteral("-n"), QStringLiteral("demo authority"), QStringLiteral("-t"),
                QStringLiteral("C,,"), QStringLiteral("-i"), pem, QStringLiteral("-d"), store});
}

// The same for the authority of the test kit's own certificates (the test service's).
inline bool trustTestAuthority(const QString &home)
{
    return trustInNssStore(home, TestCertificates::get(TestCertificates::Trusted).caCertificate());
}
