#pragma once

#include "synctypeconvert.h"
#include "wyxhttptool.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <QWidget>

namespace KX {

class AnswerSyncHelper;

// The answer card of one classroom for the local user's role. The card lives on the course's
// server; the room carries only the card messages that tell the others what changed. The canvas
// makes one controller from the first card status after joining and hands it the room's card
// messages and the tool button.
class AnswerCard : public QObject
{
    Q_OBJECT
public:
    // A card as the teacher set it up: per topic, the letters of its options ("ABCD") and the
    // letters of its right options ("B", "AC"). The topics are counted by results.
    struct PrepareData
    {
        QVector<QString> options;
        QVector<QString> results;
    };

    explicit AnswerCard(QObject *parent = nullptr);

    // The answer-card tool button.
    virtual void open() = 0;
    // The card status at entry; canvas becomes the parent of every page.
    virtual void start(const WYXHttp::RspCardInfo &info, QWidget *canvas);
    virtual void onSyncCommand(const AnswerCardSyncCmd &cmd) = 0;
    virtual void closeAll() = 0;

    AnswerSyncHelper *syncHelper() const { return sync_helper_; }
    QWidget *canvas() const { return canvas_.data(); }

protected slots:
    virtual void onAnswerCardStatusUpdated(WYXHttp::RspCardInfo info) = 0;

private:
    AnswerSyncHelper *sync_helper_ = nullptr;
    // Null once the canvas is gone.
    QPointer<QWidget> canvas_;
};

} // namespace KX

Q_DECLARE_METATYPE(KX::AnswerCard::PrepareData)
