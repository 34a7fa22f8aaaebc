#pragma once
// The application's built-in configuration: identity, the main window, security settings,
// build and bundle settings. Every value is a constant of the program; nothing is read from a
// file, the environment or the command line.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/semver/semver.h"
#include "lib/url/url.h"

namespace orvane::config {

struct LogicalPosition {
    double x = 0;
    double y = 0;
};

struct LogicalSize {
    double width = 0;
    double height = 0;
};

// One window as the shell creates it. Members hold the shell's defaults unless set.
struct WindowDefinition {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::string title = "Orvane";
    double width = 800;
    double height = 600;
    std::optional<LogicalPosition> position;
    bool center = false;
    std::optional<LogicalSize> min_size;
    std::optional<LogicalSize> max_size;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool focus = true;
    bool focusable = true;
    bool visible = true;
    bool decorations = true;
    bool shadow = true;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool skip_taskbar = false;
    bool content_protected = false;
    bool visible_on_all_workspaces = false;
    bool drag_drop_enabled = true;
    std::optional<bool> devtools;
};

struct AssetProtocolSettings {
    std::vector<std::string> scope;
    bool enable = false;
};

enum class IsolationPattern { None };

struct SecuritySettings {
    std::optional<std::string> csp;
    std::optional<std::string> dev_csp;
    bool freeze_prototype = false;
    bool dangerous_disable_asset_csp_modification = false;
    AssetProtocolSettings asset_protocol;
    IsolationPattern pattern = IsolationPattern::None;
    std::vector<std::string> capabilities;
    std::optional<std::map<std::string, std::string>> headers;
};

struct AppSection {
    std::vector<WindowDefinition> windows;
    SecuritySettings security;
    std::optional<nlohmann::json> tray_icon;
    bool macos_private_api = false;
    bool with_global_shell = false;
    bool enable_gtk_app_id = false;
};

struct BuildSettings {
    std::optional<url::Url> dev_url;
    std::optional<std::filesystem::path> frontend_dist;
    std::optional<std::string> before_dev_command;
    std::optional<std::string> before_build_command;
    std::vector<std::string> features;
    bool remove_unused_commands = false;
};

struct BundleSettings {
    bool active = false;
    std::string targets = "all";
    std::vector<std::string> icon;
};

struct AppConfiguration {
    std::optional<std::string> schema;
    std::optional<std::string> product_name;
    std::optional<std::string> main_binary_name;
    std::optional<std::string> version;
    std::string identifier;
    AppSection app;
    BuildSettings build;
    BundleSettings bundle;
    std::map<std::string, nlohmann::json> plugins;
};

struct PackageIdentity {
    std::string name;
    semver::SemanticVersion version;
    std::string authors;
    std::string description;
    std::string build_package_name;
};

// The built-in values. Both are pure: every call gives the same result.
AppConfiguration build_configuration();
PackageIdentity build_package_identity();

}  // namespace orvane::config
