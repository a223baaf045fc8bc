/*
 * Logs a finished reply with its secrets masked, passes it to the subclass hooks and schedules its
 * deletion; the slots take the same path for whatever reply sender() yields.
 */
#include "httphelperbase.h"

#include "httpreply.h"
#include "prequesdefines.h"

#include <QUrl>

namespace KX {

void HttpHelperBase::replyFinished(HttpReply *reply)
{
    qDebug().noquote() << QStringLiteral("HTTP RESPONSE (")
                              + QUrl(reply->request().url()).fileName(QUrl::FullyDecoded)
                              + QStringLiteral(") :") + PRequesDefines::maskSecrets(QString::fromUtf8(reply->response()));
    if (!reply->isError())
        handleReply(reply);
    // Deferred, so the reply outlives this call and the signal that led here; a reply with an
    // error is scheduled too.
    reply->deleteLater();
}

void HttpHelperBase::replyNetError(HttpReply *reply)
{
    if (reply->isError())
        handleNetError(reply);
}

void HttpHelperBase::onReply()
{
    if (auto *reply = qobject_cast<HttpReply *>(sender()))
        replyFinished(reply);
}

void HttpHelperBase::onNetError()
{
    if (auto *reply = qobject_cast<HttpReply *>(sender()))
        replyNetError(reply);
}

} // namespace KX
