/*
 * Opens a shared library with dlopen, looks functions up in it and keeps the first failure as
 * readable text. A failed open leaves the handle null, so later lookups give null without calling
 * dlsym.
 */
#include "runtimelibrary.h"

#include <dlfcn.h>

namespace KX {

RuntimeLibrary::RuntimeLibrary(const QString &role, const QByteArray &file, int dlopenFlags)
    : m_role(role), m_file(file)
{
    m_handle = dlopen(file.constData(), dlopenFlags);
    if (!m_handle) {
        const char *reason = dlerror();
        m_error = QStringLiteral("%1 %2 could not be loaded: %3")
                      .arg(role, QString::fromLocal8Bit(file),
                           reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown reason"));
    }
}

void *RuntimeLibrary::symbol(const char *name)
{
    void *found = m_handle ? dlsym(m_handle, name) : nullptr;
    // The first reason stands: a failed load or an earlier missing function is not overwritten.
    if (!found && m_error.isEmpty())
        m_error = QStringLiteral("%1 %2 has no %3").arg(m_role, QString::fromLocal8Bit(m_file), QString::fromLatin1(name));
    return found;
}

void RuntimeLibrary::close()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

} // namespace KX
