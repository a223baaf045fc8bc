/*
 * Makes a throwaway authority and a server certificate signed by it, by running the openssl
 * command in a folder and loading the resulting PEM files into memory. Both ways in, the shared
 * pair of get() and the kept folder of createIn(), go through the constructor to make(), which
 * does the work. Failures do not throw: they leave a text in m_error and an object whose isValid()
 * is false, so callers check that before using the certificates.
 */
#include "testcertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace {
// Runs one openssl command to its end, with the folder as working directory so that the arguments
// can use bare file names. The arguments go to the program directly, without a shell, and need no
// quoting.
bool runOpenssl(const QString &dir, const QStringList &args, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    // openssl reports its errors on stderr; merging the channels brings them into the text read
    // for *error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    // waitForFinished() is also false when openssl could not be started or is still running after
    // 30 seconds. The exit code means something only after a normal exit, so that is tested first.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2").arg(args.value(0), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

// An unreadable file gives empty bytes, which load as a null certificate or key and so fail the
// isValid() check in make().
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TestCertificates::TestCertificates(const QString &caName, const QString &folder)
{
    if (!folder.isEmpty()) {
        make(caName, folder);
        return;
    }
    // Removed with its contents when the constructor returns; by then the certificates and the key
    // have been loaded into memory.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    make(caName, tmp.path());
    // The path would point into the folder that is about to vanish.
    m_caFile.clear();
}

// Fills the members from files made in dir, which must already exist. m_caFile is set last, so it
// stays empty whenever a step fails.
void TestCertificates::make(const QString &caName, const QString &dir)
{
    // The signing step reads the extensions of the server certificate from this file. Clients
    // match the address they connect to against subjectAltName, hence both the IP and the DNS
    // entry.
    QFile ext(dir + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write in %1").arg(dir);
        return;
    }
    ext.write("basicConstraints=critical,CA:FALSE\n"
              "keyUsage=critical,digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\n"
              "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // Closing writes out the buffered text before openssl opens the file.
    ext.close();

    // Shared by both key-making calls. -nodes leaves the keys unencrypted, so openssl asks for no
    // passphrase and QSslKey needs none.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The order matters: the third command signs server.csr with ca.pem and ca.key from the first
    // two. The chain stops at the first failure, so m_error holds the message of that command.
    const bool ok =
        runOpenssl(dir,
                   QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                       + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                     QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                     QStringLiteral("-subj"), QStringLiteral("/CN=%1").arg(caName),
                                     QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                     QStringLiteral("-addext"),
                                     QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                   &m_error)
        && runOpenssl(dir,
                      QStringList{QStringLiteral("req")} + ecKey
                          + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                        QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                        QStringLiteral("/CN=127.0.0.1")},
                      &m_error)
        && runOpenssl(dir,
                      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                       QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                       QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                      &m_error);
    if (!ok)
        return;
    m_ca = QSslCertificate(readAll(dir + QStringLiteral("/ca.pem")), QSsl::Pem);
    m_server = QSslCertificate(readAll(dir + QStringLiteral("/server.pem")), QSsl::Pem);
    // The algorithm named here must match the key type in ecKey, or the key loads as null.
    m_key = QSslKey(readAll(dir + QStringLiteral("/server.key")), QSsl::Ec, QSsl::Pem);
    if (!isValid()) {
        m_error = QStringLiteral("generated certificates do not load");
        return;
    }
    // Nothing more may be signed with this authority; the server key is for its owner only.
    for (const char *name : {"ca.key", "server.csr", "server.ext", "ca.srl"})
        QFile::remove(dir + QLatin1Char('/') + QLatin1String(name));
    QFile::setPermissions(dir + QStringLiteral("/server.key"), QFile::ReadOwner | QFile::WriteOwner);
    m_caFile = dir + QStringLiteral("/ca.pem");
}

TestCertificates TestCertificates::createIn(const QString &folder, const QString &caName)
{
    // The constructor takes an empty folder to mean a temporary one, which would give a caller who
    // wants kept files a valid object without any. The object is instead built on a path meant not
    // to exist, and its error replaced.
    if (folder.isEmpty()) {
        TestCertificates none(caName, QStringLiteral("/nonexistent-folder"));
        none.m_error = QStringLiteral("no folder given");
        return none;
    }
    return TestCertificates(caName, folder);
}

const TestCertificates &TestCertificates::get(Authority authority)
{
    // Both authorities are made on the first call, whichever is asked for. A failed one is kept
    // too and not tried again in this process.
    static const TestCertificates trusted(QStringLiteral("Tavrin Test Authority"), QString());
    static const TestCertificates untrusted(QStringLiteral("Unknown Authority"), QString());
    return authority == Trusted ? trusted : untrusted;
}

bool TestCertificates::trustInDefaultConfiguration()
{
    const TestCertificates &certs = get(Trusted);
    if (!certs.isValid())
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = config.caCertificates();
    // Added to the existing list rather than replacing it, and only once however often this is
    // called.
    if (!cas.contains(certs.caCertificate())) {
        cas.append(certs.caCertificate());
        config.setCaCertificates(cas);
        QSslConfiguration::setDefaultConfiguration(config);
    }
    return true;
}
