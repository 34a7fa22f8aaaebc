// libFuzzer target: any bytes either parse or give an error, and a parsed URL's serialisation
// parses back to itself. Built and run by fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/url/url.h"

namespace {

void check_round_trip(const orvane::url::ParseResult& result, std::string_view input) {
  if (!result.ok()) {
    if (orvane::url::describe(result.error()).empty()) {
      std::abort();
    }
    return;
  }
  const orvane::url::Url& url = result.value();
  const std::string href = url.href();
  // Every accessor must be computable.
  const std::string parts = url.origin() + url.protocol() + url.username() + url.password() + url.host() +
                            url.hostname() + url.port() + url.pathname() + url.search() + url.hash();
  (void)parts;
  const orvane::url::ParseResult again = orvane::url::parse(href);
  if (!again.ok() || again.value().href() != href) {
    std::fprintf(stderr, "input %.*s\nhref  %s\nagain %s\n", static_cast<int>(input.size()), input.data(),
                 href.c_str(), again.ok() ? again.value().href().c_str() : "(failure)");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_round_trip(orvane::url::parse(input), input);

  // The same bytes as a relative address, against a special and a non-special base.
  static const orvane::url::ParseResult http_base = orvane::url::parse("http://user:pass@example.com:8080/a/b/c?q#f");
  static const orvane::url::ParseResult file_base = orvane::url::parse("file:///C:/dir/file");
  static const orvane::url::ParseResult other_base = orvane::url::parse("web+demo://host/x/y");
  for (const orvane::url::ParseResult* base : {&http_base, &file_base, &other_base}) {
    if (!base->ok()) {
      std::abort();
    }
    check_round_trip(orvane::url::parse(input, &base->value()), input);
  }
  return 0;
}
