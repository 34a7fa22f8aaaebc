// The URL parser: a state machine over the input's code points.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "lib/text/utf.h"
#include "lib/url/encoding.h"
#include "lib/url/host.h"
#include "lib/url/scheme.h"
#include "lib/url/url.h"

namespace orvane::url {

namespace detail {

namespace {

// Returned for any position outside the input and outside the Unicode range. run() passes it once
// more at the end of the input so that states can flush buffered text.
constexpr char32_t END = 0xFFFFFFFF;

// Serialisations longer than this are refused rather than risk overflowing offsets elsewhere.
constexpr std::size_t MAX_SERIALISED_SIZE = std::numeric_limits<std::uint32_t>::max();

constexpr bool is_c0_control_or_space(char32_t c) { return c <= 0x20; }
constexpr bool is_tab_or_newline(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0D; }

// An ASCII letter followed by ':' or '|', as in "C|". The normalized form below accepts only ':'.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }

bool is_ascii_case_insensitive(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) {
    return false;
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (to_ascii_lower(static_cast<unsigned char>(s[i])) != static_cast<unsigned char>(lower[i])) {
      return false;
    }
  }
  return true;
}

// Dot segments also match their percent-encoded forms, in either case, so "%2E" counts as "." and
// ".%2e" counts as "..".
bool is_single_dot_segment(std::string_view s) { return s == "." || is_ascii_case_insensitive(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || is_ascii_case_insensitive(s, ".%2e") || is_ascii_case_insensitive(s, "%2e.") ||
         is_ascii_case_insensitive(s, "%2e%2e");
}

// Narrows each code point to a char. Its callers pass only ASCII, such as scheme characters or a
// drive letter with ':' or '|'.
std::string to_ascii_string(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) {
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Decodes, drops leading and trailing C0 controls and spaces, and removes tabs and newlines.
std::u32string preprocess(std::string_view input) {
  const std::u32string decoded = text::decode_utf8(input);
  std::size_t begin = 0;
  std::size_t end = decoded.size();
  // Only the ends are trimmed. Controls and spaces inside the input stay, while tabs and newlines
  // are removed wherever they occur.
  while (begin < end && is_c0_control_or_space(decoded[begin])) {
    ++begin;
  }
  while (end > begin && is_c0_control_or_space(decoded[end - 1])) {
    --end;
  }
  std::u32string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (!is_tab_or_newline(decoded[i])) {
      out.push_back(decoded[i]);
    }
  }
  return out;
}

}  // namespace

// Runs the URL state machine over preprocessed code points. run() calls step() for each position
// and then with END. A handler may move m_pointer back so that a new state sees the same character
// again, or move it forward to skip characters. m_url is filled in state by state, with parts
// copied from m_base for relative input. m_buffer carries scheme, authority, host or port text
// until a state finishes with it.
class Parser {
public:
  Parser(std::u32string input, const Url* base) : m_input(std::move(input)), m_base(base) {}

  ParseResult run();

private:
  enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
  };
  using Step = std::optional<ParseError>;

  // Negative or out-of-range indices give END, so handlers can look ahead without bounds checks.
  char32_t at(std::ptrdiff_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_input.size() ? m_input[static_cast<std::size_t>(index)]
                                                                           : END;
  }
  bool remaining_starts_with(char32_t c) const { return at(m_pointer + 1) == c; }
  bool starts_with_windows_drive_letter() const;
  // A backslash acts as a slash only in special schemes.
  bool special_slash(char32_t c) const { return c == '/' || (m_special && c == '\\'); }

  void set_scheme(std::string scheme);
  void shorten_path();
  void start_query() {
    m_url.m_query.emplace();
    m_state = State::Query;
  }
  void start_fragment() {
    m_url.m_fragment.emplace();
    m_state = State::Fragment;
  }
  void copy_authority_from_base();

  Step step(char32_t c);
  Step scheme_start(char32_t c);
  Step scheme(char32_t c);
  Step no_scheme(char32_t c);
  Step relative(char32_t c);
  Step relative_slash(char32_t c);
  Step authority(char32_t c);
  Step host(char32_t c);
  Step port(char32_t c);
  Step file(char32_t c);
  Step file_slash(char32_t c);
  Step file_host(char32_t c);
  Step path_start(char32_t c);
  Step path(char32_t c);
  Step opaque_path(char32_t c);

