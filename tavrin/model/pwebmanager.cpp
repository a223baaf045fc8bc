/*
 * Keeps the open web windows by URL text, forwards their messages through one signal and decides
 * which hosts count as trusted. The map holds guarded pointers, so a destroyed window reads as
 * null instead of dangling. The host list comes from the server configuration until
 * setTrustedHosts() replaces it.
 */
#include "pwebmanager.h"

#include "serverconfig.h"
#include "wyxlog.h"

#include <QUrl>
#include <QWidget>

PWebManager::PWebManager(QObject *parent)
    : QObject(parent)
{
}

void PWebManager::registerWebView(const QString &url, QWidget *view)
{
    if (!view)
        return;
    // The web views live in the web module: their signal is reached by name.
    connect(view, SIGNAL(sigPassthroughMsg(QString)), this, SIGNAL(sigPassthroughMsg(QString)),
            Qt::UniqueConnection);
    // A second window under the same URL takes over the entry; the first stays open and connected.
    m_views.insert(url, view);
}

void PWebManager::closeWebView(const QString &url)
{
    auto it = m_views.find(url);
    if (it == m_views.end())
        return;
    const QPointer<QWidget> view = it.value();
    // Erased before close(), because closing may lead back into removeWebView() and change the
    // map.
    m_views.erase(it);
    if (view)
        view->close();
}

void PWebManager::removeWebView(const QString &url, QWidget *view)
{
    auto it = m_views.find(url);
    if (it != m_views.end() && (!it.value() || it.value() == view))
        m_views.erase(it);
    // A window registered under a text that its URL does not print back as goes too.
    for (it = m_views.begin(); it != m_views.end();) {
        // A null view must match nothing here, or the entries of other destroyed windows would go
        // too.
        if (view && it.value() == view)
            it = m_views.erase(it);
        else
            ++it;
    }
}

void PWebManager::uninitialize()
{
    // Works on a copy, as closing a window may change m_views during the loop.
    const QMap<QString, QPointer<QWidget>> views = m_views;
    m_views.clear();
    for (const QPointer<QWidget> &view : views) {
        if (view)
            view->close();
    }
}

QWidget *PWebManager::webView(const QString &url) const
{
    return m_views.value(url).data();
}

QStringList PWebManager::trustedHosts() const
{
    // The flag decides, not the list's length: setting an empty list means no host is trusted.
    return m_trustedHostsSet ? m_trustedHosts : hostsFromServerConfig();
}

void PWebManager::setTrustedHosts(const QStringList &hosts)
{
    m_trustedHosts.clear();
    for (const QString &host : hosts)
        m_trustedHosts.append(host.toLower());
    m_trustedHostsSet = true;
}

void PWebManager::resetTrustedHosts()
{
    m_trustedHosts.clear();
    m_trustedHostsSet = false;
}

bool PWebManager::isTrustedUrl(const QUrl &url) const
{
    // The token and the device grants ride on this: plain http on a trusted host is anyone's
    // on the way.
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = url.host().toLower();
    // Hosts must match exactly, so a subdomain is not covered by its parent domain.
    return !host.isEmpty() && trustedHosts().contains(host);
}

QStringList PWebManager::hostsFromServerConfig()
{
    const KX::ServerConfig &config = KX::ServerConfig::GetInstance();
    QStringList hosts;
    auto add = [&hosts](const QString &text) {
        const QUrl url(text);
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
            return;
        const QString host = url.host().toLower();
        if (!host.isEmpty() && !hosts.contains(host))
            hosts.append(host);
    };
    add(config.GetApiBaseUrl());
    for (int id = 0; id < 64; ++id)
        add(config.GetUrl(id));
    return hosts;
}
