#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace KX {

using H5CWParameters = QMap<QString, QString>;

// What the page of an interactive courseware says to us: it starts requests to URLs of the form
// "qvm_bridge://" type "?" key=value&..., which never reach the network.
struct H5CWBridgeMessage
{
    // The URL holds the bridge prefix: the request must not go out.
    bool bridged = false;
    // A message was found (a type followed by "?").
    bool valid = false;
    QString type;
    H5CWParameters params;
};

const QByteArray &H5CWBridgePrefix();

// The prefix is searched anywhere in the text: the engine does not know the bridge as a scheme
// and may hand the request over resolved against the page's own address.
H5CWBridgeMessage ParseH5CWBridgeUrl(const QString &url_text);

// "QMap((key, value)...)" as the log shows a parameter map.
QString H5CWParametersText(const H5CWParameters &params);

// Scripts run in the page; it answers a page change with "SEND_PLAYER_PAGE".
namespace H5CWScript {
QString NextStep();
QString PreStep();
QString GotoPage(int page);
QString NewSlide();
QString CopySlide();
} // namespace H5CWScript

} // namespace KX
