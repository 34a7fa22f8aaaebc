/*
 * Checks the application context built from the embedded assets. Its window icon must match the
 * source icon file pixel for pixel. Its command authority must hold a fixed-size allow list and
 * nothing else, and it must carry three page scripts. A second test builds the context again from
 * another working folder with home and configuration variables redirected, and requires the same
 * values.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "native/src/app/application_context.h"

namespace {

using namespace orvane;

// The icon is 256 by 256 at four bytes per pixel: 256 × 256 × 4 = 262144 bytes, so each row of the
// embedded pixels is 1024 bytes.
TEST(ApplicationContext, BuiltInContent) {
    const app::ApplicationContext context = app::build_context(app::embedded_asset_table());
    EXPECT_FALSE(context.app_icon.has_value());
    ASSERT_TRUE(context.default_window_icon.has_value());
    EXPECT_EQ(context.default_window_icon->width, 256u);
    EXPECT_EQ(context.default_window_icon->height, 256u);
    ASSERT_EQ(context.default_window_icon->pixels.size(), 262144u);

    // The embedded pixels are the application icon's, top row first.
    GError* error = nullptr;
    // gdk-pixbuf decodes the source icon for comparison. Its rowstride may be larger than 1024, so
    // rows are compared one at a time at stride offsets rather than as one block.
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(ORVANE_SOURCE_DIR "/config/icons/icon.png", &error);
    ASSERT_NE(icon, nullptr);
    const int stride = gdk_pixbuf_get_rowstride(icon);
    const guchar* pixels = gdk_pixbuf_read_pixels(icon);
    for (int row = 0; row < 256; ++row) {
        // ASSERT stops at the first differing row and reports its index.
        ASSERT_EQ(std::memcmp(pixels + row * stride, context.default_window_icon->pixels.data() + row * 1024, 1024), 0)
            << "row " << row;
    }
    g_object_unref(icon);

    EXPECT_FALSE(context.command_authority.has_app_manifest());
    EXPECT_TRUE(context.command_authority.denied().empty());
    EXPECT_TRUE(context.command_authority.scopes().command_scopes.empty());
    EXPECT_TRUE(context.command_authority.scopes().global_scopes.empty());
    // The allowed count is a fixed number, so any change to the granted commands changes this
    // expectation.
    EXPECT_EQ(context.command_authority.allowed().size(), 117u);

    // Each script is recognised by a marker string it contains, which also fixes the order of the
    // three.
    ASSERT_TRUE(context.page_api_scripts.has_value());
    ASSERT_EQ(context.page_api_scripts->size(), 3u);
    EXPECT_NE((*context.page_api_scripts)[0].find("__SHELL__"), std::string_view::npos);
    EXPECT_NE((*context.page_api_scripts)[1].find("plugin:dialog|message"), std::string_view::npos);
    EXPECT_NE((*context.page_api_scripts)[2].find("plugin:notification|notify"), std::string_view::npos);
}

// The context's every value is a constant of the program: a run started elsewhere (another
// working folder, other home and configuration folders) builds the same one. The front-end folder
// stays the relative path it is, never resolved against the working folder.
TEST(ApplicationContext, SameValuesWhereverTheRunStarts) {
    const app::ApplicationContext first = app::build_context(app::embedded_asset_table());
    const std::filesystem::path started_in = std::filesystem::current_path();
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
    char elsewhere_template[] = "/tmp/orvane-context-XXXXXX";
    const std::filesystem::path elsewhere = mkdtemp(elsewhere_template);
    std::filesystem::current_path(elsewhere);
    // Both the home and XDG variables and APPDATA point at the new folder, so any lookup of a user
    // folder during the second build would land somewhere else.
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "APPDATA"}) {
        setenv(variable, elsewhere.c_str(), 1);
    }
    const app::ApplicationContext second = app::build_context(app::embedded_asset_table());
    // The original working folder is restored before the new folder is removed, so the process is
    // not left inside a deleted folder.
    std::filesystem::current_path(started_in);
    std::filesystem::remove(elsewhere);

    const config::AppConfiguration& a = first.configuration;
    const config::AppConfiguration& b = second.configuration;
    EXPECT_EQ(a.identifier, b.identifier);
    EXPECT_EQ(a.product_name, b.product_name);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.app.windows.front().title, b.app.windows.front().title);
    EXPECT_EQ(a.app.windows.front().url, b.app.windows.front().url);
    EXPECT_EQ(a.app.security.capabilities, b.app.security.capabilities);
    // dev_url is dereferenced without a check here; the other test asserts that it is present.
    EXPECT_EQ(a.build.dev_url->href(), b.build.dev_url->href());
    EXPECT_EQ(a.build.frontend_dist, b.build.frontend_dist);
    EXPECT_EQ(a.bundle.icon, b.bundle.icon);
    EXPECT_EQ(first.package_identity.version, second.package_identity.version);
    EXPECT_EQ(first.package_identity.build_package_name, second.package_identity.build_package_name);
    EXPECT_EQ(first.command_authority.manifests(), second.command_authority.manifests());
    EXPECT_EQ(first.command_authority.allowed(), second.command_authority.allowed());
    EXPECT_EQ(first.asset_table->assets.size(), second.asset_table->assets.size());
    // The page scripts are compared as whole optionals, so presence, count and text must all
    // match.
    EXPECT_EQ(first.page_api_scripts, second.page_api_scripts);
}

}  // namespace
