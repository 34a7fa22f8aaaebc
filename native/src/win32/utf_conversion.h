#pragma once
// UTF-16 text that arrives from Win32 becomes UTF-8 without ever failing.

#include <string>
#include <string_view>

namespace orvane::bridge {

// Decodes UTF-16 code units; each unpaired surrogate becomes U+FFFD.
std::u32string utf16_to_code_points_lossy(std::u16string_view units);

// Encodes Unicode scalar values as UTF-8 (a surrogate or an out-of-range value becomes U+FFFD).
std::string code_points_to_utf8(std::u32string_view code_points);

// UTF-16 to UTF-8; each unpaired surrogate becomes U+FFFD, everything else converts exactly.
std::string utf16_to_utf8_lossy(std::u16string_view units);

}  // namespace orvane::bridge