  std::u32string m_input;
  const Url* m_base;
  Url m_url;
  bool m_special = false;
  State m_state = State::SchemeStart;
  // Signed because handlers set it to -1 or step it back before run() increments it.
  std::ptrdiff_t m_pointer = 0;
  std::u32string m_buffer;
  std::string m_segment;  // the path segment being read, already percent-encoded
  // m_at_sign_seen makes a later '@' part of the userinfo. m_inside_brackets stops ':' from
  // starting a port inside an IPv6 literal. m_password_token_seen sends userinfo text after the
  // first ':' to the password.
  bool m_at_sign_seen = false;
  bool m_inside_brackets = false;
  bool m_password_token_seen = false;
};

ParseResult Parser::run() {
  const auto size = static_cast<std::ptrdiff_t>(m_input.size());
  for (;; ++m_pointer) {
    if (Step error = step(at(m_pointer))) {
      return *error;
    }
    // The end test comes after the step, so the END step does run. A handler that moves the
    // pointer back at END is called with END again on the next round.
    if (m_pointer >= size) {
      break;
    }
  }
  if (m_url.serialised_size() > MAX_SERIALISED_SIZE) {
    return ParseError::TooLong;
  }
  return std::move(m_url);
}

Parser::Step Parser::step(char32_t c) {
  switch (m_state) {
    case State::SchemeStart: return scheme_start(c);
    case State::Scheme: return scheme(c);
    case State::NoScheme: return no_scheme(c);
    case State::SpecialRelativeOrAuthority:
      // For "http:" with an http base, "//" starts a new authority and the second slash is
      // skipped. Anything else is resolved against the base by Relative, which re-reads this
      // character.
      if (c == '/' && remaining_starts_with('/')) {
        m_state = State::SpecialAuthorityIgnoreSlashes;
        ++m_pointer;
      } else {
        m_state = State::Relative;
        --m_pointer;
      }
      return {};
    case State::PathOrAuthority:
      // c is the character after "scheme:/". A second slash starts an authority; otherwise Path
      // re-reads c, and the first slash has already marked the path's start.
      if (c == '/') {
        m_state = State::Authority;
      } else {
        m_state = State::Path;
        --m_pointer;
      }
      return {};
    case State::Relative: return relative(c);
    case State::RelativeSlash: return relative_slash(c);
    case State::SpecialAuthoritySlashes:
      // The slashes are optional, so "http:example.com" still reaches Authority.
      m_state = State::SpecialAuthorityIgnoreSlashes;
      if (c == '/' && remaining_starts_with('/')) {
        ++m_pointer;
      } else {
        --m_pointer;
      }
      return {};
    case State::SpecialAuthorityIgnoreSlashes:
      // Skips any run of slashes and backslashes before the authority.
      if (c != '/' && c != '\\') {
        m_state = State::Authority;
        --m_pointer;
      }
      return {};
    case State::Authority: return authority(c);
    case State::Host: return host(c);
    case State::Port: return port(c);
    case State::File: return file(c);
    case State::FileSlash: return file_slash(c);
    case State::FileHost: return file_host(c);
    case State::PathStart: return path_start(c);
    case State::Path: return path(c);
    case State::OpaquePath: return opaque_path(c);
    case State::Query:
      if (c == '#') {
        start_fragment();
      } else if (c != END) {
        append_percent_encoded(*m_url.m_query, c, m_special ? EncodeSet::SpecialQuery : EncodeSet::Query);
      }
      return {};
    case State::Fragment:
      if (c != END) {
        append_percent_encoded(*m_url.m_fragment, c, EncodeSet::Fragment);
      }
      return {};
  }
  return {};
}

void Parser::set_scheme(std::string scheme) {
  m_url.m_scheme = std::move(scheme);
  m_special = is_special_scheme(m_url.m_scheme);
}

bool Parser::starts_with_windows_drive_letter() const {
  const char32_t first = at(m_pointer);
  const char32_t second = at(m_pointer + 1);
  if (!is_ascii_alpha(first) || (second != ':' && second != '|')) {
    return false;
  }
  const char32_t third = at(m_pointer + 2);
  // "C:/x" matches because a separator or the end follows the letter and colon; "C:x" does not.
  return third == END || third == '/' || third == '\\' || third == '?' || third == '#';
}

void Parser::shorten_path() {
  std::vector<std::string>& path = m_url.m_path;
  if (m_url.m_scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) {
    return;
  }
  if (!path.empty()) {
    path.pop_back();
  }
}

void Parser::copy_authority_from_base() {
  m_url.m_username = m_base->m_username;
  m_url.m_password = m_base->m_password;
  m_url.m_host = m_base->m_host;
  m_url.m_port = m_base->m_port;
}

Parser::Step Parser::scheme_start(char32_t c) {
  if (is_ascii_alpha(c)) {
    m_buffer.push_back(to_ascii_lower(c));
    m_state = State::Scheme;
  } else {
    m_state = State::NoScheme;
    --m_pointer;
  }
  return {};
}

Parser::Step Parser::scheme(char32_t c) {
  if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
    m_buffer.push_back(to_ascii_lower(c));
    return {};
  }
  if (c != ':') {
    // Not a scheme after all: read the whole input again as a relative address.
    m_buffer.clear();
    m_state = State::NoScheme;
    // With the pointer at -1, run()'s increment restarts parsing at index 0.
    m_pointer = -1;
    return {};
  }
  set_scheme(to_ascii_string(m_buffer));
  m_buffer.clear();
  // "file" always goes to File. A special scheme equal to the base's scheme may be relative; other
  // special schemes expect an authority. A non-special scheme gets an authority or path only when
  // '/' follows; otherwise it gets an opaque path, as in "mailto:x".
  if (m_url.m_scheme == "file") {
    m_state = State::File;
  } else if (m_special && m_base != nullptr && m_base->m_scheme == m_url.m_scheme) {
    m_state = State::SpecialRelativeOrAuthority;
  } else if (m_special) {
    m_state = State::SpecialAuthoritySlashes;
  } else if (remaining_starts_with('/')) {
    m_state = State::PathOrAuthority;
    // Skips the slash, so PathOrAuthority looks at the character after it.
    ++m_pointer;
  } else {
    m_url.m_has_opaque_path = true;
    m_state = State::OpaquePath;
  }
  return {};
}

