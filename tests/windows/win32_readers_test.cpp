// The Win32 clipboard and foreground readers against the real (wine's) clipboard and windows.
// Usage: Win32ReadersTest.EXE            every check, the foreground one under this file's name
//        <copy>.EXE foreground           only the foreground check, under the copy's name
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/windows/check.h"
#include "native/src/bridge/platform_readers.h"

namespace {

using namespace std::chrono_literals;
using orvane::bridge::get_clipboard_sequence_number;
using orvane::bridge::foreground_process_name;
using orvane::bridge::read_clipboard_text;

constexpr auto WAIT_LIMIT = 10s;

// Waits until `condition` holds, pumping this thread's messages; false when the limit passes.
template <class Condition>
bool wait_for(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
  return true;
}

// The test's clipboard writes need an owner window (with none, SetClipboardData fails).
HWND clipboard_owner() {
  static HWND owner = CreateWindowExW(0, L"STATIC", L"clipboard owner", 0, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  return owner;
}

// Replaces the clipboard's content with one format holding exactly `bytes`.
bool set_clipboard(UINT format, const void* bytes, std::size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size == 0 ? 1 : size);
  if (memory == nullptr) return false;
  std::memcpy(GlobalLock(memory), bytes, size);
  GlobalUnlock(memory);
  // Wine's clipboard manager may hold the clipboard for a moment.
  if (!wait_for([] { return OpenClipboard(clipboard_owner()) != FALSE; })) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool stored = SetClipboardData(format, memory) != nullptr;
  if (!stored) GlobalFree(memory);
  CloseClipboard();
  return stored;
}

// Stores exactly these UTF-16 units (a terminating NUL only if the caller includes one).
bool set_clipboard_units(std::u16string_view units) {
  return set_clipboard(CF_UNICODETEXT, units.data(), units.size() * sizeof(char16_t));
}

bool set_clipboard_image() {
  struct {
    BITMAPINFOHEADER header;
    DWORD pixel;
  } dib{};
  dib.header.biSize = sizeof(BITMAPINFOHEADER);
  dib.header.biWidth = 1;
  dib.header.biHeight = 1;
  dib.header.biPlanes = 1;
  dib.header.biBitCount = 32;
  dib.header.biCompression = BI_RGB;
  dib.pixel = 0x00FF8000;
  return set_clipboard(CF_DIB, &dib, sizeof dib);
}

void test_text_round_trips() {
  struct Case {
    const char* what;
    std::u16string units;  // exactly what is stored, terminating NUL included where wanted
    std::string expected;
  };
  const Case cases[] = {
      {"plain text", std::u16string(u"Hello, world\0", 13), "Hello, world"},
      {"Chinese and a surrogate pair", std::u16string(u"鹊金 😀\0", 6), "鹊金 😀"},
      {"NUL in the middle", std::u16string(u"before\0after\0", 13), "before"},
      {"lone high surrogate", std::u16string(u"a\xD800" u"b\0", 4), "a\xEF\xBF\xBD" "b"},
      {"lone low surrogate at the end", std::u16string(u"z\xDC00\0", 3), "z\xEF\xBF\xBD"},
      {"empty text", std::u16string(u"\0", 1), ""},
  };
  for (const Case& c : cases) {
    if (!CHECK(set_clipboard_units(c.units))) continue;
    CHECK_TEXT(read_clipboard_text(), c.expected, c.what);
  }
}

void test_image_only_clipboard_gives_none() {
  if (!CHECK(set_clipboard_image())) return;
  CHECK_TEXT(read_clipboard_text(), std::nullopt, "image-only clipboard");
}

void test_clipboard_held_by_another_thread_is_read_later() {
  if (!CHECK(set_clipboard_units(std::u16string(u"held text\0", 10)))) return;
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Another program holds the clipboard through a window of its own for 200 ms.
  std::thread holder([opened] {
    HWND window = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    const bool open = window != nullptr && OpenClipboard(window);
    SetEvent(opened);
    if (open) {
      Sleep(200);
      CloseClipboard();
    }
    if (window != nullptr) DestroyWindow(window);
  });
  WaitForSingleObject(opened, INFINITE);
  const bool held = OpenClipboard(nullptr) == FALSE;
  if (!held) CloseClipboard();
  if (CHECK(held)) {
    CHECK_TEXT(read_clipboard_text(), std::string("held text"), "clipboard released after 200 ms");
  }
  holder.join();
  CloseHandle(opened);
}

void test_sequence_number_changes_with_each_content() {
  std::uint32_t last = get_clipboard_sequence_number();
  const auto changed = [&last] {
    const std::uint32_t now = get_clipboard_sequence_number();
    const bool different = now != last;
    last = now;
    return different;
  };
  CHECK(set_clipboard_units(std::u16string(u"one\0", 4)));
  CHECK(changed());
  CHECK(set_clipboard_units(std::u16string(u"one\0", 4)));  // the same text again
  CHECK(changed());
  CHECK(set_clipboard_image());
  CHECK(changed());
}

std::wstring own_file_name() {
  wchar_t path[1024] = {};
  GetModuleFileNameW(nullptr, path, 1024);
  const std::wstring_view full(path);
  return std::wstring(full.substr(full.find_last_of(L"\\/") + 1));
}

// What the foreground reader must report for each name this program is run under.
std::optional<std::string> expected_foreground_name() {
  struct Name {
    const wchar_t* file;
    const char* expected;
  };
  const Name names[] = {
      {L"Win32ReadersTest.EXE", "win32readerstest.exe"},
      {L"Tool.EXE", "tool.exe"},  // run from C:\Program Files\Vendor
      {L"鹊金Tool.EXE", "鹊金tool.exe"},
      {L"ΣΊΣΥΦΟΣ.EXE", "σίσυφοσ.exe"},  // a letter follows the dot: no final sigma
      {L"ΟΔΟΣ ÉTÉ.EXE", "οδος été.exe"},  // a space ends the word: final sigma
  };
  const std::wstring own = own_file_name();
  for (const Name& name : names) {
    if (own == name.file) return name.expected;
  }
  return std::nullopt;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

void test_foreground_window_gives_own_executable_name() {
  const std::optional<std::string> expected = expected_foreground_name();
  if (!CHECK(expected.has_value())) return;

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"OrvaneReadersTestWindow";
  RegisterClassW(&window_class);
  HWND window = CreateWindowExW(0, window_class.lpszClassName, L"Readers test",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 200, nullptr,
                                nullptr, window_class.hInstance, nullptr);
  if (!CHECK(window != nullptr)) return;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  if (CHECK(wait_for([window] { return GetForegroundWindow() == window; }))) {
    CHECK_TEXT(foreground_process_name(), expected, "foreground executable name");
  }
  DestroyWindow(window);
}

}  // namespace

int main(int argc, char** argv) {
  const bool foreground_only = argc > 1 && std::string_view(argv[1]) == "foreground";
  if (!foreground_only) {
    test_sequence_number_changes_with_each_content();
    test_text_round_trips();
    test_image_only_clipboard_gives_none();
    test_clipboard_held_by_another_thread_is_read_later();
  }
  test_foreground_window_gives_own_executable_name();
  return orvane::wintest::finish();
}
