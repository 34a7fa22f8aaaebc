/*
 * Runs the shell: a single Runtime builds one GTK window whose main web view shows the bundled
 * assets under the local scheme, with child web views placed above it in a fixed container. Page
 * calls arrive as WebKit user messages. Each is checked against the key made for this run, given
 * the caller's identity and a responder, and routed to the registered commands and services. Event
 * listeners are kept per web view and fed by scripts evaluated in their page; they are dropped
 * when that view commits a new document or closes. AppHandle methods reach the runtime from any
 * thread by running their work on the main loop, waiting for it when they return a result.
 */
#include "shell/core/runtime.h"

#include <gio/gio.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "shell/assets/asset_table.h"
#include "shell/core/channel_protocol.h"
#include "shell/core/engine_environment.h"
#include "shell/core/message.h"
#include "shell/core/page_scripts.h"
#include "shell/core/responder.h"
#include "shell/core/services.h"
#include "shell/core/web_process.h"
#include "lib/url/url.h"
#ifdef ORVANE_TEST_BUILD
#include "shell/core/test_seams.h"
#endif

namespace orvane::shell {

namespace {

// Set by the Runtime constructor and never cleared; get dereferences it without a check, so code
// that may run before the runtime exists asks exists first.
Runtime* g_runtime = nullptr;

// 32 random bytes are hashed with SHA-256, so the key is always 64 hex characters; handle_call
// passes it to read_call_message to check every incoming call.
std::string random_key() {
    guint8 bytes[32];
    for (auto& b : bytes) b = static_cast<guint8>(g_random_int_range(0, 256));
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes, sizeof bytes);
    std::string key = hex;
    g_free(hex);
    return key;
}

// A set, non-empty, absolute variable wins; anything else falls back under the home directory,
// e.g. an unset or relative XDG_CACHE_HOME gives <home>/.cache.
std::filesystem::path user_folder(const char* variable, const char* fallback) {
    const char* value = g_getenv(variable);
    if (value != nullptr && *value != '\0' && g_path_is_absolute(value)) return value;
    return std::filesystem::path(g_get_home_dir()) / fallback;
}

// The prefix includes the slash after the origin, so the character right after the origin must be
// '/'; a longer host that merely starts with the same text is not local, and a null URI is never
// local.
bool is_local_uri(const char* uri) {
    if (uri == nullptr) return false;
    const std::string prefix = std::string(LOCAL_ORIGIN) + "/";
    return std::string_view(uri).substr(0, prefix.size()) == prefix;
}

// Each pool task is a heap-allocated std::function pushed by spawn; it is run and then deleted
// here, so every pushed pointer is freed once its work returns.
void task_trampoline(gpointer data, gpointer) {
    auto* work = static_cast<std::function<void()>*>(data);
    (*work)();
    delete work;
}

}  // namespace

Runtime::Runtime(Builder builder, ShellInputs inputs)
    : m_builder(std::move(builder)), m_inputs(std::move(inputs)), m_key(random_key()) {
    // Published before anything else, so Runtime::get works from here on, including inside
    // register_services.
    g_runtime = this;
    // Up to 8 worker threads, not exclusive to this pool; spawn is the only code that feeds it.
    m_pool = g_thread_pool_new(task_trampoline, nullptr, 8, FALSE, nullptr);
    // Builder commands go into the call table before the built-in services are registered.
    for (const Builder::Command& command : m_builder.m_commands) {
        m_calls.add(command.name, command.gate, command.handler);
    }
    register_services(m_calls, *this, m_inputs.service_gate);
}

Runtime& Runtime::get() { return *g_runtime; }
bool Runtime::exists() { return g_runtime != nullptr; }

void Runtime::spawn(std::function<void()> work) {
    g_thread_pool_push(m_pool, new std::function<void()>(std::move(work)), nullptr);
}

void Runtime::emit_window_event(const std::string& label, const WindowEvent& event) {
    for (const auto& handler : m_builder.m_window_event_handlers) handler(label, event);
}

