/*
 * Decides which page the student sees: the choice page while topics are open, then the result
 * page, first with a waiting message and later with the right answers. Entry status, room commands
 * and finished commits all lead to showChoice and showResult, which do nothing when their page is
 * already open. results_ keeps the card's right answers, and its size gives the topic count once
 * the last commit is stored. commits_ links each request's uuid to its topic index.
 */
#include "answercardstudent.h"

#include "answerchoicewidget.h"
#include "answerresultwidget.h"
#include "answersynchelper.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "wyxlog.h"

namespace KX {

namespace {
QVector<QString> toVector(const QStringList &list) { return QVector<QString>(list.begin(), list.end()); }
} // namespace

AnswerCardStudent::AnswerCardStudent(QObject *parent) : AnswerCard(parent)
{
    connect(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished, this,
            &AnswerCardStudent::onRequestFinished);
}

void AnswerCardStudent::onAnswerCardStatusUpdated(WYXHttp::RspCardInfo info)
{
    const int uid = PLoginManager::getInstance()->getInfo().uid;
    QVector<QString> mine;
    // Only the first entry with the user's uid counts.
    for (const WYXHttp::CardUserAnswer &user : info.user_answer_list) {
        if (user.uid != uid)
            continue;
        for (const WYXHttp::AnswerInfo &answer : user.answer_list)
            mine.append(answer.answer_result);
        break;
    }
    const QVector<QString> right = toVector(info.card_result);
    LOG_INFO(QStringLiteral("answer card status:status=%1,answered=%2,topics=%3")
                 .arg(info.card_status)
                 .arg(mine.size())
                 .arg(right.size()));
    if (info.card_status == 1) {
        const int topics = right.size();
        // With 2 of 3 topics answered the choice page opens and is handed those 2; with 3 of 3 the
        // student goes straight to waiting.
        if (mine.size() < topics) {
            if (!choice_) {
                showChoice(PrepareData{toVector(info.card_option), right});
                if (!mine.isEmpty() && choice_)
                    choice_->restoreAnswers(mine);
            }
        } else if (!result_) {
            showWaiting(mine, topics);
        }
    } else if (info.card_status == 2 && !result_) {
        showResult(mine, right);
    }
    results_ = right;
}

void AnswerCardStudent::onSyncCommand(const AnswerCardSyncCmd &cmd)
{
    switch (cmd.state) {
    case AnswerSyncHelper::Start:
        showChoice(PrepareData{cmd.options, cmd.results});
        results_ = cmd.results;
        break;
    case AnswerSyncHelper::Results:
        if (choice_) {
            // The answers are read from the choice page, so the result page must be made before
            // that page is closed.
            showResult(choice_->answers(), cmd.results);
            closeChoice();
        } else if (result_) {
            result_->showRightAnswers(cmd.results);
        }
        break;
    case AnswerSyncHelper::Closed: closeAll(); break;
    default: break;
    }
}

void AnswerCardStudent::closeAll()
{
    closeChoice();
    closeResult();
}

void AnswerCardStudent::showChoice(const PrepareData &data)
{
    if (choice_)
        return;
    auto *page = new AnswerChoiceWidget(data, canvas());
    choice_ = page;
    connect(page, &AnswerChoiceWidget::answerCommit, this, &AnswerCardStudent::onAnswerCommit);
    page->show();
}

void AnswerCardStudent::showResult(const QVector<QString> &myAnswers, const QVector<QString> &rightAnswers)
{
    if (result_)
        return;
    auto *page = new AnswerResultWidget(myAnswers, rightAnswers, canvas());
    result_ = page;
    page->show();
}

void AnswerCardStudent::showWaiting(const QVector<QString> &myAnswers, int topics)
{
    // Passes one empty string per topic in place of the right answers, so 3 topics give 3 blanks;
    // the Results command hands over the real ones through showRightAnswers.
    showResult(myAnswers, QVector<QString>(qMax(topics, 0)));
    if (result_)
        result_->setMessage(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_WAIT_FOR_RESULTS")));
}

void AnswerCardStudent::onAnswerCommit(int index, QString answer)
{
    PCourseManager *courses = PCourseManager::getInstance();
    // Topics count from 0 here and from 1 in the request. Several commits may be under way, so
    // each uuid keeps its own index.
    commit_uuid_ = courses->requestCardCommit(courses->getCurrentCourseId(), index + 1, answer);
    commits_.insert(commit_uuid_, index);
    LOG_INFO(QStringLiteral("answer card commit:sequence=%1,answer=%2").arg(index + 1).arg(answer));
}

void AnswerCardStudent::onRequestFinished(WYXHttp::FinishData data)
{
    // A uuid that is not in commits_ belongs to a request this object did not send or has already
    // handled.
    auto it = commits_.find(data.uuid);
    if (it == commits_.end())
        return;
    const int index = it.value();
    commits_.erase(it);
    if (!data.success) {
        // Not stored: the page says so and sends the topic again with the next commit.
        LOG_WARNING(QStringLiteral("answer card commit failed:sequence=%1").arg(index + 1));
        if (choice_)
            choice_->setCommitFailed(index);
        return;
    }
    // Sent for a stored answer even when the choice page has closed in the meantime.
    syncHelper()->sendCommitted();
    if (!choice_)
        return;
    choice_->setCommitStored(index);
    if (choice_->allCommitted() && choice_->allStored()) {
        // Here too the answers are taken from the page before it closes.
        showWaiting(choice_->answers(), results_.size());
        closeChoice();
    }
}

// The page pointer goes at once, not when the deferred deletion runs.
void AnswerCardStudent::closeChoice()
{
    if (AnswerChoiceWidget *page = choice_.data()) {
        choice_.clear();
        page->close();
    }
}

void AnswerCardStudent::closeResult()
{
    if (AnswerResultWidget *page = result_.data()) {
        result_.clear();
        page->close();
    }
}

} // namespace KX
