/*
 * Loads libcurl at run time and hands out its functions as one table of pointers. The first call
 * of curlApi or curlLoadError opens the library, looks the functions up and runs libcurl's global
 * init. Later calls return the stored outcome, success or failure, without another try. Callers
 * must test curlApi's result for null before using the table.
 */
#include "curlapi.h"

#include "runtimelibrary.h"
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

Loaded load(const QByteArray &name)
{
    Loaded result;
    RuntimeLibrary library(QStringLiteral("the HTTP library"), name, RTLD_NOW | RTLD_LOCAL);
    CurlApi &a = result.api;
    // &= does not short-circuit, so each lookup runs. After a failed load they all give null, and
    // library.error() still holds the first problem.
    bool ok = library.resolve("curl_global_init", a.global_init);
    ok &= library.resolve("curl_version", a.version);
    ok &= library.resolve("curl_easy_init", a.easy_init);
    ok &= library.resolve("curl_easy_setopt", a.easy_setopt);
    ok &= library.resolve("curl_easy_getinfo", a.easy_getinfo);
    ok &= library.resolve("curl_easy_cleanup", a.easy_cleanup);
    ok &= library.resolve("curl_easy_strerror", a.easy_strerror);
    ok &= library.resolve("curl_multi_init", a.multi_init);
    ok &= library.resolve("curl_multi_add_handle", a.multi_add_handle);
    ok &= library.resolve("curl_multi_remove_handle", a.multi_remove_handle);
    ok &= library.resolve("curl_multi_perform", a.multi_perform);
    ok &= library.resolve("curl_multi_poll", a.multi_poll);
    ok &= library.resolve("curl_multi_wakeup", a.multi_wakeup);
    ok &= library.resolve("curl_multi_cleanup", a.multi_cleanup);
    ok &= library.resolve("curl_multi_info_read", a.multi_info_read);
    ok &= library.resolve("curl_slist_append", a.slist_append);
    ok &= library.resolve("curl_slist_free_all", a.slist_free_all);
    if (!ok) {
        result.error = library.error();
        // Closing voids the pointers in result.api; ok is still false, so curlApi does not hand
        // them out.
        library.close();
        return result;
    }
    // Once per process, before any other call, as libcurl asks.
    if (a.global_init(CURL_GLOBAL_ALL) != CURLE_OK) {
        result.error = QStringLiteral("the HTTP library %1 did not initialise").arg(QString::fromLocal8Bit(name));
        return result; // kept loaded: a failed global init may have started something
    }
    // Kept for the rest of the process.
    result.ok = true;
    // RuntimeLibrary declares no destructor that closes the library, so the pointers stay valid
    // after this local is gone.
    return result;
}

const Loaded &loaded()
{
    // A static local is initialised once even when several threads arrive together, the others
    // waiting, so global_init and the error line happen once.
    static const Loaded instance = [] {
        QByteArray name = qgetenv(kCurlLibraryVariable);
        // Empty covers both an unset variable and one set to nothing.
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
