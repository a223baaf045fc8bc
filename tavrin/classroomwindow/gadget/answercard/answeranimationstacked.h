#pragma once

#include <QStackedWidget>

class QParallelAnimationGroup;
class QPropertyAnimation;

namespace KX {

// A page stack whose page changes slide: the new page comes in from the side it lies on while its
// neighbour leaves to the other side.
class AnswerAnimationStacked : public QStackedWidget
{
    Q_OBJECT
public:
    enum Direction { Idle = 0, Backward = 1, Forward = 2 };

    explicit AnswerAnimationStacked(QWidget *parent = nullptr);

    void slideToIndex(int index);
    void slideToWidget(QWidget *page);
    // Straight to the page, no slide.
    void jumpToIndex(int index);
    // Takes the page out of the stack and deletes it.
    void removePage(QWidget *page);

    int direction() const { return direction_; }
    QParallelAnimationGroup *animationGroup() const { return group_; }
    QPropertyAnimation *incomingAnimation() const { return in_; }
    QPropertyAnimation *outgoingAnimation() const { return out_; }

private:
    void slideForward();
    void slideBackward();
    void slide(int neighbour, int sign);
    // A running slide is cut short: its leaving page goes out of sight.
    void stopSlide();
    void onOutgoingFinished();

    int direction_ = Idle;
    QParallelAnimationGroup *group_ = nullptr;
    QPropertyAnimation *in_ = nullptr;
    QPropertyAnimation *out_ = nullptr;
};

} // namespace KX
