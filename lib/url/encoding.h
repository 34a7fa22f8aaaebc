// Percent-encoding and ASCII helpers for the URL parser (UTF-8 itself is the text library's).
#pragma once

#include <string>
#include <string_view>

namespace orvane::url::detail {

// The percent-encode sets, each a superset of the previous one except where noted.
enum class EncodeSet {
  C0Control,
  Fragment,  // C0Control plus space " < > `
  Query,  // C0Control plus space " # < >
  SpecialQuery,  // Query plus '
  Path,  // Query plus ? ^ ` { }
  Userinfo,  // Path plus / : ; = @ [ \ ] |
};

bool in_encode_set(char32_t code_point, EncodeSet set);

// Appends the code point, its UTF-8 bytes percent-encoded when it is in `set`.
void append_percent_encoded(std::string& out, char32_t code_point, EncodeSet set);

// Replaces every "%" followed by two hex digits with the byte they spell.
std::string percent_decode(std::string_view bytes);

constexpr bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr char32_t to_ascii_lower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace orvane::url::detail
