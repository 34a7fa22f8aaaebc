#include "core/acl.h"

#include "config/app/application_context.h"

namespace orvane::shell {

bool is_tab_page_event(const std::string& event) {
    return event == "qj-webview-ready" || event == "qj-tab-url" || event == "qj-insert-result";
}

std::optional<std::string> acl_refusal(const config::ApplicationContext& context, const PageCall& call) {
    const CallerIdentity& caller = call.caller;
    if (caller.origin == Origin::Remote && call.name == "plugin:event|emit" &&
        caller.webview_label.rfind("tab-", 0) == 0 && call.args.is_object()) {
        const auto event = call.args.find("event");
        if (event != call.args.end() && event->is_string() && is_tab_page_event(event->get<std::string>())) {
            const auto payload = call.args.find("payload");
            const std::size_t size =
                payload == call.args.end()
                    ? 0
                    : payload->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
            if (size > MAX_TAB_EVENT_PAYLOAD_BYTES) {
                return "invalid args `payload` for command `plugin:event|emit`: a tab page's event payload may hold at "
                       "most " +
                       std::to_string(MAX_TAB_EVENT_PAYLOAD_BYTES) + " bytes of JSON";
            }
            return std::nullopt;
        }
    }
    const CallOrigin origin =
        caller.origin == Origin::Local ? CallOrigin::local_page() : CallOrigin::remote_page(caller.url);
    const CommandCheck check =
        context.command_authority.check(call.name, caller.window_label, caller.webview_label, origin);
    if (check.verdict == CommandVerdict::Allowed) return std::nullopt;
    if (check.verdict == CommandVerdict::Refused) return check.refusal;
    return "Command " + call.name + " not allowed by ACL";
}

}  // namespace orvane::shell
