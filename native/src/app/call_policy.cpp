#include "native/src/app/call_policy.h"

#include <utility>

namespace orvane::app {

namespace {

bool is_tab_view(const std::string& label) { return label.starts_with(TAB_LABEL_PREFIX); }

// Whether the call is a tab page emitting one of its own events; its payload's size is checked
// apart, so that an oversized one is refused with its own text.
bool is_tab_page_emit(const shell::PageCall& call) {
    if (call.caller.origin != shell::Origin::Remote || call.name != "plugin:event|emit") return false;
    if (!is_tab_view(call.caller.webview_label) || !call.args.is_object()) return false;
    const auto event = call.args.find("event");
    return event != call.args.end() && event->is_string() && is_tab_page_event(event->get<std::string>());
}

Status tab_event_payload_bounded(const shell::PageCall& call) {
    const auto payload = call.args.find("payload");
    const std::size_t size = payload == call.args.end()
                                 ? 0
                                 : payload->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
    if (size <= MAX_TAB_EVENT_PAYLOAD_BYTES) return {};
    return fail("invalid args `payload` for command `plugin:event|emit`: a tab page's event payload may hold at most " +
                std::to_string(MAX_TAB_EVENT_PAYLOAD_BYTES) + " bytes of JSON");
}

}  // namespace

bool is_tab_page_event(const std::string& event) {
    return event == "qj-webview-ready" || event == "qj-tab-url" || event == "qj-insert-result";
}

Status from_tab_strip_page(const shell::PageCall& call) {
    const shell::CallerIdentity& caller = call.caller;
    if (caller.window_label == TAB_STRIP_LABEL && caller.webview_label == TAB_STRIP_LABEL &&
        caller.origin == shell::Origin::Local) {
        return {};
    }
    return fail("the command " + call.name + " is accepted only from the application's tab-strip page");
}

shell::CallGate service_gate(std::shared_ptr<const permissions::CommandAuthority> authority) {
    return [authority = std::move(authority)](const shell::PageCall& call) -> Status {
        if (is_tab_page_emit(call)) return tab_event_payload_bounded(call);
        const shell::CallerIdentity& caller = call.caller;
        const permissions::CallOrigin origin = caller.origin == shell::Origin::Local
                                                   ? permissions::CallOrigin::local_page()
                                                   : permissions::CallOrigin::remote_page(caller.url);
        const permissions::CommandCheck check =
            authority->check(call.name, caller.window_label, caller.webview_label, origin);
        if (check.verdict == permissions::CommandVerdict::Allowed) return {};
        if (check.verdict == permissions::CommandVerdict::Refused) return fail(check.refusal);
        return fail("Command " + call.name + " not allowed by ACL");
    };
}

}  // namespace orvane::app
