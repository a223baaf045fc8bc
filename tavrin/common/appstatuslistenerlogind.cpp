#include "appstatuslistenerlogind.h"

#include "wyxlog.h"

namespace KX {
namespace {
const char kService[] = "org.freedesktop.login1";
const char kPath[] = "/org/freedesktop/login1";
const char kInterface[] = "org.freedesktop.login1.Manager";
} // namespace

AppStatusListenerLogind::AppStatusListenerLogind(QObject *parent, const QDBusConnection &bus)
    : AppStatusListener(parent), m_bus(bus)
{
    if (m_bus.isConnected())
        m_listening = m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                                    QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    // Without a system bus (containers, CI) no resume is ever reported.
    LOG_INFO(QStringLiteral("app status listener:listening=%1").arg(m_listening ? "true" : "false"));
}

AppStatusListenerLogind::~AppStatusListenerLogind()
{
    if (m_listening)
        m_bus.disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                         QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void AppStatusListenerLogind::onPrepareForSleep(bool start)
{
    // The same announcement comes with true before sleeping and with false after waking.
    if (!start)
        emit systemResume();
}

} // namespace KX
