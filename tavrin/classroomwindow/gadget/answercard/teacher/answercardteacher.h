#pragma once

#include "answercard.h"
#include "answersettingwidget.h"
#include "answerstatisticswidget.h"
#include "http_wyx/finishdata.h"

#include <QPointer>
#include <QUuid>
#include <QVector>

namespace KX {

// The teacher's side of the card: sets it up, starts it, follows the answers, ends and closes it.
class AnswerCardTeacher : public AnswerCard
{
    Q_OBJECT
public:
    explicit AnswerCardTeacher(QObject *parent = nullptr);

    void open() override;
    void onSyncCommand(const AnswerCardSyncCmd &cmd) override;
    void closeAll() override;
    virtual void showStatistics(const WYXHttp::RspCardInfo &info);

    AnswerSettingWidget *settingPage() const { return setting_.data(); }
    AnswerStatisticsWidget *statisticsPage() const { return statistics_.data(); }
    QVector<QString> cardResults() const { return results_; }

protected slots:
    void onAnswerCardStatusUpdated(WYXHttp::RspCardInfo info) override;

protected:
    void requestCardInfo();

private:
    void showSetting();
    void onPrepare(const AnswerCard::PrepareData &data);
    void requestClose();
    // Closes the statistics page without asking the server to close the card.
    void dropStatistics();
    void onRequestFinished(const WYXHttp::FinishData &data);

    QPointer<AnswerSettingWidget> setting_;
    QPointer<AnswerStatisticsWidget> statistics_;
    QVector<QString> results_;
    bool restart_pending_ = false;
    // A card was started and its statistics page is still to come; a failed info request then
    // says so and offers to ask again, once at a time.
    bool awaiting_statistics_ = false;
    bool failure_shown_ = false;
    QUuid info_uuid_;
    QUuid prepare_uuid_;
    QUuid end_uuid_;
    QUuid close_uuid_;
};

// The assistant watches the teacher's card: no set-up, no buttons, and it follows the room.
class AnswerCardAdmin : public AnswerCardTeacher
{
    Q_OBJECT
public:
    using AnswerCardTeacher::AnswerCardTeacher;

    void open() override {}
    void onSyncCommand(const AnswerCardSyncCmd &cmd) override;
    void showStatistics(const WYXHttp::RspCardInfo &info) override;
};

} // namespace KX
