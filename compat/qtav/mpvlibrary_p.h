#pragma once

#include <QString>

#include <mpv/client.h>
#include <mpv/render.h>

namespace QtAV {

// The back end's functions the player calls. The back end's library and the decoders it
// pulls in are loaded with the first player, not with the program.
struct MpvApi
{
    decltype(&::mpv_client_api_version) client_api_version;
    decltype(&::mpv_create) create;
    decltype(&::mpv_set_option_string) set_option_string;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_terminate_destroy) terminate_destroy;
    decltype(&::mpv_request_log_messages) request_log_messages;
    decltype(&::mpv_observe_property) observe_property;
    decltype(&::mpv_set_property) set_property;
    decltype(&::mpv_set_property_string) set_property_string;
    decltype(&::mpv_get_property) get_property;
    decltype(&::mpv_command) command;
    decltype(&::mpv_command_ret) command_ret;
    decltype(&::mpv_command_string) command_string;
    decltype(&::mpv_free_node_contents) free_node_contents;
    decltype(&::mpv_error_string) error_string;
    decltype(&::mpv_wait_event) wait_event;
    decltype(&::mpv_wakeup) wakeup;
    decltype(&::mpv_render_context_create) render_context_create;
    decltype(&::mpv_render_context_free) render_context_free;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback;
    decltype(&::mpv_render_context_update) render_context_update;
    decltype(&::mpv_render_context_render) render_context_render;
};

// The environment variable that names another file for the back end's library.
constexpr char kMpvLibraryVariable[] = "TAVRIN_MPV_LIBRARY";

// Loads the library on the first call (from any thread); null when it cannot be loaded, is
// of another major version or lacks a function. The first failure is logged with its reason.
const MpvApi *mpvApi();
// Why mpvApi() is null, empty while it is not.
QString mpvLoadError();
// What would keep the file from serving as the back end's library; empty when nothing would.
QString mpvLibraryProblem(const QByteArray &file);

} // namespace QtAV
