#pragma once

#include <QByteArray>
#include <QString>

namespace KX {

// A library opened while the program runs, and the functions taken from it. Every reason it
// gives names the library's role ("the media library") and its file.
class RuntimeLibrary
{
public:
    RuntimeLibrary(const QString &role, const QByteArray &file, int dlopenFlags);

    bool isLoaded() const { return m_handle != nullptr; }
    // Why it could not be loaded, or the first function it lacks; empty while all is well.
    QString error() const { return m_error; }

    template <typename F>
    bool resolve(const char *name, F &slot)
    {
        slot = reinterpret_cast<F>(symbol(name));
        return slot != nullptr;
    }

    // Gives the library back (after a function was missing); the functions taken are void then.
    void close();

private:
    void *symbol(const char *name);

    QString m_role;
    QByteArray m_file;
    void *m_handle = nullptr;
    QString m_error;
};

} // namespace KX
