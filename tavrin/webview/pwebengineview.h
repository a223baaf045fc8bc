#pragma once

#include "ph5cmd.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

class PTInputTextWidget;
class QWebChannel;
class QWebEngineDownloadItem;
class QWebEngineProfile;

namespace KX {
class WebEngineJsContext;
}

// The one web view of the program. Adds the user-agent marker, the page script bridge
// (channel object "context"), the session headers pushed to trusted pages, permission and
// download handling and a hidden script console (Ctrl+Shift+double click).
class PWebEngineView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit PWebEngineView(QWidget *parent = nullptr);
    ~PWebEngineView() override;

    // Used by every caller instead of the engine view's own load.
    void load(const QUrl &url);
    void sendMsgToH5(const QString &json);

    // The marker every web request of the process carries in its user agent.
    static QString userAgentMarker();
    // The message that hands the session headers to a page.
    static QString sessionHeaderMessage();
    // Camera, microphone, screen capture, location and the other features are granted only to
    // the origin of the page the view loaded, and only when that page is on a trusted host.
    static bool grantsPermission(const QUrl &securityOrigin, const QUrl &pageUrl);
    // The text of the proposed download path the save dialog filters by.
    static QString downloadSuffix(const QString &path);

    KX::WebEngineJsContext *jsContext() const { return m_context; }
    QUrl loadedUrl() const { return m_url; }

signals:
    void recvdH5Msg(WYX_DEFINES::H5Cmd cmd, QString msg);
    void recvdJsonObject(QJsonValue jsonMsg);
    // A page's pass-through text; it is plain text from a page and never to be run or rendered.
    void sigPassthroughMsg(QString msg);

public slots:
    void slotRecvdMsg(QString msg);
    void onPublicSignal(int signalId, QVariant value);
    void onDownloadRequested(QWebEngineDownloadItem *download);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private slots:
    void onJSChanged(QString text);
    void onFeaturePermissionRequested(QUrl securityOrigin, QWebEnginePage::Feature feature);

private:
    static void ensureUserAgentMarker(QWebEngineProfile *profile);
    void openConsole();
    void openWindow(const QJsonObject &object);

    QPointer<PTInputTextWidget> m_scriptInput;
    KX::WebEngineJsContext *m_context = nullptr;
    QWebChannel *m_channel = nullptr;
    QUrl m_url;
};
