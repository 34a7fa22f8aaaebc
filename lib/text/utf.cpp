/*
 * Converts among UTF-8, UTF-16 and UTF-32 without ever failing. Each conversion pairs a reader,
 * which walks the input and yields scalar values, with an appender, which writes one scalar in the
 * target form; transcode joins the two. Readers replace ill-formed input with U+FFFD, and the
 * UTF-8 and UTF-16 appenders replace non-scalars. decode_utf8_at is the single UTF-8 decoding step
 * shared by decoding, validation and lossy repair.
 */
#include "lib/text/utf.h"

namespace orvane::text {
namespace {

constexpr bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// A scalar value is any code point up to U+10FFFF except the surrogates.
constexpr bool is_scalar_value(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// Calls `each` with every scalar value of UTF-16 text, unpaired surrogates replaced.
constexpr auto EACH_UTF16_SCALAR = [](std::u16string_view units, auto each) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      each(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      // A high surrogate without a following low one, or a low surrogate on its own, becomes one
      // replacement per unit.
      each(REPLACEMENT_CHARACTER);
    } else {
      each(unit);
    }
  }
};

// Calls `each` with every scalar value of UTF-8 text, ill-formed sequences replaced.
constexpr auto EACH_UTF8_SCALAR = [](std::string_view bytes, auto each) {
  for (std::size_t offset = 0; offset < bytes.size();) {
    const DecodedScalar d = decode_utf8_at(bytes, offset);
    each(d.scalar);
    // length is at least one, so the loop always advances.
    offset += d.length;
  }
};

// Passes scalars through unchecked; the appenders do the replacing.
constexpr auto EACH_SCALAR = [](std::u32string_view scalars, auto each) {
  for (const char32_t c : scalars) each(c);
};

// No check is needed: the readers only yield scalars or U+FFFD.
void append_utf32(std::u32string& out, char32_t c) { out.push_back(c); }

void append_utf16(std::u16string& out, char32_t c) {
  if (!is_scalar_value(c)) c = REPLACEMENT_CHARACTER;
  if (c >= 0x10000) {
    // U+1F600 minus 0x10000 is 0xF600; its top ten bits, 0x3D, give D83D, and its low ten bits,
    // 0x200, give DE00.
    out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

// Runs every scalar value that `each_scalar` finds in `input` through `append` into a new Out.
template <class Out, class Input, class EachScalar, class Append>
Out transcode(Input input, EachScalar each_scalar, Append append) {
  Out out;
  // The input size is only an estimate; UTF-8 output can be longer and the string then grows.
  out.reserve(input.size());
  each_scalar(input, [&](char32_t c) { append(out, c); });
  return out;
}

}  // namespace

DecodedScalar decode_utf8_at(std::string_view bytes, std::size_t offset) {
  const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte_at(offset);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t trail_count = 0;
  // The second byte's range narrows after some leads: that rules out overlong forms,
  // surrogates and values above U+10FFFF as soon as they can be seen.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t scalar = 0;
  // C0 and C1 would be overlong two-byte forms of ASCII. They fall to the else branch, along with
  // lone trail bytes 80–BF and F5–FF, each giving one replacement of one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail_count = 1;
    scalar = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail_count = 2;
    scalar = lead & 0x0Fu;
    // E0 needs A0–BF to bar overlong forms, and ED needs 80–9F to bar surrogates. Likewise F0
    // needs 90–BF and F4 needs 80–8F, which keeps values at or below U+10FFFF.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail_count = 3;
    scalar = lead & 0x07u;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {REPLACEMENT_CHARACTER, 1, false};
  }
  std::size_t length = 1;
  for (std::size_t k = 0; k < trail_count; ++k) {
    const std::size_t i = offset + length;
    if (i >= bytes.size() || byte_at(i) < low || byte_at(i) > high) {
      // The offending byte is not counted, so it starts the next sequence. For example,
      // "\xE2\x82A" gives one replacement of length two, then 'A'.
      return {REPLACEMENT_CHARACTER, length, false};
    }
    // Each trail byte adds six bits: "\xC3\xA9" gives (3 << 6) | 0x29 = U+00E9.
    scalar = (scalar << 6) | (byte_at(i) & 0x3Fu);
    ++length;
    // Only the first trail byte has a narrowed range.
    low = 0x80;
    high = 0xBF;
  }
  return {scalar, length, true};
}

std::u32string decode_utf8(std::string_view bytes) {
  return transcode<std::u32string>(bytes, EACH_UTF8_SCALAR, append_utf32);
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t offset = 0; offset < bytes.size();) {
    const DecodedScalar d = decode_utf8_at(bytes, offset);
    if (!d.valid) return false;
    offset += d.length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t offset = 0; offset < bytes.size();) {
    const DecodedScalar d = decode_utf8_at(bytes, offset);
    if (d.valid) {
      // Valid sequences are copied byte for byte rather than re-encoded.
      out.append(bytes.substr(offset, d.length));
    } else {
      append_utf8(out, REPLACEMENT_CHARACTER);
    }
    offset += d.length;
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (!is_scalar_value(c)) c = REPLACEMENT_CHARACTER;
  // Thresholds pick one to four bytes; for example, U+00E9 becomes C3 A9.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view scalars) {
  return transcode<std::string>(scalars, EACH_SCALAR, append_utf8);
}

std::u32string decode_utf16(std::u16string_view units) {
  return transcode<std::u32string>(units, EACH_UTF16_SCALAR, append_utf32);
}

std::u16string encode_utf16(std::u32string_view scalars) {
  return transcode<std::u16string>(scalars, EACH_SCALAR, append_utf16);
}

std::string utf16_to_utf8_lossy(std::u16string_view units) {
  return transcode<std::string>(units, EACH_UTF16_SCALAR, append_utf8);
}

std::u16string utf8_to_utf16_lossy(std::string_view bytes) {
  return transcode<std::u16string>(bytes, EACH_UTF8_SCALAR, append_utf16);
}

}  // namespace orvane::text
