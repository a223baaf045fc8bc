#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace KX {

// Serves an extracted deck package to its page without opening local files to the page: each
// package folder is a root under a name, and a path that leaves its root gets an error.
class PPTPackageSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    static QByteArray scheme();
    // Before the application object exists.
    static void registerScheme();
    static PPTPackageSchemeHandler *instance();

    // The address of file (relative to root) under the name; the handler is installed on the
    // default profile on first use.
    QUrl addRoot(const QString &name, const QString &root_dir, const QString &file);
    // The file a request path maps to, or empty when it is outside its root or unknown.
    QString resolve(const QUrl &url) const;

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    QHash<QString, QString> roots_;
    bool installed_ = false;
};

} // namespace KX
