#pragma once

#include "answercard.h"

namespace KX {

// The teacher's and the assistant's controllers until their pages come: they keep nothing and
// open nothing, and say so in the log.
class AnswerCardTeacher : public AnswerCard
{
    Q_OBJECT
public:
    using AnswerCard::AnswerCard;
    void open() override;
    void onSyncCommand(const AnswerCardSyncCmd &cmd) override;
    void closeAll() override {}

protected slots:
    void onAnswerCardStatusUpdated(WYXHttp::RspCardInfo info) override;
};

class AnswerCardAdmin : public AnswerCardTeacher
{
    Q_OBJECT
public:
    using AnswerCardTeacher::AnswerCardTeacher;
    void open() override {}
};

} // namespace KX
