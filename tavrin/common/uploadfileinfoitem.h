#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace KX {

// One file of the cloud-disk upload queue: where it comes from, where it goes, and how far its
// transfer got. The queue owns its items.
class UploadFileInfoItem
{
public:
    // A new item for a local file that exists, or none. The net path is the folder text (which
    // ends with "/") followed directly by the local file's name.
    static std::unique_ptr<UploadFileInfoItem> create(const QString &netFolder, const QString &localPath);

    // Ready for another attempt; the md5 stays until the next check replaces it.
    void reset(const QString &localPath);
    void setError(int code, const QString &message = QString());
    QString errorText() const;
    QString progressText() const;

    QString localPath() const { return m_localPath; }
    QString netPath() const { return m_netPath; }
    QString md5() const { return m_md5; }
    qint64 size() const { return m_size; }
    int progress() const { return m_progress; }
    bool isFinished() const { return m_isFinished; }
    bool isVaild() const { return m_isVaild; }
    int errorCode() const { return m_errorCode; }
    QString errMsg() const { return m_errMsg; }
    bool isPublic() const { return m_isPublic; }

    void setNetPath(const QString &netPath) { m_netPath = netPath; }
    void setMd5(const QString &md5) { m_md5 = md5; }
    void setProgress(int progress) { m_progress = progress; }
    void setFinished(bool finished) { m_isFinished = finished; }
    void setPublic(bool isPublic) { m_isPublic = isPublic; }

    static constexpr int kNetworkError = 10;

private:
    UploadFileInfoItem() = default;

    QString m_localPath;
    QString m_netPath;
    QString m_md5;
    qint64 m_size = 0;
    int m_progress = 0;
    bool m_isFinished = false;
    bool m_isVaild = true;
    int m_errorCode = 0;
    QString m_errMsg;
    bool m_isPublic = false;
};

} // namespace KX
