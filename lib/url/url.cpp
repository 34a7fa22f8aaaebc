/*
 * Serialises a Url and derives what its accessors return. href() joins the scheme, authority,
 * path, query and fragment, and serialised_size() computes the same length without building the
 * string, so the two must be changed together. Each accessor rebuilds its part from the stored
 * fields. origin() parses a blob URL's path again to find the inner origin.
 */
#include "lib/url/url.h"

#include "lib/url/scheme.h"

namespace orvane::url {

std::string_view describe(ParseError error) {
  switch (error) {
    case ParseError::EmptyHost: return "empty host";
    case ParseError::InvalidDomainName: return "invalid international domain name";
    case ParseError::InvalidPort: return "invalid port number";
    case ParseError::InvalidIpv4Address: return "invalid IPv4 address";
    case ParseError::InvalidIpv6Address: return "invalid IPv6 address";
    case ParseError::InvalidDomainCharacter: return "invalid domain character";
    case ParseError::RelativeUrlWithoutBase: return "relative URL without a base";
    case ParseError::RelativeUrlWithOpaqueBase: return "relative URL with a cannot-be-a-base base";
    case ParseError::TooLong: return "URLs more than 4 GB are not supported";
  }
  return "invalid URL";
}

bool Url::is_special() const { return detail::is_special_scheme(m_scheme); }

std::string Url::href() const {
  std::string out;
  out.reserve(serialised_size());
  out += m_scheme;
  out += ':';
  if (m_host) {
    out += "//";
    // Userinfo and '@' are written only when a name or password is non-empty. An empty password
    // leaves out the colon.
    if (!m_username.empty() || !m_password.empty()) {
      out += m_username;
      if (!m_password.empty()) {
        out += ':';
        out += m_password;
      }
      out += '@';
    }
    out += *m_host;
    if (m_port) {
      out += ':';
      out += std::to_string(*m_port);
    }
  } else if (!m_has_opaque_path && m_path.size() > 1 && m_path.front().empty()) {
    // Without this a path starting "//" would read back as a host.
    out += "/.";
  }
  out += pathname();
  if (m_query) {
    out += '?';
    out += *m_query;
  }
  if (m_fragment) {
    out += '#';
    out += *m_fragment;
  }
  return out;
}

std::size_t Url::serialised_size() const {
  std::size_t size = m_scheme.size() + 1;
  if (m_host) {
    size += 2 + m_host->size();
    if (!m_username.empty() || !m_password.empty()) {
      size += m_username.size() + 1 + (m_password.empty() ? 0 : 1 + m_password.size());
    }
    // One for the colon plus the decimal digits, so 8080 adds 5.
    size += m_port ? 1 + std::to_string(*m_port).size() : 0;
  } else if (!m_has_opaque_path && m_path.size() > 1 && m_path.front().empty()) {
    size += 2;
  }
  size += m_opaque_path.size();
  // One slash per segment, as pathname() writes them.
  for (const std::string& segment : m_path) {
    size += 1 + segment.size();
  }
  size += m_query ? 1 + m_query->size() : 0;
  size += m_fragment ? 1 + m_fragment->size() : 0;
  return size;
}

std::string Url::origin() const {
  if (m_scheme == "blob") {
    // A blob address carries the origin of the address in its path, when that is http(s).
    const ParseResult inner = parse(pathname());
    if (inner.ok() && (inner.value().m_scheme == "http" || inner.value().m_scheme == "https")) {
      return inner.value().origin();
    }
    return "null";
  }
  // Only http, https, ws, wss and ftp give a scheme-and-host origin; file and all other schemes
  // give "null".
  if (is_special() && m_scheme != "file") {
    return m_scheme + "://" + host();
  }
  return "null";
}

std::string Url::protocol() const { return m_scheme + ":"; }

std::string Url::host() const {
  if (!m_host) {
    return {};
  }
  if (!m_port) {
    return *m_host;
  }
  return *m_host + ":" + std::to_string(*m_port);
}

std::string Url::port() const { return m_port ? std::to_string(*m_port) : std::string{}; }

std::string Url::pathname() const {
  if (m_has_opaque_path) {
    return m_opaque_path;
  }
  std::string out;
  for (const std::string& segment : m_path) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::search() const {
  // An empty query gives "" just as a missing one does, although href() still writes the bare '?'.
  if (!m_query || m_query->empty()) {
    return {};
  }
  return "?" + *m_query;
}

std::string Url::hash() const {
  // An empty fragment gives "", although href() still writes the bare '#'.
  if (!m_fragment || m_fragment->empty()) {
    return {};
  }
  return "#" + *m_fragment;
}

}  // namespace orvane::url
