#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariant>

namespace KX {

// The object a web page reaches under the name "context" of its web channel. The page calls
// onMsg; the client talks back by emitting sendMessage, to which the page's script connects.
class WebEngineJsContext : public QObject
{
    Q_OBJECT
public:
    explicit WebEngineJsContext(QObject *parent = nullptr);

signals:
    void recvdMsg(QString msg);
    void recvdJsonMsg(QJsonValue jsonMsg);
    void sendMessage(QString json);

public slots:
    // A value that converts to text goes out as text only; otherwise as JSON when it converts
    // to JSON; anything else is dropped.
    void onMsg(QVariant msg);
};

} // namespace KX
