#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "config/app/application_context.h"

namespace {

using namespace orvane;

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
    // Everything else at the shell's defaults.
    config::WindowDefinition defaults;
    defaults.title = w.title;
    defaults.width = w.width;
    defaults.height = w.height;
    EXPECT_TRUE(w.resizable && w.decorations && w.focus && w.visible && w.closable && w.create);
    EXPECT_FALSE(w.center || w.maximized || w.fullscreen || w.always_on_top || w.skip_taskbar || w.transparent);
    EXPECT_FALSE(w.position.has_value());
    EXPECT_EQ(w.devtools, defaults.devtools);

    EXPECT_FALSE(c.app.security.csp.has_value());
    EXPECT_FALSE(c.app.security.asset_protocol.enable);
    EXPECT_TRUE(c.app.security.asset_protocol.scope.empty());
    EXPECT_EQ(c.app.security.capabilities, std::vector<std::string>{"default"});
    EXPECT_TRUE(c.app.with_global_shell);
    EXPECT_FALSE(c.app.enable_gtk_app_id);
    EXPECT_FALSE(c.app.tray_icon.has_value());
    ASSERT_TRUE(c.build.dev_url.has_value());
    EXPECT_EQ(c.build.dev_url->hostname(), "localhost");
    EXPECT_EQ(c.build.frontend_dist, std::filesystem::path("../dist"));
    EXPECT_TRUE(c.bundle.active);
    EXPECT_EQ(c.bundle.icon, (std::vector<std::string>{"icons/icon.png", "icons/icon.ico"}));
    EXPECT_TRUE(c.plugins.empty());
}

TEST(PackageIdentity, VersionIsParsed) {
    const config::PackageIdentity p = config::build_package_identity();
    EXPECT_EQ(p.name, "Orvane");
    EXPECT_EQ(p.version, (SemanticVersion{0, 1, 0, {}, {}}));
    EXPECT_EQ(p.authors, "");
    EXPECT_EQ(p.description, "");
    EXPECT_FALSE(p.build_package_name.empty());
}

TEST(ApplicationContext, BuiltInContent) {
    const config::ApplicationContext context = config::build_context(config::embedded_asset_table());
    EXPECT_FALSE(context.app_icon.has_value());
    ASSERT_TRUE(context.default_window_icon.has_value());
    EXPECT_EQ(context.default_window_icon->width, 256u);
    EXPECT_EQ(context.default_window_icon->height, 256u);
    ASSERT_EQ(context.default_window_icon->pixels.size(), 262144u);

    // The embedded pixels are the application icon's, top row first.
    GError* error = nullptr;
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(ORVANE_SOURCE_DIR "/config/icons/icon.png", &error);
    ASSERT_NE(icon, nullptr);
    const int stride = gdk_pixbuf_get_rowstride(icon);
    const guchar* pixels = gdk_pixbuf_read_pixels(icon);
    for (int row = 0; row < 256; ++row) {
        ASSERT_EQ(std::memcmp(pixels + row * stride, context.default_window_icon->pixels.data() + row * 1024, 1024), 0)
            << "row " << row;
    }
    g_object_unref(icon);

    EXPECT_FALSE(context.command_authority.has_app_manifest());
    EXPECT_TRUE(context.command_authority.denied().empty());
    EXPECT_TRUE(context.command_authority.scopes().command_scopes.empty());
    EXPECT_TRUE(context.command_authority.scopes().global_scopes.empty());
    EXPECT_EQ(context.command_authority.allowed().size(), 117u);

    ASSERT_TRUE(context.page_api_scripts.has_value());
    ASSERT_EQ(context.page_api_scripts->size(), 3u);
    EXPECT_NE((*context.page_api_scripts)[0].find("__SHELL__"), std::string_view::npos);
    EXPECT_NE((*context.page_api_scripts)[1].find("plugin:dialog|message"), std::string_view::npos);
    EXPECT_NE((*context.page_api_scripts)[2].find("plugin:notification|notify"), std::string_view::npos);
}

TEST(ApplicationContext, SameValuesWhateverTheEnvironment) {
    const config::ApplicationContext first = config::build_context(config::embedded_asset_table());
    setenv("APPDATA", "/tmp/elsewhere", 1);
    setenv("XDG_CONFIG_HOME", "/tmp/elsewhere", 1);
    const config::ApplicationContext second = config::build_context(config::embedded_asset_table());
    EXPECT_EQ(first.configuration.identifier, second.configuration.identifier);
    EXPECT_EQ(first.configuration.app.windows.front().title, second.configuration.app.windows.front().title);
    EXPECT_EQ(first.package_identity.version, second.package_identity.version);
    EXPECT_EQ(first.command_authority.manifests(), second.command_authority.manifests());
    EXPECT_EQ(first.asset_table->assets.size(), second.asset_table->assets.size());
}

}  // namespace
