#include "mpvlibrary_p.h"

#include <QByteArray>

#include <dlfcn.h>

namespace QtAV {

namespace {

struct Loaded
{
    MpvApi api{};
    bool ok = false;
    QString error;
};

template <typename F>
bool resolve(void *library, const QByteArray &file, const char *name, F &slot, QString &error)
{
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (!slot && error.isEmpty())
        error = QStringLiteral("the media library %1 has no %2").arg(QString::fromLocal8Bit(file), QString::fromLatin1(name));
    return slot != nullptr;
}

Loaded load(const QByteArray &name)
{
    Loaded result;
    // Local: the decoders' symbols stay out of the lookups of everything loaded later.
    void *library = dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        result.error = QStringLiteral("the media library %1 could not be loaded: %2")
                           .arg(QString::fromLocal8Bit(name),
                                reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown reason"));
        return result;
    }
    MpvApi &a = result.api;
    QString &e = result.error;
    bool ok = resolve(library, name, "mpv_client_api_version", a.client_api_version, e);
    ok &= resolve(library, name, "mpv_create", a.create, e);
    ok &= resolve(library, name, "mpv_set_option_string", a.set_option_string, e);
    ok &= resolve(library, name, "mpv_initialize", a.initialize, e);
    ok &= resolve(library, name, "mpv_terminate_destroy", a.terminate_destroy, e);
    ok &= resolve(library, name, "mpv_request_log_messages", a.request_log_messages, e);
    ok &= resolve(library, name, "mpv_observe_property", a.observe_property, e);
    ok &= resolve(library, name, "mpv_set_property", a.set_property, e);
    ok &= resolve(library, name, "mpv_set_property_string", a.set_property_string, e);
    ok &= resolve(library, name, "mpv_get_property", a.get_property, e);
    ok &= resolve(library, name, "mpv_command", a.command, e);
    ok &= resolve(library, name, "mpv_command_ret", a.command_ret, e);
    ok &= resolve(library, name, "mpv_command_string", a.command_string, e);
    ok &= resolve(library, name, "mpv_free_node_contents", a.free_node_contents, e);
    ok &= resolve(library, name, "mpv_error_string", a.error_string, e);
    ok &= resolve(library, name, "mpv_wait_event", a.wait_event, e);
    ok &= resolve(library, name, "mpv_wakeup", a.wakeup, e);
    ok &= resolve(library, name, "mpv_render_context_create", a.render_context_create, e);
    ok &= resolve(library, name, "mpv_render_context_free", a.render_context_free, e);
    ok &= resolve(library, name, "mpv_render_context_set_update_callback", a.render_context_set_update_callback, e);
    ok &= resolve(library, name, "mpv_render_context_update", a.render_context_update, e);
    ok &= resolve(library, name, "mpv_render_context_render", a.render_context_render, e);
    if (ok) {
        // Structures and event numbers are those of the headers built against: another major
        // version may lay them out differently.
        const unsigned long version = a.client_api_version();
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
        dlclose(library);
        return result;
    }
    // Kept for the rest of the process: its threads may outlive any one player.
    result.ok = true;
    return result;
}

const Loaded &loaded()
{
    static const Loaded instance = [] {
        QByteArray name = qgetenv(kMpvLibraryVariable);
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
