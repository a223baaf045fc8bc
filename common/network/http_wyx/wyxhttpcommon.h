#pragma once

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace WYXHttp {

// One file of the cloud disk.
struct FileInfo
{
    QString file_id;
    QString file_url;
    QString file_path;
    QString file_md5;
    int file_size = 0;
    qint64 file_create_time = 0;
    int file_upload_status = 0;
    QString trans_url;
    int trans_status = 0;
    QString trans_zip_md5;
    QString trans_zip_url;
    int trans_result_code = 0;
    int public_mode = 0;
    QString dir;
    QString trans_result_msg;

    bool isPublic() const { return public_mode == 1; }

    static FileInfo fromJson(const QJsonObject &obj);
    static QList<FileInfo> fromJson(const QJsonArray &arr);
    // Every field except trans_result_msg.
    QJsonObject toJson() const;
    QString toLogString() const;
};

// The device and client program of a participant.
struct ClientInfo
{
    QString brand;
    QString model;
    QString ver;
    QString sys_ver;
    // -1 until read: "unknown" is distinct from a kind the server reported as 0.
    int sys_type = -1;
    int net_type = -1;
    int client_type = -1;

    static ClientInfo fromJson(const QJsonObject &obj);
    QJsonObject toJson() const;
};

// The id of one download of the download manager; never read from JSON.
struct PDownloadId
{
    QString url;
    QString file_save_path;

    PDownloadId() = default;
    PDownloadId(const QString &url, const QString &file_save_path)
        : url(url), file_save_path(file_save_path) {}

    bool operator==(const PDownloadId &other) const
    {
        return url == other.url && file_save_path == other.file_save_path;
    }
    bool operator!=(const PDownloadId &other) const { return !(*this == other); }
    bool operator<(const PDownloadId &other) const
    {
        if (url != other.url)
            return url < other.url;
        return file_save_path < other.file_save_path;
    }

    QString toLogString() const;
};

QDebug operator<<(QDebug dbg, const FileInfo &info);

} // namespace WYXHttp

Q_DECLARE_METATYPE(WYXHttp::FileInfo)
Q_DECLARE_METATYPE(WYXHttp::ClientInfo)
Q_DECLARE_METATYPE(WYXHttp::PDownloadId)
