/*
 * Carries the configured authorities into both TLS stacks, Qt's and libcurl's. A refused service
 * file returns before either is changed.
 */
#include "servicetrust.h"

#include "httpthread.h"
#include "serverconfig.h"
#include "wyxlog.h"


namespace KX {

bool InstallServiceTrust()
{
    const ServerConfig &config = ServerConfig::GetInstance();
    if (!config.HasServiceFile())
        return true;
    if (!config.ServiceFileError().isEmpty())
        return false;
    const QList<QSslCertificate> authorities = config.ServiceAuthorities();
    config.AddServiceAuthoritiesToDefaultTls();
    QByteArray pem;
    // The libcurl side takes PEM text, so the certificates are joined into one block.
    for (const QSslCertificate &cert : authorities)
        pem += cert.toPem();
    HttpThread::setExtraCaCertificates(pem);
    LOG_INFO(QStringLiteral("service trust:authorities=%1").arg(authorities.size()));
    return true;
}

} // namespace KX