Status Runtime::start() {
    const WindowSpec& definition = m_inputs.window;
    // Both checks run before anything is created, so a failed start leaves no window or web
    // context behind.
    if (definition.label.empty()) return fail("the window has no label");
    if (!m_inputs.asset_table) return fail("the window's pages are missing");

    // One persistent profile for every web view, named by the application identifier.
    const std::string data_dir = (user_folder("XDG_DATA_HOME", ".local/share") / m_inputs.identifier).string();
    const std::string cache_dir = (user_folder("XDG_CACHE_HOME", ".cache") / m_inputs.identifier).string();
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    m_web_context = webkit_web_context_new_with_website_data_manager(data_manager);
    // The web context keeps its own reference to the data manager, so this one is released at
    // once.
    g_object_unref(data_manager);
    webkit_web_context_set_cache_model(m_web_context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    // Every request on the local scheme goes to serve_asset; marking the scheme secure and
    // CORS-enabled lets its pages count as secure contexts and take part in cross-origin requests.
    webkit_web_context_register_uri_scheme(m_web_context, LOCAL_SCHEME, on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, LOCAL_SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, LOCAL_SCHEME);
    // Downloads are reported by the context, not the view; on_download_started maps each one back
    // to the view that started it.
    g_signal_connect(m_web_context, "download-started", G_CALLBACK(on_download_started), this);
    std::vector<std::string> shell_scripts;
    // The dialog and notification page scripts are injected only when their service was switched
    // on through the Builder.
    if (m_builder.m_dialog_service) shell_scripts.emplace_back(DIALOG_PAGE_SCRIPT);
    if (m_builder.m_notification_service) shell_scripts.emplace_back(NOTIFICATION_PAGE_SCRIPT);
    // The channel is attached once, before create_view declares any view to it; if attaching
    // fails, start returns before any window is made.
    if (Status attached = m_channel.attach(m_web_context, m_key, std::string(CORE_PAGE_SCRIPT), std::move(shell_scripts));
        !attached) {
        return attached;
    }

    // The main window: a web view with an overlay of child web views above it.
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(m_window);
    gtk_window_set_title(window, definition.title.c_str());
    // Width and height are truncated to int, e.g. 800.9 becomes 800.
    gtk_window_set_default_size(window, static_cast<int>(definition.width), static_cast<int>(definition.height));
    gtk_window_set_resizable(window, definition.resizable);
    gtk_window_set_decorated(window, definition.decorations);
    gtk_window_set_accept_focus(window, definition.focusable);
    gtk_window_set_focus_on_map(window, definition.focus);
    gtk_window_set_skip_taskbar_hint(window, definition.skip_taskbar);
    gtk_window_set_keep_above(window, definition.stacking == WindowSpec::Stacking::AlwaysOnTop);
    gtk_window_set_keep_below(window, definition.stacking == WindowSpec::Stacking::AlwaysOnBottom);
    gtk_window_set_deletable(window, definition.closable);
    // An explicit position wins over center; with neither set, the window is left where GTK places
    // it.
    if (definition.position) {
        gtk_window_move(window, static_cast<int>(definition.position->x), static_cast<int>(definition.position->y));
    } else if (definition.center) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    if (const auto& icon = m_inputs.window_icon) {
        // The pixels are read as 8-bit RGBA rows of width × 4 bytes, e.g. a 32 by 32 icon needs
        // 4096 bytes. With a null destroy function the pixbuf neither copies nor frees them, and
        // the window keeps its own reference to the pixbuf.
        GdkPixbuf* pixbuf =
            gdk_pixbuf_new_from_data(icon->pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
                                     static_cast<int>(icon->height), static_cast<int>(icon->width * 4), nullptr, nullptr);
        gtk_window_set_icon(window, pixbuf);
        g_object_unref(pixbuf);
    }

    // The main view becomes the overlay's main child and m_fixed lies above it to hold child web
    // views; marking m_fixed pass-through lets input over the container itself fall to the main
    // view below.
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(m_window), overlay);
    m_fixed = gtk_fixed_new();
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), m_fixed);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), m_fixed, TRUE);

    // The main record: its label is also its window label, and it is the only record this code
    // marks serves_assets. close_view refuses to close it, identity_of can call only it Local, and
    // serve_asset serves only it.
    auto record = std::make_unique<ViewRecord>();
    record->label = definition.label;
    record->window_label = definition.label;
    record->serves_assets = true;
