/*
 * Keeps log lines short and few: payloadText cuts long input, and RepeatGate counts lines per
 * one-second window under a mutex, so threads can share a gate. withHeldBack adds the count that
 * pass() returned to the line.
 */
#include "logbounds.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace WYX {

QString payloadText(const QByteArray &bytes)
{
    if (bytes.size() <= kLogPayloadBytes)
        return QString::fromUtf8(bytes.constData(), bytes.size());
    return QString::fromUtf8(bytes.constData(), kLogPayloadBytes)
           + QStringLiteral("...(len=%1,md5=%2)")
                 .arg(bytes.size())
                 .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
}

QString payloadText(const QString &text)
{
    // Up to 3 bytes of UTF-8 a UTF-16 unit: a text this short needs no encoding to be kept whole.
    if (text.size() * 3 <= kLogPayloadBytes)
        return text;
    return payloadText(text.toUtf8());
}

int RepeatGate::pass()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard<std::mutex> locker(m_mutex);
    // A negative start marks an unused gate. A clock set back also opens a new window; otherwise a
    // full gate would stay shut until the clock caught up.
    if (m_windowStart < 0 || now - m_windowStart >= 1000 || now < m_windowStart) {
        m_windowStart = now;
        m_inWindow = 0;
    }
    // At 10 a second, 25 calls in one window give ten passes and fifteen times -1; the next
    // window's first pass returns 15.
    if (m_inWindow >= m_perSecond) {
        ++m_held;
        return -1;
    }
    ++m_inWindow;
    const int held = m_held;
    m_held = 0;
    return held;
}

QString withHeldBack(const QString &content, int held)
{
    return held > 0 ? content + QStringLiteral(",held_back=%1").arg(held) : content;
}

} // namespace WYX
