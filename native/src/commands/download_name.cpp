#include "native/src/commands/download_name.h"

#include <algorithm>
#include <string>

#include <unicode/uchar.h>

#include "lib/text/utf.h"

namespace orvane::commands {
namespace {

constexpr std::string_view REQUESTED_FALLBACK = "download";
constexpr std::string_view FINISHED_FALLBACK = "文件";

// Characters that cannot stand in a file name on common file systems.
bool is_replaced(char32_t c) {
    if (c <= 0x1F) {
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

bool is_white_space(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

template <class Pred>
void trim(std::u32string& chars, Pred pred) {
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
    std::u32string chars = text::decode_utf8(name);
    for (char32_t& c : chars) {
        if (is_replaced(c)) {
            c = U'-';
        }
    }
    trim(chars, is_white_space);
    trim(chars, [](char32_t c) { return c == U'.'; });
    if (chars.size() > DOWNLOAD_NAME_MAX_CHARS) {
        chars.resize(DOWNLOAD_NAME_MAX_CHARS);
    }
    // A name of nothing but white space (". ." leaves one space) is no usable file name.
    if (std::all_of(chars.begin(), chars.end(), is_white_space)) {
        return std::string(REQUESTED_FALLBACK);
    }
    return text::encode_utf8(chars);
}

std::string download_file_name_from_path(std::string_view path, bool finished) {
    const std::optional<std::string_view> part = last_component(path);
    if (!part || !text::is_valid_utf8(*part)) {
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

}  // namespace orvane::commands
