/*
 * Chooses the reported name of a process from its executable link and its first command-line
 * argument, taking the final path component and lower-casing it with to_lower_root.
 */
#include "native/src/bridge/process_name.h"

#include "native/src/bridge/text.h"

namespace orvane::bridge {
namespace {

constexpr std::string_view DELETED_MARK = " (deleted)";
constexpr std::string_view WINE_LOADER_PREFIX = "wine";

}  // namespace

std::string_view last_path_component(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::optional<std::string> executable_name(const std::optional<std::string>& exe_link,
                                           const std::optional<std::string>& argv0) {
    const bool has_argv0 = argv0 && !argv0->empty();
    if (!exe_link) {
        if (!has_argv0) {
            return std::nullopt;
        }
        return to_lower_root(last_path_component(*argv0));
    }
    std::string_view link = *exe_link;
    // Linux appends this mark to the exe link of an executable removed after it started; dropping
    // it names "/opt/qj.exe (deleted)" as qj.exe.
    if (link.ends_with(DELETED_MARK)) {
        link.remove_suffix(DELETED_MARK.size());
    }
    const std::string name = to_lower_root(last_path_component(link));
    // For example, link "/usr/bin/wine64-preloader" with argument "C:\Tools\QJ.exe" gives
    // "qj.exe"; without an argument the loader's own name is kept.
    if (name.starts_with(WINE_LOADER_PREFIX) && has_argv0) {
        return to_lower_root(last_path_component(*argv0));
    }
    return name;
}

}  // namespace orvane::bridge
