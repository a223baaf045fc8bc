#pragma once

#include <QObject>
#include <QSharedMemory>
#include <QString>

class QLocalServer;

namespace KX {

// Keeps a second copy of a program from running and lets it pass a short message to the first.
// The guard is per user and home: the segment key and the socket name carry the user id and a
// hash of the home and runtime folders, the socket lives in the user's runtime folder where
// there is one, and only peers of the same user are listened to.
class SingleApplication : public QObject
{
    Q_OBJECT
public:
    static SingleApplication *createInstance(const QString &key);
    static SingleApplication *GetInstance();
    static void destroyInstance();

    explicit SingleApplication(const QString &key);
    ~SingleApplication() override;

    bool isRunning() const;
    bool sendMessage(const QString &message);

    // Name of the local server for a key, as both sides compute it.
    static QString serverName(const QString &key);

signals:
    void messageAvailable(QString message);

public slots:
    void receiveMessage();

private:
    bool listen();

    bool m_running = false;
    QString m_key;
    QSharedMemory m_sharedMemory;
    QLocalServer *m_localServer = nullptr;
};

} // namespace KX
