/*
 * Checks the asset table built into the application: its three embedded files and their contents,
 * the hash of its page script, the file each request path is served from, and that damaged
 * compressed data is refused.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "assets/asset_table.h"
#include "config/app/application_context.h"

namespace {

using namespace orvane;

// An absent path throws through at(), and an asset that fails to decompress gives an empty string
// after the failed expectation, so the caller's own checks still run.
std::string text_of(const assets::AssetTable& table, const std::string& path) {
    auto bytes = assets::decompress_asset(table.assets.at(path));
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(AssetTable, ThreeAssetsAndTheScriptHash) {
    const assets::AssetTable table = config::embedded_asset_table();
    ASSERT_EQ(table.assets.size(), 3u);
    const std::string page = text_of(table, "/index.html");
    const std::string script = text_of(table, "/assets/index-Ck994hmb.js");
    EXPECT_FALSE(text_of(table, "/assets/index-HoR__LBL.css").empty());
    EXPECT_NE(page.find("src=\"/assets/index-Ck994hmb.js\""), std::string::npos);
    EXPECT_NE(page.find("href=\"/assets/index-HoR__LBL.css\""), std::string::npos);
    EXPECT_NE(page.find("<div id=\"app\"></div>"), std::string::npos);

    ASSERT_EQ(table.script_hashes.size(), 1u);
    const std::string& hash = table.script_hashes.front();
    // The prefix "'sha256-" is 8 characters, the 32-byte digest is 44 in base64 with padding, and
    // the closing quote makes 53.
    EXPECT_EQ(hash.size(), 53u);
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()), static_cast<gssize>(script.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, length);
    EXPECT_EQ(hash, std::string("'sha256-") + base64 + "'");
    g_free(base64);
    EXPECT_TRUE(table.page_script_hashes.empty());
}

TEST(AssetTable, ServingRules) {
    // One byte per asset is enough, since only a path's presence in the table matters to
    // resolve_asset_path here.
    static const std::uint8_t NOTHING[] = {0};
    assets::AssetTable table;
    for (const char* path : {"/index.html", "/about.html", "/docs/index.html", "/assets/app.js"}) {
        table.assets.emplace(path, assets::Bytes(NOTHING, 1));
    }
    // As the cases expect, an existing path is served as is, an extensionless one as ".html" or
    // "/index.html", and an unknown or empty one falls back to "/index.html".
    const std::pair<const char*, const char*> cases[] = {
        {"/assets/app.js", "/assets/app.js"},  {"/about", "/about.html"},   {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},        {"/", "/index.html"},        {"/no/such/page", "/index.html"},
        {"/about.html", "/about.html"},        {"", "/index.html"},
    };
    for (const auto& [request, served] : cases) {
        EXPECT_EQ(assets::resolve_asset_path(table, request), std::optional<std::string>(served)) << request;
    }
    // With "/index.html" gone there is no fallback left, so an unknown path resolves to no asset
    // at all.
    table.assets.erase("/index.html");
    EXPECT_EQ(assets::resolve_asset_path(table, "/missing"), std::nullopt);
}

TEST(AssetTable, DamagedDataIsNotServed) {
    static const std::uint8_t GARBAGE[] = {0xff, 0xff, 0xff, 0x00, 0x13};
    EXPECT_EQ(assets::decompress_asset(assets::Bytes(GARBAGE, sizeof GARBAGE)), std::nullopt);
}

}  // namespace