#ifdef ORVANE_TEST_BUILD
    WebKitWebView* main_view = create_view(*record, test_seams::main_page_scripts());
#else
    WebKitWebView* main_view = create_view(*record, {});
#endif
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(main_view));
    // Only the main view gets the navigation policy that keeps it on the local origin; child views
    // navigate freely.
    g_signal_connect(main_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    m_views.push_back(std::move(record));

    // Focus events use the front record's window label; m_views.front() is always the main view,
    // because it is pushed first and close_view never removes it.
    g_signal_connect(m_window, "notify::is-active", G_CALLBACK((+[](GtkWidget* widget, GParamSpec*, gpointer self) {
                         auto* runtime = static_cast<Runtime*>(self);
                         WindowEvent event{WindowEvent::Kind::Focused, gtk_window_is_active(GTK_WINDOW(widget)) != 0};
                         runtime->emit_window_event(runtime->m_views.front()->window_label, event);
                     })),
                     this);
    // Returning FALSE lets GTK go on with its default handling; for delete-event that destroys the
    // window, so a close request is reported to the handlers but not stopped here.
    g_signal_connect(m_window, "configure-event", G_CALLBACK((+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         auto* runtime = static_cast<Runtime*>(self);
                         runtime->emit_window_event(runtime->m_inputs.window.label, WindowEvent{WindowEvent::Kind::Resized, false});
                         return FALSE;
                     })),
                     this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK((+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         auto* runtime = static_cast<Runtime*>(self);
                         runtime->emit_window_event(runtime->m_inputs.window.label, WindowEvent{WindowEvent::Kind::CloseRequested, false});
                         return FALSE;
                     })),
                     this);
    g_signal_connect(m_window, "destroy", G_CALLBACK((+[](GtkWidget*, gpointer self) {
                         auto* runtime = static_cast<Runtime*>(self);
                         runtime->emit_window_event(runtime->m_inputs.window.label, WindowEvent{WindowEvent::Kind::Destroyed, false});
                         // Destroying the window ends gtk_main, after which run exits the process.
                         gtk_main_quit();
                     })),
                     this);

    // The spec's url is appended after the origin and a slash, e.g. url "index.html" loads
    // LOCAL_ORIGIN + "/index.html".
    const std::string page_url = std::string(LOCAL_ORIGIN) + "/" + definition.url;
    webkit_web_view_load_uri(main_view, page_url.c_str());
    // A window that is not visible is not shown or focused here; the page still loads in it.
    if (definition.visible) {
        gtk_widget_show_all(m_window);
        if (definition.focus) gtk_window_present(window);
        gtk_widget_grab_focus(GTK_WIDGET(main_view));
    }

    // Setup runs once the window exists and its first load has begun, but before gtk_main; the
    // default AppHandle reaches this runtime through the global pointer.
    if (m_builder.m_setup) m_builder.m_setup(AppHandle{});
    return {};
}

WebKitWebView* Runtime::create_view(ViewRecord& record, const std::vector<std::string>& extra_scripts,
                                    WebKitWebView* related) {
    WebKitSettings* settings = webkit_settings_new();
    // Every view created here, main or child, renders without hardware acceleration.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#ifdef ORVANE_TEST_BUILD
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
    // A related view starts in its relative's web process (and so in the same web context); the
    // engine still moves it to a process of its own when it navigates to another site.
    auto* view = WEBKIT_WEB_VIEW(related != nullptr
                                     ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", settings,
                                                    nullptr)
                                     : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context, "settings",
                                                    settings, nullptr));
    // The view keeps its own reference to the settings.
    g_object_unref(settings);
    // The caller pushes the record into m_views only after this returns; until then find_view
    // cannot find this view.
    record.view = view;
    // Before any load: the view's first document already gets the page scripts.
    m_channel.declare(view, extra_scripts);
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    // on_create acts only for records that carry an on_new_window handler; for the others it
    // refuses the pop-up.
    g_signal_connect(view, "create", G_CALLBACK(on_create), this);
    return view;
}

