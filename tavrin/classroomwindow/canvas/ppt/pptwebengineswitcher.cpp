/*
 * Creates and destroys the deck's web view on request and restores the position after a creation.
 * switchIn() builds the view, opens the source and arms sync_pending_; the loading-end signal then
 * starts a timer whose timeout runs syncOnSwitchIn().
 */
#include "pptwebengineswitcher.h"

#include "pptwebengineview.h"
#include "wyxlog.h"

#include <QDebug>
#include <QTimer>

namespace KX {

int PPTWebEngineSwitcher::syncDelayMs = 300;

PPTWebEngineSwitcher::PPTWebEngineSwitcher(PPTWebEngineView *view)
    : QObject(view), view_(view), sync_timer_(new QTimer(this))
{
    sync_timer_->setSingleShot(true);
    connect(sync_timer_, &QTimer::timeout, this, [this] {
        if (sync_pending_)
            syncOnSwitchIn();
    });
}

void PPTWebEngineSwitcher::switchIn()
{
    if (view_->webView())
        return;
    // Set before the source is opened: the view's load paths ask isSwitchInState(), and a package
    // that is ready at once would otherwise not be loaded. The web view must also exist by then,
    // as loading without one does nothing.
    switched_out_ = 0;
    view_->initWebView();
    view_->openCurrentSource();
    view_->layoutWebView();
    sync_pending_ = true;
    connect(view_, &PPTWebEngineView::signal_pptLoadingEnd, this, &PPTWebEngineSwitcher::onLoadFinished,
            Qt::UniqueConnection);
}

void PPTWebEngineSwitcher::onLoadFinished()
{
    // Starting a running timer restarts it, so several loading ends in quick succession lead to
    // one sync.
    sync_timer_->start(syncDelayMs);
}

void PPTWebEngineSwitcher::syncOnSwitchIn()
{
    const PPTSyncCommand cmd = view_->lastCmd();
    LOG_DEBUG(QStringLiteral("cmd.slide=%1").arg(cmd.slide) + QLatin1Char(',') + QStringLiteral("cmd.step=%1").arg(cmd.step));
    // The page starts there itself; a later load of the page checks again.
    if (cmd.slide == 1 && cmd.step == 0)
        return;
    if (cmd.slide != -1 && cmd.step != -1) {
        LOG_DEBUG(QStringLiteral("cmd.slide=%1").arg(cmd.slide) + QLatin1Char(',')
                  + QStringLiteral("cmd.step=%1").arg(cmd.step));
        view_->runGotoCommand(cmd.slide, cmd.step, true);
    }
    sync_pending_ = false;
    disconnect(view_, &PPTWebEngineView::signal_pptLoadingEnd, this, nullptr);
}

void PPTWebEngineSwitcher::switchOut()
{
    qDebug() << "PPTWebEngineSwitcher::switchOut";
    switched_out_ = 1;
    view_->destroyWebView();
}

} // namespace KX
