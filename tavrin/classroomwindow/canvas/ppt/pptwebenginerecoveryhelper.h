#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>

namespace KX {

class CustomWebEngineView;
class PPTWebEngineView;

// Reloads the deck page when its render process dies and puts the last known position back.
// Deaths come in bursts when a page kills its renderer each time: the third within a minute
// gives up and shows the load-fail panel instead.
class PPTWebEngineRecoveryHelper : public QObject
{
    Q_OBJECT
public:
    explicit PPTWebEngineRecoveryHelper(PPTWebEngineView *view);

    void watchWebView(CustomWebEngineView *web_view);
    bool isRecovering() const { return recovering_; }
    // Forgets earlier deaths, so a reload by hand starts afresh.
    void resetDeaths() { deaths_.clear(); }

    static int syncDelayMs;
    static constexpr int kMaxDeathsPerMinute = 3;

public slots:
    void onWebProcessTerminated();
    void onPPTLoadingEnd();
    void sync();

private:
    PPTWebEngineView *view_;
    bool recovering_ = false;
    QList<QDateTime> deaths_;
};

} // namespace KX
