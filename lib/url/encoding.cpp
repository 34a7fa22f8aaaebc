#include "url/encoding.h"

#include <array>
#include <cstdint>

namespace orvane::url::detail {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

constexpr std::uint8_t bit(EncodeSet set) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set)); }

constexpr std::array<std::uint8_t, 128> make_encode_table() {
  std::array<std::uint8_t, 128> table{};
  const std::uint8_t all = bit(EncodeSet::C0Control) | bit(EncodeSet::Fragment) | bit(EncodeSet::Query) |
                           bit(EncodeSet::SpecialQuery) | bit(EncodeSet::Path) | bit(EncodeSet::Userinfo);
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

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  char32_t code_point = 0;
  int needed = 0;
  int seen = 0;
  unsigned lower = 0x80;
  unsigned upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned byte = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      ++i;
      if (byte <= 0x7F) {
        out.push_back(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        needed = 2;
        code_point = byte & 0x0F;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = byte & 0x07;
      } else {
        out.push_back(REPLACEMENT);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      // The sequence so far is invalid; this byte starts afresh.
      code_point = 0;
      needed = 0;
      seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.push_back(REPLACEMENT);
      continue;
    }
    ++i;
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (byte & 0x3F);
    if (++seen == needed) {
      out.push_back(code_point);
      code_point = 0;
      needed = 0;
      seen = 0;
    }
  }
  if (needed != 0) {
    out.push_back(REPLACEMENT);
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t cp : code_points) {
    append_utf8(out, cp);
  }
  return out;
}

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
  append_utf8(out, cp);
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
