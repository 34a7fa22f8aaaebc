/*
 * Percent-encodes and decodes URL components. A compile-time table of the 128 ASCII code points
 * holds one bit per EncodeSet and says whether a code point must be encoded in that set; anything
 * from 0x80 up is always encoded. Encoding writes the code point's UTF-8 bytes as %XX triples, and
 * decoding turns each well-formed %XX back into a byte.
 */
#include "lib/url/encoding.h"

#include <array>
#include <cstdint>

#include "lib/text/utf.h"

namespace orvane::url::detail {

namespace {

// The bit's position is the enumerator's index, so the six sets fit in one byte.
constexpr std::uint8_t bit(EncodeSet set) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set)); }

constexpr std::array<std::uint8_t, 128> make_encode_table() {
  std::array<std::uint8_t, 128> table{};
  const std::uint8_t all = bit(EncodeSet::C0Control) | bit(EncodeSet::Fragment) | bit(EncodeSet::Query) |
                           bit(EncodeSet::SpecialQuery) | bit(EncodeSet::Path) | bit(EncodeSet::Userinfo);
  // C0 controls and DEL belong to every set.
  for (unsigned c = 0; c < 0x20; ++c) {
    table[c] = all;
  }
  table[0x7F] = all;
  auto add = [&table](std::string_view chars, std::uint8_t sets) {
    for (char c : chars) {
      table[static_cast<unsigned char>(c)] |= sets;
    }
  };
  const std::uint8_t query_and_up = bit(EncodeSet::Query) | bit(EncodeSet::SpecialQuery) | bit(EncodeSet::Path) |
                                    bit(EncodeSet::Userinfo);
  const std::uint8_t path_and_up = bit(EncodeSet::Path) | bit(EncodeSet::Userinfo);
  // Each call lists every set the characters belong to. For example, '#' is in Query,
  // SpecialQuery, Path and Userinfo but not in Fragment.
  add(" \"<>", bit(EncodeSet::Fragment) | query_and_up);
  add("`", bit(EncodeSet::Fragment) | path_and_up);
  add("#", query_and_up);
  add("'", bit(EncodeSet::SpecialQuery));
  add("?^{}", path_and_up);
  add("/:;=@[\\]|", bit(EncodeSet::Userinfo));
  return table;
}

constexpr std::array<std::uint8_t, 128> ENCODE_TABLE = make_encode_table();

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool in_encode_set(char32_t cp, EncodeSet set) {
  if (cp >= 0x80) {
    return true;
  }
  return (ENCODE_TABLE[cp] & bit(set)) != 0;
}

void append_percent_encoded(std::string& out, char32_t cp, EncodeSet set) {
  if (!in_encode_set(cp, set)) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  static constexpr char HEX[] = "0123456789ABCDEF";
  const std::size_t start = out.size();
  // The UTF-8 bytes are written, copied out, then replaced by their %XX form. For example, U+00E9
  // becomes "%C3%A9", and a non-scalar becomes the bytes of U+FFFD.
  text::append_utf8(out, cp);
  const std::string bytes = out.substr(start);
  out.resize(start);
  for (char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    out.push_back('%');
    out.push_back(HEX[byte >> 4]);
    out.push_back(HEX[byte & 0x0F]);
  }
}

std::string percent_decode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // i + 2 < size ensures both digits exist. A stray "%", as in "%2" or "%zz", is copied
    // unchanged. Hex digits may be either case, and the decoded bytes are not checked as UTF-8.
    if (bytes[i] == '%' && i + 2 < bytes.size() && hex_value(bytes[i + 1]) >= 0 && hex_value(bytes[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(bytes[i + 1]) * 16 + hex_value(bytes[i + 2])));
      i += 2;
    } else {
      out.push_back(bytes[i]);
    }
  }
  return out;
}

}  // namespace orvane::url::detail
