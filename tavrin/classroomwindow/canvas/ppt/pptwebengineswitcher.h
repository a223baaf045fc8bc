#pragma once

#include <QObject>

class QTimer;

namespace KX {

class PPTWebEngineView;

// Owns whether the deck's web view exists; after a switch-in it puts the last known position
// back once the new page has loaded.
class PPTWebEngineSwitcher : public QObject
{
    Q_OBJECT
public:
    explicit PPTWebEngineSwitcher(PPTWebEngineView *view);

    bool isSwitchInState() const { return switched_out_ == 0; }
    void switchIn();
    void switchOut();
    void syncOnSwitchIn();
    bool isSyncPending() const { return sync_pending_; }
    QTimer *syncTimer() const { return sync_timer_; }

    static int syncDelayMs;

public slots:
    void onLoadFinished();

private:
    PPTWebEngineView *view_;
    QTimer *sync_timer_;
    bool sync_pending_ = false;
    int switched_out_ = 1;
};

} // namespace KX
