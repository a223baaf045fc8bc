#pragma once

#include "synctypeconvert.h"
#include "wyxhttptool.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace KX {

// The answer card's state on one client, as the service's status and the room's card messages
// give it. The card's own windows come with the card; until then this keeps and reports the
// state only.
class AnswerCardController : public QObject
{
    Q_OBJECT
public:
    // Card states as the service and the room name them.
    enum State { NoCard = 0, Running = 1 };

    explicit AnswerCardController(QWidget *canvas);

    // The user's entry to the card: only the teacher's does something.
    virtual void open() {}
    void setup(const WYXHttp::RspCardInfo &status, QWidget *parent);
    void cardSync(const AnswerCardSyncCmd &cmd);
    // Before the controller goes.
    void reset();

    int state() const { return m_state; }
    QStringList options() const { return m_options; }
    QStringList results() const { return m_results; }
    QWidget *host() const { return m_parent.data(); }

signals:
    void stateChanged(int state);

protected:
    void onAnswerCardStatusUpdated(const WYXHttp::RspCardInfo &status);
    void setState(int state);

private:
    QPointer<QWidget> m_parent;
    int m_state = NoCard;
    QStringList m_options;
    QStringList m_results;
};

class AnswerCardTeacher : public AnswerCardController
{
    Q_OBJECT
public:
    using AnswerCardController::AnswerCardController;
    // Without a running card the teacher is asked for the card's set-up.
    void open() override;

signals:
    void settingRequested();
};

class AnswerCardStudent : public AnswerCardController
{
    Q_OBJECT
public:
    using AnswerCardController::AnswerCardController;
};

class AnswerCardAdmin : public AnswerCardController
{
    Q_OBJECT
public:
    using AnswerCardController::AnswerCardController;
};

} // namespace KX
