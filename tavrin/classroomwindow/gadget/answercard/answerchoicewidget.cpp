/*
 * Shows a student one topic page at a time and sends the checked letters out through answerCommit.
 * A click on an option enables the commit button; a press marks the page committed, emits its
 * answer and slides on to the next topic. The receiver reports back through setCommitStored or
 * setCommitFailed, which keep stored_ and failed_ up to date, and topics in failed_ are emitted
 * again at the next press.
 */
#include "answerchoicewidget.h"

#include "answeranimationstacked.h"
#include "answernavchoicewidget.h"
#include "answeroptionchoicewidget.h"
#include "klocale.h"
#include "toastwidget.h"
#include "wyxlog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace KX {

AnswerChoiceWidget::AnswerChoiceWidget(const AnswerCard::PrepareData &data, QWidget *parent)
    : AnswerCardBaseWidget(parent), total_(data.results.size())
{
    const Locale &texts = Locale::GetInstance();
    setDialogFixedSize(410, 328);
    // Closing destroys the widget, so a holder needs a pointer that notices this, as the QPointer
    // in AnswerCardStudent does.
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle(texts.GetStringFromID(QStringLiteral("IDS_ANSWER_CARD")));

    nav_ = new AnswerNavChoiceWidget(contentWidget());
    pages_ = new AnswerAnimationStacked(contentWidget());
    commit_btn_ = new QPushButton(texts.GetStringFromID(QStringLiteral("IDS_COMMIT")), contentWidget());
    commit_btn_->setObjectName(QStringLiteral("CommonBtn1"));
    commit_btn_->setFixedSize(98, 36);
    commit_btn_->setEnabled(false);
    connect(commit_btn_, &QPushButton::clicked, this, &AnswerChoiceWidget::onCommitBtnClicked);

    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(nav_);
    layout->addWidget(pages_);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(commit_btn_);
    row->addStretch();
    layout->addLayout(row);
    layout->addSpacing(34);

    for (int i = 0; i < data.options.size(); ++i) {
        // The length of the topic's result decides its kind: "AC" gives a multiple-choice page,
        // "B" or a missing entry a single-choice one.
        const bool multiple = data.results.value(i).size() > 1;
        auto *page = new AnswerOptionChoiceWidget(data.options.at(i), multiple, pages_);
        connect(page, &AnswerOptionWidget::commitableChanged, this, &AnswerChoiceWidget::onOptionWidgetCommittableChanged);
        pages_->addWidget(page);
    }
    // Sized only once the pages exist; the index checks in setCommitStored and setCommitFailed
    // rest on this size.
    stored_.fill(false, pageCount());
    pages_->setCurrentIndex(0);
    nav_->setTopicTitle(page(0) && page(0)->isMultiple(), 1, total_);
    setCloseButtonVisible(false);
}

int AnswerChoiceWidget::pageCount() const { return pages_->count(); }

int AnswerChoiceWidget::currentIndex() const { return pages_->currentIndex(); }

AnswerOptionChoiceWidget *AnswerChoiceWidget::page(int index) const
{
    return qobject_cast<AnswerOptionChoiceWidget *>(pages_->widget(index));
}

QVector<QString> AnswerChoiceWidget::answers() const
{
    // Uncommitted topics are skipped, so entry i belongs to topic i only while the committed
    // topics run from the first without a gap.
    QVector<QString> list;
    for (int i = 0; i < pageCount(); ++i) {
        if (page(i)->isCommitted())
            list.append(page(i)->checkedLetters());
    }
    return list;
}

bool AnswerChoiceWidget::allCommitted() const
{
    for (int i = 0; i < pageCount(); ++i) {
        if (!page(i)->isCommitted())
            return false;
    }
    return true;
}

bool AnswerChoiceWidget::allStored() const
{
    return std::all_of(stored_.begin(), stored_.end(), [](bool s) { return s; });
}

void AnswerChoiceWidget::restoreAnswers(const QVector<QString> &list)
{
    // Surplus answers are ignored. With 2 answers for 3 pages, topics 0 and 1 are restored and
    // index 2 is shown as number 3.
    const int restored = std::min(int(list.size()), pageCount());
    for (int i = 0; i < restored; ++i) {
        page(i)->restoreAnswer(list.at(i));
        stored_[i] = true;
    }
    if (restored < pageCount())
        showTopic(restored);
}

void AnswerChoiceWidget::setCommitStored(int index)
{
    if (index < 0 || index >= stored_.size())
        return;
    stored_[index] = true;
    failed_.remove(index);
}

void AnswerChoiceWidget::setCommitFailed(int index)
{
    // A topic once stored stays stored: a later refusal for it shows no toast and queues no
    // repeat.
    if (index < 0 || index >= stored_.size() || stored_.at(index))
        return;
    failed_.insert(index);
    ToastWidget::showToast(this, Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_NET_ERROR")), 3000);
}

void AnswerChoiceWidget::onOptionWidgetCommittableChanged(bool)
{
    // The signal's bool tells only about the clicked button: with A and C checked, unchecking A
    // sends false though C can still be committed.
    if (auto *sending = qobject_cast<AnswerOptionWidget *>(sender()))
        commit_btn_->setEnabled(sending->hasChecked());
}

void AnswerChoiceWidget::onCommitBtnClicked()
{
    const int index = currentIndex();
    AnswerOptionChoiceWidget *current = page(index);
    if (!current)
        return;
    current->setCommitted(true);
    // Topics the server refused go first, each with the letters it was committed with.
    QList<int> again = failed_.values();
    // A QSet has no fixed order, hence the sort. The set is emptied before the emits so that a
    // refusal reported during them is kept for the next press. With 2 and 0 refused and topic 3
    // current, the order is 0, 2, 3.
    std::sort(again.begin(), again.end());
    failed_.clear();
    for (int i : again) {
        // The current topic is emitted after the loop, so it must not go out twice.
        if (i != index) {
            LOG_INFO(QStringLiteral("answer card commit again:index=%1").arg(i));
            emit answerCommit(i, page(i)->checkedLetters());
        }
    }
    emit answerCommit(index, current->checkedLetters());
    // On the last topic the page stays: a second press commits it again.
    if (index + 1 >= total_ || index + 1 >= pageCount())
        return;
    showTopic(index + 1);
    commit_btn_->setEnabled(false);
}

void AnswerChoiceWidget::showTopic(int index)
{
    pages_->slideToIndex(index);
    nav_->setTopicTitle(page(index)->isMultiple(), index + 1, total_);
}

} // namespace KX
