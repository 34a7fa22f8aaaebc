#pragma once

#include <string>
#include <vector>

namespace orvane::permissions {

// A grant of permissions to pages, by origin and by window and web view label patterns.
struct Capability {
    std::string identifier;
    bool local = false;                 // granted to pages served from the shell's own assets
    std::vector<std::string> windows;   // window label patterns
    std::vector<std::string> webviews;  // web view label patterns
    // References "group:identifier" to permissions or permission sets of the manifests.
    std::vector<std::string> permissions;
};

// The application's only capability, "default": the tab-strip page's grants.
Capability default_capability();

}  // namespace orvane::permissions
