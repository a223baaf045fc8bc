/*
 * Collects the topics of a new card and hands them over in one prepareAnswer signal. Every topic
 * is a page in pages_ with a matching button in nav_, and both grow and shrink at the end only.
 * Changes within a page arrive through commitableChanged, which updates the topic's corner mark
 * and the start button. The start button is enabled only while each topic has a checked letter.
 * After prepare() the page waits locked until its owner closes it or calls onPrepareFailed().
 */
#include "answersettingwidget.h"

#include "answeranimationstacked.h"
#include "answernavwidget.h"
#include "answeroptionsettingwidget.h"
#include "klocale.h"
#include "toastwidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
const int kMaxTopics = 5;

QPushButton *commonButton(const char *id, QWidget *parent)
{
    auto *button = new QPushButton(text(id), parent);
    button->setObjectName(QStringLiteral("CommonBtn1"));
    button->setFixedSize(98, 36);
    return button;
}
} // namespace

AnswerSettingWidget::AnswerSettingWidget(QWidget *parent) : AnswerCardBaseWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setDialogFixedSize(410, 328);
    setTitle(text("IDS_ANSWER_CARD"));

    nav_ = new AnswerNavWidget(contentWidget());
    pages_ = new AnswerAnimationStacked(contentWidget());
    add_btn_ = commonButton("IDS_ADD_ONE_TOPIC", contentWidget());
    start_btn_ = commonButton("IDS_START_ANSWER", contentWidget());
    start_btn_->setEnabled(false);

    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(nav_);
    layout->addWidget(pages_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add_btn_);
    buttons->addSpacing(25);
    buttons->addWidget(start_btn_);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addSpacing(34);

    connect(add_btn_, &QPushButton::clicked, this, &AnswerSettingWidget::addOne);
    connect(nav_, &AnswerNavWidget::oneBtnRemoved, this, &AnswerSettingWidget::removeOne);
    connect(nav_, &AnswerNavWidget::navTo, pages_, &AnswerAnimationStacked::slideToIndex);
    connect(start_btn_, &QPushButton::clicked, this, &AnswerSettingWidget::prepare);

    // Built last, because createTopicPage uses pages_ and its connections reach nav_ and
    // start_btn_.
    AnswerOptionSettingWidget *first = createTopicPage();
    pages_->addWidget(first);
    pages_->setCurrentWidget(first);
}

AnswerOptionSettingWidget *AnswerSettingWidget::topicPage(int index) const
{
    return qobject_cast<AnswerOptionSettingWidget *>(pages_->widget(index));
}

AnswerOptionSettingWidget *AnswerSettingWidget::createTopicPage()
{
    auto *page = new AnswerOptionSettingWidget(pages_);
    for (int i = 0; i < 4; ++i)
        page->addOption();
    // The count before the page is added is the index it will get, so the caller has to add the
    // page at the end before creating another. Since removal also works from the end, the captured
    // index stays right.
    const int topic = pages_->count();
    connect(page, &AnswerOptionWidget::commitableChanged, this, &AnswerSettingWidget::onCommitStateChanged);
    connect(page, &AnswerOptionWidget::commitableChanged, this,
            [this, page, topic] { nav_->cornerMark(topic, page->hasChecked()); });
    return page;
}

void AnswerSettingWidget::addOne()
{
    AnswerOptionSettingWidget *page = createTopicPage();
    pages_->addWidget(page);
    pages_->slideToWidget(page);
    nav_->addNavBtn(pages_->count() - 1);
    if (pages_->count() >= kMaxTopics)
        add_btn_->setEnabled(false);
    // A new topic has nothing checked yet, so the card is no longer complete.
    start_btn_->setEnabled(false);
    if (pages_->count() <= 2)
        nav_->cornerMark(0, topicPage(0)->hasChecked());
    nav_->cornerMark(pages_->currentIndex(), false);
}

void AnswerSettingWidget::removeOne()
{
    if (pages_->count() <= 1)
        return;
    pages_->removePage(pages_->widget(pages_->count() - 1));
    add_btn_->setEnabled(true);
    // The removed topic may have been the only one without an answer, so the remaining card can
    // now be ready to start.
    updateStartButton();
}

void AnswerSettingWidget::onCommitStateChanged(bool checked)
{
    // Only a change that goes against the button's state can alter it: a check while it is off may
    // complete the card, and an uncheck while it is on may break it. The other cases skip the walk
    // over all topics.
    if (checked != start_btn_->isEnabled())
        updateStartButton();
}

void AnswerSettingWidget::updateStartButton()
{
    bool all = pages_->count() > 0;
    for (int i = 0; i < pages_->count(); ++i)
        all = all && topicPage(i) && topicPage(i)->hasChecked();
    start_btn_->setEnabled(all);
}

void AnswerSettingWidget::prepare()
{
    AnswerCard::PrepareData data;
    for (int i = 0; i < pages_->count(); ++i) {
        // Entry i of both lists belongs to topic i, so a topic with options A to D and the answers
        // B and D adds one string to each list.
        data.options.append(topicPage(i)->optionLetters());
        data.results.append(topicPage(i)->checkedLetters());
    }
    // Locks the page while the request runs, so that the card is not sent twice or closed halfway.
    // onPrepareFailed() undoes this.
    start_btn_->setEnabled(false);
    add_btn_->setEnabled(false);
    setCloseButtonVisible(false);
    emit prepareAnswer(data);
}

void AnswerSettingWidget::onPrepareFailed()
{
    ToastWidget::showToast(this, text("IDS_NET_ERROR"), 3000);
    start_btn_->setEnabled(true);
    // A card that already has five topics must not get the add button back.
    add_btn_->setEnabled(pages_->count() < kMaxTopics);
    setCloseButtonVisible(true);
}

} // namespace KX
