/*
 * Sorts each value a page passes in into text or JSON and emits the matching signal, after logging
 * it.
 */
#include "webenginejscontext.h"

#include "logbounds.h"
#include "wyxlog.h"

namespace KX {

WebEngineJsContext::WebEngineJsContext(QObject *parent)
    : QObject(parent)
{
}

void WebEngineJsContext::onMsg(QVariant msg)
{
    const bool canString = msg.canConvert<QString>();
    const bool canJson = msg.canConvert<QJsonValue>();
    LOG_DEBUG(QStringLiteral("can_convert_string=%1,can_convert_json=%2,msg=%3")
                  .arg(canString ? QStringLiteral("true") : QStringLiteral("false"),
                       canJson ? QStringLiteral("true") : QStringLiteral("false"),
                       WYX::payloadText(WYX::debugString(msg))));
    // Text is tried first, so the number 5 leaves through recvdMsg as "5", not as JSON.
    if (canString)
        emit recvdMsg(msg.toString());
    else if (canJson)
        emit recvdJsonMsg(msg.toJsonValue());
}

} // namespace KX
