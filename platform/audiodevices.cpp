/*
 * Asks a PulseAudio server for its sources or sinks and waits for the answer, on a private main
 * loop that lives for one call. audioDevices() turns the loop by hand, sends one list request once
 * the context is ready, and the callbacks fill a Listing on its stack until the end mark arrives.
 */
#include "audiodevices.h"

#include <pulse/pulseaudio.h>

#include <chrono>

namespace Platform {

namespace {

struct Listing
{
    AudioDeviceKind kind;
    QVector<AudioDevice> devices;
    bool done = false;
};

void onSource(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    auto *listing = static_cast<Listing *>(userdata);
    // The end mark comes without a device, so it is tested before info is looked at.
    if (eol) {
        listing->done = true;
        return;
    }
    if (!info || info->monitor_of_sink != PA_INVALID_INDEX)
        return;
    // The name goes in twice: a source is recorded from directly, while onSink() stores the sink's
    // monitor there.
    const QString name = QString::fromUtf8(info->name);
    listing->devices.push_back({name, QString::fromUtf8(info->description), name});
}

void onSink(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    auto *listing = static_cast<Listing *>(userdata);
    if (eol) {
        listing->done = true;
        return;
    }
    if (!info)
        return;
    listing->devices.push_back({QString::fromUtf8(info->name), QString::fromUtf8(info->description),
                                QString::fromUtf8(info->monitor_source_name)});
}

} // namespace

QVector<AudioDevice> audioDevices(AudioDeviceKind kind)
{
    Listing listing{kind, {}, false};
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return {};
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "tavrin-devices");
    // NOAUTOSPAWN keeps a mere question from starting a sound server.
    if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (context)
            pa_context_unref(context);
        pa_mainloop_free(loop);
        return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    pa_operation *op = nullptr;
    bool failed = false;
    while (!listing.done && !failed && std::chrono::steady_clock::now() < deadline) {
        // Wakes at least every 50 ms so that a silent server cannot hold the caller past the deadline.
        pa_mainloop_prepare(loop, 50 * 1000);
        pa_mainloop_poll(loop);
        pa_mainloop_dispatch(loop);
        const pa_context_state_t state = pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(state)) {
            failed = true;
        } else if (state == PA_CONTEXT_READY && !op) {
            // op stays set after this, so later turns of the loop do not ask again.
            op = kind == AudioDeviceKind::Input
                ? pa_context_get_source_info_list(context, &onSource, &listing)
                : pa_context_get_sink_info_list(context, &onSink, &listing);
            if (!op)
                failed = true;
        }
    }
    // After a timeout the request may still be pending with a pointer to listing, so it is
    // cancelled before this frame goes away.
    if (op) {
        pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    // A list cut short is dropped whole, as callers would take it for complete.
    if (!listing.done)
        return {};
    return listing.devices;
}

} // namespace Platform
