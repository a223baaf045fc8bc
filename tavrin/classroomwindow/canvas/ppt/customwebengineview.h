#pragma once

#include "pwebengineview.h"

#include <QPointer>

#include <QLabel>
#include <QMovie>

namespace KX {

// The deck's web view: a loading animation of ours, no context menu (a signal instead) and a
// report of the page's render-process death.
class CustomWebEngineView : public PWebEngineView
{
    Q_OBJECT
public:
    explicit CustomWebEngineView(QWidget *parent = nullptr);

    QLabel *loadingLabel() const { return loading_label_; }

signals:
    void signal_contexMenuEvent();
    void signal_webProcessTerminated();

public slots:
    void showLoadingView();
    void onLoadProgressChanged(int progress);
    void onLoadFinishedResult(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void centreLoadingLabel();

    QPointer<QLabel> loading_label_;
    QPointer<QMovie> loading_movie_;
};

} // namespace KX
