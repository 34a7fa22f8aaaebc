// Text helpers of the quick-reply bridge: the clipboard's bytes made UTF-8, the White_Space
// trim, counting in Unicode scalar values and the short preview written to the log.
// Platform-free; the encoding work itself is the text library's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lib/text/utf.h"

namespace orvane::bridge {

// Bytes that should be UTF-8; every ill-formed sequence becomes U+FFFD.
using text::utf8_lossy;

// ISO Latin-1 bytes (the X11 STRING type) to UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

// The part of `text` before its first NUL (all of it when there is none).
std::string_view up_to_first_nul(std::string_view text);

// Drops every leading and trailing character with the Unicode White_Space property.
// `text` must be valid UTF-8; whitespace inside the text stays.
std::string_view trim_white_space(std::string_view text);

// Number of Unicode scalar values in valid UTF-8 text.
std::size_t count_scalar_values(std::string_view text);

// The first `count` scalar values of valid UTF-8 text (all of it when shorter).
std::string_view first_scalar_values(std::string_view text, std::size_t count);

// Lower-cases with Unicode's full default mapping in the root locale, so the result never
// depends on the process locale (a Turkish locale would otherwise lower "I" to dotless i).
std::string to_lower_root(std::string_view text);

}  // namespace orvane::bridge
