/*
 * Table-driven tests of the download name helpers. sanitize_download_name cleans a suggested file
 * name. download_file_name_from_path takes the last usable path component and falls back
 * differently for requested and finished downloads. finished_download_notice builds the title and
 * body shown when a download ends.
 */
#include "native/src/commands/download_name.h"

#include <gtest/gtest.h>

namespace orvane::commands {
namespace {

// Builds the long names for the length cases. With the two-byte unit é, the result has twice as
// many bytes as units.
std::string repeat(std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// Reserved characters, tabs and newlines become '-', but \x7f is kept. Surrounding whitespace
// (including non-ASCII spaces) and dots are trimmed, and an empty result becomes "download". As ".
// a ." shows, spaces exposed by removing the dots stay. The cut is at 200 characters, counting é
// as one, and nothing is trimmed after the cut, so a trailing space or dot survives.
TEST(DownloadNameTest, SanitizeTable) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a:b*c?.txt", "a-b-c-.txt"},
        {"x\"y/z<w>v\\u|t.bin", "x-y-z-w-v-u-t.bin"},
        {"  report.pdf  ", "report.pdf"},
        {"..hidden..", "hidden"},
        {"\tname", "-name"},
        {"line\nbreak\x7f", "line-break\x7f"},
        {"\u3000\u00a0报告.docx\u2003", "报告.docx"},
        {"", "download"},
        {"...", "download"},
        {" . ", "download"},
        {". .", "download"},
        {". a .", " a "},
        {repeat("a", 250), repeat("a", 200)},
        {repeat("é", 250), repeat("é", 200)},
        {repeat("a", 199) + " " + repeat("b", 50), repeat("a", 199) + " "},
        {repeat("a", 199) + "." + repeat("b", 50), repeat("a", 199) + "."},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(sanitize_download_name(name), expected) << "'" << name << "'";
    }
}

// The second argument selects the finished form. When there is no usable last component (empty
// path, root, "..", or bytes that are not valid UTF-8), the requested form falls back to
// "download" and the finished form to 文件. A trailing slash still yields the folder's name.
TEST(DownloadNameTest, NameFromPathFallsBackWhenThereIsNoUsableComponent) {
    struct Case {
        std::string path;
        std::string requested;
        std::string finished;
    };
    const std::vector<Case> cases = {
        {"/home/u/Downloads/report.pdf", "report.pdf", "report.pdf"},
        {"/tmp/dir/", "dir", "dir"},
        {"名字.txt", "名字.txt", "名字.txt"},
        {"", "download", "文件"},
        {"/", "download", "文件"},
        {"/tmp/..", "download", "文件"},
        {"/tmp/bad\xff.txt", "download", "文件"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(download_file_name_from_path(c.path, false), c.requested) << c.path;
        EXPECT_EQ(download_file_name_from_path(c.path, true), c.finished) << c.path;
    }
}

// A completed download's body is the file name. A failed one gets the same fixed body whether or
// not a path is known. A completed path with no usable name uses the finished fallback.
TEST(DownloadNameTest, FinishedDownloadNotice) {
    struct Case {
        std::optional<std::string_view> path;
        bool completed;
        std::string title;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/home/u/Downloads/a.zip", true, "下载完成", "a.zip"},
        {std::nullopt, false, "下载失败", "文件 未能保存"},
        {"/home/u/Downloads/a.zip", false, "下载失败", "文件 未能保存"},
        {"/", true, "下载完成", "文件"},
    };
    for (const auto& c : cases) {
        const DownloadNotice notice = finished_download_notice(c.path, c.completed);
        EXPECT_EQ(notice.title, c.title);
        EXPECT_EQ(notice.body, c.body);
    }
}

}  // namespace
}  // namespace orvane::commands
