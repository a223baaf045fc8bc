// "userdata.ini" is outside input (earlier versions, copies, damage): any bytes give a sign-in
// record of a known form, a file that cannot be used is never rewritten, and a readable record
// leaves no clear token behind once read.

#include "globalconfig.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_userdata";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir home;
    static bool once = [] {
        // The data-protection key goes into the scratch home, not the real one.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        return true;
    }();
    (void)once;

    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString path = home.filePath(QStringLiteral("userdata.ini"));
    QFile::remove(path);
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly), "file written");
        file.write(bytes);
    }
    bool unusable = false;
    {
        KX::GlobalConfig config(path);
        unusable = !config.FileProblem().isEmpty();
        QString account;
        QByteArray pwd;
        int flag = -1;
        config.GetLoginInfo(account, pwd, flag);
        check(flag >= 0 && flag <= 3, "a known form");
        check(!pwd.isEmpty() || flag == 0, "no password means form 0");
        QString token;
        config.GetToken(token);
        if (!token.isEmpty() && !unusable) {
            QSettings raw(path, QSettings::IniFormat);
            check(raw.value(QStringLiteral("user_info/token")).toString() != token, "a token read is kept protected");
        }
        config.SetCamera(QStringLiteral("fuzz"));
    }
    if (unusable)
        check(readAll(path) == bytes, "an unusable file is left as it was");
    return 0;
}
