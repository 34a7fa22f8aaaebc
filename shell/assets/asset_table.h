#pragma once
// The page assets carried inside the executable, compressed with Brotli at build time.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::assets {

using Bytes = std::span<const std::uint8_t>;

struct AssetTable {
    // asset path (with a leading "/") -> Brotli-compressed bytes
    std::map<std::string, Bytes> assets;
    // content-security-policy source texts of the page's script assets
    std::vector<std::string> script_hashes;
    // page path -> hash texts of that page's inline scripts
    std::map<std::string, std::vector<std::string>> page_script_hashes;
};

// The asset path that answers a request for `path`: the path itself, else the path + ".html",
// else "index.html" inside the path taken as a folder, else "/index.html". Empty when even
// "/index.html" is missing.
std::optional<std::string> resolve_asset_path(const AssetTable& table, const std::string& path);

// Decompressed bytes of one asset, or nothing when the data is not valid Brotli.
std::optional<std::vector<std::uint8_t>> decompress_asset(Bytes compressed);

// MIME type from the asset path's extension.
std::string mime_type_for(const std::string& path);

}  // namespace orvane::assets
