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
    ~TokenKeeper() override;

    void start();
    void stop();
    bool isActive() const;
    QTimer *timer() const { return m_timer; }

private slots:
    void slotTimeout();

private:
    QTimer *m_timer = nullptr;
};

} // namespace KX