// Child web views share web processes: a new one joins the newest child view that has a live
// page, which costs a tab a fraction of a process of its own. The window's own view keeps its
// process to itself.
WebKitWebView* Runtime::process_to_share() const {
    // Scans newest first and skips the main view and children whose process has ended. For
    // example, with children A then B and B's process ended, A is returned; with no live child,
    // nullptr makes create_view build the view directly in m_web_context.
    for (auto it = m_views.rbegin(); it != m_views.rend(); ++it) {
        if (!(*it)->serves_assets && !(*it)->process_ended) return (*it)->view;
    }
    return nullptr;
}

// Returns the first match; labels stay unique because add_child_webview refuses a label that any
// record already has.
ViewRecord* Runtime::find_view(const std::string& label) {
    for (auto& v : m_views) {
        if (v->label == label) return v.get();
    }
    return nullptr;
}

// Null for views the shell did not create, such as the browser pop-ups made in on_create; callers
// treat that as a view that is not theirs.
ViewRecord* Runtime::find_view(WebKitWebView* view) {
    for (auto& v : m_views) {
        if (v->view == view) return v.get();
    }
    return nullptr;
}

std::vector<WebviewInfo> Runtime::list_views() const {
    std::vector<WebviewInfo> list;
    // Records are listed in creation order, so the main view is always first; choose_save_path
    // relies on that.
    for (const auto& v : m_views) list.push_back({v->window_label, v->label});
    return list;
}

CallerIdentity Runtime::identity_of(const ViewRecord& record) const {
    const char* uri = webkit_web_view_get_uri(record.view);
    CallerIdentity identity;
    identity.window_label = record.window_label;
    identity.webview_label = record.label;
    // A view that has no URI yet, before its first load, reports an empty URL.
    identity.url = uri != nullptr ? uri : "";
    // Local only for a view that is given the local assets and shows one of them.
    identity.origin = record.serves_assets && is_local_uri(uri) ? Origin::Local : Origin::Remote;
    return identity;
}

Status Runtime::add_child_webview(const std::string& window_label, ChildWebviewSpec spec) {
    // There is a single window, so the label must match the main view's window label; the checks
    // run in this order, so an unknown window is reported before an empty or taken label.
    if (window_label != m_views.front()->window_label) return fail("window " + window_label + " not found");
    if (spec.label.empty()) return fail("a web view label must not be empty");
    if (find_view(spec.label) != nullptr) return fail("a webview with label `" + spec.label + "` already exists");

    auto record = std::make_unique<ViewRecord>();
    record->label = spec.label;
    record->window_label = window_label;
    record->on_download = std::move(spec.on_download);
    record->on_new_window = std::move(spec.on_new_window);
    record->on_process_ended = std::move(spec.on_process_ended);
    // process_to_share runs before this record joins m_views, so a new child never relates to
    // itself.
    WebKitWebView* view = create_view(*record, spec.init_scripts, process_to_share());
    watch_web_process(*this, view);
    // Sizes round to the nearest int and non-positive values become 0, e.g. 300.6 gives 301 and -5
    // gives 0; x and y are truncated instead.
    const int width = spec.width > 0 ? static_cast<int>(spec.width + 0.5) : 0;
    const int height = spec.height > 0 ? static_cast<int>(spec.height + 0.5) : 0;
    gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
    gtk_fixed_put(GTK_FIXED(m_fixed), GTK_WIDGET(view), static_cast<int>(spec.x), static_cast<int>(spec.y));
    gtk_widget_show(GTK_WIDGET(view));
    webkit_web_view_load_uri(view, spec.url.c_str());
    m_views.push_back(std::move(record));
#ifdef ORVANE_TEST_BUILD
    // In test builds, style sheet requests held back by serve_asset are released once a second
    // view exists.
    test_seams::release_style_sheets([this](WebKitURISchemeRequest* held) { serve_asset(held); });
#endif
    return {};
}

Status Runtime::close_view(const std::string& label) {
    for (auto it = m_views.begin(); it != m_views.end(); ++it) {
        if ((*it)->label != label) continue;
        // The main view is refused before any listener or record is touched.
        if ((*it)->serves_assets) return fail("the window's own web view cannot be closed");
        drop_listeners_of(label);
        WebKitWebView* view = (*it)->view;
        // The iterator is invalid after erase, which is why the view pointer is taken first; the
        // channel forgets the view before its widget is destroyed.
        m_views.erase(it);
        m_channel.forget(view);
        gtk_widget_destroy(GTK_WIDGET(view));
        return {};
    }
    return fail("webview " + label + " not found");
}

