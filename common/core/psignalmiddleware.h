/*
 * Funnels events of different kinds through one Qt signal: a sender emits sigPublicSignal with a
 * number from SignalId and a QVariant, and a receiver connects to it and picks out the numbers it
 * wants.
 */
#pragma once

#include "psingleton.h"

#include <QObject>
#include <QVariant>

// Application-wide bus: components that do not know each other announce events by number.
class PSignalMiddleware : public QObject, public PSingleton<PSignalMiddleware>
{
    Q_OBJECT
public:
    enum SignalId {
        SIG_COPIED_TO_CLIPBOARD = 0,
        SIG_LOCAL_RECORD_CHANGED = 1,
        SIG_ENTER_LIVE_COURSE_RESULT = 2,
        SIG_OPEN_REPLAY_RESULT = 3,
        SIG_PAGE_UNREAD_COUNT = 4,
        SIG_TOKEN_RENEWED = 5,
        SIG_SESSION_INVALID = 6,
        SIG_CLASSROOM_CLOSED_BY_INVALID_SESSION = 7,
        SIG_ORGANIZATION_CHANGED = 8,
        SIG_CLASSROOM_NOTICE = 9,
    };
    Q_ENUM(SignalId)

    explicit PSignalMiddleware(QObject *parent = nullptr);

    void uninitialize() override;

signals:
    // The number is a plain int and the value can hold different types, so sender and receiver
    // must agree on what each number carries.
    void sigPublicSignal(int signalId, QVariant value);
};
