// The teacher's set-up page, offscreen: topics and their marks, options with AddOne and the
// remove button, the start button's rule, the card it hands out and a refused start.
#include "answeranimationstacked.h"
#include "answernavwidget.h"
#include "answeroptionbtn.h"
#include "answeroptionsettingwidget.h"
#include "answersettingwidget.h"
#include "klocale.h"
#include "pudialogtitlebar.h"
#include "puiconbutton.h"
#include "putitlebuttonwidget.h"
#include "toastwidget.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace KX;

namespace {
// Sends the event straight to the widget, so hover behaviour is tested without moving a real
// pointer. sendEvent returns after the event is handled, and the result can be checked on the next
// line.
void enter(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(w, &e);
}

// Goes through the button's own click, so it toggles: a second call with the same letter unchecks
// it. A letter the topic does not offer clicks nothing and reports nothing.
void click(AnswerOptionSettingWidget *page, const QString &letter)
{
    for (AnswerOptionBtn *btn : page->buttons()) {
        if (btn->letter() == letter)
            btn->click();
    }
}

QStringList navTexts(AnswerNavWidget *nav)
{
    QStringList out;
    for (QPushButton *b : nav->navButtons())
        out << b->text();
    return out;
}

// Finds the marks by their class name, namespace included, so renaming that class would make this
// return 0. Hidden marks are counted too, which is why the count can be higher than the number of
// marks on screen.
int markCount(AnswerNavWidget *nav)
{
    int n = 0;
    for (QWidget *w : nav->findChildren<QWidget *>())
        n += w->inherits("KX::RoundCornerMark") ? 1 : 0;
    return n;
}
} // namespace

