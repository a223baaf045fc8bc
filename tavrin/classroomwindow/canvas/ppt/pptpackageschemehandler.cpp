/*
 * Serves the files of deck packages to web pages under a URL scheme of its own. registerScheme has
 * to run before the application object is created, as Qt WebEngine requires. addRoot then ties a
 * host name to a folder and returns the URL to load, and requestStarted answers a request with the
 * file that resolve finds under that folder, or fails it.
 */
#include "pptpackageschemehandler.h"

#include "wyxlog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace KX {

QByteArray PPTPackageSchemeHandler::scheme() { return QByteArrayLiteral("tavrin-deck"); }

void PPTPackageSchemeHandler::registerScheme()
{
    if (QWebEngineUrlScheme::schemeByName(scheme()).name() == scheme())
        return;
    QWebEngineUrlScheme s(scheme());
    s.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    s.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(s);
}

PPTPackageSchemeHandler *PPTPackageSchemeHandler::instance()
{
    static PPTPackageSchemeHandler *handler = new PPTPackageSchemeHandler(QCoreApplication::instance());
    return handler;
}

QUrl PPTPackageSchemeHandler::addRoot(const QString &name, const QString &root_dir, const QString &file)
{
    if (!installed_) {
        QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(scheme(), this);
        installed_ = true;
    }
    // QUrl keeps hosts in lower case, and resolve looks the root up by url.host().
    const QString host = name.toLower();
    // A folder that does not exist gives an empty path here, and resolve then finds nothing for
    // the name.
    roots_.insert(host, QFileInfo(root_dir).canonicalFilePath());
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme()));
    url.setHost(host);
    url.setPath(QLatin1Char('/') + file);
    return url;
}

QString PPTPackageSchemeHandler::resolve(const QUrl &url) const
{
    const QString root = roots_.value(url.host());
    if (root.isEmpty())
        return QString();
    const QString relative = url.path(QUrl::FullyDecoded);
    // canonicalFilePath follows links and "..", so the comparison is made on the real place.
    const QString real = QFileInfo(root + QLatin1Char('/') + relative).canonicalFilePath();
    // The slash belongs to the test: for a root /decks/a it keeps out /decks/ab/x.html, which
    // shares the bare prefix.
    if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/')) || !QFileInfo(real).isFile())
        return QString();
    return real;
}

void PPTPackageSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QString path = resolve(job->requestUrl());
    if (path.isEmpty()) {
        LOG_INFO(QStringLiteral("deck package request refused:path=%1").arg(job->requestUrl().path()));
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The reply is read after this method returns, so the file lives on as a child of the job.
    auto *file = new QFile(path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    const QByteArray mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
    job->reply(mime, file);
}

} // namespace KX
