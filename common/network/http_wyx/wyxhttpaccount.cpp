/*
 * Turns the JSON data of account, configuration, update and cloud-disk replies into plain records.
 * Single records are read field by field through the Json helpers, and the reply types build their
 * lists from these smaller records with toRecordList. Keys are matched by their exact text, so a
 * misspelt one is not caught when compiling. Nothing is shared between calls except the separator
 * for log texts and the registered type id.
 */
#include "wyxhttpaccount.h"

#include "wyxhttpjson.h"

namespace WYXHttp {

using namespace Json;

namespace {
// Set up during static initialisation, so toLogString() should not be called from the static
// initialisers of other files.
const QString kSep = QStringLiteral(",");
}

// This type has no toLogString() and no stream operator, unlike the records below, which helps to
// keep the token out of the log.
RspKeepliveInfo RspKeepliveInfo::fromJson(const QJsonObject &obj)
{
    RspKeepliveInfo r;
    r.token = text(obj, QStringLiteral("token"));
    r.server_now_ts = int64(obj, QStringLiteral("server_now_ts"));
    return r;
}

SubjectInfo SubjectInfo::fromJson(const QJsonObject &obj)
{
    SubjectInfo r;
    r.subject_id = int32(obj, QStringLiteral("subject_id"));
    r.subject_name = text(obj, QStringLiteral("subject_name"));
    return r;
}

// The array overload serves callers that hold a bare list; RspOrgConfig calls toRecordList
// directly on the value under its key.
QList<SubjectInfo> SubjectInfo::fromJson(const QJsonArray &arr)
{
    return toRecordList<SubjectInfo>(arr);
}

QString SubjectInfo::toLogString() const
{
    return QStringList{logPart("subject_id", subject_id), logPart("subject_name", subject_name)}
        .join(kSep);
}

GradeInfo GradeInfo::fromJson(const QJsonObject &obj)
{
    GradeInfo r;
    r.grade_id = int32(obj, QStringLiteral("grade_id"));
    r.grade_name = text(obj, QStringLiteral("grade_name"));
    return r;
}

QList<GradeInfo> GradeInfo::fromJson(const QJsonArray &arr)
{
    return toRecordList<GradeInfo>(arr);
}

QString GradeInfo::toLogString() const
{
    return QStringList{logPart("grade_id", grade_id), logPart("grade_name", grade_name)}.join(kSep);
}

DeptInfo DeptInfo::fromJson(const QJsonObject &obj)
{
    DeptInfo r;
    r.dept_id = int32(obj, QStringLiteral("dept_id"));
    r.dept_name = text(obj, QStringLiteral("dept_name"));
    // Departments arrive as a flat list linked by parent_id. No tree is built and no parent is
    // looked up here, so users of the list must do both.
    r.parent_id = int32(obj, QStringLiteral("parent_id"));
    return r;
}

QList<DeptInfo> DeptInfo::fromJson(const QJsonArray &arr)
{
    return toRecordList<DeptInfo>(arr);
}

QString DeptInfo::toLogString() const
{
    return QStringList{logPart("dept_id", dept_id), logPart("dept_name", dept_name),
                       logPart("parent_id", parent_id)}
        .join(kSep);
}

OrgInfo OrgInfo::fromJson(const QJsonObject &obj)
{
    OrgInfo r;
    r.org_id = int32(obj, QStringLiteral("org_id"));
    r.org_name = text(obj, QStringLiteral("org_name"));
    return r;
}

QList<OrgInfo> OrgInfo::fromJson(const QJsonArray &arr)
{
    return toRecordList<OrgInfo>(arr);
}

QString OrgInfo::toLogString() const
{
    return QStringList{logPart("org_id", org_id), logPart("org_name", org_name)}.join(kSep);
}

// One reply carries four independent lists beside the organisation's own id; each is read under
// its own key, and their entries are not checked against each other.
RspOrgConfig RspOrgConfig::fromJson(const QJsonObject &obj)
{
    LOG_INFO(QStringLiteral("obj=%1").arg(WYX::debugString(obj)));
    RspOrgConfig r;
    r.org_id = int32(obj, QStringLiteral("org_id"));
    r.subject_list = toRecordList<SubjectInfo>(value(obj, QStringLiteral("subject_list")));
    r.grade_list = toRecordList<GradeInfo>(value(obj, QStringLiteral("grade_list")));
    r.dept_list = toRecordList<DeptInfo>(value(obj, QStringLiteral("dept_list")));
    r.org_list = toRecordList<OrgInfo>(value(obj, QStringLiteral("org_list")));
    return r;
}

UrlConfig UrlConfig::fromJson(const QJsonObject &obj)
{
    UrlConfig r;
    r.key = text(obj, QStringLiteral("key"));
    r.url = text(obj, QStringLiteral("url"));
    return r;
}

QList<UrlConfig> UrlConfig::fromJson(const QJsonArray &arr)
{
    return toRecordList<UrlConfig>(arr);
}

// Keeps the entries as a list, without an index by key and without removing repeated keys, so a
// lookup has to walk the list.
RspUrlConfigData RspUrlConfigData::fromJson(const QJsonObject &obj)
{
    RspUrlConfigData r;
    r.list = toRecordList<UrlConfig>(value(obj, QStringLiteral("list")));
    return r;
}

RspUpgradeInfo RspUpgradeInfo::fromJson(const QJsonObject &obj)
{
    RspUpgradeInfo r;
    r.version = text(obj, QStringLiteral("version"));
    r.content = text(obj, QStringLiteral("content"));
    r.upgrade_type = int32(obj, QStringLiteral("upgrade_type"));
    r.download_url = text(obj, QStringLiteral("download_url"));
    // Brought into one form, so that it can be compared directly with a lower-case hex digest: "
    // AB12 " becomes "ab12". An empty text stays empty.
    r.download_sha256 = text(obj, QStringLiteral("download_sha256")).trimmed().toLower();
    return r;
}

int RspUpgradeInfo::registerMetaType()
{
    // The static local registers the type on the first call only; later calls return the same id.
    // Registration by name lets Qt carry the record through queued signals that use this spelling.
    static const int id = qRegisterMetaType<RspUpgradeInfo>("WYXHttp::RspUpgradeInfo");
    return id;
}

DirInfo DirInfo::fromJson(const QJsonObject &obj)
{
    DirInfo r;
    r.dir_id = text(obj, QStringLiteral("dir_id"));
    r.dir = text(obj, QStringLiteral("dir"));
    // Kept as the raw number. isPublic() accepts 1 alone, so 0, 2 or any other value counts as not
    // public.
    r.public_mode = int32(obj, QStringLiteral("public_mode"));
    r.create_time = int64(obj, QStringLiteral("create_time"));
    return r;
}

QList<DirInfo> DirInfo::fromJson(const QJsonArray &arr)
{
    return toRecordList<DirInfo>(arr);
}

// Writes the same four keys that fromJson() reads, so a new field has to be added in both places.
QJsonObject DirInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("dir_id"), dir_id);
    obj.insert(QStringLiteral("dir"), dir);
    obj.insert(QStringLiteral("public_mode"), public_mode);
    obj.insert(QStringLiteral("create_time"), create_time);
    return obj;
}

