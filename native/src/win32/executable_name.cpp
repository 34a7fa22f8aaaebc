#include "native/src/win32/executable_name.h"

#include "lib/text/utf.h"
#include "native/src/win32/unicode_lower.h"

namespace orvane::bridge {

std::string executable_name_from_image_path(std::u16string_view image_path) {
  const std::u32string path = text::decode_utf16(image_path);
  const std::size_t separator = path.find_last_of(U"\\/");
  const std::u32string_view name = separator == std::u32string::npos
                                       ? std::u32string_view(path)
                                       : std::u32string_view(path).substr(separator + 1);
  return text::encode_utf8(lower_case_full(name));
}

}  // namespace orvane::bridge
