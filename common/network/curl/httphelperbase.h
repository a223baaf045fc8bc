#pragma once

#include <QObject>

namespace KX {

class HttpReply;

// Receiver base for replies of the libcurl front end's convenience requests.
class HttpHelperBase : public QObject
{
    Q_OBJECT
public:
    explicit HttpHelperBase(QObject *parent = nullptr) : QObject(parent) {}

    // What onReply and onNetError do for a known reply.
    void replyFinished(HttpReply *reply);
    void replyNetError(HttpReply *reply);

public slots:
    void onReply();
    void onNetError();

protected:
    virtual void handleReply(KX::HttpReply *reply) = 0;
    virtual void handleNetError(KX::HttpReply *reply) = 0;
};

} // namespace KX
