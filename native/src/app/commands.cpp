#include "native/src/app/commands.h"

#include "native/src/app/call_policy.h"

#include <cstdio>

#include "native/src/commands/args.h"
#include "native/src/commands/download_name.h"
#include "native/src/commands/notification_lines.h"
#include "native/src/scripts/media_fix_script.h"
#include "lib/url/url.h"

namespace orvane::app {

// The page commands read their arguments and word their lines with the commands library.
using namespace commands;

namespace {

Payload payload_of(const shell::PageCall& call) {
    if (call.bytes_payload) return BytesPayload{};
    return call.args;
}

void print_line(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void create_tab_webview(const shell::PageCall& call) {
    auto read = read_create_tab_webview_args(payload_of(call));
    if (auto* error = std::get_if<std::string>(&read)) return call.responder->reject(*error);
    auto& args = std::get<CreateTabWebviewArgs>(read);

    const url::ParseResult parsed = url::parse(args.url);
    if (!parsed.ok()) return call.responder->reject("invalid url: " + std::string(url::describe(parsed.error())));

    shell::ChildWebviewSpec spec;
    spec.label = args.label;
    spec.url = parsed.value().href();
    spec.x = args.x;
    spec.y = args.y;
    spec.width = args.width;
    spec.height = args.height;
    spec.init_scripts = {std::string(scripts::MEDIA_FIX_SCRIPT)};
    spec.on_download = on_tab_download;
    spec.on_new_window = on_tab_new_window;
    spec.on_process_ended = on_tab_process_ended;
    if (const Status added = shell::AppHandle{}.add_child_webview(call.caller.window_label, std::move(spec)); !added) {
        return call.responder->reject(added.error());
    }
    call.responder->resolve(nullptr);
}

// The tab-strip page calls this for every tab every 1500 ms: one trip to the main thread looks the
// web view up, posts the script and answers there, and the call's last reference ends there too,
// so an idle application wakes its main thread as little as the report allows.
void eval_in_webview(shell::PageCall& call) {
    auto read = read_eval_in_webview_args(payload_of(call));
    if (auto* error = std::get_if<std::string>(&read)) return call.responder->reject(*error);
    auto& args = std::get<EvalInWebviewArgs>(read);
    const shell::AppHandle app;
    app.run_on_main([app, label = std::move(args.label), js = std::move(args.js),
                     responder = std::move(call.responder)] {
        // The error names a web view that is missing or whose web process has ended.
        if (const Status evaluated = app.eval(label, js); !evaluated) return responder->reject(evaluated.error());
        responder->resolve(nullptr);
    });
}

void send_notification(const shell::PageCall& call) {
    auto read = read_send_notification_args(payload_of(call));
    if (auto* error = std::get_if<std::string>(&read)) return call.responder->reject(*error);
    auto& args = std::get<SendNotificationArgs>(read);
    print_line(notification_request_line(args.title, args.body));
    print_line(std::string(notification_platform_line()));
    // The outcome comes later from the notifier's thread; this worker is free at once, so a slow
    // or hung notification service never holds up the other page commands.
    shell::AppHandle{}.notify(args.title, args.body, [responder = call.responder](const Status& sent) {
        if (!sent) {
            const std::string failure = notification_failure_text(sent.error());
            print_line(failure);
            return responder->reject(failure);
        }
        print_line(std::string(notification_success_line()));
        responder->resolve(nullptr);
    });
}

}  // namespace

void register_commands(shell::Builder& builder) {
    using Body = void (*)(shell::PageCall&);
    const std::pair<std::string_view, Body> commands[] = {
        {CREATE_TAB_WEBVIEW, [](shell::PageCall& call) { create_tab_webview(call); }},
        {EVAL_IN_WEBVIEW, eval_in_webview},
        {SEND_NOTIFICATION, [](shell::PageCall& call) { send_notification(call); }},
    };
    for (const auto& [name, body] : commands) {
        builder.command(std::string(name), from_tab_strip_page, [body](shell::PageCall& call) {
            shell::AppHandle{}.spawn([body, call = std::move(call)]() mutable { body(call); });
        });
    }
}

bool on_tab_download(const shell::WebviewInfo& webview, shell::DownloadEvent& event) {
    const shell::AppHandle app;
    if (event.kind == shell::DownloadEvent::Kind::Requested) {
        const std::string name = sanitize_download_name(download_file_name_from_path(event.path.value_or(""), false));
        const auto chosen = app.choose_save_path(webview.window_label, "保存文件", name);
        if (!chosen) return false;
        event.path = *chosen;
        return true;
    }
    std::optional<std::string_view> final_path;
    if (event.path) final_path = *event.path;
    const DownloadNotice notice = finished_download_notice(final_path, event.success);
    app.notify(notice.title, notice.body);
    return true;
}

shell::NewWindowAnswer on_tab_new_window(const std::string&) { return shell::NewWindowAnswer::LeaveToBrowser; }

void on_tab_process_ended(const shell::WebviewInfo& webview, const std::string& address, bool reloaded) {
    const char* label = reloaded ? "⚠️ 标签页 Webview 进程意外结束，已重新加载:"
                                 : "⚠️ 标签页 Webview 进程在重新加载时再次结束，未再重新加载:";
    // The address is the tab page's: it enters the script only as a JSON string.
    const auto literal = [](const std::string& text) {
        return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    const std::string script =
        "console.warn(" + literal(label) + ", " + literal(webview.label + " " + address) + ");";
    (void)shell::AppHandle{}.eval(webview.window_label, script);
}

}  // namespace orvane::app
