/*
 * Passes the parent to QObject; uninitialize has no state to release.
 */
#include "psignalmiddleware.h"

#include "wyxlog.h"

PSignalMiddleware::PSignalMiddleware(QObject *parent) : QObject(parent) {}

void PSignalMiddleware::uninitialize()
{
    WYX_AUTO_TIMER();
}
