/*
 * Shows a loading animation while a page loads, and passes context-menu requests and the end of
 * the render process on as signals. Progress strictly between 0 and 100 shows the animation and
 * other values hide it; the load result is only logged, and only on failure. The label is made at
 * first need and centred by hand, as it lies over the page outside any layout.
 */
#include "customwebengineview.h"

#include "customwebenginepage.h"
#include "wyxlog.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMovie>

namespace KX {

CustomWebEngineView::CustomWebEngineView(QWidget *parent) : PWebEngineView(parent)
{
    setAcceptDrops(false);
    setPage(new CustomWebEnginePage(this));
    connect(this, &QWebEngineView::loadProgress, this, &CustomWebEngineView::onLoadProgressChanged);
    connect(this, &QWebEngineView::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) { emit signal_webProcessTerminated(); });
    connect(this, &QWebEngineView::loadFinished, this, &CustomWebEngineView::onLoadFinishedResult);
}

void CustomWebEngineView::showLoadingView()
{
    if (!loading_label_) {
        loading_label_ = new QLabel(this);
        loading_label_->setAttribute(Qt::WA_TranslucentBackground);
        // The movie is the label's child and goes with it; both QPointers then turn null and the
        // next call builds a new pair.
        loading_movie_ = new QMovie(QStringLiteral(":/Image/Content/schedule/loading.gif"), QByteArray(), loading_label_);
        loading_label_->setMovie(loading_movie_);
        loading_label_->setAlignment(Qt::AlignCenter);
        loading_label_->setFixedSize(90, 90);
        loading_movie_->setScaledSize(loading_label_->size());
    }
    centreLoadingLabel();
    loading_label_->show();
    loading_label_->raise();
    if (loading_movie_)
        loading_movie_->start();
}

void CustomWebEngineView::onLoadProgressChanged(int progress)
{
    if (progress > 0 && progress < 100) {
        showLoadingView();
        return;
    }
    if (loading_label_)
        loading_label_->hide();
    if (loading_movie_)
        loading_movie_->stop();
}

void CustomWebEngineView::onLoadFinishedResult(bool ok)
{
    if (!ok)
        LOG_INFO(QStringLiteral("load html failed:") + QLatin1Char(':')
                 + QStringLiteral("this->url().toString()=%1").arg(url().toString()));
}

void CustomWebEngineView::resizeEvent(QResizeEvent *event)
{
    PWebEngineView::resizeEvent(event);
    // A hidden label is left alone, since showLoadingView centres it anew before showing it.
    if (loading_label_ && loading_label_->isVisible())
        centreLoadingLabel();
}

void CustomWebEngineView::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted and not passed to the base class, so no browser menu appears and the parent does
    // not get the event.
    event->accept();
    emit signal_contexMenuEvent();
}

void CustomWebEngineView::centreLoadingLabel()
{
    loading_label_->move(width() / 2 - loading_label_->width() / 2, height() / 2 - loading_label_->height() / 2);
}

} // namespace KX
