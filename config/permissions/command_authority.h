#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/permissions/permission_manifests.h"
#include "config/permissions/permission_table.h"

namespace orvane::permissions {

// Scope data of the permission table, with room for values already worked out.
struct ScopeStore {
    std::map<ScopeId, ScopeData> command_scopes;
    std::map<std::string, ScopeData> global_scopes;
    std::map<ScopeId, ScopeData> command_cache;
    std::map<std::string, ScopeData> global_cache;
};

// Where a page call comes from: a local page (the shell's own assets) or a remote page.
struct CallOrigin {
    bool local = true;
    std::string address;  // the remote page's address

    static CallOrigin local_page() { return {true, {}}; }
    static CallOrigin remote_page(std::string address) { return {false, std::move(address)}; }
};

enum class CommandVerdict {
    NotPluginCommand,  // an application command: the application's dispatcher decides
    Allowed,
    Refused,
};

struct CommandCheck {
    CommandVerdict verdict = CommandVerdict::Refused;
    // Allowed: the granting entries, in table order; they live as long as the authority.
    std::vector<const PermissionEntry*> entries;
    // Refused: "Command <name> not allowed by ACL".
    std::string refusal;
};

// Decides every page call of the shell's built-in commands ("plugin:..." names).
class CommandAuthority {
public:
    CommandAuthority(PermissionManifests manifests, PermissionTable table, bool has_app_manifest);

    CommandCheck check(std::string_view command, std::string_view window_label,
                       std::string_view webview_label, const CallOrigin& origin) const;

    const PermissionManifests& manifests() const { return m_manifests; }
    const PermissionMap& allowed() const { return m_allowed; }
    const PermissionMap& denied() const { return m_denied; }
    const ScopeStore& scopes() const { return m_scopes; }
    // Whether the application declared permissions for its own commands.
    bool has_app_manifest() const { return m_has_app_manifest; }

private:
    PermissionManifests m_manifests;
    PermissionMap m_allowed;
    PermissionMap m_denied;
    ScopeStore m_scopes;
    bool m_has_app_manifest;
};

}  // namespace orvane::permissions
