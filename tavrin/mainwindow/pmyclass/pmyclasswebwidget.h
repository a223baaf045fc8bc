#pragma once

#include "http_wyx/finishdata.h"

#include <QUuid>
#include <QWidget>

class PULoadingWidget;
class PWebEngineView;
class QStackedLayout;

// The my-class page: a web page whose address the service gives under the key "class_x". Built
// on the first entry; a spinner shows until the page has loaded once.
class PMyClassWebWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PMyClassWebWidget(QWidget *parent = nullptr);

    void loadPage();
    void reload();

    PWebEngineView *webView() const { return m_webView; }
    PULoadingWidget *loadingWidget() const { return m_loading; }
    QStackedLayout *stackedLayout() const { return m_stack; }
    QUuid requestId() const { return m_requestId; }
    bool isInitialized() const { return m_initialized; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onRequestFinished(WYXHttp::FinishData d);
    void slotPassthroughMsg(QString msg);

private:
    void requestUrl();

    PWebEngineView *m_webView = nullptr;
    QUuid m_requestId;
    QString m_pageKey;
    bool m_initialized = false;
    QStackedLayout *m_stack = nullptr;
    PULoadingWidget *m_loading = nullptr;
};
