/*
 * Converts the records shared by several requests between JSON, C++ fields and log text. Incoming
 * objects are read through the Json helpers by exact key, and toJson() writes under the same keys,
 * so a renamed key must change on both sides. The log texts are made separately and may leave
 * fields out. The file record is also used for the entries of a cloud-disk folder.
 */
#include "wyxhttpcommon.h"

#include "wyxhttpjson.h"

namespace WYXHttp {

using namespace Json;

// Reads fifteen fields in three groups: the stored file, its conversion (the trans_ keys) and its
// place in the cloud disk. The status numbers are taken over unchecked, so a user of the record
// must expect values it does not know.
FileInfo FileInfo::fromJson(const QJsonObject &obj)
{
    FileInfo r;
    r.file_id = text(obj, QStringLiteral("file_id"));
    r.file_url = text(obj, QStringLiteral("file_url"));
    r.file_path = text(obj, QStringLiteral("file_path"));
    r.file_md5 = text(obj, QStringLiteral("file_md5"));
    r.file_size = int32(obj, QStringLiteral("file_size"));
    // Read as 64 bits, unlike the other numbers of this record.
    r.file_create_time = int64(obj, QStringLiteral("file_create_time"));
    r.file_upload_status = int32(obj, QStringLiteral("file_upload_status"));
    r.trans_url = text(obj, QStringLiteral("trans_url"));
    r.trans_status = int32(obj, QStringLiteral("trans_status"));
    r.trans_zip_md5 = text(obj, QStringLiteral("trans_zip_md5"));
    r.trans_zip_url = text(obj, QStringLiteral("trans_zip_url"));
    r.trans_result_code = int32(obj, QStringLiteral("trans_result_code"));
    r.public_mode = int32(obj, QStringLiteral("public_mode"));
    r.dir = text(obj, QStringLiteral("dir"));
    r.trans_result_msg = text(obj, QStringLiteral("trans_result_msg"));
    return r;
}

QList<FileInfo> FileInfo::fromJson(const QJsonArray &arr)
{
    return toRecordList<FileInfo>(arr);
}

// Writes fourteen of the fifteen fields: trans_result_msg is read by fromJson() but not written
// here, so it is lost when a record goes to JSON and back.
QJsonObject FileInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("file_id"), file_id);
    obj.insert(QStringLiteral("file_url"), file_url);
    obj.insert(QStringLiteral("file_path"), file_path);
    obj.insert(QStringLiteral("file_md5"), file_md5);
    obj.insert(QStringLiteral("file_size"), file_size);
    obj.insert(QStringLiteral("file_create_time"), file_create_time);
    obj.insert(QStringLiteral("file_upload_status"), file_upload_status);
    obj.insert(QStringLiteral("trans_url"), trans_url);
    obj.insert(QStringLiteral("trans_status"), trans_status);
    obj.insert(QStringLiteral("trans_zip_md5"), trans_zip_md5);
    obj.insert(QStringLiteral("trans_zip_url"), trans_zip_url);
    obj.insert(QStringLiteral("trans_result_code"), trans_result_code);
    obj.insert(QStringLiteral("public_mode"), public_mode);
    obj.insert(QStringLiteral("dir"), dir);
    return obj;
}

QString FileInfo::toLogString() const
{
    // The id and the conversion message stay out of the log text.
    const QStringList file = {
        logPart("file_url", file_url),
        logPart("file_path", file_path),
        logPart("file_md5", file_md5),
        logPart("file_size", file_size),
        logPart("file_create_time", file_create_time),
        logPart("file_upload_status", file_upload_status),
    };
    const QStringList trans = {
        logPart("trans_url", trans_url),
        logPart("trans_status", trans_status),
        logPart("trans_zip_md5", trans_zip_md5),
        logPart("trans_zip_url", trans_zip_url),
        logPart("trans_result_code", trans_result_code),
    };
    const QStringList place = {
        logPart("public_mode", public_mode),
        logPart("dir", dir),
    };
    const QString sep = QStringLiteral(",");
    // Commas separate the parts within a group and semicolons the groups: 6, 5 and 2 parts give
    // ten commas and two semicolons. A new field belongs in the list of its group, or the grouping
    // no longer tells where it comes from.
    return file.join(sep) + QLatin1Char(';') + trans.join(sep) + QLatin1Char(';') + place.join(sep);
}

// The system, network and client types stay plain numbers, with no range check or mapping to an
// enum.
ClientInfo ClientInfo::fromJson(const QJsonObject &obj)
{
    ClientInfo r;
    r.brand = text(obj, QStringLiteral("brand"));
    r.model = text(obj, QStringLiteral("model"));
    r.ver = text(obj, QStringLiteral("ver"));
    r.sys_ver = text(obj, QStringLiteral("sys_ver"));
    r.sys_type = int32(obj, QStringLiteral("sys_type"));
    r.net_type = int32(obj, QStringLiteral("net_type"));
    r.client_type = int32(obj, QStringLiteral("client_type"));
    return r;
}

// Covers the same seven keys as fromJson(), so no field is dropped on the way to JSON and back.
QJsonObject ClientInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("brand"), brand);
    obj.insert(QStringLiteral("model"), model);
    obj.insert(QStringLiteral("ver"), ver);
    obj.insert(QStringLiteral("sys_ver"), sys_ver);
    obj.insert(QStringLiteral("sys_type"), sys_type);
    obj.insert(QStringLiteral("net_type"), net_type);
    obj.insert(QStringLiteral("client_type"), client_type);
    return obj;
}

// Shows both halves of the identity. DownloadTask builds such an id from its URL and local path
// and compares it with the one in each report, so the same URL saved to two paths is told apart in
// the log as well.
QString PDownloadId::toLogString() const
{
    return QStringList{logPart("url", url), logPart("file_save_path", file_save_path)}.join(
        QStringLiteral(","));
}

// Debug output goes through the same log helper as the account records.
QDebug operator<<(QDebug dbg, const FileInfo &info)
{
    return writeLogString(dbg, info);
}

} // namespace WYXHttp