Parser::Step Parser::no_scheme(char32_t c) {
  if (m_base == nullptr) {
    return ParseError::RelativeUrlWithoutBase;
  }
  // Against an opaque-path base only a lone fragment is allowed: "#x" keeps the base's path and
  // query and sets a new fragment.
  if (m_base->m_has_opaque_path) {
    if (c != '#') {
      return ParseError::RelativeUrlWithOpaqueBase;
    }
    set_scheme(m_base->m_scheme);
    m_url.m_has_opaque_path = true;
    m_url.m_opaque_path = m_base->m_opaque_path;
    m_url.m_query = m_base->m_query;
    start_fragment();
  } else if (m_base->m_scheme != "file") {
    m_state = State::Relative;
    --m_pointer;
  } else {
    m_state = State::File;
    --m_pointer;
  }
  return {};
}

Parser::Step Parser::relative(char32_t c) {
  set_scheme(m_base->m_scheme);
  if (special_slash(c)) {
    m_state = State::RelativeSlash;
    return {};
  }
  copy_authority_from_base();
  m_url.m_path = m_base->m_path;
  m_url.m_query = m_base->m_query;
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != END) {
    // Any other character starts a relative path. The base query is dropped and the last segment
    // removed, so "c" against "/a/b" gives "/a/c".
    m_url.m_query.reset();
    shorten_path();
    m_state = State::Path;
    --m_pointer;
  }
  return {};
}

Parser::Step Parser::relative_slash(char32_t c) {
  // After one slash, a second one (or a backslash in special schemes) starts an authority.
  // Otherwise the base authority is kept and the input is an absolute path.
  if (m_special && (c == '/' || c == '\\')) {
    m_state = State::SpecialAuthorityIgnoreSlashes;
  } else if (c == '/') {
    m_state = State::Authority;
  } else {
    copy_authority_from_base();
    m_state = State::Path;
    --m_pointer;
  }
  return {};
}

