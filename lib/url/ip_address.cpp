/*
 * Parses and serialises the numeric host forms. IPv4 text is split on dots, and each part is read
 * in decimal, octal or hex. Values are clamped at SATURATED so that huge parts fail the range
 * checks instead of wrapping, and the parts are packed into one 32-bit value. IPv6 text is read
 * into eight 16-bit pieces, with an optional dotted IPv4 tail and at most one "::"; the pieces
 * after "::" are moved to the end afterwards. Serialisation writes dotted decimal or compressed
 * lower-case hex.
 */
#include "lib/url/ip_address.h"

#include <vector>

#include "lib/url/encoding.h"

namespace orvane::url::detail {

namespace {

// Large enough to tell any valid part from an invalid one without overflowing.
constexpr std::uint64_t SATURATED = std::uint64_t{1} << 40;

// Splits on every dot and keeps empty parts: "1..2." gives "1", "", "2", "". An empty input yields
// one empty part, so the result is never empty and back() is safe on it.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// One part of an IPv4 address; values that cannot fit are saturated.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  if (part.empty()) {
    return std::nullopt;
  }
  unsigned radix = 10;
  // A "0x" or "0X" prefix selects hex, and a longer part starting with "0" selects octal; "0"
  // alone stays decimal. A bare "0x" is left empty after the prefix and reads as 0.
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : part) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Digits outside the radix are refused, such as the '9' in the octal "09".
    if (digit >= radix) {
      return std::nullopt;
    }
    value = value * radix + digit;
    // Clamping keeps the multiplication from overflowing on long inputs. A clamped value still
    // exceeds every limit that parse_ipv4 checks.
    if (value > SATURATED) {
      value = SATURATED;
    }
  }
  return value;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  // One trailing dot is ignored, so "1.2.3.4." is judged by "4". An empty domain gives false.
  if (parts.back().empty()) {
    if (parts.size() == 1) {
      return false;
    }
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // A part made only of digits counts as a number even when parse_ipv4_number would refuse it, for
  // example "09".
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
    return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  // One trailing dot is allowed. An empty input keeps its single empty part, which then fails in
  // parse_ipv4_number.
  if (parts.back().empty() && parts.size() > 1) {
    parts.pop_back();
  }
  if (parts.size() > 4) {
    return std::nullopt;
  }
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const std::optional<std::uint64_t> number = parse_ipv4_number(part);
    if (!number) {
      return std::nullopt;
    }
    numbers.push_back(*number);
  }
  // Every part except the last must fit in one byte.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) {
      return std::nullopt;
    }
  }
  const std::uint64_t last = numbers.back();
  // With n parts, the last part fills the remaining bytes and must be below 2^(8*(5-n)). For
  // "1.2.65535", n is 3, the limit is 2^16, and 65535 is accepted.
  if (last >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) {
    return std::nullopt;
  }
  std::uint64_t address = last;
  // Part i is shifted into byte 3-i from the top. For "1.2.65535" that gives (1<<24) + (2<<16) +
  // 65535 = 0x0102FFFF.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

std::string serialise_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) {
      out.push_back('.');
    }
  }
  return out;
}

std::optional<Ipv6Address> parse_ipv6(std::u32string_view input) {
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  // Positions past the input read as END, which none of the character tests below match.
  auto at = [&input](std::size_t i) -> char32_t { return i < input.size() ? input[i] : char32_t{0xFFFFFFFF}; };
  const char32_t END = 0xFFFFFFFF;

  // A leading ':' must begin "::". Piece 0 stays zero, and compress records piece index 1 as the
  // point where pieces will later be moved from.
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') {
      return std::nullopt;
    }
    pointer += 2;
    compress = ++piece_index;
  }
  while (at(pointer) != END) {
    if (piece_index == 8) {
      return std::nullopt;
    }
    // A ':' at the start of a piece means the previous piece ended with "::". Only one such
    // compression is allowed.
    if (at(pointer) == ':') {
      if (compress) {
        return std::nullopt;
      }
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits are read per piece. A fifth digit is then refused below as an
    // unexpected character.
    while (length < 4 && is_ascii_hex_digit(at(pointer))) {
      const char32_t c = at(pointer);
      const unsigned digit = is_ascii_digit(c) ? c - '0' : to_ascii_lower(c) - 'a' + 10;
      value = value * 16 + digit;
      ++pointer;
      ++length;
    }
    // A dot means the digits just read begin a dotted IPv4 tail. The pointer steps back so they
    // are re-read as decimal. The tail fills two pieces, so piece_index must be at most 6.
    if (at(pointer) == '.') {
      if (length == 0) {
        return std::nullopt;
      }
      pointer -= length;
      if (piece_index > 6) {
        return std::nullopt;
      }
      int numbers_seen = 0;
      while (at(pointer) != END) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (!is_ascii_digit(at(pointer))) {
          return std::nullopt;
        }
        while (is_ascii_digit(at(pointer))) {
          const unsigned number = at(pointer) - '0';
          // Leading zeros are refused: "0" is accepted, but a digit after an initial 0, as in
          // "01", fails.
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) {
            return std::nullopt;
          }
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) {
          ++piece_index;
        }
      }
      // The tail needs exactly four numbers and ends the address.
      if (numbers_seen != 4) {
        return std::nullopt;
      }
      break;
    }
    // A single trailing colon, as in "1:", is refused. In "1::" the second colon is left for the
    // compression test on the next round.
    if (at(pointer) == ':') {
      ++pointer;
      if (at(pointer) == END) {
        return std::nullopt;
      }
    } else if (at(pointer) != END) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // Moves the pieces written after "::" to the end, starting from the last. For "1::2": 1 goes
  // into piece 0, the "::" sets compress to 2, and 2 goes into piece 2; one swap then moves it to
  // piece 7.
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialise_ipv6(const Ipv6Address& address) {
  // The first longest run of zero pieces, when it is longer than one piece.
  std::optional<std::size_t> compress;
  // Starting at 1 means a single zero piece is never compressed.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) {
      ++end;
    }
    // The strict comparison keeps the first of two equally long runs; in 1:0:0:2:0:0:3:4 the run
    // at index 1 wins.
    if (end - i > best_length) {
      best_length = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    // Skips the remaining zeros of the compressed run. The first nonzero piece ends the skipping.
    if (ignore_zero && address[i] == 0) {
      continue;
    }
    ignore_zero = false;
    if (compress == i) {
      // At index 0 both colons are written here; at other indices the previous piece has already
      // written one. [1,0,0,0,0,0,0,2] therefore gives "1:" + ":" + "2" = "1::2".
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (address[i] >> shift) & 0xF;
      // Leading zero digits are dropped, but the last digit is always written, so a zero piece
      // prints "0".
      if (digit != 0 || started || shift == 0) {
        out.push_back(HEX[digit]);
        started = true;
      }
    }
    if (i != 7) {
      out.push_back(':');
    }
  }
  return out;
}

}  // namespace orvane::url::detail
