#include "config/app/app_configuration.h"

#include <stdexcept>

namespace orvane::config {

namespace {

// The page's development server, used only while the page is developed.
constexpr std::string_view DEV_SERVER_ADDRESS = "http://localhost:1420/";
constexpr std::string_view VERSION = "0.1.0";

WindowDefinition main_window() {
    WindowDefinition window;  // every option at the shell's default except the title and size
    window.title = "Orvane";
    window.width = 1024.0;
    window.height = 768.0;
    return window;
}

}  // namespace

AppConfiguration build_configuration() {
    AppConfiguration config;
    config.product_name = "Orvane";
    config.version = std::string(VERSION);
    config.identifier = "com.quillmoor.shell.tabs";

    config.app.windows = {main_window()};
    config.app.security.capabilities = {"default"};
    config.app.with_global_shell = true;

    const url::ParseResult dev_url = url::parse(DEV_SERVER_ADDRESS);
    if (!dev_url.ok()) throw std::runtime_error("the development-server address does not parse");
    config.build.dev_url = dev_url.value();
    config.build.frontend_dist = std::filesystem::path("../dist");

    config.bundle.active = true;
    config.bundle.targets = "all";
    config.bundle.icon = {"icons/icon.png", "icons/icon.ico"};
    return config;
}

PackageIdentity build_package_identity() {
    const auto version = semver::parse_semantic_version(VERSION);
    if (!version) throw std::runtime_error("the built-in version does not parse");
    return PackageIdentity{"Orvane", *version, "", "", "orvane-host"};
}

}  // namespace orvane::config
