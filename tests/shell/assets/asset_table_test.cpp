/*
 * Tests how resolve_asset_path maps a request path to a key of the asset table, including its
 * fallback to "/index.html". Also tests that decompress_asset refuses bytes it cannot decompress.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "shell/assets/asset_table.h"

namespace {

using namespace orvane;

TEST(AssetTable, ServingRules) {
    // Only the keys matter here, so each asset is one byte.
    static const std::uint8_t NOTHING[] = {0};
    assets::AssetTable table;
    for (const char* path : {"/index.html", "/about.html", "/docs/index.html", "/assets/app.js"}) {
        table.assets.emplace(path, assets::Bytes(NOTHING, 1));
    }
    // An exact key wins. A path without an extension gets ".html". A directory gets "/index.html"
    // with or without a trailing slash. "", "/" and unknown paths fall back to "/index.html".
    const std::pair<const char*, const char*> cases[] = {
        {"/assets/app.js", "/assets/app.js"},  {"/about", "/about.html"},   {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},        {"/", "/index.html"},        {"/no/such/page", "/index.html"},
        {"/about.html", "/about.html"},        {"", "/index.html"},
    };
    for (const auto& [request, served] : cases) {
        EXPECT_EQ(assets::resolve_asset_path(table, request), std::optional<std::string>(served)) << request;
    }
    // Without "/index.html" there is nothing to fall back to, so an unknown path gives nullopt.
    table.assets.erase("/index.html");
    EXPECT_EQ(assets::resolve_asset_path(table, "/missing"), std::nullopt);
}

TEST(AssetTable, DamagedDataIsNotServed) {
    static const std::uint8_t GARBAGE[] = {0xff, 0xff, 0xff, 0x00, 0x13};
    // Undecodable bytes give nullopt rather than partial output.
    EXPECT_EQ(assets::decompress_asset(assets::Bytes(GARBAGE, sizeof GARBAGE)), std::nullopt);
}

}  // namespace
