/*
 * Stops bridge requests and emits those that hold a message; one without a "?" after the prefix is
 * blocked silently.
 */
#include "h5cwurlinterceptor.h"

#include <QMetaType>

namespace KX {

H5CWUrlInterceptor::H5CWUrlInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent)
{
    // Lets a queued connection carry the map.
    qRegisterMetaType<H5CWParameters>("H5CWParameters");
}

void H5CWUrlInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const H5CWBridgeMessage message = ParseH5CWBridgeUrl(info.requestUrl().toString());
    if (!message.bridged)
        return;
    info.block(true);
    if (message.valid)
        emit signal_urlRequestInfo(message.type, message.params);
}

} // namespace KX
