/*
 * Keeps the canvas before handling the entry status, since a subclass may open pages on it at
 * once.
 */
#include "answercard.h"

#include "answersynchelper.h"

namespace KX {

AnswerCard::AnswerCard(QObject *parent) : QObject(parent), sync_helper_(new AnswerSyncHelper(this)) {}

void AnswerCard::start(const WYXHttp::RspCardInfo &info, QWidget *canvas)
{
    canvas_ = canvas;
    onAnswerCardStatusUpdated(info);
}

} // namespace KX
