#include "native/src/win32/unicode_lower.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>

namespace orvane::bridge {
namespace {

struct SimpleLowerMapping {
  char32_t from;
  char32_t to;
};

struct FullLowerMapping {
  char32_t from;
  char32_t to[3];
  std::size_t length;
};

struct CodePointRange {
  char32_t first;
  char32_t last;
};

#include "native/src/win32/unicode_case_data.inc"

constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t SMALL_FINAL_SIGMA = 0x03C2;

bool in_ranges(std::span<const CodePointRange> ranges, char32_t c) {
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                      [](char32_t value, const CodePointRange& range) {
                                        return value < range.first;
                                      });
  return after != ranges.begin() && c <= std::prev(after)->last;
}

bool is_cased(char32_t c) { return in_ranges(CASED, c); }
bool is_case_ignorable(char32_t c) { return in_ranges(CASE_IGNORABLE, c); }

// Walks from `index` in direction `step` over case-ignorable characters and tells whether the
// first other character is cased (the Final_Sigma context test; case-ignorable wins when a
// character is both, as in ICU).
bool cased_letter_beyond(std::u32string_view text, std::size_t index, int step) {
  std::ptrdiff_t i = static_cast<std::ptrdiff_t>(index) + step;
  const auto size = static_cast<std::ptrdiff_t>(text.size());
  for (; i >= 0 && i < size; i += step) {
    const char32_t c = text[static_cast<std::size_t>(i)];
    if (is_case_ignorable(c)) continue;
    return is_cased(c);
  }
  return false;
}

bool is_final_sigma(std::u32string_view text, std::size_t index) {
  return cased_letter_beyond(text, index, -1) && !cased_letter_beyond(text, index, +1);
}

void append_lower(std::u32string& out, char32_t c) {
  const auto full = std::lower_bound(
      std::begin(FULL_LOWER), std::end(FULL_LOWER), c,
      [](const FullLowerMapping& mapping, char32_t value) { return mapping.from < value; });
  if (full != std::end(FULL_LOWER) && full->from == c) {
    out.append(full->to, full->length);
    return;
  }
  const auto simple = std::lower_bound(
      std::begin(SIMPLE_LOWER), std::end(SIMPLE_LOWER), c,
      [](const SimpleLowerMapping& mapping, char32_t value) { return mapping.from < value; });
  out.push_back(simple != std::end(SIMPLE_LOWER) && simple->from == c ? simple->to : c);
}

}  // namespace

std::u32string lower_case_full(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == CAPITAL_SIGMA && is_final_sigma(text, i)) {
      out.push_back(SMALL_FINAL_SIGMA);
    } else {
      append_lower(out, text[i]);
    }
  }
  return out;
}

}  // namespace orvane::bridge
