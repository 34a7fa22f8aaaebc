// International domain names to their ASCII form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::url::detail {

// UTS #46 processing with the settings web addresses use: non-transitional, bidi and joiner
// checks on, hyphen, STD3 and DNS length checks off. `domain` is UTF-8; the result is
// ASCII, or nothing when the name is not valid.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace orvane::url::detail