Parser::Step Parser::authority(char32_t c) {
  if (c == '@') {
    if (m_at_sign_seen) {
      // A second '@' shows that the earlier one belonged to the userinfo, so "%40" is put in front
      // of the buffer in its place.
      m_buffer.insert(0, U"%40");
    }
    m_at_sign_seen = true;
    for (char32_t code_point : m_buffer) {
      // Only the first ':' separates the user name from the password. Later colons are encoded
      // into the password.
      if (code_point == ':' && !m_password_token_seen) {
        m_password_token_seen = true;
        continue;
      }
      append_percent_encoded(m_password_token_seen ? m_url.m_password : m_url.m_username, code_point,
                             EncodeSet::Userinfo);
    }
    m_buffer.clear();
  } else if (c == END || special_slash(c) || c == '?' || c == '#') {
    if (m_at_sign_seen && m_buffer.empty()) {
      return ParseError::EmptyHost;
    }
    // Moves back over the buffered text and this character, so Host re-reads the text after the
    // last '@', or the whole authority if there was none.
    m_pointer -= static_cast<std::ptrdiff_t>(m_buffer.size()) + 1;
    m_buffer.clear();
    m_state = State::Host;
  } else {
    m_buffer.push_back(c);
  }
  return {};
}

Parser::Step Parser::host(char32_t c) {
  const bool ends_host = c == END || special_slash(c) || c == '?' || c == '#';
  // Inside brackets, ':' belongs to the IPv6 address; outside them it ends the host and starts the
  // port.
  if (c == ':' && !m_inside_brackets) {
    if (m_buffer.empty()) {
      return ParseError::EmptyHost;
    }
    m_state = State::Port;
  } else if (ends_host) {
    --m_pointer;
    // Only special schemes refuse an empty host here. For others the empty text goes to
    // parse_host.
    if (m_special && m_buffer.empty()) {
      return ParseError::EmptyHost;
    }
    m_state = State::PathStart;
  } else {
    if (c == '[') {
      m_inside_brackets = true;
    } else if (c == ']') {
      m_inside_brackets = false;
    }
    m_buffer.push_back(c);
    return {};
  }
  // Reached at ':' or at a terminator. The buffered host is parsed, in its opaque form for
  // non-special schemes.
  std::variant<std::string, ParseError> parsed = parse_host(m_buffer, !m_special);
  if (const ParseError* error = std::get_if<ParseError>(&parsed)) {
    return *error;
  }
  m_url.m_host = std::move(std::get<std::string>(parsed));
  m_buffer.clear();
  return {};
}

Parser::Step Parser::port(char32_t c) {
  if (is_ascii_digit(c)) {
    m_buffer.push_back(c);
    return {};
  }
  if (c != END && !special_slash(c) && c != '?' && c != '#') {
    return ParseError::InvalidPort;
  }
  if (!m_buffer.empty()) {
    std::uint32_t value = 0;
    for (char32_t digit : m_buffer) {
      value = value * 10 + (digit - '0');
      if (value > 0xFFFF) {
        return ParseError::InvalidPort;
      }
    }
    const auto port_number = static_cast<std::uint16_t>(value);
    if (default_port(m_url.m_scheme) == port_number) {
      m_url.m_port.reset();
    } else {
      m_url.m_port = port_number;
    }
    m_buffer.clear();
  }
  m_state = State::PathStart;
  --m_pointer;
  return {};
}

Parser::Step Parser::file(char32_t c) {
  set_scheme("file");
  // The host starts empty and is replaced only by a base host or a host read later.
  m_url.m_host.emplace();
  if (c == '/' || c == '\\') {
    m_state = State::FileSlash;
    return {};
  }
  // With a file base, the host, path and query are inherited first. A following '?' or '#'
  // replaces only the query or fragment, and END keeps the base as it is.
  if (m_base != nullptr && m_base->m_scheme == "file") {
    m_url.m_host = m_base->m_host;
    m_url.m_path = m_base->m_path;
    m_url.m_query = m_base->m_query;
    if (c == '?') {
      start_query();
      return {};
    }
    if (c == '#') {
      start_fragment();
      return {};
    }
    if (c == END) {
      return {};
    }
    m_url.m_query.reset();
    // Relative text replaces the base's last segment, unless it begins with a drive letter, which
    // discards the whole base path.
    if (!starts_with_windows_drive_letter()) {
      shorten_path();
    } else {
      m_url.m_path.clear();
    }
  }
  m_state = State::Path;
  --m_pointer;
  return {};
}

