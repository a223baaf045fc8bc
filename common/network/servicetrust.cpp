#include "servicetrust.h"

#include "httpthread.h"
#include "serverconfig.h"
#include "wyxlog.h"

#include <QSslConfiguration>

namespace KX {

bool InstallServiceTrust()
{
    const ServerConfig &config = ServerConfig::GetInstance();
    if (!config.HasServiceFile())
        return true;
    if (!config.ServiceFileError().isEmpty())
        return false;
    const QList<QSslCertificate> authorities = config.ServiceAuthorities();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted = tls.caCertificates();
    QByteArray pem;
    for (const QSslCertificate &cert : authorities) {
        if (!trusted.contains(cert))
            trusted << cert;
        pem += cert.toPem();
    }
    tls.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(tls);
    HttpThread::setExtraCaCertificates(pem);
    LOG_INFO(QStringLiteral("service trust:authorities=%1").arg(authorities.size()));
    return true;
}

} // namespace KX
