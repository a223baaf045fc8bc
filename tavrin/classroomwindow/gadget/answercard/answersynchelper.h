#pragma once

#include "answercard.h"

#include <QObject>

namespace KX {

// Sends the card messages to every participant of the room: start (with the card), committed,
// results and closed.
class AnswerSyncHelper : public QObject
{
    Q_OBJECT
public:
    enum State { Start = 0, Committed = 1, Results = 2, Closed = 3 };

    explicit AnswerSyncHelper(QObject *parent = nullptr) : QObject(parent) {}

    void setPrepareData(const AnswerCard::PrepareData &data) { prepare_data_ = data; }
    AnswerCard::PrepareData prepareData() const { return prepare_data_; }

    void sendStart();
    void sendCommitted();
    void sendResults(const QVector<QString> &results);
    void sendClosed();

private:
    // Whether the room took the message is not looked at: a lost one is made good by the next
    // card status.
    void send(int state, const QVector<QString> &options, const QVector<QString> &results);

    AnswerCard::PrepareData prepare_data_;
};

} // namespace KX
