#pragma once

#include "answercard.h"
#include "answerchoicewidget.h"
#include "answerresultwidget.h"
#include "http_wyx/finishdata.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QVector>

namespace KX {

// The student's answer card: the choice page while answering, then the waiting page, then the
// result page with the marks. The pages close only when the card ends or the canvas is cleared.
class AnswerCardStudent : public AnswerCard
{
    Q_OBJECT
public:
    explicit AnswerCardStudent(QObject *parent = nullptr);

    void open() override {}
    void onSyncCommand(const AnswerCardSyncCmd &cmd) override;
    void closeAll() override;

    void showChoice(const PrepareData &data);
    void showResult(const QVector<QString> &myAnswers, const QVector<QString> &rightAnswers);
    void showWaiting(const QVector<QString> &myAnswers, int topics);

    AnswerChoiceWidget *choicePage() const { return choice_.data(); }
    AnswerResultWidget *resultPage() const { return result_.data(); }
    QVector<QString> results() const { return results_; }

public slots:
    void onAnswerCommit(int index, QString answer);

protected slots:
    void onAnswerCardStatusUpdated(WYXHttp::RspCardInfo info) override;

private slots:
    void onRequestFinished(WYXHttp::FinishData data);

private:
    void closeChoice();
    void closeResult();

    QPointer<AnswerChoiceWidget> choice_;
    QPointer<AnswerResultWidget> result_;
    QVector<QString> results_;
    QUuid commit_uuid_;
    // Every commit still waiting for its reply, with its topic: a quick second commit must not
    // make the first one's reply unknown.
    QHash<QUuid, int> commits_;
};

} // namespace KX
