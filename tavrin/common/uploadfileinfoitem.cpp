/*
 * Keeps the state of one upload: create fills in a file's paths and size, reset clears the outcome
 * of the last attempt, and setError records a failure that errorText turns into words.
 */
#include "uploadfileinfoitem.h"

#include "klocale.h"

#include <QFileInfo>

namespace KX {

std::unique_ptr<UploadFileInfoItem> UploadFileInfoItem::create(const QString &netFolder, const QString &localPath)
{
    const QFileInfo info(localPath);
    if (!info.exists())
        return nullptr;
    std::unique_ptr<UploadFileInfoItem> item(new UploadFileInfoItem);
    item->m_localPath = localPath;
    item->m_netPath = netFolder + info.fileName();
    item->m_size = info.size();
    return item;
}

void UploadFileInfoItem::reset(const QString &localPath)
{
    m_localPath = localPath;
    m_size = QFileInfo(localPath).size();
    m_progress = 0;
    m_isFinished = false;
    m_isVaild = true;
    m_errorCode = 0;
    m_errMsg.clear();
}

void UploadFileInfoItem::setError(int code, const QString &message)
{
    m_errorCode = code;
    // A null message keeps the earlier text, while an empty but non-null one replaces it. Code 0
    // makes the item valid again.
    if (!message.isNull())
        m_errMsg = message;
    m_isVaild = (code == 0);
}

QString UploadFileInfoItem::errorText() const
{
    if (m_errorCode == kNetworkError)
        return Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_NET_ERROR"));
    return m_errMsg;
}

QString UploadFileInfoItem::progressText() const { return QString::number(m_progress) + QLatin1Char('%'); }

} // namespace KX
