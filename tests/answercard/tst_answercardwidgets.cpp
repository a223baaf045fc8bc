// The answer card's page widgets and the student's two pages, offscreen: option types and buttons,
// the sliding page stack, the topic line with its remove button and marks, the choice page's
// commits (with a refused one sent again) and the result page's marks.
#include "answeranimationstacked.h"
#include "answerchoicewidget.h"
#include "answernavchoicewidget.h"
#include "answernavwidget.h"
#include "answeroptionbtn.h"
#include "answeroptionchoicewidget.h"
#include "answeroptionwidget.h"
#include "answerresultwidget.h"
#include "klocale.h"
#include "toastwidget.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace KX;

// Drives the widgets directly, with no room or card service: button clicks, hand-made events and
// plain calls stand in for the user and for the replies to commits, while getters and signal spies
// show the outcome. Tests with several cases take their rows from the slot of the same name ending
// in _data. No widget is shared between tests, so each can run alone after initTestCase.
// QVector<int> is declared a metatype here so that it can be a data column.
Q_DECLARE_METATYPE(QVector<int>)

namespace {
QString tr8(const char *text) { return QString::fromUtf8(text); }

// Delivers the Enter event straight to the widget, without moving a pointer. sendEvent is
// synchronous, so event filters and handlers have run by the time this returns.
void enter(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(w, &e);
}

// Options come first, right answers second. The right answer makes a topic single or multiple: "B"
// gives a single choice, "AC" a multiple one, as choiceCommits checks.
AnswerCard::PrepareData card(const QVector<QString> &options, const QVector<QString> &results)
{
    return AnswerCard::PrepareData{options, results};
}

// Clicks in button order, so "CA" and "AC" act alike. Letters already checked are skipped, since a
// second click would clear them on a multiple page; checked letters missing from the argument are
// left as they are.
void check(AnswerOptionWidget *page, const QString &letters)
{
    for (AnswerOptionBtn *btn : page->buttons()) {
        if (letters.contains(btn->letter()) && !btn->isChecked())
            btn->click();
    }
}
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declared order. A slot
// ending in _data is not a test itself: it fills the table, and its partner runs once for each
// row.
class TestAnswerCardWidgets : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots, so the zh-CN texts are loaded before the
    // first widget is built.
    void initTestCase() { Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    // The last character sets the length of the list: "D" is the fourth letter and gives 1, 2, 3,
    // 4, just as "ABCD" does. An empty text, or one ending in anything past F, in lower case or in
    // a digit, gives an empty list and not a partial one.
    void optionTypes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<int>>("types");
        QTest::newRow("ABCD") << "ABCD" << QVector<int>{1, 2, 3, 4};
        QTest::newRow("D, the last letter counts") << "D" << QVector<int>{1, 2, 3, 4};
        QTest::newRow("C") << "C" << QVector<int>{1, 2, 3};
        QTest::newRow("F") << "ABCDEF" << QVector<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("empty") << "" << QVector<int>{};
        QTest::newRow("G") << "G" << QVector<int>{};
        QTest::newRow("lower case") << "abc" << QVector<int>{};
        QTest::newRow("letters then another") << "AB1" << QVector<int>{};
    }
    void optionTypes()
    {
        QFETCH(QString, text);
        QFETCH(QVector<int>, types);
        QCOMPARE(optionTypesFromText(text), types);
    }

