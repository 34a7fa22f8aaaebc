/*
 * Builds the permission table for one capability. It first compiles the capability's window and
 * web view label patterns. A Resolver then expands each permission reference into the group and
 * permission it names, replacing sets by their members depth-first. Each allowed or denied command
 * of each resolved permission then gets an entry under its command key. The Resolver keeps the
 * chain of sets being expanded, which it uses to detect cycles, and holds the text of the first
 * failure, which the caller prefixes with the capability's identifier.
 */
#include "config/permissions/permission_table.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace orvane::permissions {

namespace {

// The group the permission was found in and a pointer into the manifests' map, valid only while
// those manifests live unchanged.
struct ResolvedPermission {
    std::string group;
    const Permission* permission;
};

// Replaces references by the permissions they name, following sets through every group.
class Resolver {
public:
    explicit Resolver(const PermissionManifests& manifests) : m_manifests(manifests) {}

    // False (with error() set) when a reference cannot be resolved.
    bool resolve(std::string_view reference, std::string_view context_group,
                 std::vector<ResolvedPermission>& out) {
        // A reference without a colon names something in the context group; rfind splits at the
        // last colon, so "a:b:c" gives group "a:b" and identifier "c". Top-level references get an
        // empty context group.
        std::string group(context_group);
        std::string_view identifier = reference;
        if (const std::size_t colon = reference.rfind(':'); colon != std::string_view::npos) {
            group = std::string(reference.substr(0, colon));
            identifier = reference.substr(colon + 1);
        }
        const auto manifest = m_manifests.find(group);
        if (manifest == m_manifests.end()) {
            return fail("unknown permission group in \"" + std::string(reference) + "\"");
        }
        const PermissionSet* set = nullptr;
        // "default" means the group's default set only when the group has one; otherwise it is
        // looked up like any other name.
        if (identifier == "default" && manifest->second.default_set) {
            set = &*manifest->second.default_set;
        } else if (const auto permission = manifest->second.permissions.find(std::string(identifier));
                   permission != manifest->second.permissions.end()) {
            // A permission is checked before sets, so it wins over a set of the same name.
            out.push_back({group, &permission->second});
            return true;
        } else if (const auto found = manifest->second.permission_sets.find(std::string(identifier));
                   found != manifest->second.permission_sets.end()) {
            set = &found->second;
        } else {
            return fail("unknown permission \"" + std::string(reference) + "\"");
        }
        // The set's name is qualified by its group, so sets of the same name in different groups
        // are not taken for a cycle. Bare member names then resolve inside that group.
        return resolve_set(group + ":" + std::string(identifier), group, *set, out);
    }

    const std::string& error() const { return m_error; }

private:
    bool resolve_set(std::string name, const std::string& group, const PermissionSet& set,
                     std::vector<ResolvedPermission>& out) {
        // Only the sets on the current chain count, so a set reached along two separate branches
        // is expanded twice and its permissions appear twice in out.
        if (std::find(m_open_sets.begin(), m_open_sets.end(), name) != m_open_sets.end()) {
            return fail("permission set \"" + name + "\" contains itself");
        }
        m_open_sets.push_back(std::move(name));
        for (const std::string& member : set.permissions) {
            if (!resolve(member, group, out)) {
                return false;
            }
        }
        m_open_sets.pop_back();
        return true;
    }

    bool fail(std::string error) {
        m_error = std::move(error);
        return false;
    }

    // Held by reference: the Resolver must not outlive the manifests.
    const PermissionManifests& m_manifests;
    std::vector<std::string> m_open_sets;  // sets being resolved, outermost first
    std::string m_error;
};

// Stops at the first text that fails to compile; error is written only then.
std::optional<std::vector<pattern::LabelPattern>> compile_all(const std::vector<std::string>& texts,
                                                     std::string& error) {
    std::vector<pattern::LabelPattern> patterns;
    for (const std::string& text : texts) {
        auto pattern = pattern::LabelPattern::compile(text);
        if (!pattern) {
            error = "label pattern \"" + text + "\" does not compile";
            return std::nullopt;
        }
        patterns.push_back(std::move(*pattern));
    }
    return patterns;
}

}  // namespace

Result<PermissionTable> build_permission_table(const Capability& capability, const PermissionManifests& manifests) {
    std::string error;
    auto windows = compile_all(capability.windows, error);
    auto webviews = compile_all(capability.webviews, error);
    // Both lists are compiled before the check, so when both fail, error holds the web view
    // message, which was written last.
    if (!windows || !webviews) return fail(error);

    Resolver resolver(manifests);
    std::vector<ResolvedPermission> resolved;
    // References resolve in order into one vector; the first failure aborts the whole table.
    for (const std::string& reference : capability.permissions) {
        if (!resolver.resolve(reference, "", resolved)) {
            return fail("capability \"" + capability.identifier + "\": " + resolver.error());
        }
    }

    PermissionTable table;
    if (capability.local) {
        // Every entry here carries LocalOrigin, the capability's compiled patterns and no scope. A
        // copy is stored under each command key.
        const PermissionEntry entry{LocalOrigin{}, *windows, *webviews, std::nullopt};
        for (const ResolvedPermission& item : resolved) {
            for (const std::string& command : item.permission->commands_allowed) {
                // operator[] creates the key's vector on first use, so a command named by several
                // permissions collects one entry per permission.
                table.allowed[command_key(item.group, command)].push_back(entry);
            }
            for (const std::string& command : item.permission->commands_denied) {
                table.denied[command_key(item.group, command)].push_back(entry);
            }
        }
    }
    return table;
}

}  // namespace orvane::permissions
