// How a process is named for the quick-reply gate: the lower-cased file name of its executable.
// Platform-free rules; the readers supply what the system tells about the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::bridge {

// The part after the last "/" or "\" (the whole text when it has neither; empty when it ends in
// a separator).
std::string_view last_path_component(std::string_view path);

// The lower-cased name to report for a process from the target of its executable link (none
// when unreadable) and the first argument of its command line (none when unreadable).
// A " (deleted)" mark on the link is dropped. Without a link the command line's first argument
// names the program. A program run by a wine loader (a link whose file name starts with "wine")
// is named by its Windows executable, which the command line carries as a Windows path.
std::optional<std::string> executable_name(const std::optional<std::string>& exe_link,
                                           const std::optional<std::string>& argv0);

}  // namespace orvane::bridge
