/*
 * Builds the readable text of an error: a fixed English label for its code, then the detail, if
 * there is one, after a colon, as in "Open error: no media back end".
 */
#include "averror.h"

namespace QtAV {

QString AVError::string() const
{
    QString text;
    switch (m_code) {
    case NoError: text = QStringLiteral("No error"); break;
    case OpenError: text = QStringLiteral("Open error"); break;
    case FormatError: text = QStringLiteral("Format error"); break;
    case NetworkError: text = QStringLiteral("Network error"); break;
    case ReadError: text = QStringLiteral("Read error"); break;
    case UnknowError: text = QStringLiteral("Unknown error"); break;
    }
    if (!m_detail.isEmpty())
        text += QStringLiteral(": ") + m_detail;
    return text;
}

} // namespace QtAV