void Runtime::close_children_of(const std::string& window_label) {
    // Labels are collected first because close_view erases from m_views, which would invalidate a
    // loop still walking it.
    std::vector<std::string> children;
    for (const auto& v : m_views) {
        if (v->window_label == window_label && !v->serves_assets) children.push_back(v->label);
    }
    for (const auto& label : children) (void)close_view(label);
}

std::uint64_t Runtime::add_listener(const std::string& webview_label, const std::string& event, std::int64_t handler) {
    // Ids only grow from m_next_listener and are never reused; handler is the page's own callback
    // number, handed back to __dispatch.
    const std::uint64_t id = m_next_listener++;
    m_listeners.push_back({id, webview_label, event, handler});
    return id;
}

void Runtime::remove_listener(const std::string& webview_label, const std::string& event, std::uint64_t id) {
    // All three fields must match, so a page cannot remove another view's listener just by
    // guessing its id.
    std::erase_if(m_listeners, [&](const Listener& l) {
        return l.id == id && l.webview_label == webview_label && l.event == event;
    });
}

void Runtime::drop_listeners_of(const std::string& webview_label) {
    std::erase_if(m_listeners, [&](const Listener& l) { return l.webview_label == webview_label; });
}

void Runtime::deliver(const std::string& event, const nlohmann::json& payload, const std::string& source,
                      const std::function<bool(const ViewRecord&)>& accept) {
    // One script per matching listener whose view still exists and passes accept. For example,
    // listener 3 with handler 7 on event "x" gets __dispatch(7,
    // {"event":"x","id":3,"payload":…,"source":null}) when source is empty. The window.__SHELL__
    // guard makes a page without the core script ignore it.
    for (const Listener& listener : m_listeners) {
        if (listener.event != event) continue;
        ViewRecord* record = find_view(listener.webview_label);
        if (record == nullptr || !accept(*record)) continue;
        const nlohmann::json delivered = {{"event", event},
                                          {"id", listener.id},
                                          {"payload", payload},
                                          {"source", source.empty() ? nlohmann::json() : nlohmann::json(source)}};
        const std::string script = "window.__SHELL__&&window.__SHELL__.core.__dispatch(" +
                                   std::to_string(listener.handler) + "," +
                                   delivered.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
        evaluate(record->view, script);
    }
}

void Runtime::evaluate(WebKitWebView* view, const std::string& script) {
    // The script runs in the page's default world with no cancellable and no callback, so its
    // result and any error are discarded.
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// ---- page calls ----

gboolean Runtime::on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer self) {
    // Messages with any other name return FALSE so other handlers may take them; a call is claimed
    // with TRUE even when it is refused or dropped.
    if (g_strcmp0(webkit_user_message_get_name(message), channel::CALL) != 0) return FALSE;
    static_cast<Runtime*>(self)->handle_call(view, message);
    return TRUE;
}

// A call that is not answered here is released without a reply when the handler returns: the
// page never hears of it.
void Runtime::handle_call(WebKitWebView* view, WebKitUserMessage* message) {
    ViewRecord* record = find_view(view);
    if (record == nullptr) {
        // A view the shell did not create (a tab page's pop-up): it has no page API, and nothing
        // that reaches the shell from it runs.
        std::fprintf(stderr, "[shell] refused a page call from a window that is not one of the shell's web views\n");
        // The temporary responder replies at once and releases the message when it goes out of
        // scope at the end of this statement.
        UserMessageResponder(message).reject("the calling page is not one of the application's web views");
        return;
    }
    GVariant* parameters = webkit_user_message_get_parameters(message);
    // Only a tuple of CALL_TYPE is read; g_variant_get below would otherwise misread the
    // parameters.
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(channel::CALL_TYPE))) {
        std::fprintf(stderr, "[shell] dropped a page call from web view %s: malformed message\n", record->label.c_str());
        return;
    }
    const gchar* key = nullptr;
    const gchar* text = nullptr;
    // The &s format borrows both strings from the message's parameters, so they are valid only as
    // long as the message is.
    g_variant_get(parameters, "(&s&s)", &key, &text);
    // There are three outcomes: dropped calls get no reply, rejected calls get an error reply, and
    // good calls are routed.
    ReadMessage read = read_call_message(key, text, m_key);
    if (auto* dropped = std::get_if<DroppedMessage>(&read)) {
        std::fprintf(stderr, "[shell] dropped a page call from web view %s: %s\n", record->label.c_str(),
                     dropped->reason.c_str());
        return;
    }
    // The responder is made only after the key check, and it is shared so route and its handlers
    // can hold it past this function; if the last holder lets go without answering, its destructor
    // sends an error.
    auto responder = std::make_shared<UserMessageResponder>(message);
    if (auto* rejected = std::get_if<RejectedMessage>(&read)) {
        responder->reject(rejected->error);
        return;
    }
    auto& call_message = std::get<CallMessage>(read);
    PageCall call;
    call.name = std::move(call_message.name);
    call.args = std::move(call_message.args);
    call.bytes_payload = call_message.bytes_payload;
    call.caller = identity_of(*record);
    call.responder = std::move(responder);
    m_calls.route(std::move(call));
}