// Files and subfolders come in separate lists of different record types; the mode read here
// belongs to the listed folder itself, while each entry carries its own.
RspCDInfo RspCDInfo::fromJson(const QJsonObject &obj)
{
    RspCDInfo r;
    r.path = text(obj, QStringLiteral("path"));
    r.public_mode = int32(obj, QStringLiteral("public_mode"));
    r.files = toRecordList<FileInfo>(value(obj, QStringLiteral("files")));
    r.dirs = toRecordList<DirInfo>(value(obj, QStringLiteral("dirs")));
    // Only the number of subfolders is logged, not their names.
    LOG_INFO(QStringLiteral("ret_obj.dirs.size()=%1").arg(r.dirs.size()));
    return r;
}

RspUploadInfo RspUploadInfo::fromJson(const QJsonObject &obj)
{
    RspUploadInfo r;
    r.path = text(obj, QStringLiteral("path"));
    r.public_mode = int32(obj, QStringLiteral("public_mode"));
    return r;
}

// These four are the records in this file that have a toLogString(); a type needs one of its own
// before it gets such an operator.
QDebug operator<<(QDebug dbg, const SubjectInfo &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const GradeInfo &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const DeptInfo &info) { return writeLogString(dbg, info); }
QDebug operator<<(QDebug dbg, const OrgInfo &info) { return writeLogString(dbg, info); }

} // namespace WYXHttp
