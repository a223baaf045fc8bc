/*
 * Builds the HEAD or the ranged GET of a download and, for a GET with a target, writes the body
 * into the file as it arrives instead of collecting it in memory. replyStarted() resets the state
 * of an attempt and connects takeBytes(), which checks the headers once before the first write;
 * readBody() fetches what is left at the end. The byte count travels in the result's customValue,
 * where bodySize() finds it. setTarget() has to come before the request starts.
 */
#include "pdownloadrequestaction.h"

#include "wyxlog.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

PDownloadRequestAction::PDownloadRequestAction(const QString &url, QObject *parent)
    : PRequesAction(TYPE_HEAD, parent), m_type(TYPE_HEAD), m_url(url)
{
}

PDownloadRequestAction::PDownloadRequestAction(const QString &url, qint64 begin, qint64 end, QObject *parent)
    : PRequesAction(TYPE_PART, parent), m_type(TYPE_PART), m_begin(begin), m_end(end), m_url(url)
{
}

QString PDownloadRequestAction::getActionName() const
{
    return m_type == TYPE_PART ? QStringLiteral("TYPE_PART") : QStringLiteral("TYPE_HEAD");
}

int PDownloadRequestAction::httpType() const
{
    return m_type == TYPE_HEAD ? PRequesDefines::HTTP_HEAD : PRequesDefines::HTTP_GET;
}

QNetworkRequest PDownloadRequestAction::buildRequest()
{
    QNetworkRequest request(QUrl(m_url, QUrl::TolerantMode));
    // The sizes and ranges are those of the stored bytes, never of a compressed form.
    request.setRawHeader("Accept-Encoding", "none");
    // File links often point at a mirror; a redirect that would leave https is refused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    if (m_type == TYPE_PART)
        request.setRawHeader("Range", QStringLiteral("bytes=%1-%2").arg(m_begin).arg(m_end).toLatin1());
    return request;
}

// Shared ownership keeps the file object alive while an action holds it, but
// PDownloadConfig::closeFiles() can still close it.
void PDownloadRequestAction::setTarget(std::shared_ptr<QFile> file) { m_target = std::move(file); }

// A streamed count of 0 is still a valid variant, so it is not mistaken for a body held in
// reply_array.
qint64 PDownloadRequestAction::bodySize(const PRequesDefines::Data &data)
{
    return data.customValue.isValid() ? data.customValue.toLongLong() : qint64(data.reply_array.size());
}

void PDownloadRequestAction::replyStarted(QNetworkReply *reply)
{
    if (!m_target || m_type != TYPE_PART)
        return;
    // Every attempt writes its range from the start again.
    m_received = 0;
    m_headChecked = false;
    m_refused = false;
    m_data.customValue = qint64(0);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { takeBytes(reply); });
}

// The empty return for a streamed chunk is what makes PDownloadObject record the chunk rather than
// write it again.
QByteArray PDownloadRequestAction::readBody(QNetworkReply *reply)
{
    if (!m_target || m_type != TYPE_PART)
        return PRequesAction::readBody(reply);
    if (reply->isOpen() && reply->error() == QNetworkReply::NoError)
        takeBytes(reply);
    return QByteArray();
}

// The total after the slash is not compared here; PDownloadObject::checkPart() does that with the
// known file size.
bool PDownloadRequestAction::headAccepted(QNetworkReply *reply, QString &why) const
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A server that ignores Range sends the whole file: not one byte of it may land in the chunk.
    if (status != 206) {
        why = QStringLiteral("answered %1 instead of 206").arg(status);
        return false;
    }
    static const QRegularExpression form(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    const QString range = QString::fromLatin1(reply->rawHeader("Content-Range").trimmed());
    const QRegularExpressionMatch m = form.match(range);
    if (!m.hasMatch() || m.captured(1).toLongLong() != m_begin || m.captured(2).toLongLong() != m_end) {
        why = QStringLiteral("Content-Range %1 instead of %2-%3").arg(range).arg(m_begin).arg(m_end);
        return false;
    }
    return true;
}

void PDownloadRequestAction::takeBytes(QNetworkReply *reply)
{
    if (m_refused || reply->error() != QNetworkReply::NoError)
        return;
    if (!m_headChecked) {
        QString why;
        if (!headAccepted(reply, why)) {
            refuse(why);
            return;
        }
        m_headChecked = true;
    }
    constexpr int kStep = 256 * 1024;
    if (m_buffer.size() != kStep)
        m_buffer.resize(kStep);
    const qint64 length = m_end - m_begin + 1;
    while (reply->bytesAvailable() > 0) {
        const qint64 n = reply->read(m_buffer.data(), kStep);
        if (n <= 0)
            break;
        // Tested before writing, as the surplus would land in the next chunk. With a range of
        // 1048576 bytes and 1048000 received, a read of 1000 is refused.
        if (m_received + n > length) {
            refuse(QStringLiteral("more bytes than the range"));
            return;
        }
        // Other chunks move the position of the same file, so each write seeks anew.
        if (!m_target->seek(m_begin + m_received) || m_target->write(m_buffer.constData(), n) != n) {
            refuse(QStringLiteral("write failed:%1").arg(m_target->errorString()));
            return;
        }
        m_received += n;
    }
    m_data.customValue = m_received;
}

void PDownloadRequestAction::refuse(const QString &why)
{
    LOG_WARNING(QStringLiteral("chunk refused:why=%1,url=%2").arg(why, m_url));
    // Set before the abort, so a takeBytes() call during it writes nothing.
    m_refused = true;
    // Aborts the attempt without a resend; the owner gets the failed result.
    stopAttempts();
}
