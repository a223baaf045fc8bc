#include "curlapi.h"

#include "wyxlog.h"

#include <QByteArray>

#include <dlfcn.h>

namespace KX {

namespace {

struct Loaded
{
    CurlApi api{};
    bool ok = false;
    QString error;
};

template <typename F>
bool resolve(void *library, const QByteArray &file, const char *name, F &slot, QString &error)
{
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (!slot && error.isEmpty())
        error = QStringLiteral("the HTTP library %1 has no %2").arg(QString::fromLocal8Bit(file), QString::fromLatin1(name));
    return slot != nullptr;
}

Loaded load(const QByteArray &name)
{
    Loaded result;
    void *library = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        result.error = QStringLiteral("the HTTP library %1 could not be loaded: %2")
                           .arg(QString::fromLocal8Bit(name),
                                reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown reason"));
        return result;
    }
    CurlApi &a = result.api;
    QString &e = result.error;
    bool ok = resolve(library, name, "curl_global_init", a.global_init, e);
    ok &= resolve(library, name, "curl_version", a.version, e);
    ok &= resolve(library, name, "curl_easy_init", a.easy_init, e);
    ok &= resolve(library, name, "curl_easy_setopt", a.easy_setopt, e);
    ok &= resolve(library, name, "curl_easy_getinfo", a.easy_getinfo, e);
    ok &= resolve(library, name, "curl_easy_cleanup", a.easy_cleanup, e);
    ok &= resolve(library, name, "curl_easy_strerror", a.easy_strerror, e);
    ok &= resolve(library, name, "curl_multi_init", a.multi_init, e);
    ok &= resolve(library, name, "curl_multi_add_handle", a.multi_add_handle, e);
    ok &= resolve(library, name, "curl_multi_remove_handle", a.multi_remove_handle, e);
    ok &= resolve(library, name, "curl_multi_perform", a.multi_perform, e);
    ok &= resolve(library, name, "curl_multi_poll", a.multi_poll, e);
    ok &= resolve(library, name, "curl_multi_wakeup", a.multi_wakeup, e);
    ok &= resolve(library, name, "curl_multi_cleanup", a.multi_cleanup, e);
    ok &= resolve(library, name, "curl_multi_info_read", a.multi_info_read, e);
    ok &= resolve(library, name, "curl_slist_append", a.slist_append, e);
    ok &= resolve(library, name, "curl_slist_free_all", a.slist_free_all, e);
    if (!ok) {
        dlclose(library);
        return result;
    }
    // Once per process, before any other call, as libcurl asks.
    if (a.global_init(CURL_GLOBAL_ALL) != CURLE_OK) {
        e = QStringLiteral("the HTTP library %1 did not initialise").arg(QString::fromLocal8Bit(name));
        return result; // kept loaded: a failed global init may have started something
    }
    // Kept for the rest of the process.
    result.ok = true;
    return result;
}

const Loaded &loaded()
{
    static const Loaded instance = [] {
        QByteArray name = qgetenv(kCurlLibraryVariable);
        if (name.isEmpty())
            name = "libcurl.so.4";
        Loaded l = load(name);
        if (!l.ok)
            LOG_ERROR(QStringLiteral("http:") + l.error);
        return l;
    }();
    return instance;
}

} // namespace

const CurlApi *curlApi()
{
    const Loaded &l = loaded();
    return l.ok ? &l.api : nullptr;
}

QString curlLoadError() { return loaded().error; }

} // namespace KX
