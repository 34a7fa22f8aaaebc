// The host of a URL: domain, IPv4, IPv6 or (for schemes without special handling) opaque text.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "lib/url/url.h"

namespace orvane::url::detail {

// Parses a host and gives its serialisation. `input` has had tabs and newlines removed; an
// opaque host is kept (percent-encoded) rather than read as a domain.
std::variant<std::string, ParseError> parse_host(std::u32string_view input, bool is_opaque);

}  // namespace orvane::url::detail
