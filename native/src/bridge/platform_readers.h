// The platform's clipboard and foreground-program readers used by the clipboard monitor: one
// interface, implemented for X11 (the *_x11.cpp files beside this one) and for Win32
// (../win32/clipboard_readers_win32.cpp). Each is called from the monitor thread only; none
// logs, keeps state between calls or takes a lock of the application, and a failure simply
// yields no value.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::bridge {

// A number that changes with every new clipboard owner (every copy, identical text included).
// Never blocks: it only takes in what the system has already reported.
std::uint32_t get_clipboard_sequence_number();

// A program's taking of the clipboard: the window it took it with, and the display client that
// window belongs to (one program's windows share it).
struct ClipboardOwner {
    std::uint32_t window = 0;
    std::uint32_t client = 0;

    bool operator==(const ClipboardOwner&) const = default;
};

// The owners that took the clipboard since the previous call, up to the latest reading of the
// sequence number, oldest first (a bounded number of the latest). Empty where the system names
// no owners (the Win32 clipboard, whose data outlives its owner, needs none).
std::vector<ClipboardOwner> take_new_clipboard_owners();

// The lower-cased executable name of the program that took the clipboard with `window`; none
// when the window is gone or its program cannot be told.
std::optional<std::string> clipboard_owner_process_name(std::uint32_t window);

// Bounds of one clipboard read. Quick replies are short texts; the clipboard's owner is another
// program, which may send slowly, without end, or far too much. A read gets READ_TIME_LIMIT from
// its first request to its last byte, all attempts together, and MAX_TEXT_BYTES of text (as the
// owner sends it); past either bound it gives no text at once.
inline constexpr std::chrono::milliseconds READ_TIME_LIMIT{2000};
inline constexpr std::uint32_t MAX_TEXT_BYTES = 4 * 1024 * 1024;

// The clipboard's text up to its first NUL, as UTF-8 (ill-formed input replaced lossily). An
// empty text is a value; none when the clipboard holds no text after three attempts, or when the
// read passes one of its bounds.
std::optional<std::string> read_clipboard_text();

// The lower-cased executable file name of the program that owns the foreground window.
std::optional<std::string> foreground_process_name();

}  // namespace orvane::bridge
