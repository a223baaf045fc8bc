#pragma once

#include "masklayerwidget.h"

class QLabel;
class QTimer;

namespace KX {

// The end of a contest over a mask: the winner or a tie with both scores, for three seconds.
class PKResultWidget : public MaskLayerWidget
{
    Q_OBJECT
public:
    static constexpr int kShowMs = 3000;

    PKResultWidget(int result, int redScore, int blueScore, QWidget *canvas);

    QLabel *picture() const { return picture_; }
    QLabel *redScoreLabel() const { return red_; }
    QLabel *blueScoreLabel() const { return blue_; }
    // The single shot that closes the panel; null until it is shown.
    QTimer *closeTimer() const { return timer_; }

signals:
    void resultTimeout();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *picture_;
    QLabel *red_;
    QLabel *blue_;
    QTimer *timer_ = nullptr;
};

} // namespace KX
