/*
 * Checks the two gates the application puts in front of page calls. The first is
 * from_tab_strip_page, which accepts a command only from the local page in the main web view of
 * the main window. The second is the service gate built over the application's command authority.
 * It screens tab pages' event emits by event name and payload size, and the permission table
 * decides the rest. Each case builds a PageCall with call_of and compares the resulting Status,
 * turned into one string by verdict, with the expected text.
 */
#include "native/src/app/call_policy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "native/src/app/application_context.h"

namespace {

using namespace orvane;
using shell::Origin;
using shell::PageCall;

// Every call comes from window "main". The URL follows the origin, so a Local call carries the
// application's own scheme URL and a Remote call a web URL.
PageCall call_of(const std::string& name, const std::string& view, Origin origin, nlohmann::json args = {}) {
    PageCall call;
    call.name = name;
    call.args = std::move(args);
    call.caller.window_label = "main";
    call.caller.webview_label = view;
    call.caller.origin = origin;
    call.caller.url = origin == Origin::Local ? "orvane://localhost/index.html" : "https://example.com/";
    return call;
}

// Folds success and failure into one string, so a single EXPECT_EQ prints the refusal text
// whenever a verdict differs.
std::string verdict(const Status& status) { return status ? "allowed" : status.error(); }

TEST(CallPolicy, ApplicationCommandsFromTheTabStripPageOnly) {
    const std::string refused = "the command create_tab_webview is accepted only from the application's tab-strip page";
    EXPECT_EQ(verdict(app::from_tab_strip_page(call_of("create_tab_webview", "main", Origin::Local))), "allowed");
    // Same window and web view as the allowed case above; a remote origin alone is enough to
    // refuse.
    EXPECT_EQ(verdict(app::from_tab_strip_page(call_of("create_tab_webview", "main", Origin::Remote))), refused);
    EXPECT_EQ(verdict(app::from_tab_strip_page(call_of("create_tab_webview", "tab-1", Origin::Remote))), refused);
    PageCall other_window = call_of("create_tab_webview", "main", Origin::Local);
    other_window.caller.window_label = "other";
    EXPECT_EQ(verdict(app::from_tab_strip_page(other_window)), refused);
}

// The built-in commands' gate over the application's real permission data.
TEST(CallPolicy, BuiltInCommandsByTabEventsThenTheAuthority) {
    // An empty asset table is enough here, because only the command authority of the built context
    // is used.
    const app::ApplicationContext context = app::build_context(assets::AssetTable{});
    const shell::CallGate gate = app::service_gate(std::make_shared<const permissions::CommandAuthority>(context.command_authority));
    const auto emit = [](const std::string& view, const std::string& event, nlohmann::json payload) {
        return call_of("plugin:event|emit", view, Origin::Remote, {{"event", event}, {"payload", std::move(payload)}});
    };
    const std::string within(app::MAX_TAB_EVENT_PAYLOAD_BYTES - 2, 'a');  // with its quotes, exactly the bound
    // One letter more than within, so its JSON form is one byte over the bound. With the 8192
    // named in the expected message, that is 8191 letters and 8193 bytes.
    const std::string beyond(app::MAX_TAB_EVENT_PAYLOAD_BYTES - 1, 'a');
    const std::string acl = "Command plugin:event|emit not allowed by ACL";
    struct Case {
        PageCall call;
        std::string expected;
    };
    // The tab events pass only from a tab's web view, while the tab-strip page gets what the table
    // grants it; the last case shows that its emit needs no payload at all.
    const Case cases[] = {
        {emit("tab-1", "qj-insert-result", {{"ok", true}}), "allowed"},
        {emit("tab-1", "qj-tab-url", within), "allowed"},
        {emit("tab-1", "qj-tab-url", beyond),
         "invalid args `payload` for command `plugin:event|emit`: a tab page's event payload may hold at most 8192 "
         "bytes of JSON"},
        // Only the tab pages' own events, only from a tab's web view.
        {emit("tab-1", "clipboard-quick-reply", {{"text", "x"}}), acl},
        {emit("popup", "qj-insert-result", {{"ok", true}}), acl},
        {call_of("plugin:webview|webview_close", "tab-1", Origin::Remote, {{"label", "tab-2"}}),
         "Command plugin:webview|webview_close not allowed by ACL"},
        // The tab-strip page has what the permission table grants it.
        {call_of("plugin:webview|webview_close", "main", Origin::Local, {{"label", "tab-2"}}), "allowed"},
        {call_of("plugin:event|emit", "main", Origin::Local, {{"event", "x"}}), "allowed"},
    };
    for (const Case& c : cases) {
        // The streamed name and web view label identify which case failed.
        EXPECT_EQ(verdict(gate(c.call)), c.expected) << c.call.name << " from " << c.call.caller.webview_label;
    }
}

}  // namespace
