/*
 * Parses a URL host into its serialised form, or returns a ParseError. Bracketed input is an IPv6
 * address, re-bracketed in canonical form. An opaque host is rejected on forbidden code points and
 * otherwise percent-encoded. Any other host is a domain: it is percent-decoded, repaired as UTF-8,
 * lower-cased or converted to ASCII, checked for forbidden bytes, and taken as IPv4 when it ends
 * in a number.
 */
#include "lib/url/host.h"

#include <algorithm>

#include "lib/text/utf.h"
#include "lib/url/encoding.h"
#include "lib/url/idna.h"
#include "lib/url/ip_address.h"

namespace orvane::url::detail {

namespace {

constexpr bool is_forbidden_host_code_point(char32_t c) {
  switch (c) {
    case 0x00: case 0x09: case 0x0A: case 0x0D: case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

constexpr bool is_forbidden_domain_code_point(char32_t c) {
  // The domain check runs after percent-decoding, so a "%" that survives decoding, as in "%zz",
  // makes the domain invalid.
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// An ASCII domain is only lower-cased: like browsers, punycode labels ("xn--") written in ASCII
// are taken as they stand rather than decoded and checked.
bool is_ascii(std::string_view domain) {
  return std::none_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::variant<std::string, ParseError> parse_domain(std::u32string_view input) {
  // Percent-decoded bytes read as UTF-8, invalid sequences as U+FFFD.
  const std::string domain = text::utf8_lossy(percent_decode(text::encode_utf8(input)));
  std::string ascii;
  if (is_ascii(domain)) {
    ascii = domain;
    std::transform(ascii.begin(), ascii.end(), ascii.begin(),
                   [](char c) { return static_cast<char>(to_ascii_lower(static_cast<unsigned char>(c))); });
  } else {
    std::optional<std::string> converted = domain_to_ascii(domain);
    if (!converted) {
      // Non-ASCII text that domain_to_ascii cannot convert is refused.
      return ParseError::InvalidDomainName;
    }
    ascii = std::move(*converted);
  }
  // Checked after conversion, so input that decodes or converts to nothing is also refused.
  if (ascii.empty()) {
    return ParseError::EmptyHost;
  }
  for (char c : ascii) {
    const auto byte = static_cast<unsigned char>(c);
    // A byte at 0x80 or above means non-ASCII text survived conversion, which is refused here.
    if (byte >= 0x80 || is_forbidden_domain_code_point(byte)) {
      return ParseError::InvalidDomainName;
    }
  }
  // Once the domain ends in a number it must parse as IPv4. The result is the serialised address
  // rather than the text as written.
  if (ends_in_a_number(ascii)) {
    const std::optional<std::uint32_t> address = parse_ipv4(ascii);
    if (!address) {
      return ParseError::InvalidIpv4Address;
    }
    return serialise_ipv4(*address);
  }
  return ascii;
}

std::variant<std::string, ParseError> parse_opaque_host(std::u32string_view input) {
  // Unlike a domain, an opaque host may hold "%", and is not decoded.
  if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) {
    return ParseError::InvalidDomainCharacter;
  }
  std::string out;
  out.reserve(input.size());
  for (char32_t c : input) {
    // Only the C0Control set applies, so ASCII printables stay as they are and non-ASCII becomes
    // percent-encoded UTF-8.
    append_percent_encoded(out, c, EncodeSet::C0Control);
  }
  return out;
}

}  // namespace

std::variant<std::string, ParseError> parse_host(std::u32string_view input, bool is_opaque) {
  // Brackets are checked before opacity, so both kinds of host accept IPv6. Only the text between
  // the brackets reaches parse_ipv6.
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) {
      return ParseError::InvalidIpv6Address;
    }
    const std::optional<Ipv6Address> address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) {
      return ParseError::InvalidIpv6Address;
    }
    return "[" + serialise_ipv6(*address) + "]";
  }
  if (is_opaque) {
    return parse_opaque_host(input);
  }
  return parse_domain(input);
}

}  // namespace orvane::url::detail
