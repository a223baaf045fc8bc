#pragma once

#include "psessionheaders.h"

// The account model's side of the session headers: the signed-in user from the login manager,
// the current course from the course manager. Start-up installs it once, before any API request.
class PAccountSessionProvider : public PSessionHeaders::Provider
{
public:
    // Installs the one process-wide instance; calling it again changes nothing.
    static void install();

    PSessionHeaders::Identity identity() const override;
    QString currentCourseId() const override;
};
