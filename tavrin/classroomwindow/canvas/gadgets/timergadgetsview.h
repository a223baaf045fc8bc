#pragma once

#include "gadgetsview.h"

#include <QPointer>

class QSoundEffect;
class QTimer;

namespace KX {

// The countdown timer gadget. Also a QML type, so the QML can name its status values.
class TimerGadgetsView : public GadgetsView
{
    Q_OBJECT
public:
    enum TimerStatus { Default = 0, Running = 1, Finished = 2 };
    Q_ENUM(TimerStatus)

    explicit TimerGadgetsView(QWidget *parent = nullptr);
    ~TimerGadgetsView() override;

    void setValue(int seconds);
    void setClockStatus(int status);
    void startCountingDown();
    int currentTime() const;
    int clockStatus() const;

    // The end sounds' timers and the sound, for those who drive them (null until first used).
    QTimer *normalSoundTimer() const { return m_normalSoundTimer; }
    QTimer *shortSoundTimer() const { return m_shortSoundTimer; }
    QSoundEffect *soundEffect() const { return m_sound; }
    // The box's one-second count timer of the QML.
    QObject *countTimer() const;

signals:
    void startButtonClicked();

public slots:
    void onIndicatorShown();
    void onIndicatorHidden();

private:
    void applyDefaultTime();
    QTimer *soundTimer(QTimer *&timer, const QString &url);
    void playSound(const QString &url);

    int m_seconds = 0;
    bool m_fresh = true;
    QSoundEffect *m_sound = nullptr;
    QTimer *m_normalSoundTimer = nullptr;
    QTimer *m_shortSoundTimer = nullptr;
};

} // namespace KX

namespace KX {
// Makes "TimerGadget" of "KX.TimerGadget" 1.0 known to QML; once per process is enough.
void registerTimerGadgetType();
} // namespace KX
