// The platform's clipboard and foreground-program readers used by the clipboard monitor: one
// interface, implemented for X11 (the *_x11.cpp files beside this one) and for Win32
// (../win32/clipboard_readers_win32.cpp). Each is called from the monitor thread only; none
// logs, keeps state between calls or takes a lock of the application, and a failure simply
// yields no value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::bridge {

// A number that changes with every new clipboard owner (every copy, identical text included).
// Never blocks: it only takes in what the system has already reported.
std::uint32_t get_clipboard_sequence_number();

// The clipboard's text up to its first NUL (possibly empty), as UTF-8, ill-formed input
// replaced lossily. Tries up to three times, pausing 150 ms after each failed attempt but the
// last; none when no attempt finds text.
std::optional<std::string> read_clipboard_text();

// The lower-cased executable file name of the program that owns the foreground window.
std::optional<std::string> foreground_process_name();

}  // namespace orvane::bridge
