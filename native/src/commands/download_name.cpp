#include "commands/download_name.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orvane {
namespace {

constexpr std::string_view REQUESTED_FALLBACK = "download";
constexpr std::string_view FINISHED_FALLBACK = "文件";

// Decodes UTF-8 into scalar values; an invalid sequence becomes U+FFFD when LENIENT,
// otherwise decoding fails.
std::optional<std::vector<UChar32>> decode_utf8(std::string_view text, bool lenient) {
    std::vector<UChar32> chars;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            if (!lenient) {
                return std::nullopt;
            }
            c = 0xFFFD;
        }
        chars.push_back(c);
    }
    if (text.size() > static_cast<std::size_t>(length) && !lenient) {
        return std::nullopt;
    }
    return chars;
}

void append_utf8(std::string& out, UChar32 c) {
    const auto cp = static_cast<std::uint32_t>(c);
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Characters that cannot stand in a file name on common file systems.
bool is_replaced(UChar32 c) {
    if (c >= 0 && c <= 0x1F) {
        return true;
    }
    switch (c) {
        case U'"':
        case U'*':
        case U'/':
        case U':':
        case U'<':
        case U'>':
        case U'?':
        case U'\\':
        case U'|':
            return true;
        default:
            return false;
    }
}

bool is_white_space(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) != 0;
}

template <class Pred>
void trim(std::vector<UChar32>& chars, Pred pred) {
    auto first = std::find_if_not(chars.begin(), chars.end(), pred);
    chars.erase(chars.begin(), first);
    while (!chars.empty() && pred(chars.back())) {
        chars.pop_back();
    }
}

// The last path component as a path API would name it: trailing "/" and "." components
// are skipped; none for "", "/", "." or a path ending in "..".
std::optional<std::string_view> last_component(std::string_view path) {
    while (!path.empty()) {
        const auto slash = path.find_last_of('/');
        const std::string_view part = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (part.empty() || part == ".") {
            if (slash == std::string_view::npos) {
                return std::nullopt;
            }
            path = path.substr(0, slash);
            continue;
        }
        if (part == "..") {
            return std::nullopt;
        }
        return part;
    }
    return std::nullopt;
}

}  // namespace

std::string sanitize_download_name(std::string_view name) {
    std::vector<UChar32> chars = *decode_utf8(name, true);
    for (UChar32& c : chars) {
        if (is_replaced(c)) {
            c = U'-';
        }
    }
    trim(chars, is_white_space);
    trim(chars, [](UChar32 c) { return c == U'.'; });
    if (chars.size() > DOWNLOAD_NAME_MAX_CHARS) {
        chars.resize(DOWNLOAD_NAME_MAX_CHARS);
    }
    // A name of nothing but white space (". ." leaves one space) is no usable file name.
    if (std::all_of(chars.begin(), chars.end(), is_white_space)) {
        return std::string(REQUESTED_FALLBACK);
    }
    std::string out;
    out.reserve(name.size());
    for (UChar32 c : chars) {
        append_utf8(out, c);
    }
    return out;
}

std::string download_file_name_from_path(std::string_view path, bool finished) {
    const std::optional<std::string_view> part = last_component(path);
    if (!part || !decode_utf8(*part, false)) {
        return std::string(finished ? FINISHED_FALLBACK : REQUESTED_FALLBACK);
    }
    return std::string(*part);
}

DownloadNotice finished_download_notice(std::optional<std::string_view> final_path, bool completed) {
    // Only a completed download has a final file; an interrupted one is never named after
    // the partial file it may have left.
    const std::string name = completed && final_path
                                 ? download_file_name_from_path(*final_path, true)
                                 : std::string(FINISHED_FALLBACK);
    if (completed) {
        return {"下载完成", name};
    }
    return {"下载失败", name + " 未能保存"};
}

}  // namespace orvane
