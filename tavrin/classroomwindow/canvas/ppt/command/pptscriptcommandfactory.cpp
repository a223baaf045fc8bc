/*
 * Picks the script command for a requested move. createCommand turns a step back into a target
 * slide and step from the deck's present state, and createGotoCommand makes that target a jump or,
 * for version 0 or lower, leaves it to createGotoCommandV1, which uses next or previous where the
 * target is one step away. Other kinds of move become a jump at once, whatever the version.
 */
#include "pptscriptcommandfactory.h"

#include "pptscriptcommand.h"

#include <QDebug>

namespace KX {

PPTScriptCommand *PPTScriptCommandFactory::createCommand(int kind, int slide, int step) const
{
    if (kind != StepBack)
        return new PPTJumpToCommand(slide, step, owner_);
    const PPTProgressInfo cur = deck_->currentProgress();
    if (cur.slide < 1)
        return new PPTJumpToCommand(slide, step, owner_);
    if (cur.step != 0)
        return createGotoCommand(cur.slide, cur.step - 1);
    const QVector<int> counts = deck_->clickCounts();
    // The previous slide, cur.slide - 1, has its count at index cur.slide - 2: from slide 3, step
    // 0, entry 1 is read, and a count of 4 gives slide 2, step 4.
    const int index = qMax(0, cur.slide - 2);
    // Before the counts have arrived the previous slide is entered at its start.
    const int count = index < counts.size() ? counts.at(index) : 0;
    return createGotoCommand(cur.slide - 1, count);
}

PPTScriptCommand *PPTScriptCommandFactory::createGotoCommand(int slide, int step) const
{
    if (double(version_) < 1.0)
        return createGotoCommandV1(slide, step);
    return new PPTJumpToCommand(slide, step, owner_);
}

PPTScriptCommand *PPTScriptCommandFactory::createGotoCommandV1(int slide, int step) const
{
    if (deck_->isPlaying())
        return new PPTJumpToCommand(slide, step, owner_);
    const PPTProgressInfo cur = deck_->currentProgress();
    const QVector<int> counts = deck_->clickCounts();
    // A count is known only for a slide from 1 to the number of counts received.
    auto lastStepIs = [&counts](int s, int value) {
        return s >= 1 && s <= counts.size() && counts.at(s - 1) == value;
    };
    // Crossing to the following slide counts as one next only from the last step: if that is 3 on
    // slide 2, going from 2/3 to 3/0 fits. An unknown count fails the test and ends in a jump.
    const bool forward = (slide == cur.slide && step == cur.step + 1)
        || (slide == cur.slide + 1 && step == 0 && lastStepIs(cur.slide, cur.step));
    if (forward) {
        qDebug() << "SYNC PPTNext, slide: " << slide << ", step: " << step;
        return new PPTNextCommand(owner_);
    }
    // The mirror case: from 3/0 back to 2/3, if 3 is the last step of slide 2.
    const bool back = (slide == cur.slide && step == cur.step - 1)
        || (slide == cur.slide - 1 && cur.step == 0 && lastStepIs(slide, step));
    if (back) {
        qDebug() << "SYNC PPTPrev, slide: " << slide << ", step: " << step;
        return new PPTPrevCommand(owner_);
    }
    qDebug() << "SYNC PPTJumpTo, slide: " << slide << ", step: " << step;
    return new PPTJumpToCommand(slide, step, owner_);
}

} // namespace KX
