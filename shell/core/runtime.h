#pragma once
// The shell's running state. Lives on the main thread; everything here is touched only there
// unless a comment says otherwise.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/call_registry.h"
#include "shell/core/page_channel.h"
#include "shell/core/shell.h"

namespace orvane::shell {

inline constexpr const char* LOCAL_SCHEME = "orvane";
inline constexpr const char* LOCAL_ORIGIN = "orvane://localhost";

struct ViewRecord {
    std::string label;
    std::string window_label;
    WebKitWebView* view = nullptr;
    bool serves_assets = false;  // the window's own web view: the only one given local assets
    DownloadHandler on_download;
    NewWindowHandler on_new_window;
    ProcessEndedHandler on_process_ended;
    // The web process ended and no new page has been committed since: scripts have nowhere to run.
    bool process_ended = false;
    // The shell reloaded the view after its web process ended, and that page has not finished
    // loading yet.
    bool reloading_after_end = false;
};

struct Listener {
    std::uint64_t id = 0;
    std::string webview_label;
    std::string event;
    std::int64_t handler = 0;
};

class Runtime {
public:
    Runtime(Builder builder, ShellInputs inputs);

    static Runtime& get();
    static bool exists();

    // Start-up: creates the web context, the configured window and its web view, then calls
    // the set-up step.
    Status start();

    // Web views.
    ViewRecord* find_view(const std::string& label);
    ViewRecord* find_view(WebKitWebView* view);
    std::vector<WebviewInfo> list_views() const;
    Status add_child_webview(const std::string& window_label, ChildWebviewSpec spec);
    Status close_view(const std::string& label);
    // Closes every child web view of the window (its own web view stays).
    void close_children_of(const std::string& window_label);
    CallerIdentity identity_of(const ViewRecord& record) const;

    // Events.
    std::uint64_t add_listener(const std::string& webview_label, const std::string& event, std::int64_t handler);
    void remove_listener(const std::string& webview_label, const std::string& event, std::uint64_t id);
    void drop_listeners_of(const std::string& webview_label);
    // Delivers an event to the listeners whose web view passes `accept`. `source` is the
    // emitting web view's label, or empty for the host.
    void deliver(const std::string& event, const nlohmann::json& payload, const std::string& source,
                 const std::function<bool(const ViewRecord&)>& accept);

    void evaluate(WebKitWebView* view, const std::string& script);

    // Page calls: one arrives as a user message on the web view that shows the calling page.
    void handle_call(WebKitWebView* view, WebKitUserMessage* message);

    const Builder& builder() const { return m_builder; }
    const ShellInputs& inputs() const { return m_inputs; }
    GtkWindow* main_window() const { return GTK_WINDOW(m_window); }
    void spawn(std::function<void()> work);
    void emit_window_event(const std::string& label, const WindowEvent& event);

private:
    // `related`, when given, is a view whose web process the new view shares.
    WebKitWebView* create_view(ViewRecord& record, const std::vector<std::string>& extra_scripts,
                               WebKitWebView* related = nullptr);
    WebKitWebView* process_to_share() const;
    void serve_asset(WebKitURISchemeRequest* request);
    void connect_tab_signals(ViewRecord& record);

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
    static void on_download_started(WebKitWebContext* context, WebKitDownload* download, gpointer self);
    static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

    Builder m_builder;
    ShellInputs m_inputs;
    CallRegistry m_calls;
    std::string m_key;
    WebKitWebContext* m_web_context = nullptr;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_fixed = nullptr;
    std::vector<std::unique_ptr<ViewRecord>> m_views;
    std::vector<Listener> m_listeners;
    std::uint64_t m_next_listener = 1;
    GThreadPool* m_pool = nullptr;
    PageChannel m_channel;
};

// Runs work on the main thread and waits for it (at once when already there).
void run_on_main_sync(const std::function<void()>& work);
void run_on_main_async(std::function<void()> work);
bool on_main_thread();

}  // namespace orvane::shell
