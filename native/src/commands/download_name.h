#pragma once

// File names for downloads of tab pages: the name proposed in the save dialog and the
// texts of the notification shown when a download ends.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::commands {

// The most Unicode scalar values a cleaned file name keeps.
inline constexpr std::size_t DOWNLOAD_NAME_MAX_CHARS = 200;

// Replaces control characters and " * / : < > ? \ | by "-", trims White_Space and then
// dots from both ends, and keeps the first DOWNLOAD_NAME_MAX_CHARS characters.
// Gives "download" when nothing but white space would be left; never empty.
// Expects UTF-8; an invalid sequence is read as U+FFFD.
std::string sanitize_download_name(std::string_view name);

// The last component of PATH, or, when there is none or it is not valid UTF-8,
// "文件" for a finished download and "download" for a requested one.
std::string download_file_name_from_path(std::string_view path, bool finished);

struct DownloadNotice {
    std::string title;
    std::string body;
};

// The notification for a download that ended: "下载完成" with the file name when it
// completed, else "下载失败" with the file name and " 未能保存". A download that did not
// complete, or has no final path, is named "文件".
DownloadNotice finished_download_notice(std::optional<std::string_view> final_path, bool completed);

}  // namespace orvane::commands
