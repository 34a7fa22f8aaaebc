// Parsing and serialising web addresses the way browsers do (the WHATWG URL Standard's basic
// URL parser), with accessors that give what the JavaScript URL object's getters give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::url {

namespace detail {
class Parser;
}

// Why an input is not a URL.
enum class ParseError {
  EmptyHost,
  InvalidDomainName,
  InvalidPort,
  InvalidIpv4Address,
  InvalidIpv6Address,
  InvalidDomainCharacter,
  RelativeUrlWithoutBase,
  RelativeUrlWithOpaqueBase,
  TooLong,
};

// The text shown after "invalid url: " for this error.
std::string_view describe(ParseError error);

// A parsed URL. Every accessor returns ASCII text.
class Url {
public:
  std::string href() const;
  std::string origin() const;
  std::string protocol() const;
  std::string username() const { return m_username; }
  std::string password() const { return m_password; }
  std::string host() const;
  std::string hostname() const { return m_host.value_or(std::string{}); }
  std::string port() const;
  std::string pathname() const;
  std::string search() const;
  std::string hash() const;

private:
  friend class detail::Parser;
  Url() = default;

  bool is_special() const;
  std::size_t serialised_size() const;

  std::string m_scheme;
  std::string m_username;
  std::string m_password;
  std::optional<std::string> m_host;  // serialised; empty for "file:///" and "foo://"
  std::optional<std::uint16_t> m_port;  // absent when it is the scheme's default
  bool m_has_opaque_path = false;
  std::string m_opaque_path;
  std::vector<std::string> m_path;
  std::optional<std::string> m_query;
  std::optional<std::string> m_fragment;
};

// A URL or the reason there is none.
class ParseResult {
public:
  ParseResult(Url url) : m_result(std::move(url)) {}
  ParseResult(ParseError error) : m_result(error) {}

  bool ok() const { return m_result.index() == 0; }
  const Url& value() const { return std::get<Url>(m_result); }  // only when ok()
  ParseError error() const { return std::get<ParseError>(m_result); }  // only when !ok()

private:
  std::variant<Url, ParseError> m_result;
};

// Parses `input` (UTF-8; invalid sequences read as U+FFFD) against `base`, or as an absolute
// URL when `base` is null.
ParseResult parse(std::string_view input, const Url* base = nullptr);

}  // namespace orvane::url
