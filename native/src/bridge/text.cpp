#include "bridge/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <limits>

namespace orvane::bridge {
namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

void append_utf8(std::string& out, char32_t c) {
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

struct Decoded {
    char32_t scalar;  // REPLACEMENT_CHARACTER for an ill-formed sequence
    std::size_t length;
    bool valid = true;
};

// Decodes one UTF-8 sequence at `offset`. An ill-formed sequence is consumed as its maximal
// well-formed prefix (at least one byte), so each one yields a single replacement character.
Decoded decode_utf8(std::string_view text, std::size_t offset) {
    const auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte_at(offset);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t trail_count = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t scalar = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail_count = 1;
        scalar = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail_count = 2;
        scalar = lead & 0x0Fu;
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
        if (i >= text.size()) {
            return {REPLACEMENT_CHARACTER, length, false};
        }
        const unsigned char trail = byte_at(i);
        if (trail < low || trail > high) {
            return {REPLACEMENT_CHARACTER, length, false};
        }
        scalar = (scalar << 6) | (trail & 0x3Fu);
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return {scalar, length};
}

// Start of the scalar value that ends at `end` in valid UTF-8 text.
std::size_t previous_start(std::string_view text, std::size_t end) {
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

std::string utf16_to_utf8_lossy(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const char32_t low = text[i + 1];
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append_utf8(out, REPLACEMENT_CHARACTER);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t offset = 0; offset < bytes.size();) {
        const Decoded d = decode_utf8(bytes, offset);
        if (!d.valid) {
            append_utf8(out, REPLACEMENT_CHARACTER);
        } else {
            out.append(bytes.substr(offset, d.length));
        }
        offset += d.length;
    }
    return out;
}

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        append_utf8(out, static_cast<unsigned char>(ch));
    }
    return out;
}

std::string_view up_to_first_nul(std::string_view text) {
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Decoded d = decode_utf8(text, begin);
        if (!is_white_space(d.scalar)) {
            break;
        }
        begin += d.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = previous_start(text, end);
        if (!is_white_space(decode_utf8(text, start).scalar)) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::size_t count_scalar_values(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); ++count) {
        offset += decode_utf8(text, offset).length;
    }
    return count;
}

std::string_view first_scalar_values(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken) {
        offset += decode_utf8(text, offset).length;
    }
    return text.substr(0, offset);
}

std::string to_lower_root(std::string_view text) {
    // ICU works on UTF-16: widen, lower in the root locale (""), narrow again.
    std::u16string units;
    for (std::size_t offset = 0; offset < text.size();) {
        const Decoded d = decode_utf8(text, offset);
        offset += d.length;
        if (d.scalar >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((d.scalar - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((d.scalar - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(d.scalar));
        }
    }
    if (units.empty() || units.size() > static_cast<std::size_t>(INT32_MAX / 3)) {
        return utf8_lossy(text);
    }
    const auto length = static_cast<int32_t>(units.size());
    const auto* source = reinterpret_cast<const UChar*>(units.data());
    UErrorCode status = U_ZERO_ERROR;
    const int32_t needed = u_strToLower(nullptr, 0, source, length, "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return utf8_lossy(text);
    }
    std::u16string lowered(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    u_strToLower(reinterpret_cast<UChar*>(lowered.data()), needed, source, length, "", &status);
    if (U_FAILURE(status)) {
        return utf8_lossy(text);
    }
    return utf16_to_utf8_lossy(lowered);
}

}  // namespace orvane::bridge
