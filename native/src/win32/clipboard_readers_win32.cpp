// The Win32 readers of the clipboard monitor (Windows builds only).
#include "native/src/bridge/platform_readers.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>

#include "native/src/win32/executable_name.h"
#include "lib/text/utf.h"

namespace orvane::bridge {
namespace {

// A path needs one unit more than its length for its NUL: paths of 512 units or more fail.
constexpr DWORD IMAGE_PATH_UNITS = 512;
constexpr int CLIPBOARD_ATTEMPTS = 3;
constexpr std::chrono::milliseconds CLIPBOARD_RETRY_PAUSE{150};

bool is_valid_handle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// Copies the units before the first NUL, never reading past the memory object's size; an object
// without a NUL gives all of its units.
std::u16string units_before_nul(const void* memory, SIZE_T size_in_bytes) {
  const auto* units = static_cast<const wchar_t*>(memory);
  const SIZE_T count = size_in_bytes / sizeof(wchar_t);
  std::u16string text;
  for (SIZE_T i = 0; i < count && units[i] != L'\0'; ++i) {
    text.push_back(static_cast<char16_t>(units[i]));
  }
  return text;
}

std::optional<std::string> read_clipboard_text_once() {
  if (!OpenClipboard(nullptr)) return std::nullopt;  // held by another program: not ours to close

  std::optional<std::string> text;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (is_valid_handle(data)) {
    if (const void* memory = GlobalLock(data)) {
      text = text::utf16_to_utf8_lossy(units_before_nul(memory, GlobalSize(data)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace

std::optional<std::string> foreground_process_name() {
  HWND window = GetForegroundWindow();
  if (window == nullptr) return std::nullopt;

  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  if (process_id == 0) return std::nullopt;

  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (!is_valid_handle(process)) return std::nullopt;

  std::array<wchar_t, IMAGE_PATH_UNITS> buffer{};
  DWORD size = IMAGE_PATH_UNITS;
  const BOOL queried = QueryFullProcessImageNameW(process, 0, buffer.data(), &size);
  CloseHandle(process);
  if (!queried || size >= IMAGE_PATH_UNITS) return std::nullopt;

  std::u16string path;
  path.reserve(size);
  for (DWORD i = 0; i < size; ++i) path.push_back(static_cast<char16_t>(buffer[i]));
  return executable_name_from_image_path(path);
}

std::optional<std::string> read_clipboard_text() {
  for (int attempt = 1;; ++attempt) {
    if (auto text = read_clipboard_text_once()) return text;
    if (attempt == CLIPBOARD_ATTEMPTS) return std::nullopt;
    std::this_thread::sleep_for(CLIPBOARD_RETRY_PAUSE);  // with the clipboard closed
  }
}

std::uint32_t get_clipboard_sequence_number() { return GetClipboardSequenceNumber(); }

}  // namespace orvane::bridge
