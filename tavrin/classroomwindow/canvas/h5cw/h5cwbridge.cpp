/*
 * Splits a bridge URL into a type and its parameters, and builds the scripts for the opposite
 * direction, from here into the page. Parsing has three outcomes: not a bridge URL, bridged but
 * without a message, or a valid message.
 */
#include "h5cwbridge.h"

#include <QStringList>

namespace KX {

const QByteArray &H5CWBridgePrefix()
{
    static const QByteArray prefix("qvm_bridge://");
    return prefix;
}

H5CWBridgeMessage ParseH5CWBridgeUrl(const QString &url_text)
{
    H5CWBridgeMessage message;
    const QString prefix = QString::fromLatin1(H5CWBridgePrefix());
    const int at = url_text.indexOf(prefix, 0, Qt::CaseSensitive);
    if (at < 0)
        return message;
    message.bridged = true;
    const QString rest = url_text.mid(at + prefix.size());
    const int question = rest.indexOf(QLatin1Char('?'));
    if (question < 0)
        return message;
    message.valid = true;
    message.type = rest.left(question);
    // "totalPage=12&activePage=3" gives two entries. A part without "=" is dropped, a value keeps
    // any further "=", and a repeated key keeps its last value.
    const QStringList parts = rest.mid(question + 1).split(QLatin1Char('&'), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        message.params.insert(part.left(eq), part.mid(eq + 1));
    }
    return message;
}

QString H5CWParametersText(const H5CWParameters &params)
{
    QString text = QStringLiteral("QMap(");
    // QMap iterates in key order, so equal maps log the same text. Both arguments go in at once,
    // so a "%2" inside a key stays as it is.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        text += QStringLiteral("(%1, %2)").arg(it.key(), it.value());
    return text + QLatin1Char(')');
}

namespace H5CWScript {
QString NextStep() { return QStringLiteral("window.qvm_bridge.sendMessage('HANDLE_CHANGE_PAGE','nextstep')"); }
QString PreStep() { return QStringLiteral("window.qvm_bridge.sendMessage('HANDLE_CHANGE_PAGE','prestep')"); }
QString GotoPage(int page)
{
    return QStringLiteral("window.qvm_bridge.sendMessage('HANDLE_CHANGE_PAGE','goto', %1)").arg(page);
}
QString NewSlide() { return QStringLiteral("window.qvm_bridge.sendMessage('HANDLE_NEW_SLIDE')"); }
QString CopySlide() { return QStringLiteral("window.qvm_bridge.sendMessage('HANDLE_COPY_SLIDE')"); }
} // namespace H5CWScript

} // namespace KX
