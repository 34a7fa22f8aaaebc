/*
 * Checks the asset table compiled into the application: exactly three compressed assets, and a
 * page that links its hashed script and stylesheet and mounts an app div. It also checks that the
 * single script hash equals the SHA-256 of the decompressed script, recomputed here with GLib and
 * written in the quoted 'sha256-' form.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "shell/assets/asset_table.h"
#include "native/src/app/application_context.h"

namespace {

using namespace orvane;

// When decompression fails, this records a failure and returns an empty string, so the later
// checks still run.
std::string text_of(const assets::AssetTable& table, const std::string& path) {
    auto bytes = assets::decompress_asset(table.assets.at(path));
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(EmbeddedAssetTable, ThreeAssetsAndTheScriptHash) {
    const assets::AssetTable table = app::embedded_asset_table();
    ASSERT_EQ(table.assets.size(), 3u);
    const std::string page = text_of(table, "/index.html");
    const std::string script = text_of(table, "/assets/index-Ck994hmb.js");
    EXPECT_FALSE(text_of(table, "/assets/index-HoR__LBL.css").empty());
    EXPECT_NE(page.find("src=\"/assets/index-Ck994hmb.js\""), std::string::npos);
    EXPECT_NE(page.find("href=\"/assets/index-HoR__LBL.css\""), std::string::npos);
    EXPECT_NE(page.find("<div id=\"app\"></div>"), std::string::npos);

    ASSERT_EQ(table.script_hashes.size(), 1u);
    const std::string& hash = table.script_hashes.front();
    // The opening quote and "sha256-" take 8 characters, the base64 of a 32-byte digest takes 44
    // and the closing quote 1, giving 53.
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

}  // namespace