// ---- assets ----

void Runtime::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<Runtime*>(self)->serve_asset(request);
}

// In test builds a style sheet request may be held back, with the flag telling whether a child
// view already exists, and served later through release_style_sheets.
void Runtime::serve_asset(WebKitURISchemeRequest* request) {
#ifdef ORVANE_TEST_BUILD
    if (test_seams::hold_style_sheet(request, m_views.size() > 1)) return;
#endif
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    ViewRecord* record = view != nullptr ? find_view(view) : nullptr;
    auto fail = [request](GIOErrorEnum code, const char* text) {
        GError* error = g_error_new_literal(G_IO_ERROR, code, text);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    };
    // Anything but the main view is refused, so child views and pop-ups cannot read local assets
    // even by navigating to the local origin.
    if (record == nullptr || !record->serves_assets) {
        fail(G_IO_ERROR_PERMISSION_DENIED, "local assets are served to the application's own page only");
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    const auto& table = *m_inputs.asset_table;
    // A request without a path is resolved as "/".
    const auto resolved = assets::resolve_asset_path(table, path != nullptr ? path : "/");
    if (!resolved) {
        fail(G_IO_ERROR_NOT_FOUND, "asset not found");
        return;
    }
    // at is only reached with a key that resolve_asset_path returned.
    auto bytes = assets::decompress_asset(table.assets.at(*resolved));
    if (!bytes) {
        fail(G_IO_ERROR_INVALID_DATA, "asset data is damaged");
        return;
    }
    // The decompressed bytes move to the heap and the stream reads them in place; the destroy
    // notify tied to the stream deletes them when the stream is finalised, so they live as long as
    // anything still reads the stream.
    auto* owned = new std::vector<std::uint8_t>(std::move(*bytes));
    GInputStream* stream = g_memory_input_stream_new_from_data(
        owned->data(), static_cast<gssize>(owned->size()), nullptr);
    g_object_set_data_full(G_OBJECT(stream), "orvane-bytes", owned,
                           [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); });
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(owned->size()));
    webkit_uri_scheme_response_set_content_type(response, assets::mime_type_for(*resolved).c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The local references are dropped once the request is finished; the response and stream live
    // on only through whatever references WebKit holds.
    g_object_unref(response);
    g_object_unref(stream);
}

// ---- navigation, pop-ups, downloads ----

gboolean Runtime::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
    auto* runtime = static_cast<Runtime*>(self);
    ViewRecord* record = runtime->find_view(view);
    // FALSE leaves the decision to WebKit's default handling; this handler is connected only to
    // the main view, and the check repeats that rule.
    if (record == nullptr || !record->serves_assets) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // The application's own page stays on the local origin.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !is_local_uri(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

void Runtime::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* runtime = static_cast<Runtime*>(self);
    // Only a committed load counts, once the old document is really gone; starts, redirects and
    // finished loads change nothing.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    ViewRecord* record = runtime->find_view(view);
    if (record == nullptr) return;
    // A new document has none of the old one's callbacks.
    runtime->drop_listeners_of(record->label);
    // Nor the child web views that the old one created: nothing could reach them any more.
    if (record->serves_assets) runtime->close_children_of(record->window_label);
}

