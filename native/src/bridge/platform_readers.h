// The platform's clipboard and foreground-program readers used by the clipboard monitor. Each is
// called from the monitor thread; none logs, and a failure simply yields no value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::bridge {

// A number that changes with every new clipboard owner (every copy, identical text included).
// Never blocks: it only takes in what the system has already reported.
std::uint32_t get_clipboard_sequence_number();

// The clipboard's text up to its first NUL, as UTF-8 (ill-formed input replaced lossily). An
// empty text is a value; none when the clipboard holds no text after three attempts.
std::optional<std::string> read_clipboard_text();

// The lower-cased executable file name of the program that owns the foreground window.
std::optional<std::string> foreground_process_name();

}  // namespace orvane::bridge
