/*
 * Checks the values returned by build_configuration and build_package_identity: identity, the
 * single main window and its flags, security settings, build paths, bundle icons and plugins.
 * Window flags are paired with their names in two tables, one expected on and one expected off, so
 * a failing check names the option.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/app/app_configuration.h"

namespace {

using namespace orvane;

// The optional values checked with has_value (schema, main binary name, position and size limits,
// devtools, CSP, tray icon) must be absent, so giving any of them a default value fails this test.
TEST(Configuration, IdentityWindowAndSecurity) {
    const config::AppConfiguration c = config::build_configuration();
    EXPECT_EQ(c.product_name, "Orvane");
    EXPECT_EQ(c.version, "0.1.0");
    EXPECT_EQ(c.identifier, "com.quillmoor.shell.tabs");
    EXPECT_FALSE(c.schema.has_value());
    EXPECT_FALSE(c.main_binary_name.has_value());
    ASSERT_EQ(c.app.windows.size(), 1u);
    const config::WindowDefinition& w = c.app.windows.front();
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Orvane");
    EXPECT_EQ(w.width, 1024.0);
    EXPECT_EQ(w.height, 768.0);
    EXPECT_FALSE(w.position.has_value() || w.min_size.has_value() || w.max_size.has_value());
    EXPECT_FALSE(w.devtools.has_value()) << "developer tools are left to the shell";
    // Name and value pairs let one loop check many flags while the message names the one that
    // differs.
    const std::pair<const char*, bool> on[] = {
        {"create", w.create},         {"resizable", w.resizable},     {"maximizable", w.maximizable},
        {"minimizable", w.minimizable}, {"closable", w.closable},     {"focus", w.focus},
        {"focusable", w.focusable},   {"visible", w.visible},         {"decorations", w.decorations},
        {"shadow", w.shadow},         {"drag_drop_enabled", w.drag_drop_enabled},
    };
    for (const auto& [option, value] : on) {
        EXPECT_TRUE(value) << option;
    }
    const std::pair<const char*, bool> off[] = {
        {"center", w.center},
        {"fullscreen", w.fullscreen},
        {"maximized", w.maximized},
        {"transparent", w.transparent},
        {"always_on_top", w.always_on_top},
        {"always_on_bottom", w.always_on_bottom},
        {"skip_taskbar", w.skip_taskbar},
        {"content_protected", w.content_protected},
        {"visible_on_all_workspaces", w.visible_on_all_workspaces},
    };
    for (const auto& [option, value] : off) {
        EXPECT_FALSE(value) << option;
    }

    EXPECT_FALSE(c.app.security.csp.has_value());
    EXPECT_FALSE(c.app.security.asset_protocol.enable);
    EXPECT_TRUE(c.app.security.asset_protocol.scope.empty());
    EXPECT_EQ(c.app.security.capabilities, std::vector<std::string>{"default"});
    EXPECT_TRUE(c.app.with_global_shell);
    EXPECT_FALSE(c.app.enable_gtk_app_id);
    EXPECT_FALSE(c.app.tray_icon.has_value());
    // ASSERT stops the test if dev_url is absent, before it is dereferenced for its hostname.
    ASSERT_TRUE(c.build.dev_url.has_value());
    EXPECT_EQ(c.build.dev_url->hostname(), "localhost");
    // frontend_dist is compared as the relative path it is, with no resolution against any folder.
    EXPECT_EQ(c.build.frontend_dist, std::filesystem::path("../dist"));
    EXPECT_TRUE(c.bundle.active);
    EXPECT_EQ(c.bundle.icon, (std::vector<std::string>{"icons/icon.png", "icons/icon.ico"}));
    EXPECT_TRUE(c.plugins.empty());
}

// The version must parse into major 0, minor 1, patch 0, with the two trailing parts empty. The
// build package name is only required to be non-empty; its value is not fixed here.
TEST(PackageIdentity, VersionIsParsed) {
    const config::PackageIdentity p = config::build_package_identity();
    EXPECT_EQ(p.name, "Orvane");
    EXPECT_EQ(p.version, (semver::SemanticVersion{0, 1, 0, {}, {}}));
    EXPECT_EQ(p.authors, "");
    EXPECT_EQ(p.description, "");
    EXPECT_FALSE(p.build_package_name.empty());
}

}  // namespace
