/*
 * Tests CommandAuthority::check, which maps a command name, window label, web view label and call
 * origin to a verdict, the permission entries that matched and a refusal message. Most cases run
 * against the built-in table, built from the permission manifests and the default capability. One
 * test builds a small table by hand to exercise remote origins, web view patterns and denials.
 * Names without the lowercase "plugin:" prefix get NotPluginCommand.
 */
#include "config/permissions/command_authority.h"

#include <string>

#include <gtest/gtest.h>

namespace orvane::permissions {
namespace {

const char* const TAB_LABEL = "tab-3b1f5c2e-9a7d-4e61-8c0f-2d4b6a8e1f03";

// Built once on first use and shared by every test in this file.
const CommandAuthority& built_in_authority() {
    static const CommandAuthority authority = [] {
        auto manifests = build_permission_manifests();
        auto build = build_permission_table(default_capability(), manifests);
        return CommandAuthority(std::move(manifests), std::move(build).value(), false);
    }();
    return authority;
}

struct CheckCase {
    const char* command;
    const char* window;
    const char* webview;
    CallOrigin origin;
    CommandVerdict verdict;
    std::size_t entries;  // when allowed
};

// The exact refusal text check gives for a refused key; every other verdict carries an empty
// refusal.
std::string refusal_for(const std::string& command) {
    return "Command " + command + " not allowed by ACL";
}

TEST(CommandAuthority, ChecksPageCallsAgainstTheBuiltInTable) {
    const CallOrigin local = CallOrigin::local_page();
    const CallOrigin remote = CallOrigin::remote_page("https://support.example.com/login");
    using enum CommandVerdict;
    // Local calls from the main window's main web view are allowed for granted commands, and
    // notify and internal_toggle_devtools each match two entries. A remote origin, an ungranted
    // command, a key in different case or with a trailing space, or a window labelled other or
    // Main is refused. A window labelled tab-x or tab- is allowed whatever its web view. A bare
    // "plugin:" is refused, while "Plugin:" is not a plugin command at all.
    const CheckCase cases[] = {
        {"plugin:window|set_focus", "main", "main", local, Allowed, 1},
        {"plugin:notification|notify", "main", "main", local, Allowed, 2},
        {"plugin:webview|internal_toggle_devtools", "main", "main", local, Allowed, 2},
        {"plugin:dialog|message", "main", "main", local, Allowed, 1},
        {"plugin:event|listen", "main", "main", local, Allowed, 1},
        {"plugin:event|emit", "main", TAB_LABEL, remote, Refused, 0},
        {"plugin:window|set_focus", "main", "main", remote, Refused, 0},
        {"plugin:window|minimize", "main", "main", local, Refused, 0},
        {"plugin:dialog|open", "main", "main", local, Refused, 0},
        {"plugin:Window|set_focus", "main", "main", local, Refused, 0},
        {"plugin:window|set_focus ", "main", "main", local, Refused, 0},
        {"plugin:", "main", "main", local, Refused, 0},
        {"plugin:window|set_focus", "other", "main", local, Refused, 0},
        {"plugin:window|set_focus", "other", "tab-x", local, Refused, 0},
        {"plugin:window|set_focus", "Main", "main", local, Refused, 0},
        {"plugin:window|set_focus", "tab-x", "tab-x", local, Allowed, 1},
        {"plugin:window|set_focus", "tab-", "other", local, Allowed, 1},
        {"create_tab_webview", "main", TAB_LABEL, remote, NotPluginCommand, 0},
        {"eval_in_webview", "other", "other", local, NotPluginCommand, 0},
        {"send_notification", "main", "main", local, NotPluginCommand, 0},
        {"Plugin:window|set_focus", "main", "main", local, NotPluginCommand, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " window=" + c.window + " webview=" + c.webview);
        const CommandCheck check =
            built_in_authority().check(c.command, c.window, c.webview, c.origin);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.entries.size(), c.entries);
        EXPECT_EQ(check.refusal, c.verdict == Refused ? refusal_for(c.command) : "");
        // Each matched entry must equal the key's first allowed entry, so the two matches for
        // notify and internal_toggle_devtools are equal entries.
        for (const PermissionEntry* entry : check.entries) {
            EXPECT_EQ(*entry, built_in_authority().allowed().at(c.command).front());
        }
    }
}

// No key in the built-in table may be reached by a remote page in a tab's web view of the main
// window.
TEST(CommandAuthority, TabPagesMayCallNoKey) {
    const CallOrigin remote = CallOrigin::remote_page("https://support.example.com/");
    for (const auto& [key, entries] : built_in_authority().allowed()) {
        const CommandCheck check = built_in_authority().check(key, "main", TAB_LABEL, remote);
        EXPECT_EQ(check.verdict, CommandVerdict::Refused) << key;
        EXPECT_EQ(check.refusal, refusal_for(key));
    }
}

// The authority keeps the manifests and the allowed map exactly as given, and adds no denials,
// scopes, cached scopes or app manifest.
TEST(CommandAuthority, TakesTheTablesOverUnchanged) {
    const auto manifests = build_permission_manifests();
    const PermissionTable table =
        build_permission_table(default_capability(), manifests).value();
    const CommandAuthority& authority = built_in_authority();
    EXPECT_EQ(authority.manifests(), manifests);
    EXPECT_EQ(authority.allowed(), table.allowed);
    EXPECT_TRUE(authority.denied().empty());
    EXPECT_TRUE(authority.scopes().command_scopes.empty());
    EXPECT_TRUE(authority.scopes().global_scopes.empty());
    EXPECT_TRUE(authority.scopes().command_cache.empty());
    EXPECT_TRUE(authority.scopes().global_cache.empty());
    EXPECT_FALSE(authority.has_app_manifest());
}

// Compiles pattern text that the tests know to be valid.
pattern::LabelPattern pattern(const char* text) { return pattern::LabelPattern::compile(text).value(); }

// Entry kinds the built-in table does not use: remote origins, web view patterns, denials.
TEST(CommandAuthority, RemoteOriginsWebviewPatternsAndDenials) {
    // Allowed for remote pages matching the docs URL pattern in any web view labelled tab-*; the
    // entry has no window patterns.
    const PermissionEntry remote_docs{RemoteOrigin{pattern("https://docs.example.com/*")},
                                      {},
                                      {pattern("tab-*")},
                                      std::nullopt};
    // Allowed for the local page in a window labelled main, with no web view patterns.
    const PermissionEntry local_main{LocalOrigin{}, {pattern("main")}, {}, std::nullopt};
    PermissionTable table;
    table.allowed["plugin:event|emit"] = {remote_docs, local_main};
    table.allowed["plugin:window|close"] = {local_main};
    // The same entry in denied as in allowed makes close refused, so a denial outweighs the grant.
    table.denied["plugin:window|close"] = {local_main};
    const CommandAuthority authority({}, std::move(table), false);

    const auto docs = CallOrigin::remote_page("https://docs.example.com/a");
    // This URL contains the docs address but does not start with it, so the whole-URL match
    // refuses it.
    const auto other = CallOrigin::remote_page("https://evil.example.net/https://docs.example.com/");
    const auto local = CallOrigin::local_page();
    using enum CommandVerdict;
    const CheckCase cases[] = {
        {"plugin:event|emit", "main", "tab-1", docs, Allowed, 1},
        {"plugin:event|emit", "tab-1", "main", docs, Refused, 0},  // webview patterns only
        {"plugin:event|emit", "main", "tab-1", other, Refused, 0},
        {"plugin:event|emit", "main", "main", local, Allowed, 1},
        {"plugin:window|close", "main", "main", local, Refused, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " window=" + c.window + " webview=" + c.webview);
        const CommandCheck check = authority.check(c.command, c.window, c.webview, c.origin);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.entries.size(), c.entries);
    }
}

}  // namespace
}  // namespace orvane::permissions
