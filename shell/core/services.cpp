/*
 * Implements the shell's built-in page commands and the tracking of web-view downloads.
 * `register_services` binds each "plugin:service|command" name, behind one gate, to a dispatcher
 * that reads the call's JSON arguments, acts through the `Runtime` and answers through the call's
 * responder; any other "plugin:" name gets a refusal. `connect_download` hangs a heap
 * `DownloadState` on a `WebKitDownload`, and its signal handlers look the view up again by label
 * on each signal, ask the view's download handler for a destination and report the end.
 * `send_notification` hands straight over to the desktop notifier.
 */
#include "shell/core/services.h"

#include <cmath>
#include <filesystem>

#include "shell/core/call_args.h"
#include "shell/core/call_registry.h"
#include "shell/core/runtime.h"
#include "shell/notify/desktop_notifier.h"

namespace orvane::shell {

namespace {

using json = nlohmann::json;

// Shorthand over `shell::string_arg` on the call's arguments; every caller treats a null result as
// a missing argument.
const std::string* string_arg(const PageCall& call, const char* key) { return shell::string_arg(call.args, key); }

// Rejects with the shared missing-argument text naming the key and the command. Callers write
// `return reject_missing(...)`, which is legal in a void function because the call itself returns
// void.
void reject_missing(PageCall& call, const char* key) { call.responder->reject(missing_arg_text(key, call.name)); }

// ---- event ----

void event_command(Runtime& runtime, PageCall& call, const std::string& command) {
    // The event name is checked before any branch, so all four event commands refuse a missing or
    // ill-formed name in the same way.
    const std::string* event = string_arg(call, "event");
    if (event == nullptr || !is_event_name(*event)) {
        call.responder->reject("invalid args `event` for command `" + command +
                               "`: event names may hold only letters, digits, '-', '/', ':' and '_'");
        return;
    }
    // The source comes from the caller identity that the shell derived from the calling web view,
    // not from the arguments, so a page can only add or remove listeners under its own label.
    const std::string& source = call.caller.webview_label;
    if (command == "listen") {
        const auto handler = call.args.find("handler");
        // The handler must be a JSON integer; a missing value, a float or a string all get the
        // missing-argument answer.
        if (handler == call.args.end() || !handler->is_number_integer()) return reject_missing(call, "handler");
        // Guards against a view that closed between sending the call and its handling, so no
        // listener is stored for a label that no longer exists.
        if (runtime.find_view(source) == nullptr) return call.responder->reject("the calling web view is gone");
        call.responder->resolve(runtime.add_listener(source, *event, handler->get<std::int64_t>()));
    } else if (command == "unlisten") {
        const auto id = call.args.find("eventId");
        // Only an unsigned JSON integer is accepted, so a negative or fractional id is refused as
        // missing. Removal is scoped to the caller's own label and event.
        if (id == call.args.end() || !id->is_number_unsigned()) return reject_missing(call, "eventId");
        runtime.remove_listener(source, *event, id->get<std::uint64_t>());
        call.responder->resolve(nullptr);
    } else if (command == "emit") {
        // An absent payload becomes JSON null; the accept function admits every view, so every
        // listener gets the event.
        const json payload = call.args.value("payload", json());
        runtime.deliver(*event, payload, source, [](const ViewRecord&) { return true; });
        call.responder->resolve(nullptr);
    } else {  // emit_to
        const auto target = call.args.find("target");
        // A missing `target` and one that `read_event_target` cannot read both leave `named` empty
        // and get the same refusal.
        const auto named = target != call.args.end() ? read_event_target(*target) : std::nullopt;
        if (!named) return reject_missing(call, "target");
        runtime.deliver(*event, call.args.value("payload", json()), source,
                        [&](const ViewRecord& v) { return named->names(v.label, v.window_label); });
        call.responder->resolve(nullptr);
    }
}

// ---- webview ----

void webview_command(Runtime& runtime, PageCall& call, const std::string& command) {
    // Needs no label, so it is answered before the label check. Each entry is an object with
    // `windowLabel` and `label`.
    if (command == "get_all_webviews") {
        json list = json::array();
        for (const auto& info : runtime.list_views()) {
            list.push_back({{"windowLabel", info.window_label}, {"label", info.label}});
        }
        call.responder->resolve(std::move(list));
        return;
    }
    const std::string* label = string_arg(call, "label");
    if (label == nullptr) return reject_missing(call, "label");
    // Closing goes through `close_view`, whose own error text answers an unknown label, so this
    // branch needs no `find_view`.
    if (command == "webview_close") {
        if (const Status closed = runtime.close_view(*label); !closed) return call.responder->reject(closed.error());
        call.responder->resolve(nullptr);
        return;
    }
    ViewRecord* record = runtime.find_view(*label);
    if (record == nullptr) return call.responder->reject("webview " + *label + " not found");
    GtkWidget* widget = GTK_WIDGET(record->view);
    if (command == "webview_hide") {
        // Hiding applies only to child views; for the window's own view the call does nothing and
        // still resolves.
        if (!record->serves_assets) {
            GtkWindow* window = runtime.main_window();
            GtkWidget* focus = gtk_window_get_focus(window);
            // True when the focus is on the view itself or on any widget inside it; only then is
            // the focus moved to the window's own view.
            const bool had_focus = focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
            gtk_widget_hide(widget);
            // A hidden web view takes no keys: they go to the window's own page, not nowhere.
            ViewRecord* own = runtime.find_view(record->window_label);
            if (had_focus && own != nullptr) gtk_widget_grab_focus(GTK_WIDGET(own->view));
        }
    } else if (command == "webview_show") {
        gtk_widget_show(widget);
    } else if (command == "set_webview_focus") {
        gtk_widget_grab_focus(widget);
    } else {
        const auto value = call.args.find("value");
        const json* logical = nullptr;
        // Position and size both need `value` to be an object holding a `Logical` object; any
        // other shape is refused as a missing `value`.
        if (value != call.args.end() && value->is_object()) {
            const auto it = value->find("Logical");
            if (it != value->end() && it->is_object()) logical = &*it;
        }
        if (logical == nullptr) return reject_missing(call, "value");
        if (record->serves_assets) return call.responder->reject("the window's own web view fills its window");
        if (command == "set_webview_position") {
            // Coordinates are rounded to the nearest integer, halves away from zero: x 10.5 gives
            // 11 and x -2.5 gives -3. The parent is cast to `GtkFixed` to move the child.
            const auto x = finite_number(*logical, "x"), y = finite_number(*logical, "y");
            if (!x || !y) return reject_missing(call, "value");
            gtk_fixed_move(GTK_FIXED(gtk_widget_get_parent(widget)), widget, static_cast<int>(std::lround(*x)),
                           static_cast<int>(std::lround(*y)));
        } else {
            const auto w = finite_number(*logical, "width"), h = finite_number(*logical, "height");
            if (!w || !h) return reject_missing(call, "value");
            // A size of zero or below is clamped to 0, and a positive one is rounded: width 300.4
            // and height -5 ask for 300 by 0.
            gtk_widget_set_size_request(widget, *w > 0 ? static_cast<int>(std::lround(*w)) : 0,
                                        *h > 0 ? static_cast<int>(std::lround(*h)) : 0);
        }
        // GTK queues no resize for a hidden child whose place or size request changes, and showing
        // it again keeps its old allocation: queue one in every case, so a shown view always has
        // the place and size last set.
        gtk_widget_queue_resize(widget);
    }
    // Reached by hide, show, focus, position and size alike; close and the failure paths have
    // already answered.
    call.responder->resolve(nullptr);
}

// ---- dialog ----

void dialog_message(Runtime& runtime, PageCall& call) {
    const std::string* message = string_arg(call, "message");
    // Only `message` is required. A `kind` other than "warning" or "error" gives an info dialog,
    // and any `buttons` value other than exactly "OkCancel" gives a single OK button.
    if (message == nullptr) return reject_missing(call, "message");
    const std::string* title = string_arg(call, "title");
    const std::string* kind = string_arg(call, "kind");
    const std::string* buttons = string_arg(call, "buttons");
    GtkMessageType type = GTK_MESSAGE_INFO;
    if (kind != nullptr && *kind == "warning") type = GTK_MESSAGE_WARNING;
    if (kind != nullptr && *kind == "error") type = GTK_MESSAGE_ERROR;
    const bool ok_cancel = buttons != nullptr && *buttons == "OkCancel";
    GtkWidget* dialog = gtk_message_dialog_new(runtime.main_window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                               message->c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title != nullptr ? title->c_str() : "");
    // The C signal callback cannot capture anything, so a heap copy of the responder's shared
    // pointer is passed as user data; it keeps the responder alive until the response handler
    // deletes it.
    auto* responder = new std::shared_ptr<Responder>(call.responder);
    // The button kind is stored on the dialog so the capture-less callback can choose the answer's
    // shape. With 0 the data reads back as a null pointer, meaning plain OK.
    g_object_set_data(G_OBJECT(dialog), "orvane-ok-cancel", GINT_TO_POINTER(ok_cancel ? 1 : 0));
    g_signal_connect(dialog, "response", G_CALLBACK((+[](GtkDialog* d, gint response, gpointer data) {
                         auto* r = static_cast<std::shared_ptr<Responder>*>(data);
                         // With OK/Cancel the answer is true only for the OK response, so Cancel
                         // or closing the dialog resolves false; with a single OK button it
                         // resolves null.
                         if (g_object_get_data(G_OBJECT(d), "orvane-ok-cancel") != nullptr) {
                             (*r)->resolve(response == GTK_RESPONSE_OK);
                         } else {
                             (*r)->resolve(nullptr);
                         }
                         delete r;
                         // Destroying the dialog on its first response means no later response can
                         // reach the already deleted pointer.
                         gtk_widget_destroy(GTK_WIDGET(d));
                     })),
                     responder);
    // Shown without blocking: this function returns at once, and the answer comes later from the
    // response handler.
    gtk_widget_show(dialog);
}

// ---- notification ----

void notification_command(Runtime& runtime, PageCall& call, const std::string& command) {
    // Permission is always reported as granted and nothing is asked; "notify" and "show" below
    // take the same path.
    if (command == "is_permission_granted") return call.responder->resolve(true);
    if (command == "request_permission") return call.responder->resolve("granted");
    if (command == "notify" || command == "show") {
        const auto options = call.args.find("options");
        if (options == call.args.end() || !options->is_object()) return reject_missing(call, "options");
        const auto title = options->find("title");
        // `options.title` must be a string, while `body` is optional and falls back to an empty
        // text when it is missing or is not a string.
        if (title == options->end() || !title->is_string()) return reject_missing(call, "options");
        const auto body = options->find("body");
        std::string body_text = body != options->end() && body->is_string() ? body->get<std::string>() : "";
        // Answered from the notifier's thread when the service has answered: no worker waits.
        send_notification(runtime.inputs().identifier, title->get<std::string>(), body_text,
                          [responder = call.responder](const Status& sent) {
                              if (!sent) return responder->reject(sent.error());
                              responder->resolve(nullptr);
                          });
        return;
    }
}

}  // namespace

void register_services(CallRegistry& registry, Runtime& runtime, const CallGate& gate) {
    using Command = void (*)(Runtime&, PageCall&, const std::string&);
    // For each command this registers "plugin:<service>|<command>", for example
    // "plugin:event|listen". Each closure keeps its own copy of the command name and the
    // dispatcher, so one dispatcher serves all names of a service by branching on that name. The
    // runtime is captured by reference and must outlive the registry.
    const auto add = [&](const std::string& service, std::initializer_list<const char*> commands, Command run) {
        for (const char* command : commands) {
            registry.add("plugin:" + service + "|" + command, gate,
                         [&runtime, run, command = std::string(command)](PageCall& call) { run(runtime, call, command); });
        }
    };
    add("event", {"listen", "unlisten", "emit", "emit_to"}, event_command);
    add("webview",
        {"get_all_webviews", "webview_hide", "webview_show", "set_webview_focus", "set_webview_position",
         "set_webview_size", "webview_close"},
        webview_command);
    // The dialog service has a single command, so its closure calls `dialog_message` directly
    // instead of going through `add`.
    if (runtime.builder().m_dialog_service) {
        registry.add("plugin:dialog|message", gate, [&runtime](PageCall& call) { dialog_message(runtime, call); });
    }
    if (runtime.builder().m_notification_service) {
        add("notification", {"is_permission_granted", "request_permission", "notify", "show"}, notification_command);
    }
    // Any other built-in name passes the same gate first: a page learns that a command is missing
    // only where it may call it.
    registry.add_family("plugin:", gate, [](PageCall& call) {
        call.responder->reject("the command " + call.name + " is not available in this shell");
    });
}

// ---- downloads ----

namespace {

// Holds the view's label instead of a pointer to its record, so each signal finds out whether the
// view was closed meanwhile. `failed` is set by the "failed" signal and read by "finished".
struct DownloadState {
    Runtime* runtime;
    std::string label;
    std::string url;
    bool failed = false;
};

std::string proposed_destination(const char* suggested) {
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // Falls back to a "Downloads" folder under the home directory when no download directory is
    // known. A null suggestion appends an empty name, which leaves the folder path with a trailing
    // separator.
    std::filesystem::path base = folder != nullptr ? folder : std::filesystem::path(g_get_home_dir()) / "Downloads";
    return (base / (suggested != nullptr ? suggested : "")).string();
}

}  // namespace

void connect_download(Runtime& runtime, ViewRecord& record, WebKitDownload* download) {
    // The URL stays empty unless the download's request and its URI both exist.
    auto* state = new DownloadState{&runtime, record.label, "", false};
    WebKitURIRequest* request = webkit_download_get_request(download);
    if (request != nullptr && webkit_uri_request_get_uri(request) != nullptr) {
        state->url = webkit_uri_request_get_uri(request);
    }
    // The download object owns the state and deletes it through this destroy function when it is
    // finalized, so no signal handler frees it.
    g_object_set_data_full(G_OBJECT(download), "orvane-download", state,
                           [](gpointer data) { delete static_cast<DownloadState*>(data); });

    g_signal_connect(download, "decide-destination",
                     G_CALLBACK((+[](WebKitDownload* d, gchar* suggested, gpointer data) -> gboolean {
                         auto* s = static_cast<DownloadState*>(data);
                         ViewRecord* v = s->runtime->find_view(s->label);
                         if (v == nullptr || !v->on_download) {
                             webkit_download_cancel(d);
                             return TRUE;
                         }
                         DownloadEvent event{DownloadEvent::Kind::Requested, s->url, proposed_destination(suggested),
                                             false};
                         // The handler and the view's labels are copied before the call, so the
                         // call does not depend on `v` staying valid while the handler runs.
                         const DownloadHandler handler = v->on_download;
                         const WebviewInfo info{v->window_label, v->label};
                         // The download goes ahead only when the handler returns true and leaves a
                         // non-empty path. Overwriting is allowed, so an existing file at that
                         // path is replaced.
                         if (handler(info, event) && event.path && !event.path->empty()) {
                             webkit_download_set_allow_overwrite(d, TRUE);
                             webkit_download_set_destination(d, event.path->c_str());
                         } else {
                             webkit_download_cancel(d);
                         }
                         return TRUE;
                     })),
                     state);
    g_signal_connect(download, "failed", G_CALLBACK((+[](WebKitDownload*, GError*, gpointer data) {
                         // WebKit also emits "finished" after a failure; this flag makes that
                         // report say unsuccessful and carry no path.
                         static_cast<DownloadState*>(data)->failed = true;
                     })),
                     state);
    g_signal_connect(download, "finished", G_CALLBACK((+[](WebKitDownload* d, gpointer data) {
                         auto* s = static_cast<DownloadState*>(data);
                         ViewRecord* v = s->runtime->find_view(s->label);
                         if (v == nullptr || !v->on_download) return;
                         DownloadEvent event{DownloadEvent::Kind::Finished, s->url, std::nullopt, !s->failed};
                         const char* destination = webkit_download_get_destination(d);
                         // The final path is given only for a download that did not fail and has a
                         // destination; otherwise `path` stays empty.
                         if (!s->failed && destination != nullptr) event.path = destination;
                         const DownloadHandler handler = v->on_download;
                         handler(WebviewInfo{v->window_label, v->label}, event);
                     })),
                     state);
}

void send_notification(const std::string& app_name, const std::string& title, const std::string& body,
                       std::function<void(Status)> done) {
    notify::send_desktop_notification(app_name, title, body, std::move(done));
}

}  // namespace orvane::shell
