#pragma once

#include "pbaserequestaction.h"

// The update check: a POST with no body to the client service's update path; it gives up
// after 3000 ms and is never sent again, so a slow service cannot hold the start.
class PUpdateRequestAction : public PBaseRequestAction
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 3000;
    static constexpr int kServerConfigId = 56;

    PUpdateRequestAction();

    int httpType() const override;
    QNetworkRequest buildRequest() override;
};
