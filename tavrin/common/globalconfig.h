#pragma once

#include <QByteArray>
#include <QScopedPointer>
#include <QString>
#include <QVariant>

class QSettings;
class QTemporaryDir;

namespace KX {

// The settings that survive a restart, in "userdata.ini" (INI format) in the application data
// folder. Every reader and writer goes through an accessor here; no other component opens the
// file. The saved password and the session token are kept only in protected form (the
// platform's per-user data protection): callers hand in and get back the plain texts.
class GlobalConfig
{
public:
    static GlobalConfig &GetInstance();

    // A settings object on another file; GetInstance uses "userdata.ini" of the data folder.
    explicit GlobalConfig(const QString &filePath);
    ~GlobalConfig();
    GlobalConfig(const GlobalConfig &) = delete;
    GlobalConfig &operator=(const GlobalConfig &) = delete;

    int GetDeviceDetectedFlag() const;
    void SetDeviceDetectedFlag(int flag);
    QString GetCamera() const;
    void SetCamera(const QString &name);
    QString GetMic() const;
    void SetMic(const QString &name);
    QString GetSpeaker() const;
    void SetSpeaker(const QString &name);

    QString GetLocalRecordDir() const;
    void SetLocalRecordDir(const QString &dir);
    int GetLocalRecordFormat() const;
    void SetLocalRecordFormat(int format);
    int GetLocalRecordResolution() const;
    void SetLocalRecordResolution(int resolution);

    bool IsFaceBeautyEnabled() const;
    void SetFaceBeautyEnabled(bool enabled);
    bool IsFaceMirrorEnabled() const;
    void SetFaceMirrorEnabled(bool enabled);
    bool IsAutoOpenGLEnabled() const;
    void SetAutoOpenGLEnabled(bool enabled);
    bool IsHighDpiScalingEnabled() const;
    void SetHighDpiScalingEnabled(bool enabled);

    int GetHighestSuperSwine() const;
    void SetHighestSuperSwine(int score);
    QString GetUploadOpenDir() const;
    void SetUploadOpenDir(const QString &dir);

    // pwd is the password in the form its flag names (or empty with flag 0); it is stored
    // protected. A stored password that cannot be unprotected reads as none: empty pwd and
    // flag 0. Records of earlier versions (flags 0, 1, 2 kept in the clear) come back as they
    // were stored, for the caller to read by their flag and write back.
    void GetLoginInfo(QString &account, QByteArray &pwd, int &flag) const;
    void SetLoginInfo(const QString &account, const QByteArray &pwd, int flag);
    // The plain token; stored protected, empty stays empty, unreadable reads as empty. A token
    // stored in the clear by an earlier version is returned and written back protected at once.
    void GetToken(QString &token);
    void SetToken(const QString &token);

    QString GetAvatar() const;
    void SetAvatar(const QString &avatar);
    QString GetNickName() const;
    void SetNickName(const QString &name);
    QString GetPublicKeySysVersion() const;
    void SetPublicKeySysVersion(const QString &version);

    QString FilePath() const;
    void Sync();
    // Why the settings file was not used (a folder, unreadable, unparsable), or empty. Such a
    // file is left untouched; the run keeps its settings elsewhere.
    QString FileProblem() const;
    // Logs the problem again once the log file is open (the object is made before the log).
    void ReportFileProblem() const;

private:
    QVariant Value(const QString &group, const QString &key, const QVariant &fallback) const;
    void SetValue(const QString &group, const QString &key, const QVariant &value, bool sync);
    void EnsurePrivateFile();

    QString m_filePath;
    QString m_problem;
    QScopedPointer<QTemporaryDir> m_scratch;
    QScopedPointer<QSettings> m_settings;
};

} // namespace KX
