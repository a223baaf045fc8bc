/*
 * Counts render process deaths and either reloads the page or gives up. A reload hooks the view's
 * loading-end signal; once that fires, sync() runs after a short delay and sends the page to
 * view_->lastCmd(). Giving up clears recovering_, so a sync still waiting on its timer does
 * nothing.
 */
#include "pptwebenginerecoveryhelper.h"

#include "customwebengineview.h"
#include "pptwebengineview.h"
#include "wyxlog.h"

#include <QTimer>

namespace KX {

int PPTWebEngineRecoveryHelper::syncDelayMs = 300;

PPTWebEngineRecoveryHelper::PPTWebEngineRecoveryHelper(PPTWebEngineView *view) : QObject(view), view_(view) {}

void PPTWebEngineRecoveryHelper::watchWebView(CustomWebEngineView *web_view)
{
    connect(web_view, &CustomWebEngineView::signal_webProcessTerminated, this,
            &PPTWebEngineRecoveryHelper::onWebProcessTerminated);
}

void PPTWebEngineRecoveryHelper::onWebProcessTerminated()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // With deaths at 0, 20 and 70 s the first is dropped at 70 s, two remain and the page reloads.
    // At 0, 20 and 50 s three remain and the panel comes up.
    while (!deaths_.isEmpty() && deaths_.first().msecsTo(now) > 60 * 1000)
        deaths_.removeFirst();
    deaths_.append(now);
    LOG_INFO(QStringLiteral("web engine render process terminated:deaths in the last minute=%1").arg(deaths_.size()));
    if (deaths_.size() >= kMaxDeathsPerMinute) {
        recovering_ = false;
        disconnect(view_, &PPTWebEngineView::signal_pptLoadingEnd, this, nullptr);
        deaths_.clear();
        view_->showLoadFailPanel();
        return;
    }
    recovering_ = true;
    // Runs from the event loop, after the termination signal has returned, and fetches the web
    // view again because it may be gone by then.
    QTimer::singleShot(0, this, [this] {
        if (QWebEngineView *web = view_->webView())
            web->reload();
    });
    // Unique, or a second death before the page has loaded would run the restore twice.
    connect(view_, &PPTWebEngineView::signal_pptLoadingEnd, this, &PPTWebEngineRecoveryHelper::onPPTLoadingEnd,
            Qt::UniqueConnection);
}

void PPTWebEngineRecoveryHelper::onPPTLoadingEnd()
{
    QTimer::singleShot(syncDelayMs, this, &PPTWebEngineRecoveryHelper::sync);
}

void PPTWebEngineRecoveryHelper::sync()
{
    if (!recovering_)
        return;
    const PPTSyncCommand cmd = view_->lastCmd();
    if (cmd.slide != -1 && cmd.step != -1) {
        view_->runGotoCommand(cmd.slide, cmd.step, false);
        LOG_INFO(QStringLiteral("web engine restored from terminated") + QLatin1Char(':')
                 + QStringLiteral("lastCmd.slide=%1").arg(cmd.slide) + QLatin1Char(',')
                 + QStringLiteral("lastCmd.step=%1").arg(cmd.step));
    }
    disconnect(view_, &PPTWebEngineView::signal_pptLoadingEnd, this, nullptr);
    recovering_ = false;
}

} // namespace KX
