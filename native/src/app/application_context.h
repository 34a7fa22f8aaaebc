#pragma once
// The one value that start-up builds from everything the application carries built in, and from
// which it gives the shell its inputs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/assets/asset_table.h"
#include "config/app/app_configuration.h"
#include "config/permissions/command_authority.h"
#include "shell/core/shell.h"

namespace orvane::app {

struct ApplicationContext {
    config::AppConfiguration configuration;
    std::unique_ptr<assets::AssetTable> asset_table;
    std::optional<shell::IconImage> default_window_icon;
    std::optional<std::vector<std::uint8_t>> app_icon;
    config::PackageIdentity package_identity;
    permissions::CommandAuthority command_authority;
    // The page-side API scripts: core, dialog service, notification service.
    std::optional<std::vector<std::string_view>> page_api_scripts;
};

// The asset table of the page packed into the executable.
assets::AssetTable embedded_asset_table();

// Builds the context from the built-in values and the given asset table. Throws only when a
// built-in constant fails to parse, which start-up reports as a failed construction.
ApplicationContext build_context(assets::AssetTable table);

}  // namespace orvane::app
