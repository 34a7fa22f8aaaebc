// The bridge's diagnostic log: one line per call, "[HH:MM:SS] " (UTC) and the message, printed to
// standard output and appended to Orvane/qj-bridge.log in the roaming application-data folder.
// Nothing is kept between calls and no failure ever reaches the caller.
#pragma once

#include "native/src/bridge/breakable_mutex.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::bridge {

// Serialises the file half of every call between threads. It guards no data.
extern BreakableMutex LOG_LOCK;

// Reads one environment variable: none when it is not set.
using EnvGetter = std::function<std::optional<std::string>(const char* name)>;

// The process environment, read afresh on every call.
std::optional<std::string> process_env(const char* name);

// "[HH:MM:SS] " for the UTC time of day of `unix_seconds` (0 when negative), then the message.
std::string format_log_line(std::int64_t unix_seconds, std::string_view message);

// The folder that holds the log file: $APPDATA/Orvane when APPDATA is set (an empty value puts
// it under the current directory), else $XDG_CONFIG_HOME/Orvane when that is an absolute path,
// else $HOME/.config/Orvane when HOME is set and not empty; none when nothing resolves or the
// chosen value is not valid UTF-8.
std::optional<std::filesystem::path> resolve_log_folder(const EnvGetter& get_env);

// The file half of one call; the caller holds LOG_LOCK. Creates the folder and its parents, opens the log
// file for appending, writes the line and a line feed, closes. Every file error is ignored. Only
// a regular file is written (a symlink at the path is not followed, a FIFO or device is left
// alone without waiting for it), and the file is made readable by its owner only.
void append_log_line(const std::optional<std::filesystem::path>& folder, std::string_view line);

// Lets a write to a closed pipe fail with EPIPE instead of ending the process. bridge_log calls
// it once on its own; start-up may call it earlier.
void ignore_sigpipe();

void bridge_log(std::string_view message);

}  // namespace orvane::bridge
