#pragma once

#include "wyxhttpcommon.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace WYXHttp {

// Data of the session keep-alive reply. The token never reaches the log.
struct RspKeepliveInfo
{
    QString token;
    qint64 server_now_ts = 0;

    static RspKeepliveInfo fromJson(const QJsonObject &obj);
};

struct SubjectInfo
{
    int subject_id = 0;
    QString subject_name;

    static SubjectInfo fromJson(const QJsonObject &obj);
    static QList<SubjectInfo> fromJson(const QJsonArray &arr);
    QString toLogString() const;
};

struct GradeInfo
{
    int grade_id = 0;
    QString grade_name;

    static GradeInfo fromJson(const QJsonObject &obj);
    static QList<GradeInfo> fromJson(const QJsonArray &arr);
    QString toLogString() const;
};

struct DeptInfo
{
    int dept_id = 0;
    QString dept_name;
    int parent_id = 0;

    static DeptInfo fromJson(const QJsonObject &obj);
    static QList<DeptInfo> fromJson(const QJsonArray &arr);
    QString toLogString() const;
};

struct OrgInfo
{
    int org_id = 0;
    QString org_name;

    static OrgInfo fromJson(const QJsonObject &obj);
    static QList<OrgInfo> fromJson(const QJsonArray &arr);
    QString toLogString() const;
};

// The organisation's configuration: what the supervision window filters by.
struct RspOrgConfig
{
    int org_id = 0;
    QList<SubjectInfo> subject_list;
    QList<GradeInfo> grade_list;
    QList<DeptInfo> dept_list;
    QList<OrgInfo> org_list;

    static RspOrgConfig fromJson(const QJsonObject &obj);
};

// One configured address, answered for a key that the request asked for.
struct UrlConfig
{
    QString key;
    QString url;

    static UrlConfig fromJson(const QJsonObject &obj);
    static QList<UrlConfig> fromJson(const QJsonArray &arr);
};

struct RspUrlConfigData
{
    QList<UrlConfig> list;

    static RspUrlConfigData fromJson(const QJsonObject &obj);
};

// The update offer, with the installer's SHA-256 so that nothing downloaded runs unchecked.
struct RspUpgradeInfo
{
    QString version;
    QString content;
    int upgrade_type = 0;
    QString download_url;
    QString download_sha256; // lower-case hex; empty when the service sent none

    static RspUpgradeInfo fromJson(const QJsonObject &obj);
    // Registers the record as "WYXHttp::RspUpgradeInfo" on the first call.
    static int registerMetaType();
};

// One cloud-disk folder.
struct DirInfo
{
    QString dir_id;
    QString dir;
    int public_mode = 0;
    qint64 create_time = 0;

    bool isPublic() const { return public_mode == 1; }

    static DirInfo fromJson(const QJsonObject &obj);
    static QList<DirInfo> fromJson(const QJsonArray &arr);
    QJsonObject toJson() const;
};

// The content of one cloud-disk folder.
struct RspCDInfo
{
    QString path;
    int public_mode = 0;
    QList<FileInfo> files;
    QList<DirInfo> dirs;

    static RspCDInfo fromJson(const QJsonObject &obj);
};

// The result of a cloud-disk upload.
struct RspUploadInfo
{
    QString path;
    int public_mode = 0;

    static RspUploadInfo fromJson(const QJsonObject &obj);
};

QDebug operator<<(QDebug dbg, const SubjectInfo &info);
QDebug operator<<(QDebug dbg, const GradeInfo &info);
QDebug operator<<(QDebug dbg, const DeptInfo &info);
QDebug operator<<(QDebug dbg, const OrgInfo &info);

} // namespace WYXHttp

Q_DECLARE_METATYPE(WYXHttp::RspKeepliveInfo)
Q_DECLARE_METATYPE(WYXHttp::DeptInfo)
Q_DECLARE_METATYPE(WYXHttp::RspOrgConfig)
Q_DECLARE_METATYPE(WYXHttp::RspUrlConfigData)
Q_DECLARE_METATYPE(WYXHttp::RspUpgradeInfo)
Q_DECLARE_METATYPE(WYXHttp::DirInfo)
Q_DECLARE_METATYPE(WYXHttp::RspCDInfo)
Q_DECLARE_METATYPE(WYXHttp::RspUploadInfo)
