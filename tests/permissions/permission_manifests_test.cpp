/*
 * Tests the built-in permission manifests, a map from group name to manifest that iterates in key
 * order. Each group keys its permissions by identifier, and each permission names one command as
 * allow-<command> or deny-<command>, with underscores turned into dashes. Each group has one
 * default set and no other sets. The tests pin the group list, the counts, the naming rule with
 * dialog's four aliases, the identifier order, the default sets, the command names groups share,
 * and how command_key builds a plugin command key.
 */
#include "config/permissions/permission_manifests.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane::permissions {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Contains;

// Built once on first use and shared by every test.
const PermissionManifests& manifests() {
    static const PermissionManifests built = build_permission_manifests();
    return built;
}

// at() throws if the group or identifier is missing, which fails the calling test.
const Permission& permission(const std::string& group, const std::string& identifier) {
    return manifests().at(group).permissions.at(identifier);
}

TEST(PermissionManifests, GroupsIterateInKeyOrder) {
    std::vector<std::string> keys;
    for (const auto& [key, manifest] : manifests()) {
        keys.push_back(key);
    }
    // Key order puts "core" before "core:app", because a prefix sorts first.
    EXPECT_THAT(keys, ElementsAre("core", "core:app", "core:event", "core:image", "core:menu",
                                  "core:path", "core:resources", "core:tray", "core:webview",
                                  "core:window", "dialog", "notification"));
}

TEST(PermissionManifests, HoldThreeHundredSixtyPermissionsForOneHundredSeventyEightCommands) {
    std::size_t permissions = 0;
    std::set<std::pair<std::string, std::string>> commands;
    for (const auto& [group, manifest] : manifests()) {
        for (const auto& [identifier, p] : manifest.permissions) {
            ++permissions;
            for (const auto& c : p.commands_allowed) commands.emplace(group, c);
            for (const auto& c : p.commands_denied) commands.emplace(group, c);
        }
    }
    // Every command has one allow- and one deny- permission, plus dialog's four aliases: 178 × 2 +
    // 4 = 360. Commands are counted as group and name pairs, since some names occur in several
    // groups.
    EXPECT_EQ(permissions, 360u);
    EXPECT_EQ(commands.size(), 178u);
}

// Every permission names one command in one of its two lists, carries no description, and
// (outside the dialog's ask and confirm) is named after that command.
TEST(PermissionManifests, EveryPermissionNamesOneCommand) {
    const std::set<std::string> dialog_aliases = {"allow-ask", "allow-confirm", "deny-ask",
                                                  "deny-confirm"};
    for (const auto& [group, manifest] : manifests()) {
        for (const auto& [identifier, p] : manifest.permissions) {
            SCOPED_TRACE(group + " " + identifier);
            EXPECT_EQ(p.identifier, identifier);
            EXPECT_FALSE(p.description);
            const bool allow = identifier.starts_with("allow-");
            ASSERT_TRUE(allow || identifier.starts_with("deny-"));
            const auto& named = allow ? p.commands_allowed : p.commands_denied;
            const auto& other = allow ? p.commands_denied : p.commands_allowed;
            ASSERT_EQ(named.size(), 1u);
            EXPECT_THAT(other, IsEmpty());
            // ask and confirm are aliases; all four of these permissions name the dialog's message
            // command.
            if (group == "dialog" && dialog_aliases.contains(identifier)) {
                EXPECT_EQ(named[0], "message");
                continue;
            }
            std::string dashed = named[0];
            // Underscores become dashes, so set_focus gives allow-set-focus and deny-set-focus.
            for (char& ch : dashed) ch = ch == '_' ? '-' : ch;
            EXPECT_EQ(identifier, (allow ? "allow-" : "deny-") + dashed);
        }
    }
}

TEST(PermissionManifests, RuleExamples) {
    struct Case {
        const char* group;
        const char* identifier;
        std::vector<std::string> allowed;
        std::vector<std::string> denied;
    };
    const Case cases[] = {
        {"core:window", "allow-set-focus", {"set_focus"}, {}},
        {"core:window", "deny-set-focus", {}, {"set_focus"}},
        {"core:app", "allow-shell-version", {"shell_version"}, {}},
        {"core:app", "deny-shell-version", {}, {"shell_version"}},
        {"core:menu", "allow-set-as-windows-menu-for-nsapp", {"set_as_windows_menu_for_nsapp"}, {}},
        {"notification", "deny-is-permission-granted", {}, {"is_permission_granted"}},
        {"dialog", "allow-ask", {"message"}, {}},
        {"dialog", "allow-confirm", {"message"}, {}},
        {"dialog", "allow-message", {"message"}, {}},
        {"dialog", "deny-ask", {}, {"message"}},
        {"dialog", "deny-confirm", {}, {"message"}},
        {"dialog", "deny-message", {}, {"message"}},
    };
    for (const Case& c : cases) {
        const Permission& p = permission(c.group, c.identifier);
        EXPECT_EQ(p.commands_allowed, c.allowed) << c.group << " " << c.identifier;
        EXPECT_EQ(p.commands_denied, c.denied) << c.group << " " << c.identifier;
    }
}

