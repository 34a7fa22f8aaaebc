#pragma once
// The one value that start-up hands to the shell: everything the application carries built in.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "assets/asset_table.h"
#include "config/app/app_configuration.h"
#include "config/permissions/command_authority.h"

namespace orvane::config {

// Pixels, 4 bytes each (red, green, blue, alpha not premultiplied), rows from the top.
struct IconImage {
    std::span<const std::uint8_t> pixels;  // borrowed from constant data
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct ApplicationContext {
    AppConfiguration configuration;
    std::unique_ptr<assets::AssetTable> asset_table;
    std::optional<IconImage> default_window_icon;
    std::optional<std::vector<std::uint8_t>> app_icon;
    PackageIdentity package_identity;
    CommandAuthority command_authority;
    // The page-side API scripts: core, dialog service, notification service.
    std::optional<std::vector<std::string_view>> page_api_scripts;
};

// The asset table of the page packed into the executable.
assets::AssetTable embedded_asset_table();

// Builds the context from the built-in values and the given asset table. Throws only when a
// built-in constant fails to parse, which start-up reports as a failed construction.
ApplicationContext build_context(assets::AssetTable table);

}  // namespace orvane::config
