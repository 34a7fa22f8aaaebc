/*
 * Compares exactly and case-sensitively, so callers must pass a lower-cased scheme. file is
 * special but has no default port.
 */
#include "lib/url/scheme.h"

namespace orvane::url::detail {

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

}  // namespace orvane::url::detail
