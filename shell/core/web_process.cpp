#include "shell/core/web_process.h"

#include <string>

#include "shell/core/runtime.h"

namespace orvane::shell {

namespace {

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    // Ended on the application's own request: nothing to restore.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto* runtime = static_cast<Runtime*>(data);
    ViewRecord* record = runtime->find_view(view);
    if (record == nullptr) return;
    record->process_ended = true;
    const char* uri = webkit_web_view_get_uri(view);
    const std::string address = uri != nullptr ? uri : "";
    const bool reload = !record->reloading_after_end && !address.empty();
    if (reload) {
        record->reloading_after_end = true;
        webkit_web_view_load_uri(view, address.c_str());
    }
    if (record->on_process_ended) {
        const ProcessEndedHandler handler = record->on_process_ended;
        handler(WebviewInfo{record->window_label, record->label}, address, reload);
    }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    ViewRecord* record = static_cast<Runtime*>(data)->find_view(view);
    if (record == nullptr) return;
    // A committed page runs in a live process; so does the error page of a reload that failed,
    // which commits nothing before the load finishes.
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) record->process_ended = false;
    if (event == WEBKIT_LOAD_FINISHED) record->reloading_after_end = false;
}

}  // namespace

void watch_web_process(Runtime& runtime, WebKitWebView* view) {
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), &runtime);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &runtime);
}

}  // namespace orvane::shell