GtkWidget* Runtime::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self) {
    auto* runtime = static_cast<Runtime*>(self);
    ViewRecord* record = runtime->find_view(view);
    // The main record never receives on_new_window in start, so pop-ups from the main page are
    // refused here as well.
    if (record == nullptr || !record->on_new_window) return nullptr;
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri != nullptr ? uri : "";
    // A URI that does not parse is refused without asking the handler, e.g. an empty one.
    if (!url::parse(address).ok()) return nullptr;

    // The handler is asked on a thread of its own; the request waits for its answer.
    NewWindowAnswer answer = NewWindowAnswer::Deny;
    // answer is captured by reference and join blocks until the handler returns; any answer other
    // than LeaveToBrowser refuses the pop-up here.
    std::thread asker([&] { answer = record->on_new_window(address); });
    asker.join();
    if (answer != NewWindowAnswer::LeaveToBrowser) return nullptr;

    // The browser's own pop-up: related to its opener (window.opener works), with no label. It is
    // never declared to the channel, so it gets none of the shell's page scripts, and a call that
    // still reached the shell from it would be refused by the view it arrives on.
    auto* popup = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, nullptr));
    // The pop-up uses its opener's settings object, so it too runs without hardware acceleration.
    webkit_web_view_set_settings(popup, webkit_web_view_get_settings(view));
    // A call from the pop-up still reaches handle_call, which finds no record for it and rejects
    // it.
    g_signal_connect(popup, "user-message-received", G_CALLBACK(on_user_message), runtime);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // 800 by 600 is used until ready-to-show supplies the page's requested geometry.
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(popup));
    g_signal_connect(popup, "ready-to-show", G_CALLBACK((+[](WebKitWebView* v, gpointer w) {
                         WebKitWindowProperties* props = webkit_web_view_get_window_properties(v);
                         GdkRectangle geometry;
                         webkit_window_properties_get_geometry(props, &geometry);
                         // Only a positive width and height from the page resize the window;
                         // otherwise it keeps its default size.
                         if (geometry.width > 0 && geometry.height > 0) {
                             gtk_window_resize(GTK_WINDOW(w), geometry.width, geometry.height);
                         }
                         gtk_widget_show_all(GTK_WIDGET(w));
                     })),
                     window);
    // When the page closes itself, its window is destroyed, taking the pop-up view with it.
    g_signal_connect(popup, "close", G_CALLBACK((+[](WebKitWebView*, gpointer w) { gtk_widget_destroy(GTK_WIDGET(w)); })),
                     window);
    g_signal_connect(popup, "notify::title", G_CALLBACK((+[](GObject* v, GParamSpec*, gpointer w) {
                         const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(v));
                         gtk_window_set_title(GTK_WINDOW(w), title != nullptr ? title : "");
                     })),
                     window);
    // The returned view becomes the new window's view for WebKit; nullptr anywhere above means no
    // pop-up opens.
    return GTK_WIDGET(popup);
}

void Runtime::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* runtime = static_cast<Runtime*>(self);
    WebKitWebView* view = webkit_download_get_web_view(download);
    ViewRecord* record = view != nullptr ? runtime->find_view(view) : nullptr;
    // Downloads from the main view, from unknown views, or from children without an on_download
    // handler are not connected here.
    if (record == nullptr || !record->on_download) return;
    connect_download(*runtime, *record, download);
}

// ---- AppHandle ----

Status AppHandle::emit(const std::string& event, const nlohmann::json& payload) const {
    // A bad payload fails here, on the caller's thread; delivery is then queued on the main loop
    // for every listener of the event in any view, with no source, so success only means the event
    // was queued.
    if (!Runtime::exists()) return fail("the application is not running");
    std::string text;
    try {
        text = payload.dump();
    } catch (const nlohmann::json::exception& e) {
        return fail(std::string("the payload cannot be serialised: ") + e.what());
    }
    run_on_main_async([event, payload] {
        Runtime::get().deliver(event, payload, "", [](const ViewRecord&) { return true; });
    });
    return {};
}

