#pragma once
// Constant data generated at build time from the page build and the application icon.

#include <cstddef>

namespace orvane::embedded {

struct EmbeddedAsset {
    const char* path;                  // with a leading "/"
    const unsigned char* brotli_data;  // Brotli-compressed content
    std::size_t size;
};

extern const EmbeddedAsset ASSETS[3];
// "'sha256-" + Base64 of the script module's SHA-256 + "'"
extern const char SCRIPT_HASH[];
// The 256 x 256 default window icon: RGBA, not premultiplied, rows from the top.
extern const unsigned char DEFAULT_WINDOW_ICON_RGBA[262144];

}  // namespace orvane::embedded
