#pragma once

#include "peeker.h"
#include "reliableframes.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

class QSslSocket;

namespace zedur {

// The peeker's connection; lives on the peeker's thread, where every event and filter call is made.
class PeekWorker : public QObject
{
    Q_OBJECT
public:
    PeekWorker() = default;

public slots:
    void setEvent(MultiSdk::IPeekEvent *event) { m_event = event; }
    void start(quint32 uid, const QString &host, quint16 port, const QVector<qint32> &uids,
               MultiSdk::IPeekerFilter *filter);
    void update(bool flush, const QVector<qint32> &uids);
    // Closes the connection. With forget the event receiver and the filter are dropped too, so
    // nothing is called back any more.
    void stop(bool forget);

private:
    void onEncrypted();
    void onReadyRead();
    void onGone();
    void streamEnded(quint32 uid, quint32 roomId);

    MultiSdk::IPeekEvent *m_event = nullptr;
    MultiSdk::IPeekerFilter *m_filter = nullptr;
    QSslSocket *m_socket = nullptr;
    ReliableFrameReader m_frames;
    quint32 m_uid = 0;
    QVector<qint32> m_watched;
    // (uid, roomId) of every stream that sent a picture and has not ended.
    QSet<QPair<quint32, quint32>> m_streams;
    bool m_connected = false;
};

} // namespace zedur
