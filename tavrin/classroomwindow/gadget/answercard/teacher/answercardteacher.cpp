/*
 * Drives a card through its server requests, one reply at a time. Each step sends a request
 * through PCourseManager, keeps its uuid and goes on only when onRequestFinished meets that uuid
 * again. An accepted prepare sends the start message and asks for the card info, the info opens or
 * refreshes the statistics page, an accepted end sends the results, and an accepted close sends
 * the closed message. The room is therefore told of a step only after the server has agreed to it.
 * The admin class shares the info path but is led by the room's messages.
 */
#include "answercardteacher.h"

#include "answersettingwidget.h"
#include "answerstatisticswidget.h"
#include "answersynchelper.h"
#include "custommsgbox.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pusermanager.h"
#include "wyxlog.h"

namespace KX {

namespace {
// Both values go to requestDestroyTool: 3 ends the answering and leaves the statistics page up, 4
// closes the card and takes the page away.
const int kEndTool = 3;
const int kCloseTool = 4;
} // namespace

AnswerCardTeacher::AnswerCardTeacher(QObject *parent) : AnswerCard(parent)
{
    connect(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished, this,
            &AnswerCardTeacher::onRequestFinished);
    PUserManager *users = PUserManager::getInstance();
    // The card info is fetched again whenever a user comes or goes. Since a non-zero card status
    // opens the statistics page, this can also bring up the page of a card that is already
    // running.
    connect(users, &PUserManager::sigUserAdd, this, &AnswerCardTeacher::requestCardInfo, Qt::UniqueConnection);
    connect(users, &PUserManager::sigUserDel, this, &AnswerCardTeacher::requestCardInfo, Qt::UniqueConnection);
}

void AnswerCardTeacher::requestCardInfo()
{
    PCourseManager *courses = PCourseManager::getInstance();
    // A newer request overwrites the uuid, so the reply to an older one no longer matches and is
    // dropped.
    info_uuid_ = courses->requestCardInfo(courses->getCurrentCourseId());
}

void AnswerCardTeacher::open()
{
    if (setting_ || statistics_)
        return;
    showSetting();
}

void AnswerCardTeacher::showSetting()
{
    if (setting_)
        return;
    setting_ = new AnswerSettingWidget(canvas());
    connect(setting_.data(), &AnswerSettingWidget::prepareAnswer, this, &AnswerCardTeacher::onPrepare);
    setting_->show();
}

void AnswerCardTeacher::onPrepare(const AnswerCard::PrepareData &data)
{
    PCourseManager *courses = PCourseManager::getInstance();
    prepare_uuid_ = courses->requestCardPrepare(courses->getCurrentCourseId(), QStringList(data.options.toList()),
                                                QStringList(data.results.toList()));
    // The card is only stored here. It goes to the room from onRequestFinished, once the server
    // has accepted it.
    syncHelper()->setPrepareData(data);
}

void AnswerCardTeacher::onSyncCommand(const AnswerCardSyncCmd &cmd)
{
    if (cmd.state == 1)
        requestCardInfo();
}

void AnswerCardTeacher::closeAll()
{
    if (setting_)
        setting_->close();
    // The page has WA_DeleteOnClose, and Qt deletes such a widget later, from the event loop.
    // Without the clear, open() and showSetting() could still find the old page and return early.
    setting_.clear();
    dropStatistics();
}

void AnswerCardTeacher::dropStatistics()
{
    if (AnswerStatisticsWidget *page = statistics_.data()) {
        // Only the teacher's own close of the page closes the card on the server.
        disconnect(page, &PUDialog::sigClosed, this, nullptr);
        page->close();
    }
    statistics_.clear();
}

void AnswerCardTeacher::onAnswerCardStatusUpdated(WYXHttp::RspCardInfo info)
{
    // Status 0 opens no page. Any other status refreshes the page that is up or builds a new one.
    if (info.card_status != 0) {
        if (statistics_)
            statistics_->updateStatus(info);
        else
            showStatistics(info);
    }
    // The results stored when the card was started here win. The server's are taken only while
    // results_ is empty, so that sendResults also has them for a card this object did not start.
    const QVector<QString> results(info.card_result.begin(), info.card_result.end());
    if (results_.isEmpty() && results_ != results)
        results_ = results;
}

void AnswerCardTeacher::showStatistics(const WYXHttp::RspCardInfo &info)
{
    if (statistics_)
        return;
    statistics_ = new AnswerStatisticsWidget(info, canvas());
    AnswerStatisticsWidget *page = statistics_.data();
    connect(page, &AnswerStatisticsWidget::endAnswer, this, [this] {
        PCourseManager *courses = PCourseManager::getInstance();
        end_uuid_ = courses->requestDestroyTool(courses->getCurrentCourseId(), kEndTool);
    });
    connect(page, &PUDialog::sigClosed, this, &AnswerCardTeacher::requestClose);
    connect(page, &AnswerStatisticsWidget::restart, this, [this] {
        // Only remembered here: the set-up page opens when the server has confirmed the close,
        // after the old statistics page is gone.
        restart_pending_ = true;
        requestClose();
    });
    page->show();
}

void AnswerCardTeacher::requestClose()
{
    PCourseManager *courses = PCourseManager::getInstance();
    close_uuid_ = courses->requestDestroyTool(courses->getCurrentCourseId(), kCloseTool);
}

void AnswerCardTeacher::onRequestFinished(const WYXHttp::FinishData &data)
{
    // The stored uuids are null until their first request, so a null uuid would match a request
    // that was never sent.
    if (data.uuid.isNull())
        return;
    if (data.uuid == info_uuid_) {
        if (data.success) {
            awaiting_statistics_ = false;
            onAnswerCardStatusUpdated(data.data.value<WYXHttp::RspCardInfo>());
        } else if (awaiting_statistics_ && !statistics_ && !failure_shown_ && canvas()) {
            // Without the statistics page the teacher could neither follow nor end the card.
            failure_shown_ = true;
            const Locale &locale = Locale::GetInstance();
            // The box calls back later, when this object may already be deleted, so the callback
            // holds a QPointer and checks it first.
            QPointer<AnswerCardTeacher> self(this);
            ShowCustomMsgBox(canvas()->window(), locale.GetStringFromID(QStringLiteral("IDS_ANSWER_CARD")),
                             locale.GetStringFromID(QStringLiteral("IDS_LOAD_FAILED")),
                             [self] {
                                 if (!self)
                                     return;
                                 self->failure_shown_ = false;
                                 self->requestCardInfo();
                             },
                             nullptr, 1, locale.GetStringFromID(QStringLiteral("IDS_RELOAD")));
        }
    } else if (data.uuid == prepare_uuid_) {
        if (!setting_)
            return;
        if (data.success) {
            results_ = syncHelper()->prepareData().results;
            syncHelper()->sendStart();
            setting_->close();
            setting_.clear();
            // Set before the request, so that a failed reply to it is reported to the teacher.
            awaiting_statistics_ = true;
            requestCardInfo();
        } else {
            setting_->onPrepareFailed();
        }
    } else if (data.uuid == end_uuid_) {
        if (data.success) {
            if (statistics_)
                statistics_->showEnded();
            syncHelper()->sendResults(results_);
        } else if (statistics_) {
            statistics_->onEndFailed();
        }
    } else if (data.uuid == close_uuid_) {
        if (data.success) {
            // The page goes without its sigClosed reaching requestClose, which would send a second
            // close request. It also has to go before the set-up page of a restart opens.
            dropStatistics();
            syncHelper()->sendClosed();
            if (restart_pending_) {
                showSetting();
                restart_pending_ = false;
            }
        } else if (statistics_) {
            statistics_->onCloseFailed();
        }
    }
}

// The assistant sends no start itself, so state 0 makes it fetch the card, and the reply opens its
// page. State 2 stops the timing and state 3 closes the pages, while state 1 is left to the base
// class.
void AnswerCardAdmin::onSyncCommand(const AnswerCardSyncCmd &cmd)
{
    switch (cmd.state) {
    case 0: requestCardInfo(); break;
    case 2:
        if (statisticsPage())
            statisticsPage()->stopTiming();
        break;
    case 3: closeAll(); break;
    default: break;
    }
    AnswerCardTeacher::onSyncCommand(cmd);
}

void AnswerCardAdmin::showStatistics(const WYXHttp::RspCardInfo &info)
{
    // The base class builds the page and connects its signals, so they can be cut only after this
    // call.
    AnswerCardTeacher::showStatistics(info);
    if (AnswerStatisticsWidget *page = statisticsPage()) {
        page->setOperable(false);
        // The assistant only watches: no way of closing its page closes the card.
        disconnect(page, &PUDialog::sigClosed, this, nullptr);
    }
}

} // namespace KX
