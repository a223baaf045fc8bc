/*
 * Binds the abstract listener to its login-manager implementation, so callers of Create needn't
 * know the concrete class.
 */
#include "appstatuslistener.h"

#include "appstatuslistenerlogind.h"

namespace KX {

AppStatusListener *AppStatusListener::Create(QObject *parent)
{
    return new AppStatusListenerLogind(parent);
}

AppStatusListener::AppStatusListener(QObject *parent) : QObject(parent) {}

AppStatusListener::~AppStatusListener() = default;

} // namespace KX
