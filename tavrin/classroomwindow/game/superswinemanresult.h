#pragma once

#include "masklayerwidget.h"

class QPushButton;
class QTimer;

namespace KX {

// The end-of-game card: this game's score, the best one, another game or close.
class SuperSwineManResult : public MaskLayerWidget
{
    Q_OBJECT
public:
    SuperSwineManResult(int score, int best, QWidget *parent = nullptr);
    ~SuperSwineManResult() override;

    // Space starts the next game only once the card has been up a moment, so the key still
    // held from the last jump does not skip it.
    bool isReady() const { return m_ready; }
    QTimer *readyTimer() const { return m_readyTimer; }
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *closeButton() const { return m_closeButton; }

signals:
    void nextRound();
    void needClose();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_ready = false;
    QTimer *m_readyTimer = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};

} // namespace KX
