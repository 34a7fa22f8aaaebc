#pragma once
// Unicode default full lower-case mapping (the root locale's, with no language-specific rules),
// self-contained so that the Windows build needs no ICU. The tables are generated from ICU by
// windows/gen-case-data.sh, so the result matches ICU's u_strToLower(..., "") exactly.

#include <string>
#include <string_view>

namespace orvane::bridge {

// Lower-cases a whole text. A character may become several ("İ" becomes "i" and U+0307), and
// a capital sigma that ends a word becomes the final small sigma; characters without case stay.
std::u32string lower_case_full(std::u32string_view text);

}  // namespace orvane::bridge