TEST(PermissionManifests, DialogHoldsTenPermissionsInByteOrder) {
    std::vector<std::string> identifiers;
    for (const auto& [identifier, p] : manifests().at("dialog").permissions) {
        identifiers.push_back(identifier);
    }
    // Byte order puts every allow- identifier before every deny- identifier, since 'a' sorts
    // before 'd'.
    EXPECT_THAT(identifiers, ElementsAre("allow-ask", "allow-confirm", "allow-message", "allow-open",
                                         "allow-save", "deny-ask", "deny-confirm", "deny-message",
                                         "deny-open", "deny-save"));
}

TEST(PermissionManifests, EveryAllowComesBeforeEveryDeny) {
    for (const auto& [group, manifest] : manifests()) {
        bool seen_deny = false;
        for (const auto& [identifier, p] : manifest.permissions) {
            // Once a group has shown a deny- identifier, any later allow- identifier fails the
            // test.
            seen_deny = seen_deny || identifier.starts_with("deny-");
            EXPECT_FALSE(seen_deny && identifier.starts_with("allow-")) << group << " " << identifier;
        }
    }
}

TEST(PermissionManifests, DefaultSets) {
    for (const auto& [group, manifest] : manifests()) {
        ASSERT_TRUE(manifest.default_set) << group;
        EXPECT_EQ(manifest.default_set->identifier, "default");
        EXPECT_EQ(manifest.default_set->description, "");
        EXPECT_THAT(manifest.permission_sets, IsEmpty()) << group;
    }

    const PermissionManifest& core = manifests().at("core");
    EXPECT_THAT(core.permissions, IsEmpty());
    // core has no permissions of its own. Its default set lists the other groups' default sets in
    // this fixed, unsorted order.
    EXPECT_THAT(core.default_set->permissions,
                ElementsAre("core:path:default", "core:event:default", "core:window:default",
                            "core:webview:default", "core:app:default", "core:image:default",
                            "core:resources:default", "core:menu:default", "core:tray:default"));

    // dialog's default set lists message, save and open in that order, leaving out the ask and
    // confirm aliases.
    EXPECT_THAT(manifests().at("dialog").default_set->permissions,
                ElementsAre("allow-message", "allow-save", "allow-open"));
    EXPECT_THAT(manifests().at("core:webview").default_set->permissions,
                ElementsAre("allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                            "allow-internal-toggle-devtools"));

    // Whether a group's default set holds every allow- permission of the group.
    const std::map<std::string, bool> holds_every_allow = {
        {"core:app", false},  {"core:event", true},     {"core:image", true},
        {"core:menu", true},  {"core:path", true},      {"core:resources", true},
        {"core:tray", true},  {"core:webview", false},  {"core:window", false},
        {"dialog", false},    {"notification", true},
    };
    // For each listed group, every default-set member must be a permission of the group, and
    // holds_all records whether every allow- identifier is in the set. core is not listed, since
    // it has no permissions.
    for (const auto& [group, expected] : holds_every_allow) {
        const PermissionManifest& manifest = manifests().at(group);
        const std::set<std::string> members(manifest.default_set->permissions.begin(),
                                            manifest.default_set->permissions.end());
        bool holds_all = true;
        for (const auto& [identifier, p] : manifest.permissions) {
            if (identifier.starts_with("allow-")) {
                holds_all = holds_all && members.contains(identifier);
            }
        }
        for (const std::string& member : members) {
            EXPECT_TRUE(manifest.permissions.contains(member)) << group << " " << member;
        }
        EXPECT_EQ(holds_all, expected) << group;
    }
    EXPECT_THAT(manifests().at("dialog").default_set->permissions, Not(Contains("allow-ask")));
    EXPECT_THAT(manifests().at("dialog").default_set->permissions, Not(Contains("allow-confirm")));
}

TEST(PermissionManifests, EightCommandNamesAreSharedBetweenGroups) {
    std::map<std::string, std::set<std::string>> groups_of;
    for (const auto& [group, manifest] : manifests()) {
        for (const auto& [identifier, p] : manifest.permissions) {
            // Only the allowed lists are scanned to find which groups grant each command name.
            for (const auto& c : p.commands_allowed) groups_of[c].insert(group);
        }
    }
    std::map<std::string, std::set<std::string>> shared;
    for (const auto& [command, groups] : groups_of) {
        // A name granted by more than one group is kept along with all its groups; exactly these 8
        // names are expected.
        if (groups.size() > 1) shared.emplace(command, groups);
    }
    const std::map<std::string, std::set<std::string>> expected = {
        {"new", {"core:image", "core:menu", "core:tray"}},
        {"set_icon", {"core:menu", "core:tray", "core:window"}},
        {"close", {"core:resources", "core:window"}},
        {"is_enabled", {"core:menu", "core:window"}},
        {"set_enabled", {"core:menu", "core:window"}},
        {"set_title", {"core:tray", "core:window"}},
        {"show", {"core:window", "notification"}},
        {"register_listener", {"core:app", "notification"}},
    };
    EXPECT_EQ(shared, expected);
}

TEST(PermissionManifests, CommandKeys) {
    // Groups starting with core: drop that prefix, so core:window and set_focus give
    // plugin:window|set_focus, while notification is used whole.
    EXPECT_EQ(command_key("core:window", "set_focus"), "plugin:window|set_focus");
    EXPECT_EQ(command_key("core:app", "register_listener"), "plugin:app|register_listener");
    EXPECT_EQ(command_key("notification", "register_listener"),
              "plugin:notification|register_listener");
    EXPECT_EQ(command_key("dialog", "message"), "plugin:dialog|message");
}

}  // namespace
}  // namespace orvane::permissions
