// The platform-free text handling of the Windows readers: the executable name taken from an
// image path, and lower-casing that must agree with ICU.
#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <string>

#include "native/src/win32/executable_name.h"
#include "lib/text/utf.h"
#include "native/src/win32/unicode_lower.h"

namespace orvane::bridge {
namespace {

struct Utf16Case {
  std::u16string units;
  std::string expected;
};

TEST(ExecutableNameFromImagePath, TakesTheLastComponentLowerCased) {
  const Utf16Case cases[] = {
      {u"C:\\Program Files\\Vendor\\Tool.EXE", "tool.exe"},
      {u"C:/Tools/QJ.EXE", "qj.exe"},
      {u"C:\\mixed/Dir\\Last.Exe", "last.exe"},
      {u"QueJin.EXE", "quejin.exe"},                       // no separator: the whole text
      {u"C:\\Program Files\\Vendor\\", ""},                 // ends in a separator
      {u"", ""},
      {u"D:\\应用\\鹊金.EXE", "鹊金.exe"},
      {u"D:\\应用\\鹊金QJ.EXE", "鹊金qj.exe"},
      {u"C:\\ΣΊΣΥΦΟΣ.EXE", "σίσυφοσ.exe"},                // a letter follows the dot: no final sigma
      {u"C:\\ΟΔΟΣ ÉTÉ.EXE", "οδος été.exe"},              // a space ends the word: final sigma
      {u"C:\\ÀÉÎÕÜ.EXE", "àéîõü.exe"},
      {u"C:\\İ.EXE", "i\xCC\x87.exe"},                      // one character becomes two
      {u"C:\\A\xD800.EXE", "a\xEF\xBF\xBD.exe"},
  };
  for (const Utf16Case& c : cases) {
    EXPECT_EQ(executable_name_from_image_path(c.units), c.expected);
  }
}

std::string icu_lower(std::u32string_view text) {
  const std::u16string source = text::encode_utf16(text);
  std::u16string lowered(source.size() * 3 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), source.data(),
                   static_cast<int32_t>(source.size()), "", &status);
  if (U_FAILURE(status)) return "ICU failed";
  lowered.resize(static_cast<std::size_t>(length));
  return text::utf16_to_utf8_lossy(lowered);
}

// Every code point alone and in the contexts that decide a capital sigma's form, so that the
// simple and full mappings and the Cased and Case_Ignorable sets all match ICU's root locale.
TEST(LowerCaseFull, AgreesWithIcuRootLocaleForEveryCodePoint) {
  int mismatches = 0;
  for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::u32string contexts[] = {
        {c},
        {U'Α', c, U'Σ'},        // is c case-ignorable between a cased letter and the sigma?
        {c, U'Σ'},              // is c cased before the sigma?
        {U'Α', U'Σ', c, U'Β'},  // what follows the sigma
    };
    for (const std::u32string& text : contexts) {
      const std::string ours = text::encode_utf8(lower_case_full(text));
      const std::string icu = icu_lower(text);
      if (ours != icu) {
        ++mismatches;
        ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " in \""
                      << text::encode_utf8(text) << "\": " << ours << " vs ICU " << icu;
      }
    }
  }
}

}  // namespace
}  // namespace orvane::bridge
