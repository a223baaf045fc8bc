/*
 * Shows a web page whose address is first asked from the client manager. The first loadPage builds
 * a stack with a spinner page and a web page, then sends the request. The reply is matched by its
 * id, the address is picked by key and loaded, and the end of that load brings the web page
 * forward. Signals are connected from construction on, so the handlers must cope with a view that
 * does not exist yet.
 */
#include "pmyclasswebwidget.h"

#include "http_wyx/wyxhttpaccount.h"
#include "pclientmanager.h"
#include "puloadingwidget.h"
#include "pwebengineview.h"
#include "pwebmanager.h"
#include "wyxlog.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

PMyClassWebWidget::PMyClassWebWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PMyClassWebWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumWidth(620);
    connect(PClientManager::getInstance(), &PClientManager::sigRequestFinished, this,
            &PMyClassWebWidget::onRequestFinished);
    connect(PWebManager::getInstance(), &PWebManager::sigPassthroughMsg, this, &PMyClassWebWidget::slotPassthroughMsg);
}

void PMyClassWebWidget::loadPage()
{
    // Later calls do nothing, so entering the page again neither rebuilds the stack nor reloads;
    // reload() is the way to fetch again.
    if (m_initialized)
        return;
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    auto *loadingPage = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(loadingPage);
    loadingColumn->addStretch();
    auto *loadingRow = new QHBoxLayout;
    m_loading = new PULoadingWidget(loadingPage);
    m_loading->setFixedSize(60, 60);
    loadingRow->addStretch();
    loadingRow->addWidget(m_loading);
    loadingRow->addStretch();
    loadingColumn->addLayout(loadingRow);
    loadingColumn->addStretch();

    auto *webPage = new QWidget(this);
    auto *webColumn = new QVBoxLayout(webPage);
    webColumn->setContentsMargins(0, 0, 0, 0);
    m_webView = new PWebEngineView(webPage);
    m_webView->setObjectName(QStringLiteral("PClassWebEngineView"));
    m_webView->resize(size());
    webColumn->addWidget(m_webView);

    m_stack->addWidget(loadingPage);
    m_stack->addWidget(webPage);
    // The success flag is ignored, so a failed load also ends the spinner. The stack never returns
    // to index 0, and a reload keeps the web page in view.
    connect(m_webView, &QWebEngineView::loadFinished, this, [this](bool) { m_stack->setCurrentIndex(1); });
    m_stack->setCurrentIndex(0);
    m_initialized = true;
    requestUrl();
}

void PMyClassWebWidget::reload() { requestUrl(); }

void PMyClassWebWidget::requestUrl()
{
    m_pageKey = QStringLiteral("class_x");
    // The new id replaces the old one, so a late reply to an earlier request is dropped.
    m_requestId = PClientManager::getInstance()->requestUrlConfig({m_pageKey});
}

void PMyClassWebWidget::onRequestFinished(WYXHttp::FinishData d)
{
    // The signal also carries replies to other requests. A failed reply changes nothing, so during
    // the first load the spinner stays.
    if (m_requestId.isNull() || d.uuid != m_requestId || !d.success)
        return;
    // If the payload holds another type, value() gives a default object, and with no matching key
    // nothing is loaded.
    const auto config = d.data.value<WYXHttp::RspUrlConfigData>();
    QString url;
    bool found = false;
    for (const WYXHttp::UrlConfig &item : config.list) {
        if (item.key == m_pageKey) {
            url = item.url;
            found = true;
            break;
        }
    }
    LOG_INFO(QStringLiteral("URL:") + QLatin1Char(':') + QStringLiteral("url=%1").arg(url));
    if (found && !url.isEmpty() && m_webView)
        m_webView->load(QUrl(url));
}

void PMyClassWebWidget::slotPassthroughMsg(QString msg)
{
    // Messages that arrive before the view is built are dropped, not queued.
    if (m_webView)
        m_webView->sendMsgToH5(msg);
}

void PMyClassWebWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The stacked layout sizes only its current page, so the view behind the spinner is kept at
    // the right size here.
    if (m_webView)
        m_webView->resize(size());
}