    // Types 1 to 6 stand for A to F and type 0 is the add button, which has no letter and cannot
    // be checked. Numbers beyond these, such as 7 and 42, must still build a button, with the bare
    // name prefix and no letter.
    void optionButtons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("add") << 0 << "AnswerOptionBtn_AddOne" << "" << false;
        QTest::newRow("A") << 1 << "AnswerOptionBtn_A" << "A" << true;
        QTest::newRow("F") << 6 << "AnswerOptionBtn_F" << "F" << true;
        QTest::newRow("unnamed") << 7 << "AnswerOptionBtn_" << "" << false;
        QTest::newRow("out of range") << 42 << "AnswerOptionBtn_" << "" << false;
    }
    void optionButtons()
    {
        QFETCH(int, type);
        AnswerOptionBtn btn(type);
        // QTEST compares with the named column of the current row, so only type needs a QFETCH.
        QTEST(btn.objectName(), "name");
        QTEST(btn.letter(), "letter");
        QTEST(btn.isCheckable(), "checkable");
        QCOMPARE(btn.size(), QSize(46, 46));
        // The letter is available through letter() only; the button carries no text.
        QVERIFY(btn.text().isEmpty());
    }

    // Up to F and no further; checked letters come in button order whatever the click order.
    void optionGroup()
    {
        AnswerOptionWidget options;
        QSignalSpy commitable(&options, &AnswerOptionWidget::commitableChanged);
        // Eight calls for six places: the last two must do nothing, leaving A to F.
        for (int i = 0; i < 8; ++i)
            options.addOption();
        QCOMPARE(options.optionCount(), 6);
        QCOMPARE(options.optionLetters(), QStringLiteral("ABCDEF"));
        QVERIFY(!options.hasChecked());
        options.buttons().at(2)->click();
        options.buttons().at(0)->click();
        QCOMPARE(options.checkedLetters(), QStringLiteral("AC"));
        options.buttons().at(2)->click();
        options.buttons().at(0)->click();
        QVERIFY(!options.hasChecked());
        // Every click signals, even when the answer stays non-empty. The clicks on C, A, C, A
        // leave C, AC, A and nothing, so there are four signals, and only the last state is empty,
        // which is why the last argument is false.
        QCOMPARE(commitable.count(), 4);
        QCOMPARE(commitable.last().first().toBool(), false);
    }

    void singleAndMultipleChoice()
    {
        AnswerOptionChoiceWidget single(QStringLiteral("ABCD"), false);
        single.buttons().at(0)->click();
        // In a single choice the click on C releases A, so only "C" remains; the same two buttons
        // on the multiple page below both stay checked.
        single.buttons().at(2)->click();
        QCOMPARE(single.checkedLetters(), QStringLiteral("C"));
        AnswerOptionChoiceWidget multiple(QStringLiteral("ABCD"), true);
        multiple.buttons().at(2)->click();
        multiple.buttons().at(0)->click();
        QCOMPARE(multiple.checkedLetters(), QStringLiteral("AC"));
        // A restored answer checks its letters and counts as committed, even an empty one.
        AnswerOptionChoiceWidget restored(QStringLiteral("ABCD"), true);
        restored.restoreAnswer(QStringLiteral("BD"));
        QCOMPARE(restored.checkedLetters(), QStringLiteral("BD"));
        QVERIFY(restored.isCommitted());
        // "G" gives no option types and so no buttons. The page still has to become committed on
        // an empty answer, so that state cannot be derived from the checked letters.
        AnswerOptionChoiceWidget none(QStringLiteral("G"), false);
        QCOMPARE(none.optionCount(), 0);
        none.restoreAnswer(QString());
        QVERIFY(none.isCommitted());
    }

    // A jump from 0 to 3 slides page 3 in from the right and its neighbour 2 out to the left;
    // back from 3 to 1 slides page 2 out to the right.
    void pageStackSlides()
    {
        AnswerAnimationStacked stack;
        // The width of 300 is the distance the slides below are measured by: 300 is just outside
        // on the right, -300 just outside on the left.
        stack.resize(300, 200);
        QList<QWidget *> pages;
        for (int i = 0; i < 4; ++i) {
            pages << new QWidget;
            stack.addWidget(pages.last());
        }
        stack.show();
        // Page 0 is current already, so asking for it must start no animation.
        stack.slideToIndex(0);
        QCOMPARE(stack.direction(), int(AnswerAnimationStacked::Idle));
        QCOMPARE(stack.animationGroup()->state(), QAbstractAnimation::Stopped);

        stack.slideToIndex(3);
        QCOMPARE(stack.currentIndex(), 3);
        QCOMPARE(stack.direction(), int(AnswerAnimationStacked::Forward));
        QCOMPARE(stack.incomingAnimation()->targetObject(), pages.at(3));
        QCOMPARE(stack.incomingAnimation()->startValue().toPoint(), QPoint(300, 0));
        // The leaving page is the target's neighbour, not the page shown before: forward to 3 it
        // is 3 - 1 = 2, and backward to 1 it is 1 + 1 = 2. Page 2 was never current, so it has to
        // be made visible for the slide.
        QCOMPARE(stack.outgoingAnimation()->targetObject(), pages.at(2));
        QCOMPARE(stack.outgoingAnimation()->endValue().toPoint(), QPoint(-300, 0));
        QVERIFY(!pages.at(2)->isHidden());
        QCOMPARE(stack.incomingAnimation()->duration(), 250);
        // Jumping to the end of the group finishes the slide at once, so the end state can be
        // checked without waiting the 250 ms.
        stack.animationGroup()->setCurrentTime(stack.animationGroup()->duration());
        QCOMPARE(stack.direction(), int(AnswerAnimationStacked::Idle));
        QVERIFY(pages.at(2)->isHidden());
        QCOMPARE(pages.at(3)->pos(), QPoint(0, 0));

        stack.slideToIndex(1);
        QCOMPARE(stack.direction(), int(AnswerAnimationStacked::Backward));
        QCOMPARE(stack.incomingAnimation()->startValue().toPoint(), QPoint(-300, 0));
        QCOMPARE(stack.outgoingAnimation()->targetObject(), pages.at(2));
        QCOMPARE(stack.outgoingAnimation()->endValue().toPoint(), QPoint(300, 0));
        // A new slide cuts the running one short: its leaving page goes out of sight.
        stack.slideToWidget(pages.at(3));
        QCOMPARE(stack.currentIndex(), 3);
        QVERIFY(pages.at(0)->isHidden());
        // The interrupted slide to 1 also had page 2 leaving. It leaves again here because the new
        // target is 3, and 3 - 1 = 2.
        QCOMPARE(stack.outgoingAnimation()->targetObject(), pages.at(2));
        // Page 2 is still the target of the running animation, so removing it must also end the
        // slide; the direction returns to Idle without the time running out.
        stack.removePage(pages.at(2));
        QCOMPARE(stack.count(), 3);
        QCOMPARE(stack.direction(), int(AnswerAnimationStacked::Idle));
    }

    void navButtons()
    {
        AnswerNavWidget nav;
        nav.resize(400, 62);
        nav.show();
        QVERIFY(!nav.isButtonMode());
        QCOMPARE(nav.titleLabel()->text(), tr8("请选择答案"));
        QSignalSpy navTo(&nav, &AnswerNavWidget::navTo);
        // The argument is the highest index wanted, not a count: 1 fills in buttons 0 and 1 and
        // checks the last of them. Any button at all replaces the title text.
        nav.addNavBtn(1);
        QVERIFY(nav.isButtonMode());
        QVERIFY(nav.titleLabel()->isHidden());
        QCOMPARE(nav.navButtons().size(), 2);
        QCOMPARE(nav.navButtons().at(0)->text(), tr8("第1题"));
        QCOMPARE(nav.navButtons().at(1)->text(), tr8("第2题"));
        QVERIFY(!nav.navButtons().at(0)->isChecked());
        QVERIFY(nav.navButtons().at(1)->isChecked());
        nav.navButtons().at(0)->click();
        QCOMPARE(navTo.count(), 1);
        // The signal carries the index from zero, while the label counts from one: the first
        // button reads 1 and reports 0.
        QCOMPARE(navTo.first().first().toInt(), 0);
        nav.addNavBtn(2);
        QCOMPARE(nav.navButtons().size(), 3);
        QVERIFY(nav.navButtons().at(2)->isChecked());
        nav.reset(false);
        QVERIFY(nav.navButtons().isEmpty());
        QVERIFY(!nav.titleLabel()->isHidden());
    }

    // The remove button belongs to the last of several buttons only; removing the checked last
    // button checks the new last one.
    void navRemoveButton()
    {
        AnswerNavWidget nav;
        nav.resize(400, 62);
        nav.show();
        nav.addNavBtn(0);
        QCoreApplication::processEvents();
        enter(nav.navButtons().at(0));
        QVERIFY(nav.removeButton()->isHidden());
        nav.addNavBtn(1);
        // Activating the layout applies the pending geometry now. Otherwise the new button might
        // not have its place yet, and the position compared below would rest on old geometry.
        nav.layout()->activate();
        enter(nav.navButtons().at(0));
        QVERIFY(nav.removeButton()->isHidden());
        QPushButton *last = nav.navButtons().at(1);
        enter(last);
        QVERIFY(!nav.removeButton()->isHidden());
        // The remove button sits 2 pixels right of and 18 above the top right corner of the last
        // button, in the coordinates of the nav widget.
        QCOMPARE(nav.removeButton()->pos(), last->geometry().topRight() + QPoint(2, -18));
        // The pointer leaving the button's neighbourhood hides it.
        QMouseEvent away(QEvent::MouseMove, QPointF(2, 60), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&nav, &away);
        QVERIFY(nav.removeButton()->isHidden());
        // This point is 62 pixels right of the button's left edge. It still counts as near, and
        // the move alone brings the remove button back, with no new Enter event.
        QMouseEvent near(QEvent::MouseMove, QPointF(last->geometry().left() + 62, last->geometry().top()),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&nav, &near);
        QVERIFY(!nav.removeButton()->isHidden());

        QSignalSpy removed(&nav, &AnswerNavWidget::oneBtnRemoved);
        // Removing button 1 leaves button 0 alone. It takes over the check, and the remove button
        // hides because a single button may not be removed.
        nav.removeButton()->click();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(nav.navButtons().size(), 1);
        QVERIFY(nav.navButtons().at(0)->isChecked());
        QVERIFY(nav.removeButton()->isHidden());
        // Not removable: entering the last button shows nothing.
        nav.addNavBtn(1);
        nav.setRemovable(false);
        enter(nav.navButtons().at(1));
        QVERIFY(nav.removeButton()->isHidden());
    }

    void navCornerMarks()
    {
        AnswerNavWidget nav;
        nav.resize(400, 62);
        nav.show();
        nav.addNavBtn(2);
        nav.layout()->activate();
        // There are three buttons, 0 to 2, so index 3 is out of range and gives null.
        QVERIFY(!nav.cornerMark(3));
        QWidget *mark = nav.cornerMark(0);
        QVERIFY(mark);
        // The first call made the mark, still hidden; asking again returns the same widget and
        // does not stack a second one on the button.
        QCOMPARE(nav.cornerMark(0), mark);
        QCOMPARE(mark->size(), QSize(8, 8));
        QVERIFY(mark->isHidden());
        nav.placeCornerMarks();
        QVERIFY(!mark->isHidden());
        QCOMPARE(mark->pos(), nav.navButtons().at(0)->geometry().topRight() - QPoint(5, 5));
        // A checked button shows no mark. Button 2 was checked before, so mark 0 was visible;
        // checking button 0 and placing the marks again hides it.
        nav.setNavChecked(0);
        nav.placeCornerMarks();
        QVERIFY(mark->isHidden());
        QPointer<QWidget> gone = mark;
        // With true as second argument the call removes the mark and returns null. The QPointer is
        // cleared with no event loop running, so the mark is deleted at once and pointers to it
        // must not be kept.
        QVERIFY(!nav.cornerMark(0, true));
        QVERIFY(gone.isNull());
    }

    void topicTitle_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("title");
        QTest::newRow("topic 2 of 3, multiple") << true << 2 << 3 << tr8("2.请选择答案  (多选)   共3题");
        QTest::newRow("topic 1 of 1, single") << false << 1 << 1 << tr8("1.请选择答案  (单选)   共1题");
        // Number 0 leaves out the leading "0." and keeps the kind and the total.
        QTest::newRow("no number") << false << 0 << 2 << tr8("请选择答案  (单选)   共2题");
    }
    void topicTitle()
    {
        QFETCH(bool, multiple);
        QFETCH(int, number);
        QFETCH(int, total);
        AnswerNavChoiceWidget nav;
        // Starts from button mode, so that setTopicTitle has to drop the buttons and bring the
        // title back.
        nav.addNavBtn(1);
        nav.setTopicTitle(multiple, number, total);
        QVERIFY(!nav.isButtonMode());
        QVERIFY(nav.navButtons().isEmpty());
        QTEST(nav.titleLabel()->text(), "title");
    }

    // Topic after topic: each commit names its topic and letters; the last topic stays and can be
    // committed again.
    void choiceCommits()
    {
        QWidget canvas;
        auto *page = new AnswerChoiceWidget(card({"ABCD", "ABC", "AB"}, {"B", "AC", "A"}), &canvas);
        // The canvas is the page's parent and would delete it too. Declared after the canvas, this
        // pointer is destroyed first, and the page takes itself out of the canvas; in the reverse
        // order it would be deleted twice. The tests below depend on the same order.
        QScopedPointer<AnswerChoiceWidget> owner(page);
        QSignalSpy commits(page, &AnswerChoiceWidget::answerCommit);
        QCOMPARE(page->total(), 3);
        QVERIFY(!page->commitButton()->isEnabled());
        QCOMPARE(page->currentIndex(), 0);
        QCOMPARE(page->navWidget()->titleLabel()->text(), tr8("1.请选择答案  (单选)   共3题"));
        QCOMPARE(page->page(0)->optionCount(), 4);
        QVERIFY(page->page(1)->isMultiple());

        check(page->page(0), "B");
        QVERIFY(page->commitButton()->isEnabled());
        page->commitButton()->click();
        // The topic index counts from zero. takeFirst also empties the spy, so the counts further
        // down cover the last topic alone.
        QCOMPARE(commits.takeFirst(), (QVariantList{0, QStringLiteral("B")}));
        QCOMPARE(page->currentIndex(), 1);
        QVERIFY(!page->commitButton()->isEnabled());
        QCOMPARE(page->navWidget()->titleLabel()->text(), tr8("2.请选择答案  (多选)   共3题"));
        check(page->page(1), "CA");
        page->commitButton()->click();
        QCOMPARE(commits.takeFirst(), (QVariantList{1, QStringLiteral("AC")}));
        QVERIFY(!page->allCommitted());
        QCOMPARE(page->answers(), (QVector<QString>{"B", "AC"}));
        check(page->page(2), "A");
        page->commitButton()->click();
        page->commitButton()->click();
        // Two presses on the last topic give two commits, both for topic 2. Topics 0 and 1 have
        // had no reply yet and are not sent again: only a reported failure causes that.
        QCOMPARE(commits.count(), 2);
        QCOMPARE(commits.at(1), (QVariantList{2, QStringLiteral("A")}));
        QCOMPARE(page->currentIndex(), 2);
        QVERIFY(page->commitButton()->isEnabled());
        QVERIFY(page->allCommitted());
        // Committed means pressed, stored means confirmed. No reply has been played so far, so
        // allStored() turns true only after setCommitStored() for each of the three topics.
        QVERIFY(!page->allStored());
        for (int i = 0; i < 3; ++i)
            page->setCommitStored(i);
        QVERIFY(page->allStored());
    }

    // A refused commit shows the network error and goes again, before the next topic's commit.
    void choiceRefusedCommitGoesAgain()
    {
        QWidget canvas;
        QScopedPointer<AnswerChoiceWidget> page(new AnswerChoiceWidget(card({"AB", "AB"}, {"A", "B"}), &canvas));
        QSignalSpy commits(page.data(), &AnswerChoiceWidget::answerCommit);
        check(page->page(0), "A");
        page->commitButton()->click();
        // Plays the refusal, which arrives when the page has already moved on to topic 1.
        page->setCommitFailed(0);
        const QList<ToastWidget *> toasts = page->findChildren<ToastWidget *>();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->text(), tr8("网络错误，请检查网络"));
        QVERIFY(!page->allStored());
        check(page->page(1), "B");
        page->commitButton()->click();
        // One commit from the first press and two from the second: the refused topic 0, then topic
        // 1.
        QCOMPARE(commits.size(), 3);
        QCOMPARE(commits.at(1), (QVariantList{0, QStringLiteral("A")}));
        QCOMPARE(commits.at(2), (QVariantList{1, QStringLiteral("B")}));
        // The last topic refused: the next press sends it again, once.
        page->setCommitStored(0);
        page->setCommitFailed(1);
        page->commitButton()->click();
        // Topic 1 is both the refused topic and the current one, yet the press must send it once:
        // the count goes from 3 to 4, not 5.
        QCOMPARE(commits.size(), 4);
        QCOMPARE(commits.at(3), (QVariantList{1, QStringLiteral("B")}));
        // A stored topic is not turned back by a late refusal of an earlier try.
        page->setCommitStored(1);
        page->setCommitFailed(1);
        QVERIFY(page->allStored());
    }

    void choiceRestoresAnswers()
    {
        QWidget canvas;
        QScopedPointer<AnswerChoiceWidget> page(
            new AnswerChoiceWidget(card({"ABCD", "ABCD", "ABC"}, {"A", "BC", "AB"}), &canvas));
        // Two answers for three topics: the page opens at the first unanswered one, index 2. The
        // letters are the student's own, so "D" is restored although the right answer is "A".
        page->restoreAnswers({"D", "BC"});
        QCOMPARE(page->currentIndex(), 2);
        QVERIFY(page->page(0)->isCommitted() && page->page(1)->isCommitted());
        QVERIFY(!page->page(2)->isCommitted());
        QCOMPARE(page->answers(), (QVector<QString>{"D", "BC"}));
        QCOMPARE(page->navWidget()->titleLabel()->text(), tr8("3.请选择答案  (多选)   共3题"));
        QVERIFY(!page->commitButton()->isEnabled());
        QVERIFY(!page->allStored());
        // Restored answers count as stored already, so confirming topic 2 alone completes the
        // card.
        page->setCommitStored(2);
        QVERIFY(page->allStored());
    }

    // More options texts than topics, or fewer: the page never walks past what it has.
    void choiceUnevenCard()
    {
        QWidget canvas;
        // One options text against three results makes a single topic; after its commit the index
        // has to stay at 0.
        QScopedPointer<AnswerChoiceWidget> few(new AnswerChoiceWidget(card({"AB"}, {"A", "B", "C"}), &canvas));
        check(few->page(0), "A");
        few->commitButton()->click();
        QCOMPARE(few->currentIndex(), 0);
        QScopedPointer<AnswerChoiceWidget> none(new AnswerChoiceWidget(card({}, {}), &canvas));
        // Called directly and not through the button, so the slot itself has to cope with having
        // no topic at all.
        none->onCommitBtnClicked();
        QVERIFY(none->answers().isEmpty());
    }

    // The whole text is compared, so "A" against "AC" is wrong, with no credit for a part. The
    // right answers set the number of rows: one answer against three shows "B", "-", "-". A topic
    // gets no mark when it is unanswered or its right text is empty.
    void resultMarks_data()
    {
        QTest::addColumn<QVector<QString>>("mine");
        QTest::addColumn<QVector<QString>>("right");
        QTest::addColumn<QStringList>("myTexts");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("A against AC wrong, AC right") << QVector<QString>{"A", "AC"} << QVector<QString>{"AC", "AC"}
                                                     << QStringList{"A", "AC"}
                                                     << QStringList{"AnswerResultWidget_wrong", "AnswerResultWidget_right"};
        QTest::newRow("empty right text unmarked") << QVector<QString>{"B", "C"} << QVector<QString>{"B", ""}
                                                   << QStringList{"B", "C"}
                                                   << QStringList{"AnswerResultWidget_right", ""};
        QTest::newRow("unanswered topics") << QVector<QString>{"B"} << QVector<QString>{"B", "D", "A"}
                                           << QStringList{"B", "-", "-"}
                                           << QStringList{"AnswerResultWidget_right", "", ""};
        QTest::newRow("nothing answered") << QVector<QString>{} << QVector<QString>{"B"} << QStringList{"-"}
                                          << QStringList{""};
    }
    void resultMarks()
    {
        QFETCH(QVector<QString>, mine);
        QFETCH(QVector<QString>, right);
        QFETCH(QStringList, marks);
        QWidget canvas;
        QScopedPointer<AnswerResultWidget> page(new AnswerResultWidget(mine, right, &canvas));
        QTEST(page->myAnswerTexts(), "myTexts");
        QCOMPARE(page->rightAnswerTexts(), QStringList(right.begin(), right.end()));
        for (int i = 0; i < marks.size(); ++i)
            QCOMPARE(page->markOf(i), marks.at(i));
        QCOMPARE(page->message(), tr8("答题结束"));
    }

    // The waiting page's empty right column; the results then rebuild both columns with marks.
    void resultAfterWaiting()
    {
        QWidget canvas;
        // Three empty right texts keep three rows on the page while the answers are unknown, so
        // the two given answers are filled up with "-".
        QScopedPointer<AnswerResultWidget> page(new AnswerResultWidget({"A", "BD"}, QVector<QString>(3), &canvas));
        page->setMessage(QStringLiteral("wait"));
        QCOMPARE(page->myAnswerTexts(), (QStringList{"A", "BD", "-"}));
        QCOMPARE(page->rightAnswerTexts(), (QStringList{"", "", ""}));
        QCOMPARE(page->markOf(0), QString());
        // The new list has two entries, so the third row goes away and markOf(2), now past the
        // end, returns an empty string. The call also replaces the message set above.
        page->showRightAnswers({"A", "B"});
        QCOMPARE(page->myAnswerTexts(), (QStringList{"A", "BD"}));
        QCOMPARE(page->rightAnswerTexts(), (QStringList{"A", "B"}));
        QCOMPARE(page->markOf(0), QStringLiteral("AnswerResultWidget_right"));
        QCOMPARE(page->markOf(1), QStringLiteral("AnswerResultWidget_wrong"));
        QCOMPARE(page->markOf(2), QString());
        QCOMPARE(page->message(), tr8("答题结束"));
        // With no right texts at all the right column shows five blank rows, while the student's
        // own column is not filled up and keeps its single "A".
        QScopedPointer<AnswerResultWidget> blank(new AnswerResultWidget({"A"}, {}, &canvas));
        QCOMPARE(blank->rightAnswerTexts(), (QStringList{"", "", "", "", ""}));
        QCOMPARE(blank->myAnswerTexts(), QStringList{"A"});
    }
};

// Creates the QApplication that widgets need before the slots run. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAnswerCardWidgets)
#include "tst_answercardwidgets.moc"
