/*
 * Animates page changes of a QStackedWidget by moving two pages at once, the arriving one and its
 * neighbour. The stack's current page is switched first and the slide only moves pages about, so
 * currentIndex() already names the new page while they move. direction_ tells whether a slide is
 * under way: slide sets it, and the group's end or stopSlide returns it to Idle.
 */
#include "answeranimationstacked.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace KX {

namespace {
constexpr int kSlideMs = 250;
}

AnswerAnimationStacked::AnswerAnimationStacked(QWidget *parent) : QStackedWidget(parent)
{
    group_ = new QParallelAnimationGroup(this);
    in_ = new QPropertyAnimation(group_);
    out_ = new QPropertyAnimation(group_);
    for (QPropertyAnimation *a : {in_, out_}) {
        a->setPropertyName("pos");
        a->setDuration(kSlideMs);
        group_->addAnimation(a);
    }
    connect(out_, &QPropertyAnimation::finished, this, &AnswerAnimationStacked::onOutgoingFinished);
    connect(group_, &QParallelAnimationGroup::finished, this, [this] { direction_ = Idle; });
}

void AnswerAnimationStacked::slideToIndex(int index)
{
    const int old = currentIndex();
    if (index == old || index < 0 || index >= count())
        return;
    setCurrentIndex(index);
    if (old < index)
        slideForward();
    else
        slideBackward();
}

void AnswerAnimationStacked::slideToWidget(QWidget *page)
{
    const int index = indexOf(page);
    if (index < 0 || index == currentIndex())
        return;
    slideToIndex(index);
}

void AnswerAnimationStacked::jumpToIndex(int index)
{
    stopSlide();
    setCurrentIndex(index);
}

void AnswerAnimationStacked::removePage(QWidget *page)
{
    if (!page || indexOf(page) < 0)
        return;
    // A running animation does not accept a new target, so the slide is stopped before the targets
    // are cleared.
    if (in_->targetObject() == page || out_->targetObject() == page) {
        stopSlide();
        in_->setTargetObject(nullptr);
        out_->setTargetObject(nullptr);
    }
    removeWidget(page);
    page->deleteLater();
}

void AnswerAnimationStacked::slideForward() { slide(currentIndex() - 1, 1); }

void AnswerAnimationStacked::slideBackward() { slide(currentIndex() + 1, -1); }

// sign 1: the new page comes from the right and its left neighbour leaves to the left; -1 the
// mirror image. The neighbour slides out whichever page was current before a jump.
void AnswerAnimationStacked::slide(int neighbour, int sign)
{
    stopSlide();
    QWidget *incoming = currentWidget();
    QWidget *outgoing = widget(neighbour);
    if (!incoming || !outgoing)
        return;
    direction_ = sign > 0 ? Forward : Backward;
    outgoing->setGeometry(incoming->geometry());
    // The stack keeps only its current page visible, so the neighbour must be shown to be seen
    // leaving.
    outgoing->show();
    outgoing->raise();
    incoming->raise();
    const int width = incoming->width();
    in_->setTargetObject(incoming);
    // With sign 1 and a width of 400 the new page goes from 400 to 0 and the old one from 0 to
    // -400.
    in_->setStartValue(QPoint(sign * width, 0));
    in_->setEndValue(QPoint(0, 0));
    out_->setTargetObject(outgoing);
    out_->setStartValue(QPoint(0, 0));
    out_->setEndValue(QPoint(-sign * outgoing->width(), 0));
    incoming->move(sign * width, 0);
    group_->start();
}

void AnswerAnimationStacked::stopSlide()
{
    if (direction_ == Idle)
        return;
    // stop() before the end emits no finished signal, so the tidying up is done by hand here.
    group_->stop();
    onOutgoingFinished();
    if (QWidget *in = qobject_cast<QWidget *>(in_->targetObject()))
        in->move(0, 0);
    direction_ = Idle;
}

void AnswerAnimationStacked::onOutgoingFinished()
{
    auto *page = qobject_cast<QWidget *>(out_->targetObject());
    // Sliding back during a slide makes the leaving page current again; it must then stay visible.
    if (page && page != currentWidget()) {
        page->hide();
        page->move(0, 0);
    }
}

} // namespace KX
