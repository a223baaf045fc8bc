#pragma once

#include "appstatuslistener.h"

#include <QDBusConnection>

namespace KX {

// Resume events from the login manager's sleep announcements on the system bus.
class AppStatusListenerLogind : public AppStatusListener
{
    Q_OBJECT
public:
    explicit AppStatusListenerLogind(QObject *parent,
                                     const QDBusConnection &bus = QDBusConnection::systemBus());
    ~AppStatusListenerLogind() override;

    bool isListening() const { return m_listening; }

private slots:
    void onPrepareForSleep(bool start);

private:
    QDBusConnection m_bus;
    bool m_listening = false;
};

} // namespace KX
