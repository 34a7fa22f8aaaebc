#include "native/src/app/application_context.h"

#include <stdexcept>

#include "config/embedded/embedded_assets.h"
#include "shell/core/page_scripts.h"

namespace orvane::app {

assets::AssetTable embedded_asset_table() {
    assets::AssetTable table;
    for (const auto& asset : embedded::ASSETS) {
        table.assets.emplace(asset.path, assets::Bytes(asset.brotli_data, asset.size));
    }
    table.script_hashes = {embedded::SCRIPT_HASH};
    return table;
}

ApplicationContext build_context(assets::AssetTable table) {
    config::AppConfiguration configuration = config::build_configuration();
    auto asset_table = std::make_unique<assets::AssetTable>(std::move(table));
    config::PackageIdentity identity = config::build_package_identity();
    permissions::PermissionManifests manifests = permissions::build_permission_manifests();
    Result<permissions::PermissionTable> permission_table =
        permissions::build_permission_table(permissions::default_capability(), manifests);
    if (!permission_table) throw std::runtime_error("the permission table failed: " + permission_table.error());
    const bool has_app_manifest = false;
    permissions::CommandAuthority authority(std::move(manifests), std::move(permission_table).value(),
                                            has_app_manifest);

    return ApplicationContext{
        std::move(configuration),
        std::move(asset_table),
        shell::IconImage{std::span<const std::uint8_t>(embedded::DEFAULT_WINDOW_ICON_RGBA), 256, 256},
        std::nullopt,
        std::move(identity),
        std::move(authority),
        std::vector<std::string_view>{shell::CORE_PAGE_SCRIPT, shell::DIALOG_PAGE_SCRIPT,
                                      shell::NOTIFICATION_PAGE_SCRIPT},
    };
}

}  // namespace orvane::app
