#pragma once

#include "prequesaction.h"

// The frame of headers without the course-related ones and without a URL: the subclass sets
// the URL after calling buildRequest. Keeps the default time-out and resend limits.
class PBaseRequestAction : public PRequesAction
{
    Q_OBJECT
public:
    explicit PBaseRequestAction(int funType, QObject *parent = nullptr);

    QNetworkRequest buildRequest() override;
};
