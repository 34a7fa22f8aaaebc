/*
 * Unicode helpers over UTF-8 string views. The forward and backward walks step one scalar at a
 * time through the text library's decode_utf8_at, while White_Space and lower-casing come from
 * ICU. Trimming, counting and prefixing expect valid UTF-8 and return views into the caller's
 * text, which must outlive them.
 */
#include "native/src/bridge/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <limits>

namespace orvane::bridge {
namespace {

// Start of the scalar value that ends at `end` in valid UTF-8 text.
std::size_t previous_start(std::string_view text, std::size_t end) {
    // Steps back over continuation bytes (10xxxxxx): in "aé", ending at 3, it stops at 1, the lead
    // byte of é.
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    return start;
}

bool is_white_space(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

}  // namespace

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Each Latin-1 byte is the code point of the same number, so 0xE9 becomes U+00E9, two
        // UTF-8 bytes; the reserve is only a lower bound.
        text::append_utf8(out, static_cast<unsigned char>(ch));
    }
    return out;
}

std::string_view up_to_first_nul(std::string_view text) {
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    // The trailing pass below never moves past `begin`, so an all-whitespace text becomes an empty
    // view.
    while (begin < text.size()) {
        const text::DecodedScalar d = text::decode_utf8_at(text, begin);
        if (!is_white_space(d.scalar)) {
            break;
        }
        begin += d.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = previous_start(text, end);
        if (!is_white_space(text::decode_utf8_at(text, start).scalar)) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::size_t count_scalar_values(std::string_view text) {
    std::size_t count = 0;
    // The count rises once per decoded scalar, not per byte, so "aé" gives 2 though it is 3 bytes.
    for (std::size_t offset = 0; offset < text.size(); ++count) {
        offset += text::decode_utf8_at(text, offset).length;
    }
    return count;
}

std::string_view first_scalar_values(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    // Stops after `count` scalars or at the end; a count of 0 gives an empty view.
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken) {
        offset += text::decode_utf8_at(text, offset).length;
    }
    return text.substr(0, offset);
}

std::string to_lower_root(std::string_view text) {
    // ICU works on UTF-16: widen, lower in the root locale (""), narrow again.
    const std::u16string units = text::utf8_to_utf16_lossy(text);
    // Empty input and very long input fall back to the text unlowered, only made valid UTF-8; the
    // bound keeps ICU's int32_t lengths in range when lowering lengthens the text.
    if (units.empty() || units.size() > static_cast<std::size_t>(INT32_MAX / 3)) {
        return text::utf8_lossy(text);
    }
    const auto length = static_cast<int32_t>(units.size());
    const auto* source = reinterpret_cast<const UChar*>(units.data());
    UErrorCode status = U_ZERO_ERROR;
    // A first call without a buffer only measures; U_BUFFER_OVERFLOW_ERROR is the expected status
    // here, not a failure.
    const int32_t needed = u_strToLower(nullptr, 0, source, length, "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return text::utf8_lossy(text);
    }
    std::u16string lowered(static_cast<std::size_t>(needed), u'\0');
    // ICU functions do nothing when handed a failure status, so the preflight's overflow status
    // must be cleared first.
    status = U_ZERO_ERROR;
    u_strToLower(reinterpret_cast<UChar*>(lowered.data()), needed, source, length, "", &status);
    if (U_FAILURE(status)) {
        return text::utf8_lossy(text);
    }
    return text::utf16_to_utf8_lossy(lowered);
}

}  // namespace orvane::bridge
