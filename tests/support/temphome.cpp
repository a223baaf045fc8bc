/*
 * Points HOME and the XDG variables into a temporary directory while an object lives. The
 * constructor saves the process environment before changing it; the destructor restores it or
 * passes the saved values to the next newer object in g_homes.
 */
#include "temphome.h"

#include <QDir>

namespace {
const char *const kVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR"};
// Homes alive now, oldest first: one that goes before a newer one hands its saved environment on,
// so the last to go puts back what was there before the first.
QList<TempHome *> g_homes;
}

TempHome::TempHome()
{
    // Unset variables are listed apart from set ones, because they must be removed again at the
    // end and not left as empty text.
    for (const char *var : kVars) {
        if (qEnvironmentVariableIsSet(var))
            m_saved.insert(var, qgetenv(var));
        else
            m_unset << var;
    }
    const QString root = m_dir.path();
    QDir(root).mkpath(QStringLiteral("data"));
    QDir(root).mkpath(QStringLiteral("config"));
    QDir(root).mkpath(QStringLiteral("cache"));
    QDir(root).mkpath(QStringLiteral("runtime"));
    // The XDG specification wants the runtime folder open to its owner alone.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
    g_homes.append(this);
}

TempHome::~TempHome()
{
    const int at = g_homes.indexOf(this);
    g_homes.removeAt(at);
    // With A then B alive, destroying A leaves B at index 0, so B inherits A's saved values;
    // destroying B first finds nothing newer and restores.
    if (at >= 0 && at < g_homes.size()) {
        TempHome *newer = g_homes.at(at);
        newer->m_saved = m_saved;
        newer->m_unset = m_unset;
        return;
    }
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
        qputenv(it.key().constData(), it.value());
    for (const QByteArray &var : qAsConst(m_unset))
        qunsetenv(var.constData());
}

QString TempHome::dataHome() const { return path() + QStringLiteral("/data"); }
QString TempHome::configHome() const { return path() + QStringLiteral("/config"); }
