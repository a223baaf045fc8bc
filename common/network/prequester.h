#pragma once

#include "prequesdefines.h"

#include <QObject>
#include <QUuid>

class PRequesAction;

// The owner side of request actions: starts them, stops them by uuid, receives each result once.
class PRequester : public QObject
{
    Q_OBJECT
public:
    explicit PRequester(QObject *parent = nullptr);

    PRequesDefines::Id startRequest(PRequesAction *action);
    void stopReqeust(const QUuid &uuid);

signals:
    void sigCancel(const QUuid &id);

public slots:
    void onRequestFinished(PRequesDefines::Data data);

protected:
    virtual void doRequestFinished(bool ok, const PRequesDefines::Data &data) = 0;
};
