#include "config/permissions/command_authority.h"

#include <algorithm>
#include <utility>

namespace orvane::permissions {

namespace {

constexpr std::string_view PLUGIN_PREFIX = "plugin:";

bool origin_fits(const EntryOrigin& entry_origin, const CallOrigin& call) {
    if (std::holds_alternative<LocalOrigin>(entry_origin)) {
        return call.local;
    }
    return !call.local && std::get<RemoteOrigin>(entry_origin).address.matches(call.address);
}

bool any_matches(const std::vector<pattern::LabelPattern>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [label](const pattern::LabelPattern& pattern) { return pattern.matches(label); });
}

// Web view patterns are tested only against the web view's label, window patterns only
// against the hosting window's label.
bool entry_fits(const PermissionEntry& entry, std::string_view window_label,
                std::string_view webview_label, const CallOrigin& origin) {
    return origin_fits(entry.origin, origin) &&
           (any_matches(entry.webviews, webview_label) || any_matches(entry.windows, window_label));
}

std::vector<const PermissionEntry*> fitting_entries(const PermissionMap& map, const std::string& key,
                                                    std::string_view window_label,
                                                    std::string_view webview_label,
                                                    const CallOrigin& origin) {
    std::vector<const PermissionEntry*> fitting;
    const auto found = map.find(key);
    if (found == map.end()) {
        return fitting;
    }
    for (const PermissionEntry& entry : found->second) {
        if (entry_fits(entry, window_label, webview_label, origin)) {
            fitting.push_back(&entry);
        }
    }
    return fitting;
}

}  // namespace

CommandAuthority::CommandAuthority(PermissionManifests manifests, PermissionTable table,
                                   bool has_app_manifest)
    : m_manifests(std::move(manifests)),
      m_allowed(std::move(table.allowed)),
      m_denied(std::move(table.denied)),
      m_scopes{std::move(table.command_scopes), std::move(table.global_scopes), {}, {}},
      m_has_app_manifest(has_app_manifest) {}

CommandCheck CommandAuthority::check(std::string_view command, std::string_view window_label,
                                     std::string_view webview_label,
                                     const CallOrigin& origin) const {
    CommandCheck result;
    if (!command.starts_with(PLUGIN_PREFIX)) {
        result.verdict = CommandVerdict::NotPluginCommand;
        return result;
    }
    const std::string key(command);
    if (fitting_entries(m_denied, key, window_label, webview_label, origin).empty()) {
        result.entries = fitting_entries(m_allowed, key, window_label, webview_label, origin);
    }
    if (result.entries.empty()) {
        result.verdict = CommandVerdict::Refused;
        result.refusal = "Command " + key + " not allowed by ACL";
    } else {
        result.verdict = CommandVerdict::Allowed;
    }
    return result;
}

}  // namespace orvane::permissions
