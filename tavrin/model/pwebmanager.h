#pragma once

#include "psingleton.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;
class QUrl;

// The web-view windows that pages opened, kept under the URL text they were opened with.
class PWebManager : public QObject, public PSingleton<PWebManager>
{
    Q_OBJECT
public:
    explicit PWebManager(QObject *parent = nullptr);

    void registerWebView(const QString &url, QWidget *view);
    void closeWebView(const QString &url);
    // Forgets the entry of url only when it refers to view (or to a window that is gone), so
    // that closing one window never drops the entry of another window opened on the same URL;
    // any other entry of view goes as well. Closes nothing.
    void removeWebView(const QString &url, QWidget *view);
    // Closes every registered window that still exists and forgets them all.
    void uninitialize() override;

    // The window registered under url, null when none is.
    QWidget *webView(const QString &url) const;
    QStringList registeredUrls() const { return m_views.keys(); }

    // The hosts whose pages may receive the session headers and be granted device permissions:
    // those of the service and courseware endpoints of the server configuration, unless a list
    // was set. Host names compare without regard to case.
    QStringList trustedHosts() const;
    void setTrustedHosts(const QStringList &hosts);
    void resetTrustedHosts();
    // True for an http or https URL on a trusted host.
    bool isTrustedUrl(const QUrl &url) const;

signals:
    // Pass-through messages of every registered window. The text comes from a web page: its
    // receivers handle it as plain text and never run or render it as markup.
    void sigPassthroughMsg(QString msg);

private:
    static QStringList hostsFromServerConfig();

    QMap<QString, QPointer<QWidget>> m_views;
    QStringList m_trustedHosts;
    bool m_trustedHostsSet = false;
};
