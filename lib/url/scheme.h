// Schemes that the URL parser treats specially, and their default ports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::url::detail {

// ftp, file, http, https, ws and wss.
bool is_special_scheme(std::string_view scheme);

// The port a special scheme uses when none is written; none for file and other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace orvane::url::detail
