/*
 * Checks what build_permission_table makes of the built-in capability and manifests. It checks
 * that the allowed map holds exactly the listed grants and that every entry admits only local
 * pages in the windows "main" and "tab-*". It then checks that deny permissions fill the denied
 * map instead. Finally it checks that a capability that cannot be resolved fails with an error
 * naming the part at fault. The two tables above are the expected data: commands by service, and
 * the keys that are reached two ways.
 */
#include "config/permissions/permission_table.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane::permissions {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The grants of the built-in capability, by service, as the tab-strip page needs them.
const std::map<std::string, std::vector<std::string>> EXPECTED_COMMANDS = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
             "shell_version", "version"}},
    {"dialog", {"message"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
              "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
              "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
              "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel",
                      "get_active", "get_pending", "is_permission_granted", "list_channels",
                      "notify", "permission_state", "register_action_types",
                      "register_listener", "remove_active", "request_permission", "show"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
              "resolve_directory"}},
    {"resources", {"close"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
              "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
              "set_visible"}},
    {"webview", {"create_webview", "create_webview_window", "get_all_webviews",
                 "internal_toggle_devtools", "set_webview_auto_resize", "set_webview_focus",
                 "set_webview_position", "set_webview_size", "webview_close", "webview_hide",
                 "webview_position", "webview_show", "webview_size"}},
    {"window", {"available_monitors", "close", "create", "current_monitor", "cursor_position",
                "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
                "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
                "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
                "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
                "outer_position", "outer_size", "primary_monitor", "scale_factor", "set_focus",
                "theme", "title"}},
};

// Reached both through a default set and through a permission named on its own.
const std::set<std::string> TWO_ENTRY_KEYS = {
    "plugin:notification|is_permission_granted", "plugin:notification|notify",
    "plugin:notification|request_permission", "plugin:notification|show",
    "plugin:webview|internal_toggle_devtools"};

// EXPECT_TRUE reports a failed build together with its error text but lets the test go on to take
// the value.
PermissionTable built_in_table() {
    auto build = build_permission_table(default_capability(), build_permission_manifests());
    EXPECT_TRUE(build.ok()) << build.error();
    return build.value();
}

TEST(PermissionTable, BuiltInTableHoldsExactlyTheListedGrants) {
    const PermissionTable table = built_in_table();

    // Expected keys have the form "plugin:<service>|<command>", for example
    // "plugin:dialog|message".
    std::vector<std::string> expected_keys;
    for (const auto& [service, commands] : EXPECTED_COMMANDS) {
        for (const auto& command : commands) {
            expected_keys.push_back("plugin:" + service + "|" + command);
        }
    }
    std::vector<std::string> keys;
    std::size_t entries = 0;
    // The keys are collected in iteration order and compared with a sorted list without being
    // sorted themselves, so this test passes only if allowed yields its keys in sorted order.
    for (const auto& [key, list] : table.allowed) {
        keys.push_back(key);
        entries += list.size();
        // A key reachable both through a default set and through its own permission carries one
        // entry per route, so it has two entries; every other key has one.
        EXPECT_EQ(list.size(), TWO_ENTRY_KEYS.contains(key) ? 2u : 1u) << key;
    }
    std::sort(expected_keys.begin(), expected_keys.end());
    EXPECT_EQ(keys, expected_keys);
    // The counts follow from the tables: 7+1+4+5+22+16+8+1+11+13+29 = 117 commands, and the 5
    // two-entry keys add one entry each, giving 117 + 5 = 122 entries.
    EXPECT_EQ(keys.size(), 117u);
    EXPECT_EQ(entries, 122u);

    // The built-in capability grants only; it has no denies and no scopes at any level.
    EXPECT_THAT(table.denied, IsEmpty());
    EXPECT_THAT(table.command_scopes, IsEmpty());
    EXPECT_THAT(table.global_scopes, IsEmpty());
}

TEST(PermissionTable, EveryEntryIsForLocalPagesInMainOrTabWindows) {
    for (const auto& [key, list] : built_in_table().allowed) {
        for (const PermissionEntry& entry : list) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(std::holds_alternative<LocalOrigin>(entry.origin));
            // ASSERT stops this entry before the indexing below can run past a shorter list.
            ASSERT_EQ(entry.windows.size(), 2u);
            EXPECT_EQ(entry.windows[0].text(), "main");
            // The window patterns keep their order from the capability: "main" first, then the
            // glob "tab-*".
            EXPECT_EQ(entry.windows[1].text(), "tab-*");
            // An empty webview list means no restriction by view, and the empty scope means no
            // per-command scope.
            EXPECT_THAT(entry.webviews, IsEmpty());
            EXPECT_FALSE(entry.scope);
        }
    }
}

TEST(PermissionTable, DenyPermissionsGoToTheDeniedMap) {
    Capability capability = default_capability();
    // Replacing the permissions with two deny identifiers leaves allowed empty. "dialog:deny-ask"
    // lands on plugin:dialog|message, and "core:window:deny-close" lands on plugin:window|close.
    capability.permissions = {"core:window:deny-close", "dialog:deny-ask"};
    const auto build = build_permission_table(capability, build_permission_manifests());
    ASSERT_TRUE(build.ok());
    EXPECT_THAT(build.value().allowed, IsEmpty());
    std::vector<std::string> keys;
    for (const auto& [key, list] : build.value().denied) keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre("plugin:dialog|message", "plugin:window|close"));
}

TEST(PermissionTable, UnresolvableCapabilityIsAnError) {
    PermissionManifests cyclic = build_permission_manifests();
    // Appending core:default to the default set of core:event is what the "cyclic set" case
    // expects to make resolving core:default fail.
    cyclic.at("core:event").default_set->permissions.push_back("core:default");

    struct Case {
        const char* name;
        std::vector<std::string> windows;
        std::vector<std::string> permissions;
        PermissionManifests manifests;
        const char* error_part;
    };
    // Each error must contain the piece at fault: a window pattern ending in a lone backslash, a
    // permission that does not exist, a group that does not exist, an identifier without a prefix,
    // or the set that reaches itself.
    const Case cases[] = {
        {"bad pattern", {"main", "tab-\\"}, {"core:default"}, build_permission_manifests(),
         "tab-\\"},
        {"unknown permission", {"main"}, {"core:window:allow-fly"}, build_permission_manifests(),
         "core:window:allow-fly"},
        {"unknown group", {"main"}, {"shell:default"}, build_permission_manifests(),
         "shell:default"},
        {"bare reference", {"main"}, {"allow-close"}, build_permission_manifests(), "allow-close"},
        {"cyclic set", {"main"}, {"core:default"}, cyclic, "core:default"},
    };
    for (const Case& c : cases) {
        // Only windows and permissions change, so each failure comes from the part the case names.
        Capability capability = default_capability();
        capability.windows = c.windows;
        capability.permissions = c.permissions;
        const auto build = build_permission_table(capability, c.manifests);
        EXPECT_FALSE(build.ok()) << c.name;
        EXPECT_THAT(build.error(), HasSubstr(c.error_part)) << c.name;
    }
}

}  // namespace
}  // namespace orvane::permissions
