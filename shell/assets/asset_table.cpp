#include "shell/assets/asset_table.h"

#include <brotli/decode.h>

namespace orvane::assets {

namespace {

std::string normalized(const std::string& path) {
    std::string p = path.empty() || path.front() != '/' ? "/" + path : path;
    return p;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::optional<std::string> resolve_asset_path(const AssetTable& table, const std::string& path) {
    const std::string p = normalized(path);
    std::string folder = p;
    if (!ends_with(folder, "/")) folder += "/";
    for (const std::string& candidate : {p, p + ".html", folder + "index.html", std::string("/index.html")}) {
        if (table.assets.count(candidate) != 0) return candidate;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> decompress_asset(Bytes compressed) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (state == nullptr) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[16384];
    size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        size_t available_out = sizeof buffer;
        std::uint8_t* next_out = buffer;
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
        out.insert(out.end(), buffer, next_out);
    }
    BrotliDecoderDestroyInstance(state);
    if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
    return out;
}

std::string mime_type_for(const std::string& path) {
    static const std::pair<const char*, const char*> TYPES[] = {
        {".html", "text/html"},       {".js", "text/javascript"}, {".css", "text/css"},
        {".svg", "image/svg+xml"},    {".png", "image/png"},      {".json", "application/json"},
        {".ico", "image/x-icon"},
    };
    for (const auto& [ext, type] : TYPES) {
        if (ends_with(path, ext)) return type;
    }
    return "application/octet-stream";
}

}  // namespace orvane::assets
