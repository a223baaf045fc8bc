/*
 * Keeps the program's settings in one INI file and hands them out through typed accessors. The
 * constructor checks the file and then opens either it or a scratch copy of the settings, so the
 * accessors work the same in both cases. Simple accessors go through Value and SetValue, which
 * open and close the INI group around one key. Both writing paths call EnsurePrivateFile first, so
 * the file is private before anything is put in it. The password and token pass through
 * DataProtection on their way in and out.
 */
#include "globalconfig.h"

#include "dataprotection.h"
#include "ppathmanager.h"
#include "wyxlog.h"

#include "klocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cstdio>

namespace KX {
namespace {
const QString kDevice = QStringLiteral("DEVICE");
const QString kLocalRecord = QStringLiteral("LOCAL_RECORD");
const QString kUserInfo = QStringLiteral("user_info");

// Owner read and write is 0600 in Unix terms. kOthers holds every group and other bit, so one of
// them is enough to trigger the tightening: 0640 shares the group read bit with it.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
// What every protected value begins with; a stored secret without it is in an earlier clear form.
const QByteArray kProtectedMagic("KXP1");
// A settings file is a few kilobytes; anything far larger is not ours.
constexpr qint64 kMaxFileSize = 1024 * 1024;

// The name comes from the current locale, so the default recording folder is named in the
// program's language.
QString appNameText()
{
    return Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME"));
}

// Why the file at path cannot be used as the settings file, or empty when it can (or is absent).
QString fileProblem(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one. The isSymLink test keeps such a link
    // from passing as an absent file; it then fails isFile below and is reported.
    if (!info.exists() && !info.isSymLink())
        return QString();
    if (info.isDir())
        return QStringLiteral("is a folder");
    if (!info.isFile())
        return QStringLiteral("is not a regular file");
    // Checked before readAll, so that a huge file is never loaded into memory. A file of exactly 1
    // MiB still passes.
    if (info.size() > kMaxFileSize)
        return QStringLiteral("is larger than 1 MiB");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read (%1)").arg(file.errorString());
    const QByteArray data = file.readAll();
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    // A zero byte is valid UTF-8 and would not count as an invalid character, so it needs its own
    // test.
    if (data.contains('\0') || state.invalidChars > 0)
        return QStringLiteral("is not a text file");
    // A throwaway object does the parsing, so a format error shows up here before m_settings is
    // ever tied to the file.
    QSettings probe(path, QSettings::IniFormat);
    probe.sync(); // reads only: nothing is pending
    if (probe.status() != QSettings::NoError)
        return QStringLiteral("cannot be parsed");
    return QString();
}
} // namespace

// The object is built on the first call, which is also when the file is examined; later calls do
// not look at it again. PPathManager must be able to name the data folder by then.
GlobalConfig &GlobalConfig::GetInstance()
{
    static GlobalConfig instance(
        PPathManager::getInstance()->joinAppDataPath(QStringLiteral("userdata.ini")));
    return instance;
}

// Leaves m_settings set on both paths, so the accessors use it without a null check. An absent
// file counts as usable and is made by the first write.
GlobalConfig::GlobalConfig(const QString &filePath) : m_filePath(filePath)
{
    m_problem = fileProblem(filePath);
    if (m_problem.isEmpty()) {
        m_settings.reset(new QSettings(filePath, QSettings::IniFormat));
        // Files of earlier versions may be readable by others; it holds the sign-in record.
        if (QFileInfo(filePath).isFile() && (QFile::permissions(filePath) & kOthers))
            QFile::setPermissions(filePath, kOwnerOnly);
        return;
    }
    // The user's file stays as it is: this run keeps its settings in a scratch file instead
    // of replacing the user's with defaults.
    m_problem = QStringLiteral("settings file not used:file=%1,reason=%2,defaults in use for this run")
                    .arg(filePath, m_problem);
    // Goes to stderr as well, because the log may not be open this early; ReportFileProblem
    // repeats the message later.
    std::fprintf(stderr, "%s\n", m_problem.toLocal8Bit().constData());
    LOG_ERROR(m_problem);
    // The temporary folder is removed with its object, so settings changed in such a run are gone
    // afterwards. m_scratch is declared before m_settings and therefore destroyed after it, which
    // lets QSettings write its last changes while the folder still exists.
    m_scratch.reset(new QTemporaryDir);
    m_settings.reset(new QSettings(m_scratch->filePath(QStringLiteral("userdata.ini")), QSettings::IniFormat));
}

// Defaulted here and not in the header, where QSettings and QTemporaryDir are only declared:
// QScopedPointer needs the full types to delete them.
GlobalConfig::~GlobalConfig() = default;

// The path asked for, even in a run on the scratch file, where the settings' own fileName()
// differs.
QString GlobalConfig::FilePath() const { return m_filePath; }

QString GlobalConfig::FileProblem() const { return m_problem; }

void GlobalConfig::ReportFileProblem() const
{
    if (!m_problem.isEmpty())
        LOG_ERROR(m_problem);
}

void GlobalConfig::Sync()
{
    // Setters may have left changes pending and the file may have been removed since, so its mode
    // is settled again before they are written.
    EnsurePrivateFile();
    m_settings->sync();
}

void GlobalConfig::EnsurePrivateFile()
{
    // Made before the first write: the settings' own writer keeps the mode of the file it replaces.
    const QString path = m_settings->fileName();
    if (QFileInfo(path).isFile()) {
        // Files of earlier versions may be readable by others; it holds the sign-in record.
        if (QFile::permissions(path) & kOthers)
            QFile::setPermissions(path, kOwnerOnly);
        return;
    }
    // Something other than a regular file has taken the path, such as a folder; it is left alone.
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // NewOnly makes the open fail if the file has appeared in the meantime, so existing settings
    // are never truncated. The new file is still empty when its mode is narrowed; QSettings fills
    // it afterwards.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.setPermissions(kOwnerOnly);
}

// The group is state inside the shared m_settings, so each beginGroup needs its endGroup. With one
// missed after reading MIC in DEVICE, the next lookup of that key would search DEVICE/DEVICE/MIC
// and return the fallback.
QVariant GlobalConfig::Value(const QString &group, const QString &key, const QVariant &fallback) const
{
    m_settings->beginGroup(group);
    const QVariant value = m_settings->value(key, fallback);
    m_settings->endGroup();
    return value;
}

// With sync false the change is visible to readers at once but reaches the disk later, when
// QSettings writes on its own, on Sync or on destruction.
void GlobalConfig::SetValue(const QString &group, const QString &key, const QVariant &value, bool sync)
{
    EnsurePrivateFile();
    m_settings->beginGroup(group);
    m_settings->setValue(key, value);
    m_settings->endGroup();
    if (sync)
        m_settings->sync();
}

// An unset key and text that is not a number both read as 0, as they do in the other integer
// getters.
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

// Builds the default from the videos folder and the application name, such as "Videos/App/", and
// makes it before looking at the stored choice, so this getter can create a folder. If that fails,
// the videos folder itself is the default, without a trailing slash.
QString GlobalConfig::GetLocalRecordDir() const
{
    m_settings->beginGroup(kLocalRecord);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QString defaultPath = movies + QLatin1Char('/') + appNameText() + QLatin1Char('/');
    // The videos folder itself may be missing on a fresh account here: make it too.
    if (!QDir(defaultPath).exists() && !QDir().mkpath(defaultPath)) {
        LOG_INFO(QStringLiteral("loacal record mkdir error::defaultPath=%1").arg(defaultPath));
        defaultPath = movies;
    }
    QString dir = m_settings->value(QStringLiteral("LOCAL_RECORD_DIR"), defaultPath).toString();
    // The fallback passed to value() covers only a missing key; a stored empty string has to be
    // replaced here.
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

// Group and key names are the link to values already on disk: after a rename, a stored choice
// would read as false.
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
// This switch and the OpenGL and high-DPI ones below sync within the call, while face beauty
// leaves its change pending.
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

// The account comes back as stored in every case, even when the password is unusable and pwd and
// flag are reset.
void GlobalConfig::GetLoginInfo(QString &account, QByteArray &pwd, int &flag) const
{
    m_settings->beginGroup(kUserInfo);
    account = m_settings->value(QStringLiteral("account"), QString()).toString();
    const QByteArray stored = m_settings->value(QStringLiteral("pwd"), QByteArray()).toByteArray();
    flag = m_settings->value(QStringLiteral("flag"), 0).toInt();
    m_settings->endGroup();
    pwd.clear();
    if (stored.isEmpty()) {
        flag = 0;
        return;
    }
    // The prefix, not the flag, tells a protected value from an older one, so the flag range is
    // checked only for the latter. Without the prefix, a value with flag 2 is returned unchanged,
    // while one with flag 3 reads as no password and flag 0.
    if (stored.startsWith(kProtectedMagic)) {
        bool ok = false;
        pwd = DataProtection::unprotect(stored, &ok);
        if (!ok) {
            pwd.clear();
            flag = 0;
        }
        return;
    }
    // Earlier versions kept forms 0 (plain), 1 (scrambled) and 2 (hashed) as they are; the
    // caller reads them by their flag and writes them back protected.
    if (flag < 0 || flag > 2) {
        flag = 0;
        return;
    }
    pwd = stored;
}

void GlobalConfig::SetLoginInfo(const QString &account, const QByteArray &pwd, int flag)
{
    // An empty password skips protection and is stored empty. If protection fails, the account is
    // still saved but the password is stored empty, and a flag of 2 is stored as 0.
    const QByteArray stored = pwd.isEmpty() ? QByteArray() : DataProtection::protect(pwd);
    if (!pwd.isEmpty() && stored.isEmpty())
        LOG_WARNING(QStringLiteral("password not saved:reason=data protection unavailable"));
    // Needed here because this method writes to m_settings directly and not through SetValue: the
    // three keys share one group and one sync.
    EnsurePrivateFile();
    m_settings->beginGroup(kUserInfo);
    m_settings->setValue(QStringLiteral("account"), account);
    m_settings->setValue(QStringLiteral("pwd"), stored);
    // Without a protected password there is no saved password.
    m_settings->setValue(QStringLiteral("flag"), stored.isEmpty() ? 0 : flag);
    m_settings->endGroup();
    m_settings->sync();
}

void GlobalConfig::GetToken(QString &token)
{
    const QString stored = Value(kUserInfo, QStringLiteral("token"), QString()).toString();
    token.clear();
    if (stored.isEmpty())
        return;
    // Unlike the password, the token is kept as Base64 text. The decoder skips characters outside
    // its alphabet, so a clear token also yields some bytes, and the steps below must tell the two
    // apart.
    const QByteArray blob = QByteArray::fromBase64(stored.toLatin1());
    bool ok = false;
    const QByteArray plain = DataProtection::unprotect(blob, &ok);
    if (ok) {
        token = QString::fromUtf8(plain);
        return;
    }
    // Separates a protected token that cannot be opened from a clear one. The prefix KXP1 makes
    // protected text start with "S1hQM" in Base64. Such a token reads as empty and stays in the
    // file unchanged.
    if (blob.startsWith(kProtectedMagic))
        return; // protected, but not for this user
    // A token an earlier version kept in the clear: used, and stored protected from now on.
    LOG_INFO(QStringLiteral("stored token in the clear:written back protected"));
    token = stored;
    // This write is why the getter is not const.
    SetToken(token);
}

void GlobalConfig::SetToken(const QString &token)
{
    const QString stored = token.isEmpty()
        ? QString()
        : QString::fromLatin1(DataProtection::protect(token.toUtf8()).toBase64());
    if (!token.isEmpty() && stored.isEmpty())
        LOG_WARNING(QStringLiteral("token not saved:reason=data protection unavailable"));
    // Written even when empty, so that clearing the token also removes the old one from the file
    // at once.
    SetValue(kUserInfo, QStringLiteral("token"), stored, true);
}

// Avatar and nickname share the group of the login record, but SetLoginInfo leaves their keys as
// they are.
QString GlobalConfig::GetAvatar() const { return Value(kUserInfo, QStringLiteral("avatar"), QString()).toString(); }
void GlobalConfig::SetAvatar(const QString &avatar) { SetValue(kUserInfo, QStringLiteral("avatar"), avatar, false); }
QString GlobalConfig::GetNickName() const
{
    return Value(kUserInfo, QStringLiteral("nick_name"), QString()).toString();
}
void GlobalConfig::SetNickName(const QString &name) { SetValue(kUserInfo, QStringLiteral("nick_name"), name, false); }

// The fallback is the number 0, so a version that was never stored reads as the text "0" and not
// as an empty string.
QString GlobalConfig::GetPublicKeySysVersion() const
{
    return Value(QStringLiteral("PUBLIC"), QStringLiteral("PUBLIC_KEY_SYS_VERSION"), 0).toString();
}
void GlobalConfig::SetPublicKeySysVersion(const QString &version)
{
    SetValue(QStringLiteral("PUBLIC"), QStringLiteral("PUBLIC_KEY_SYS_VERSION"), version, false);
}

} // namespace KX
