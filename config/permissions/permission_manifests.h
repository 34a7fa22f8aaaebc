#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::permissions {

// A named permission of a command group: it allows or denies commands of that group.
struct Permission {
    std::string identifier;
    std::vector<std::string> commands_allowed;
    std::vector<std::string> commands_denied;
    std::optional<std::string> description;  // absent for every built-in permission

    bool operator==(const Permission&) const = default;
};

// A named list of permission references. A bare identifier names a permission (or set) of
// the same group; "group:identifier" names one of another group ("core:window:default").
// Identifiers hold no colon, so a reference splits at its last colon.
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;

    bool operator==(const PermissionSet&) const = default;
};

// The permissions of one group of built-in commands.
struct PermissionManifest {
    std::optional<PermissionSet> default_set;                // identifier "default"
    std::map<std::string, Permission> permissions;           // by identifier, byte order
    std::map<std::string, PermissionSet> permission_sets;    // other sets (none built in)

    bool operator==(const PermissionManifest&) const = default;
};

// Group key ("core:window", "dialog", ...) to that group's manifest, in byte order.
using PermissionManifests = std::map<std::string, PermissionManifest>;

// The manifests of the shell's twelve command groups.
PermissionManifests build_permission_manifests();

// The page-call key of a group's command: "plugin:", the group without a leading "core:",
// "|" and the command ("core:window" + "set_focus" -> "plugin:window|set_focus").
std::string command_key(std::string_view group, std::string_view command);

}  // namespace orvane::permissions