std::vector<WebviewInfo> AppHandle::webviews() const {
    std::vector<WebviewInfo> list;
    // Waits for the main loop to run the lambda, so the list reference stays valid while it is
    // filled.
    run_on_main_sync([&] { list = Runtime::get().list_views(); });
    return list;
}

Status AppHandle::eval(const std::string& label, const std::string& script) const {
    Status status;
    run_on_main_sync([&] {
        Runtime& runtime = Runtime::get();
        ViewRecord* record = runtime.find_view(label);
        if (record == nullptr) {
            status = fail("webview " + label + " not found");
        } else if (record->process_ended) {
            status = fail("webview " + label + ": its web process ended");
        } else {
            runtime.evaluate(record->view, script);
        }
    });
    return status;
}

Status AppHandle::add_child_webview(const std::string& window_label, ChildWebviewSpec spec) const {
    Status status;
    // The spec moves into the call inside a synchronous run, so the captured references cannot
    // outlive this frame.
    run_on_main_sync([&] { status = Runtime::get().add_child_webview(window_label, std::move(spec)); });
    return status;
}

void AppHandle::notify(const std::string& title, const std::string& body, std::function<void(Status)> done) const {
    // Uses Runtime::get with no exists check, so it needs a running runtime.
    send_notification(Runtime::get().inputs().identifier, title, body, std::move(done));
}

void AppHandle::run_on_main(std::function<void()> work) const {
    // On the main thread the work finishes before this returns; from any other thread it is queued
    // and runs later.
    if (on_main_thread()) {
        work();
    } else {
        run_on_main_async(std::move(work));
    }
}

void AppHandle::spawn(std::function<void()> work) const { Runtime::get().spawn(std::move(work)); }

std::optional<std::string> AppHandle::choose_save_path(const std::string& window_label, const std::string& title,
                                                       const std::string& proposed_name) const {
    std::optional<std::string> chosen;
    run_on_main_sync([&] {
        Runtime& runtime = Runtime::get();
        // Only the main window's label gets a parent; any other label opens the dialog without
        // one.
        GtkWindow* parent = window_label == runtime.list_views().front().window_label ? runtime.main_window() : nullptr;
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                                   nullptr, nullptr);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), proposed_name.c_str());
        // GTK asks before replacing an existing file only when told to; without it a download
        // silently overwrote the chosen file.
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
        // The native dialog runs its own loop inside the main-thread lambda, so the calling thread
        // waits until the user closes it.
        if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
            gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
            // A cancelled dialog, or a choice with no local file name, leaves the result empty.
            if (path != nullptr) chosen = path;
            g_free(path);
        }
        g_object_unref(dialog);
    });
    return chosen;
}

// ---- Builder and run ----

Builder& Builder::register_dialog_service() {
    // start reads these two flags to decide which page scripts the channel injects.
    m_dialog_service = true;
    return *this;
}
Builder& Builder::register_notification_service() {
    m_notification_service = true;
    return *this;
}
Builder& Builder::setup(SetupFn fn) {
    m_setup = std::move(fn);
    return *this;
}
Builder& Builder::on_window_event(WindowEventHandler handler) {
    // Handlers add up and emit_window_event runs them in the order they were registered.
    m_window_event_handlers.push_back(std::move(handler));
    return *this;
}
Builder& Builder::command(std::string name, CallGate gate, CallHandler handler) {
    // Commands take effect only when the Runtime constructor copies them into the call table.
    m_commands.push_back({std::move(name), std::move(gate), std::move(handler)});
    return *this;
}

ShellError run(Builder builder, ShellInputs inputs) {
    // The engine environment is prepared before GTK and WebKit start.
    prepare_engine_environment();
    // Fails when no display can be opened; nothing has been created yet.
    if (!gtk_init_check(nullptr, nullptr)) return {"cannot open the display"};
    // The runtime is never deleted; the process ends through _Exit instead.
    auto* runtime = new Runtime(std::move(builder), std::move(inputs));
    if (Status started = runtime->start(); !started) return {started.error()};
    gtk_main();
    // _Exit skips stdio's flushing at exit, so buffered output is written out here.
    std::fflush(stdout);
    std::fflush(stderr);
    // Threads that run until the process ends (the clipboard monitor) may still hold process
    // state: leave without running static destructors under them.
    std::_Exit(0);
}

}  // namespace orvane::shell
