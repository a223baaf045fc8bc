#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace KX {

// The description file a local service writes when it is up (JSON): where its API, files,
// uploads, push channel, content delivery and tracking answer, and the authority that signed its
// certificate. Read by the server configuration when TAVRIN_SERVICE_FILE names one.
struct ServiceDescription
{
    // The file's path; every failure (unreadable, not JSON, an address missing or malformed, an
    // authority file that cannot be read or holds no certificate) leaves its reason in error.
    static ServiceDescription read(const QString &path);
    // The same for content already read from path; the authority's file is read from disk.
    static ServiceDescription parse(const QByteArray &content, const QString &path);

    bool isValid() const { return error.isEmpty(); }

    QString path;
    QString error;
    QString api;       // "https://host:port/", the API base URL
    QString files;     // "https://host:port/", the file service
    QString upload;    // the upload service's URL
    QString push;      // "host:port" of the push channel
    QString cdn;       // "https://host:port/", content delivery
    QString tracking;  // the tracking service's URL
    QString authorityFile;
    QList<QSslCertificate> authorities;
    // What a local demo adds for its own callers; not needed by the program.
    QString controlToken;
    qint64 pid = 0;
};

} // namespace KX
