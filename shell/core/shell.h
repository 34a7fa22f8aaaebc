#pragma once
// The web-view shell: windows, child web views, the page call channel with its per-run key and
// permission check, events, asset serving and the dialog and notification services. The
// application uses it only through this header.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/result/result.h"

namespace orvane::assets {
struct AssetTable;
}

namespace orvane::shell {

struct ShellError {
    std::string text;
};

enum class Origin { Local, Remote };

// Who made a page call, as the shell knows it from the calling web view (never from the message).
struct CallerIdentity {
    std::string window_label;
    std::string webview_label;
    Origin origin = Origin::Remote;
    std::string url;
};

// The means to answer one page call. Thread-safe; the first answer wins, and a call whose
// responder goes away unanswered is rejected with an error text.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void resolve(nlohmann::json value) = 0;
    virtual void reject(std::string error) = 0;
};

struct PageCall {
    std::string name;
    nlohmann::json args;         // the call's JSON arguments (an object as a rule)
    bool bytes_payload = false;  // the page sent raw bytes instead of a JSON value
    CallerIdentity caller;
    std::shared_ptr<Responder> responder;
};

struct WindowEvent {
    enum class Kind { Focused, Resized, Moved, CloseRequested, Destroyed };
    Kind kind = Kind::Focused;
    bool focused = false;  // for Focused: true for a gain, false for a loss
};

struct DownloadEvent {
    enum class Kind { Requested, Finished };
    Kind kind = Kind::Requested;
    std::string url;
    // Requested: the proposed destination path, which the handler may replace.
    // Finished: the final path, or none when the download did not complete.
    std::optional<std::string> path;
    bool success = false;
};

struct WebviewInfo {
    std::string window_label;
    std::string label;
};

// Answer of a new-window handler. Only "leave it to the browser" is used by the application.
enum class NewWindowAnswer { LeaveToBrowser, Deny };

using DownloadHandler = std::function<bool(const WebviewInfo& webview, DownloadEvent& event)>;
using NewWindowHandler = std::function<NewWindowAnswer(const std::string& url)>;
// Told on the main thread when the web process of a child web view ended unexpectedly. The shell
// has reloaded the view at `address`, its last address, unless `reloaded` is false: the process
// also ended during the last such reload, before its page had finished loading, and the view
// stays without a page (scripts for it are refused) until it is closed.
using ProcessEndedHandler = std::function<void(const WebviewInfo& webview, const std::string& address, bool reloaded)>;

struct ChildWebviewSpec {
    std::string label;
    std::string url;
    double x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> init_scripts;  // after the shell's own, top frame only
    DownloadHandler on_download;
    NewWindowHandler on_new_window;
    ProcessEndedHandler on_process_ended;
};

// A handle of the running application. Copyable and usable from any thread.
class AppHandle {
public:
    // Emits an event to every page; fails when it could not be handed over.
    Status emit(const std::string& event, const nlohmann::json& payload) const;
    // Every web view of the application, the windows' own included.
    std::vector<WebviewInfo> webviews() const;
    // Hands a script to the web view's current page; result and exceptions are dropped. Fails
    // when there is no such web view or its web process has ended.
    Status eval(const std::string& label, const std::string& script) const;
    // Adds a child web view to a window and returns once it exists (or failed).
    // Must not be called on the main thread.
    Status add_child_webview(const std::string& window_label, ChildWebviewSpec spec) const;
    // Shows a desktop notification under the application identifier. Returns at once; `done`,
    // when given, gets the outcome later on another thread: none once the notification service
    // took it, else the error.
    void notify(const std::string& title, const std::string& body, std::function<void(Status)> done = {}) const;
    // Runs work on the main thread (at once when called there).
    void run_on_main(std::function<void()> work) const;
    // Runs work on the shell's task runtime (worker threads).
    void spawn(std::function<void()> work) const;
    // A native save-file dialog modal to the window (without a parent when the window is not
    // found), with a title and a proposed file name; the chosen path, or none when cancelled.
    // Runs on the main thread and returns when the dialog closes.
    std::optional<std::string> choose_save_path(const std::string& window_label, const std::string& title,
                                                const std::string& proposed_name) const;
};

using SetupFn = std::function<void(AppHandle)>;
using WindowEventHandler = std::function<void(const std::string& window_label, const WindowEvent&)>;
// Who may make a page call: success, or the refusal that answers the call. Runs on the main
// thread before the call's handler and must return at once.
using CallGate = std::function<Status(const PageCall& call)>;
// Runs one admitted page call and answers it (at once or later). Runs on the main thread and must
// return at once: longer work goes to `AppHandle::spawn`.
using CallHandler = std::function<void(PageCall& call)>;

class Builder {
public:
    Builder& register_dialog_service();
    Builder& register_notification_service();
    Builder& setup(SetupFn fn);
    Builder& on_window_event(WindowEventHandler handler);
    // Adds a page command of the application: its name, who may call it and what runs it.
    Builder& command(std::string name, CallGate gate, CallHandler handler);

    struct Command {
        std::string name;
        CallGate gate;
        CallHandler handler;
    };

    bool m_dialog_service = false;
    bool m_notification_service = false;
    SetupFn m_setup;
    std::vector<WindowEventHandler> m_window_event_handlers;
    std::vector<Command> m_commands;
};

// Pixels, 4 bytes each (red, green, blue, alpha not premultiplied), rows from the top.
struct IconImage {
    std::span<const std::uint8_t> pixels;  // borrowed from constant data
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct WindowPosition {
    double x = 0;
    double y = 0;
};

// The window the shell creates, with its own web view, which bears the window's label.
struct WindowSpec {
    std::string label;
    std::string url;  // the page of the window's own web view, a path among the assets
    std::string title;
    double width = 800;
    double height = 600;
    // Where it opens: at `position`, else centred when `center`, else where the window manager
    // puts it.
    std::optional<WindowPosition> position;
    bool center = false;
    // How the window manager treats it.
    enum class Stacking { Normal, AlwaysOnTop, AlwaysOnBottom };
    Stacking stacking = Stacking::Normal;
    bool resizable = true;
    bool closable = true;
    bool decorations = true;
    bool skip_taskbar = false;
    // Whether it is shown at start and takes the focus.
    bool visible = true;
    bool focus = true;
    bool focusable = true;
};

// Everything the shell takes from the application to run it.
struct ShellInputs {
    // Names the web views' persistent profile and is the sender of desktop notifications.
    std::string identifier;
    WindowSpec window;
    // The pages of the window's own web view, served at the local origin to that view only.
    std::shared_ptr<const assets::AssetTable> asset_table;
    std::optional<IconImage> window_icon;
    // Who may make the shell's built-in ("plugin:…") calls, known or not.
    CallGate service_gate;
};

// Builds the application from the builder and the inputs and runs its event loop on the main
// thread. On success it does not return: the process exits with the loop's exit code.
ShellError run(Builder builder, ShellInputs inputs);

}  // namespace orvane::shell
