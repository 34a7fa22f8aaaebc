// Conversions between UTF-8, UTF-16 and Unicode scalar values that never fail: every ill-formed
// piece of input becomes U+FFFD. One replacement stands for each maximal ill-formed
// subsequence, as browsers and ICU decode, so "\xE6\x96" (a truncated character) gives one and
// "\xED\xA0\x80" (an encoded surrogate) gives three.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::text {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

struct DecodedScalar {
  char32_t scalar;     // REPLACEMENT_CHARACTER where the bytes are ill-formed
  std::size_t length;  // bytes consumed, at least one
  bool valid;          // false where the bytes are ill-formed
};

// Decodes the UTF-8 sequence that starts at `offset` (which must lie inside `bytes`). An
// ill-formed sequence is consumed as its maximal well-formed prefix, at least one byte.
DecodedScalar decode_utf8_at(std::string_view bytes, std::size_t offset);

std::u32string decode_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced; valid UTF-8 comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

// Appends one scalar value as UTF-8; a surrogate or a value above U+10FFFF appends U+FFFD.
void append_utf8(std::string& out, char32_t scalar);

std::string encode_utf8(std::u32string_view scalars);

// Decodes UTF-16 code units; each unpaired surrogate becomes U+FFFD.
std::u32string decode_utf16(std::u16string_view units);

// Encodes scalar values as UTF-16; a surrogate or a value above U+10FFFF becomes U+FFFD.
std::u16string encode_utf16(std::u32string_view scalars);

std::string utf16_to_utf8_lossy(std::u16string_view units);

std::u16string utf8_to_utf16_lossy(std::string_view bytes);

}  // namespace orvane::text
