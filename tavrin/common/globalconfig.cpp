#include "globalconfig.h"

#include "dataprotection.h"
#include "ppathmanager.h"
#include "wyxlog.h"

#if __has_include("klocale.h")
#include "klocale.h"
#define TAVRIN_HAVE_LOCALE 1
#endif

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace KX {
namespace {
const QString kDevice = QStringLiteral("DEVICE");
const QString kLocalRecord = QStringLiteral("LOCAL_RECORD");
const QString kUserInfo = QStringLiteral("user_info");

QString appNameText()
{
#ifdef TAVRIN_HAVE_LOCALE
    return KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME"));
#else
    return QCoreApplication::applicationName();
#endif
}
} // namespace

GlobalConfig &GlobalConfig::GetInstance()
{
    static GlobalConfig instance(
        PPathManager::getInstance()->joinAppDataPath(QStringLiteral("userdata.ini")));
    return instance;
}

GlobalConfig::GlobalConfig(const QString &filePath)
    : m_settings(new QSettings(filePath, QSettings::IniFormat))
{
}

GlobalConfig::~GlobalConfig() = default;

QString GlobalConfig::FilePath() const { return m_settings->fileName(); }

void GlobalConfig::Sync() { m_settings->sync(); }

QVariant GlobalConfig::Value(const QString &group, const QString &key, const QVariant &fallback) const
{
    m_settings->beginGroup(group);
    const QVariant value = m_settings->value(key, fallback);
    m_settings->endGroup();
    return value;
}

void GlobalConfig::SetValue(const QString &group, const QString &key, const QVariant &value, bool sync)
{
    m_settings->beginGroup(group);
    m_settings->setValue(key, value);
    m_settings->endGroup();
    if (sync)
        m_settings->sync();
}

int GlobalConfig::GetDeviceDetectedFlag() const
{
    return Value(kDevice, QStringLiteral("DEVICE_DETECTED_FLAG"), 0).toInt();
}
void GlobalConfig::SetDeviceDetectedFlag(int flag)
{
    SetValue(kDevice, QStringLiteral("DEVICE_DETECTED_FLAG"), flag, false);
}
QString GlobalConfig::GetCamera() const { return Value(kDevice, QStringLiteral("CAMERA"), QString()).toString(); }
void GlobalConfig::SetCamera(const QString &name) { SetValue(kDevice, QStringLiteral("CAMERA"), name, false); }
QString GlobalConfig::GetMic() const { return Value(kDevice, QStringLiteral("MIC"), QString()).toString(); }
void GlobalConfig::SetMic(const QString &name) { SetValue(kDevice, QStringLiteral("MIC"), name, false); }
QString GlobalConfig::GetSpeaker() const { return Value(kDevice, QStringLiteral("SPEAKER"), QString()).toString(); }
void GlobalConfig::SetSpeaker(const QString &name) { SetValue(kDevice, QStringLiteral("SPEAKER"), name, false); }

QString GlobalConfig::GetLocalRecordDir() const
{
    m_settings->beginGroup(kLocalRecord);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QString defaultPath = movies + QLatin1Char('/') + appNameText() + QLatin1Char('/');
    if (!QDir(defaultPath).exists() && !QDir().mkdir(defaultPath)) {
        LOG_INFO(QStringLiteral("loacal record mkdir error::defaultPath=%1").arg(defaultPath));
        defaultPath = movies;
    }
    QString dir = m_settings->value(QStringLiteral("LOCAL_RECORD_DIR"), defaultPath).toString();
    if (dir.isEmpty())
        dir = defaultPath;
    m_settings->endGroup();
    return dir;
}
void GlobalConfig::SetLocalRecordDir(const QString &dir)
{
    SetValue(kLocalRecord, QStringLiteral("LOCAL_RECORD_DIR"), dir, false);
}
int GlobalConfig::GetLocalRecordFormat() const
{
    return Value(kLocalRecord, QStringLiteral("LOCAL_RECORD_FORMAT"), 0).toInt();
}
void GlobalConfig::SetLocalRecordFormat(int format)
{
    SetValue(kLocalRecord, QStringLiteral("LOCAL_RECORD_FORMAT"), format, false);
}
int GlobalConfig::GetLocalRecordResolution() const
{
    return Value(kLocalRecord, QStringLiteral("LOCAL_RECORD_RESOLUTION"), 0).toInt();
}
void GlobalConfig::SetLocalRecordResolution(int resolution)
{
    SetValue(kLocalRecord, QStringLiteral("LOCAL_RECORD_RESOLUTION"), resolution, false);
}

bool GlobalConfig::IsFaceBeautyEnabled() const
{
    return Value(QStringLiteral("FACE_BEAUTY"), QStringLiteral("FACE_BEAUTY_ENABLE_V2"), false).toBool();
}
void GlobalConfig::SetFaceBeautyEnabled(bool enabled)
{
    SetValue(QStringLiteral("FACE_BEAUTY"), QStringLiteral("FACE_BEAUTY_ENABLE_V2"), enabled, false);
}
bool GlobalConfig::IsFaceMirrorEnabled() const
{
    return Value(QStringLiteral("FACE_MIRROR"), QStringLiteral("FACE_MIRROR"), false).toBool();
}
void GlobalConfig::SetFaceMirrorEnabled(bool enabled)
{
    SetValue(QStringLiteral("FACE_MIRROR"), QStringLiteral("FACE_MIRROR"), enabled, true);
}
bool GlobalConfig::IsAutoOpenGLEnabled() const
{
    return Value(QStringLiteral("AUTO_OPENGL_V4"), QStringLiteral("AUTO_OPENGL_V4"), false).toBool();
}
void GlobalConfig::SetAutoOpenGLEnabled(bool enabled)
{
    SetValue(QStringLiteral("AUTO_OPENGL_V4"), QStringLiteral("AUTO_OPENGL_V4"), enabled, true);
}
bool GlobalConfig::IsHighDpiScalingEnabled() const
{
    return Value(QStringLiteral("HIGH_DPI_SCALING"), QStringLiteral("HIGH_DPI_SCALING"), false).toBool();
}
void GlobalConfig::SetHighDpiScalingEnabled(bool enabled)
{
    SetValue(QStringLiteral("HIGH_DPI_SCALING"), QStringLiteral("HIGH_DPI_SCALING"), enabled, true);
}

int GlobalConfig::GetHighestSuperSwine() const
{
    return Value(QStringLiteral("HIGHEST_SUPER_SWINE"), QStringLiteral("HIGHEST_SUPER_SWINE"), 0).toInt();
}
void GlobalConfig::SetHighestSuperSwine(int score)
{
    SetValue(QStringLiteral("HIGHEST_SUPER_SWINE"), QStringLiteral("HIGHEST_SUPER_SWINE"), score, false);
}
QString GlobalConfig::GetUploadOpenDir() const
{
    return Value(QStringLiteral("UPLOAD_OPEN_DIR"), QStringLiteral("UPLOAD_OPEN_DIR"), QString()).toString();
}
void GlobalConfig::SetUploadOpenDir(const QString &dir)
{
    SetValue(QStringLiteral("UPLOAD_OPEN_DIR"), QStringLiteral("UPLOAD_OPEN_DIR"), dir, false);
}

void GlobalConfig::GetLoginInfo(QString &account, QByteArray &pwd, int &flag) const
{
    m_settings->beginGroup(kUserInfo);
    account = m_settings->value(QStringLiteral("account"), QString()).toString();
    const QByteArray stored = m_settings->value(QStringLiteral("pwd"), QByteArray()).toByteArray();
    flag = m_settings->value(QStringLiteral("flag"), 0).toInt();
    m_settings->endGroup();
    bool ok = false;
    pwd = stored.isEmpty() ? QByteArray() : DataProtection::unprotect(stored, &ok);
    if (!ok) {
        pwd.clear();
        flag = 0;
    }
}

void GlobalConfig::SetLoginInfo(const QString &account, const QByteArray &pwd, int flag)
{
    const QByteArray stored = pwd.isEmpty() ? QByteArray() : DataProtection::protect(pwd);
    m_settings->beginGroup(kUserInfo);
    m_settings->setValue(QStringLiteral("account"), account);
    m_settings->setValue(QStringLiteral("pwd"), stored);
    // Without a protected password there is no saved password.
    m_settings->setValue(QStringLiteral("flag"), stored.isEmpty() ? 0 : flag);
    m_settings->endGroup();
    m_settings->sync();
}

void GlobalConfig::GetToken(QString &token) const
{
    const QString stored = Value(kUserInfo, QStringLiteral("token"), QString()).toString();
    token.clear();
    if (stored.isEmpty())
        return;
    bool ok = false;
    const QByteArray plain = DataProtection::unprotect(QByteArray::fromBase64(stored.toLatin1()), &ok);
    if (ok)
        token = QString::fromUtf8(plain);
}

void GlobalConfig::SetToken(const QString &token)
{
    const QString stored = token.isEmpty()
        ? QString()
        : QString::fromLatin1(DataProtection::protect(token.toUtf8()).toBase64());
    SetValue(kUserInfo, QStringLiteral("token"), stored, true);
}

QString GlobalConfig::GetAvatar() const { return Value(kUserInfo, QStringLiteral("avatar"), QString()).toString(); }
void GlobalConfig::SetAvatar(const QString &avatar) { SetValue(kUserInfo, QStringLiteral("avatar"), avatar, false); }
QString GlobalConfig::GetNickName() const
{
    return Value(kUserInfo, QStringLiteral("nick_name"), QString()).toString();
}
void GlobalConfig::SetNickName(const QString &name) { SetValue(kUserInfo, QStringLiteral("nick_name"), name, false); }

QString GlobalConfig::GetPublicKeySysVersion() const
{
    return Value(QStringLiteral("PUBLIC"), QStringLiteral("PUBLIC_KEY_SYS_VERSION"), 0).toString();
}
void GlobalConfig::SetPublicKeySysVersion(const QString &version)
{
    SetValue(QStringLiteral("PUBLIC"), QStringLiteral("PUBLIC_KEY_SYS_VERSION"), version, false);
}

} // namespace KX
