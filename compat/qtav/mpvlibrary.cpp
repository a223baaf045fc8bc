/*
 * Fills a table of the media library's functions at run time and accepts it only when every name
 * was found and the major interface version matches the headers. mpvApi() and mpvLoadError() read
 * one shared result, built on first use and kept, failure included, until the process ends.
 * mpvLibraryProblem() runs the same load on a named file and leaves that shared result alone.
 */
#include "mpvlibrary_p.h"

#include "runtimelibrary.h"

#include <QByteArray>

#include <dlfcn.h>

namespace QtAV {

namespace {

struct Loaded
{
    // Usable only while ok is true: after a failure some pointers may be set although the library
    // has been closed.
    MpvApi api{};
    bool ok = false;
    QString error;
};

Loaded load(const QByteArray &name)
{
    Loaded result;
    // Local: the decoders' symbols stay out of the lookups of everything loaded later.
    KX::RuntimeLibrary library(QStringLiteral("the media library"), name, RTLD_LAZY | RTLD_LOCAL);
    MpvApi &a = result.api;
    QString &e = result.error;
    // &= does not short-circuit: each name is tried even after a miss, and one miss keeps ok
    // false.
    bool ok = library.resolve("mpv_client_api_version", a.client_api_version);
    ok &= library.resolve("mpv_create", a.create);
    ok &= library.resolve("mpv_set_option_string", a.set_option_string);
    ok &= library.resolve("mpv_initialize", a.initialize);
    ok &= library.resolve("mpv_terminate_destroy", a.terminate_destroy);
    ok &= library.resolve("mpv_request_log_messages", a.request_log_messages);
    ok &= library.resolve("mpv_observe_property", a.observe_property);
    ok &= library.resolve("mpv_set_property", a.set_property);
    ok &= library.resolve("mpv_set_property_string", a.set_property_string);
    ok &= library.resolve("mpv_get_property", a.get_property);
    ok &= library.resolve("mpv_command", a.command);
    ok &= library.resolve("mpv_command_ret", a.command_ret);
    ok &= library.resolve("mpv_command_string", a.command_string);
    ok &= library.resolve("mpv_free_node_contents", a.free_node_contents);
    ok &= library.resolve("mpv_error_string", a.error_string);
    ok &= library.resolve("mpv_wait_event", a.wait_event);
    ok &= library.resolve("mpv_wakeup", a.wakeup);
    ok &= library.resolve("mpv_render_context_create", a.render_context_create);
    ok &= library.resolve("mpv_render_context_free", a.render_context_free);
    ok &= library.resolve("mpv_render_context_set_update_callback", a.render_context_set_update_callback);
    ok &= library.resolve("mpv_render_context_update", a.render_context_update);
    ok &= library.resolve("mpv_render_context_render", a.render_context_render);
    e = library.error();
    if (ok) {
        // Structures and event numbers are those of the headers built against: another major
        // version may lay them out differently.
        const unsigned long version = a.client_api_version();
        // The upper 16 bits are the major number, the lower 16 the minor: 0x20003 reads as 2.3.
        // Only the major has to match.
        if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
            e = QStringLiteral("the media library %1 has interface %2.%3, built for %4.x")
                    .arg(QString::fromLocal8Bit(name))
                    .arg(version >> 16)
                    .arg(version & 0xffff)
                    .arg(MPV_CLIENT_API_VERSION >> 16);
            ok = false;
        }
    }
    if (!ok) {
        library.close();
        return result;
    }
    // Kept for the rest of the process: its threads may outlive any one player.
    result.ok = true;
    return result;
}

const Loaded &loaded()
{
    // Initialised once, with other threads waiting meanwhile. A failed load is not repeated, so
    // changing the variable later has no effect.
    static const Loaded instance = [] {
        QByteArray name = qgetenv(kMpvLibraryVariable);
        // An unset variable and an empty one both fall back to the built-in name.
        if (name.isEmpty())
            name = TAVRIN_MPV_SONAME;
        return load(name);
    }();
    return instance;
}

} // namespace

const MpvApi *mpvApi()
{
    const Loaded &l = loaded();
    return l.ok ? &l.api : nullptr;
}

QString mpvLoadError() { return loaded().error; }

QString mpvLibraryProblem(const QByteArray &file) { return load(file).error; }

} // namespace QtAV
