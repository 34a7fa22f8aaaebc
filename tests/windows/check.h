#pragma once
// A tiny check harness for the Windows test programs (no GoogleTest in the mingw build): each
// failed check prints its place, and finish() prints "N passed, N failed" and gives the exit code.

#include <cstdio>
#include <optional>
#include <string>

namespace orvane::wintest {

struct Tally {
  int passed = 0;
  int failed = 0;
};

inline Tally& tally() {
  static Tally t;
  return t;
}

// Non-ASCII bytes are written as \xNN so that the console's code page does not matter.
inline std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}

inline std::string printable(const std::optional<std::string>& text) {
  return text ? "\"" + printable(*text) + "\"" : std::string("none");
}

inline bool record(bool ok, const std::string& what, const char* file, int line) {
  if (ok) {
    ++tally().passed;
  } else {
    ++tally().failed;
    std::printf("FAILED %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
  }
  return ok;
}

inline bool record_equal(const std::optional<std::string>& actual,
                         const std::optional<std::string>& expected, const std::string& what,
                         const char* file, int line) {
  return record(actual == expected,
                what + ": got " + printable(actual) + ", expected " + printable(expected), file,
                line);
}

inline int finish() {
  std::printf("%d passed, %d failed\n", tally().passed, tally().failed);
  return tally().failed == 0 ? 0 : 1;
}

}  // namespace orvane::wintest

#define CHECK(condition) ::orvane::wintest::record((condition), #condition, __FILE__, __LINE__)
#define CHECK_THAT(condition, what) ::orvane::wintest::record((condition), (what), __FILE__, __LINE__)
#define CHECK_TEXT(actual, expected, what) \
  ::orvane::wintest::record_equal((actual), (expected), (what), __FILE__, __LINE__)
