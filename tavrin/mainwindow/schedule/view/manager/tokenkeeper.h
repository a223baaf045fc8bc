#pragma once

#include <QObject>

class QTimer;

namespace KX {

// Keeps the session alive: a keep-alive request every 300000 ms while started.
class TokenKeeper : public QObject
{
    Q_OBJECT
public:
    explicit TokenKeeper(QObject *parent = nullptr);

    void start();
    void stop();
    bool isActive() const;
    QTimer *timer() const { return m_timer; }

private:
    QTimer *m_timer = nullptr;
};

} // namespace KX
