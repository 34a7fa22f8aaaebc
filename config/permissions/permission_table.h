#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/permissions/capability.h"
#include "config/permissions/permission_manifests.h"
#include "lib/pattern/label_pattern.h"
#include "lib/result/result.h"

namespace orvane::permissions {

// A page served from the shell's own asset address.
struct LocalOrigin {
    bool operator==(const LocalOrigin&) const = default;
};

// Any other page, whose whole address must match the pattern.
struct RemoteOrigin {
    pattern::LabelPattern address;
    bool operator==(const RemoteOrigin&) const = default;
};

using EntryOrigin = std::variant<LocalOrigin, RemoteOrigin>;

using ScopeId = std::uint64_t;

// Values a command consults to narrow what a grant lets it do.
struct ScopeData {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
    bool operator==(const ScopeData&) const = default;
};

// One grant (or denial) of a command to the pages it names.
struct PermissionEntry {
    EntryOrigin origin;
    std::vector<pattern::LabelPattern> windows;   // matched against the hosting window's label
    std::vector<pattern::LabelPattern> webviews;  // matched against the calling web view's label
    std::optional<ScopeId> scope;        // into PermissionTable::command_scopes

    bool operator==(const PermissionEntry&) const = default;
};

// Command key ("plugin:window|set_focus") to the entries that name it, in byte order of keys.
using PermissionMap = std::map<std::string, std::vector<PermissionEntry>>;

struct PermissionTable {
    PermissionMap allowed;
    PermissionMap denied;
    std::map<ScopeId, ScopeData> command_scopes;
    std::map<std::string, ScopeData> global_scopes;  // by service name
};

// Resolves the capability's permissions (permission sets replaced by their members,
// recursively) against the manifests: one entry per pair of a permission and a command it
// names, each with the capability's origin and compiled label patterns and no scope. Fails on
// a reference that names no permission, a cyclic set, or a label pattern that does not compile.
Result<PermissionTable> build_permission_table(const Capability& capability, const PermissionManifests& manifests);

}  // namespace orvane::permissions
