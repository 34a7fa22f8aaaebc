/*
 * Tests executable_name. It takes the executable path, or argv0 when there is none, and keeps the
 * last component after a slash or backslash. It drops a " (deleted)" suffix and lower-cases the
 * result.
 */
#include "native/src/bridge/process_name.h"

#include <gtest/gtest.h>

namespace orvane::bridge {
namespace {

TEST(ProcessName, NamesTheExecutableFileLowerCased) {
    using Opt = std::optional<std::string>;
    struct Case {
        Opt exe;
        Opt argv0;
        Opt expected;
    };
    // A trailing slash gives an empty name rather than none. An empty argv0 with no path gives
    // none. For a wine loader path the program named by argv0 wins, and the loader's own name is
    // used only when argv0 is empty.
    const Case cases[] = {
        {"/opt/Vendor/Tool.EXE", "tool", "tool.exe"},
        {"/opt/鹊金/鹊金.EXE", std::nullopt, "鹊金.exe"},
        {"/usr/bin/Updated (deleted)", std::nullopt, "updated"},
        {"/srv/odd\\Name.exe", std::nullopt, "name.exe"},
        {"/srv/folder/", std::nullopt, ""},
        {std::nullopt, "/usr/local/bin/Other", "other"},
        {std::nullopt, "", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        // Windows programs under wine: the loader is the executable, the command line names the program.
        {"/usr/lib/wine/wine64-preloader", "C:\\Program Files\\QJ\\QJ.exe", "qj.exe"},
        {"/usr/bin/wine", "Z:\\home\\u\\鹊金.exe", "鹊金.exe"},
        {"/usr/lib/wine/wine-preloader", "", "wine-preloader"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(executable_name(c.exe, c.argv0), c.expected) << c.exe.value_or("-") << " " << c.argv0.value_or("-");
    }
}

}  // namespace
}  // namespace orvane::bridge
