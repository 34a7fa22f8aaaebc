/*
 * Converts a UTF-8 domain to ASCII through ICU's UTS #46 API, using one converter that is created
 * on first use and shared by every call. The converter is opened with bidi and joiner checks and
 * non-transitional processing; if opening fails, every call returns nothing. Each conversion first
 * tries a buffer sized from the input. If that is too small, it retries once at the length ICU
 * reports. The result is refused when ICU fails or flags an error outside the relaxed set.
 */
#include "lib/url/idna.h"

#include <unicode/uidna.h>

#include <climits>
#include <memory>

namespace orvane::url::detail {

namespace {

// Errors that the relaxed (not strict) processing of web addresses accepts: length limits,
// empty labels and hyphen positions.
constexpr std::uint32_t IGNORED_ERRORS = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

const UIDNA* shared_idna() {
  // ICU's UTS #46 objects are immutable after creation and safe to share between threads.
  static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* created = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                         UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                     &status);
    if (U_FAILURE(status)) {
      created = nullptr;
    }
    return std::unique_ptr<UIDNA, IdnaCloser>(created);
  }();
  return idna.get();
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  const UIDNA* idna = shared_idna();
  // Inputs longer than INT32_MAX / 4 are refused, so the casts to int32_t below cannot overflow,
  // including the output size of the input plus 64.
  if (idna == nullptr || domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
    return std::nullopt;
  }
  // First guess at the output size: the input length plus 64 bytes. If ICU needs more, it returns
  // the required length together with U_BUFFER_OVERFLOW_ERROR.
  std::string out(domain.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    // Only the first attempt may grow the buffer and retry. A second overflow reaches the failure
    // check below and returns nothing.
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    // An error bit outside IGNORED_ERRORS, such as a bidi or joiner violation, rejects the name
    // even when status reports success.
    if (U_FAILURE(status) || (info.errors & ~IGNORED_ERRORS) != 0) {
      return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

}  // namespace orvane::url::detail