Parser::Step Parser::file_slash(char32_t c) {
  if (c == '/' || c == '\\') {
    m_state = State::FileHost;
    return {};
  }
  if (m_base != nullptr && m_base->m_scheme == "file") {
    m_url.m_host = m_base->m_host;
    // For "file:/x" with a file base, the base host is kept. A normalized drive letter at the
    // start of the base path is also kept, unless the input has its own drive letter.
    if (!starts_with_windows_drive_letter() && !m_base->m_path.empty() &&
        is_normalized_windows_drive_letter(m_base->m_path[0])) {
      m_url.m_path.push_back(m_base->m_path[0]);
    }
  }
  m_state = State::Path;
  --m_pointer;
  return {};
}

Parser::Step Parser::file_host(char32_t c) {
  if (c != END && c != '/' && c != '\\' && c != '?' && c != '#') {
    m_buffer.push_back(c);
    return {};
  }
  --m_pointer;
  if (m_buffer.size() == 2 && is_ascii_alpha(m_buffer[0]) && (m_buffer[1] == ':' || m_buffer[1] == '|')) {
    // "file://C:/" names a drive, not a host: the letter becomes the first path segment.
    m_segment = to_ascii_string(m_buffer);
    m_buffer.clear();
    m_state = State::Path;
    return {};
  }
  if (m_buffer.empty()) {
    m_url.m_host.emplace();
    m_state = State::PathStart;
    return {};
  }
  std::variant<std::string, ParseError> parsed = parse_host(m_buffer, false);
  if (const ParseError* error = std::get_if<ParseError>(&parsed)) {
    return *error;
  }
  std::string& host_name = std::get<std::string>(parsed);
  if (host_name == "localhost") {
    host_name.clear();
  }
  m_url.m_host = std::move(host_name);
  m_buffer.clear();
  m_state = State::PathStart;
  return {};
}

Parser::Step Parser::path_start(char32_t c) {
  if (m_special) {
    m_state = State::Path;
    if (c != '/' && c != '\\') {
      --m_pointer;
    }
  } else if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != END) {
    m_state = State::Path;
    if (c != '/') {
      --m_pointer;
    }
  }
  return {};
}

Parser::Step Parser::path(char32_t c) {
  // Ordinary characters are percent-encoded into the current segment. A separator or END completes
  // it.
  if (c != END && !special_slash(c) && c != '?' && c != '#') {
    append_percent_encoded(m_segment, c, EncodeSet::Path);
    return {};
  }
  const bool slash = special_slash(c);
  // ".." pops the last segment; if no slash follows, an empty segment keeps a trailing '/'.
  // "/a/b/.." gives "/a/", and "/a/." gives "/a/" as well.
  if (is_double_dot_segment(m_segment)) {
    shorten_path();
    if (!slash) {
      m_url.m_path.emplace_back();
    }
  } else if (is_single_dot_segment(m_segment)) {
    if (!slash) {
      m_url.m_path.emplace_back();
    }
  } else {
    // A drive letter as the first file segment is normalized, so "C|" becomes "C:".
    if (m_url.m_scheme == "file" && m_url.m_path.empty() && is_windows_drive_letter(m_segment)) {
      m_segment[1] = ':';
    }
    m_url.m_path.push_back(std::move(m_segment));
  }
  m_segment.clear();
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  }
  return {};
}

Parser::Step Parser::opaque_path(char32_t c) {
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c == ' ') {
    // A space right before the query or fragment is encoded so that it survives serialisation.
    const char32_t next = at(m_pointer + 1);
    m_url.m_opaque_path += (next == '?' || next == '#') ? "%20" : " ";
  } else if (c != END) {
    append_percent_encoded(m_url.m_opaque_path, c, EncodeSet::C0Control);
  }
  return {};
}

}  // namespace detail

ParseResult parse(std::string_view input, const Url* base) {
  // base may be null, in which case input without a scheme fails with RelativeUrlWithoutBase.
  return detail::Parser(detail::preprocess(input), base).run();
}

}  // namespace orvane::url