// Each test gets a fresh page from init, with one topic offering ABCD and no letter checked. Most
// checks turn on one rule: start is enabled only while every topic has at least one checked
// letter, so adding a topic, unchecking a letter or removing a checked option can each switch it
// off.
class TestAnswerSetting : public QObject
{
    Q_OBJECT
private:
    QScopedPointer<AnswerSettingWidget> m_page;

private slots:
    void initTestCase() { Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    void init()
    {
        m_page.reset(new AnswerSettingWidget(nullptr));
        // The scoped pointer owns the page; if closing also deleted it, the reset in cleanup would
        // delete it a second time.
        m_page->setAttribute(Qt::WA_DeleteOnClose, false);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.data()));
    }

    void cleanup() { m_page.reset(); }

    void firstTopic()
    {
        QCOMPARE(m_page->pages()->count(), 1);
        QCOMPARE(m_page->topicPage(0)->optionLetters(), QStringLiteral("ABCD"));
        QVERIFY(m_page->topicPage(0)->addOneButton()->isVisible());
        // With a single topic there is nothing to switch between, so the navigation has no buttons
        // yet.
        QVERIFY(!m_page->navigation()->isButtonMode());
        QVERIFY(m_page->navigation()->navButtons().isEmpty());
        QVERIFY(!m_page->startButton()->isEnabled());
        QVERIFY(m_page->addButton()->isEnabled());
        // AddOne is no answer: it never enables start.
        m_page->topicPage(0)->addOneButton()->click();
        QVERIFY(!m_page->startButton()->isEnabled());
        click(m_page->topicPage(0), QStringLiteral("B"));
        QVERIFY(m_page->startButton()->isEnabled());
        // Unchecking the only letter disables start again.
        click(m_page->topicPage(0), QStringLiteral("B"));
        QVERIFY(!m_page->startButton()->isEnabled());
    }

    void secondTopicMarks()
    {
        m_page->addOne();
        QCOMPARE(navTexts(m_page->navigation()), (QStringList{QStringLiteral("第1题"), QStringLiteral("第2题")}));
        QVERIFY(m_page->navigation()->navButtons().at(1)->isChecked());
        // The index changes as soon as the slide starts, so no wait is needed here.
        QCOMPARE(m_page->pages()->currentIndex(), 1);
        // Both topics lack a letter; the checked topic 2 hides its own mark.
        QCOMPARE(markCount(m_page->navigation()), 2);
        // Places the marks now, so that the two visibility checks do not depend on when the widget
        // does it by itself.
        m_page->navigation()->placeCornerMarks();
        QVERIFY(m_page->navigation()->cornerMark(0)->isVisible());
        QVERIFY(!m_page->navigation()->cornerMark(1)->isVisible());

        // Topic 1 is not the page in view, but click() works on any enabled button. The marks
        // follow the missing letters: 2 at first, 1 after this click, 0 after topic 2 gets its
        // letter, and 1 again once topic 1 loses it.
        click(m_page->topicPage(0), QStringLiteral("A"));
        QCOMPARE(markCount(m_page->navigation()), 1);
        QVERIFY(!m_page->startButton()->isEnabled());
        click(m_page->topicPage(1), QStringLiteral("C"));
        QCOMPARE(markCount(m_page->navigation()), 0);
        QVERIFY(m_page->startButton()->isEnabled());
        click(m_page->topicPage(0), QStringLiteral("A"));
        QCOMPARE(markCount(m_page->navigation()), 1);
        QVERIFY(!m_page->startButton()->isEnabled());
    }

    void fiveTopics()
    {
        // Four more topics reach the limit of five, where the add button goes off.
        for (int i = 0; i < 4; ++i)
            m_page->addOne();
        QCOMPARE(m_page->pages()->count(), 5);
        QVERIFY(!m_page->addButton()->isEnabled());
        for (int i = 0; i < 5; ++i)
            click(m_page->topicPage(i), QStringLiteral("A"));
        QVERIFY(m_page->startButton()->isEnabled());
        // Back at four topics the add button returns, and start stays on because the remaining
        // topics keep their letters.
        m_page->navigation()->removeOneNavBtn();
        QCOMPARE(m_page->pages()->count(), 4);
        QCOMPARE(m_page->navigation()->navButtons().size(), 4);
        QVERIFY(m_page->addButton()->isEnabled());
        QVERIFY(m_page->startButton()->isEnabled());
        // Removing the topic without a letter enables start.
        m_page->addOne();
        // A new topic begins without a letter, so it alone blocks the start.
        QVERIFY(!m_page->startButton()->isEnabled());
        m_page->navigation()->removeOneNavBtn();
        QVERIFY(m_page->startButton()->isEnabled());
    }

    void optionLimits()
    {
        AnswerOptionSettingWidget *topic = m_page->topicPage(0);
        // Two clicks take the topic from ABCD to its limit of six options.
        topic->addOneButton()->click();
        topic->addOneButton()->click();
        QCOMPARE(topic->optionLetters(), QStringLiteral("ABCDEF"));
        QVERIFY(topic->addOneButton()->isHidden());
        topic->addOneButton()->click(); // hidden, but a click must still not make a seventh
        QCOMPARE(topic->optionCount(), 6);

        // The remove button is shown by entering the last option, so removal takes letters from
        // the end and leaves no gap in the row.
        enter(topic->buttons().last());
        QVERIFY(topic->removeButton()->isVisible());
        topic->removeButton()->click();
        QCOMPARE(topic->optionLetters(), QStringLiteral("ABCDE"));
        QVERIFY(!topic->addOneButton()->isHidden());
        // Removing F hides the button again; E, now the last option, must be entered before it can
        // be removed.
        QVERIFY(topic->removeButton()->isHidden());

        // Entering a button that is not the last shows nothing.
        enter(topic->buttons().first());
        QVERIFY(topic->removeButton()->isHidden());
        for (int i = 0; i < 3; ++i) {
            // The list is asked for again on each pass because the last button changes: E, D and C
            // go, and AB is left.
            enter(topic->buttons().last());
            topic->removeButton()->click();
        }
        QCOMPARE(topic->optionLetters(), QStringLiteral("AB"));
        enter(topic->buttons().last());
        QVERIFY(topic->removeButton()->isHidden());
        // Calls the slot past the hidden button: the lower limit of two options must hold there as
        // well.
        topic->onCloseBtnClicked();
        QCOMPARE(topic->optionCount(), 2);
    }

    // Removing the only checked option of a topic disables start.
    void removeCheckedOption()
    {
        AnswerOptionSettingWidget *topic = m_page->topicPage(0);
        click(topic, QStringLiteral("D"));
        QVERIFY(m_page->startButton()->isEnabled());
        // D is the last of ABCD, so it can be removed while it is the checked letter.
        enter(topic->buttons().last());
        topic->removeButton()->click();
        QCOMPARE(topic->optionLetters(), QStringLiteral("ABC"));
        QVERIFY(!m_page->startButton()->isEnabled());
    }

    // Three topics with different option counts show that options and results stay matched by
    // topic: ABCD with B, ABCDE with A and E, and ABC with C.
    void prepareAndFail()
    {
        // The spy keeps signal arguments as QVariant, which needs the type to be registered first.
        qRegisterMetaType<AnswerCard::PrepareData>();
        m_page->addOne();
        m_page->addOne();
        click(m_page->topicPage(0), QStringLiteral("B"));
        m_page->topicPage(1)->addOneButton()->click();
        click(m_page->topicPage(1), QStringLiteral("A"));
        click(m_page->topicPage(1), QStringLiteral("E"));
        enter(m_page->topicPage(2)->buttons().last());
        m_page->topicPage(2)->removeButton()->click();
        click(m_page->topicPage(2), QStringLiteral("C"));
        QSignalSpy prepared(m_page.data(), &AnswerSettingWidget::prepareAnswer);
        m_page->startButton()->click();
        QCOMPARE(prepared.size(), 1);
        const auto data = prepared.first().first().value<AnswerCard::PrepareData>();
        QCOMPARE(data.options, (QVector<QString>{"ABCD", "ABCDE", "ABC"}));
        // The checked letters of a topic are joined without a separator, so A and E become "AE".
        QCOMPARE(data.results, (QVector<QString>{"B", "AE", "C"}));
        // While the request is open, start, add and close are all out of reach, so neither a
        // second request nor a changed set of topics can come in between.
        QVERIFY(!m_page->startButton()->isEnabled());
        QVERIFY(!m_page->addButton()->isEnabled());
        QWidget *close = m_page->titleBar()->buttons()->closeButton();
        QVERIFY(close->isHidden());

        m_page->onPrepareFailed();
        const QList<ToastWidget *> toasts = m_page->findChildren<ToastWidget *>();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->text(), QStringLiteral("网络错误，请检查网络"));
        // The checked letters survive the failure, so the teacher can start again at once.
        QVERIFY(m_page->startButton()->isEnabled());
        QVERIFY(m_page->addButton()->isEnabled());
        QVERIFY(!close->isHidden());
    }

    // With five topics a refused start leaves the add button off.
    void failedWithFiveTopics()
    {
        for (int i = 0; i < 4; ++i)
            m_page->addOne();
        for (int i = 0; i < 5; ++i)
            click(m_page->topicPage(i), QStringLiteral("A"));
        // Calls the slot directly instead of clicking; the state after the failure has to be the
        // same.
        m_page->prepare();
        m_page->onPrepareFailed();
        QVERIFY(m_page->startButton()->isEnabled());
        // The failure must work out the add button's state from the number of topics, not simply
        // switch it on: five is the limit, as in fiveTopics.
        QVERIFY(!m_page->addButton()->isEnabled());
    }
};

QTEST_MAIN(TestAnswerSetting)
#include "tst_answersetting.moc"
