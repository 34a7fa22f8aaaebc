// Reads the executable's own resources back through the Win32 resource and version APIs: the
// version block, the icon group 32512 with its six images, and the manifest.
// Usage: OrvaneResourcesTest.exe <Windows path of config\icons\icon.png>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tests/windows/check.h"

namespace {

using Microsoft::WRL::ComPtr;

// The only language the resources may carry; resource_bytes looks every resource up under exactly
// this language, so one stored under another is not found.
constexpr WORD ENGLISH_US = 1033;
constexpr WORD ICON_GROUP_ID = 32512;
constexpr WORD MANIFEST_ID = 1;

// Converts in two calls: the first, with no buffer, returns the UTF-8 byte count, and the second
// fills a string of that size.
std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// Views the module's loaded resource data in place; an empty span means missing under English US
// or not loadable, and callers treat it as absent.
std::span<const BYTE> resource_bytes(LPCWSTR type, WORD id) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), ENGLISH_US);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  return {static_cast<const BYTE*>(data), SizeofResource(module, found)};
}

// ---- Languages and names --------------------------------------------------------------------

std::wstring resource_name(LPCWSTR name) {
  // Integer ids become "#" and the number, e.g. 32512 gives L"#32512", so numbered and named
  // resources share one string key.
  if (IS_INTRESOURCE(name)) return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
  return name;
}

struct ResourceListing {
  std::map<std::wstring, std::set<std::wstring>> names;  // by type
  std::set<WORD> languages;
};

// Every language of every resource lands in one set, so a single resource in another language
// shows up as an extra member.
BOOL CALLBACK on_language(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR listing) {
  reinterpret_cast<ResourceListing*>(listing)->languages.insert(language);
  return TRUE;
}

BOOL CALLBACK on_name(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR listing) {
  reinterpret_cast<ResourceListing*>(listing)->names[resource_name(type)].insert(
      resource_name(name));
  // Walks types, then the names in each type, then the languages of each name; every callback
  // returns TRUE so the walk runs to the end.
  EnumResourceLanguagesW(module, type, name, on_language, listing);
  return TRUE;
}

BOOL CALLBACK on_type(HMODULE module, LPWSTR type, LONG_PTR listing) {
  EnumResourceNamesW(module, type, on_name, listing);
  return TRUE;
}

void test_resources_are_english_us_with_one_icon_group_and_manifest() {
  ResourceListing listing;
  EnumResourceTypesW(GetModuleHandleW(nullptr), on_type, reinterpret_cast<LONG_PTR>(&listing));
  CHECK(listing.languages == std::set<WORD>{ENGLISH_US});
  // operator[] inserts an empty set for a type with no resources, which then fails the comparison.
  CHECK(listing.names[resource_name(RT_GROUP_ICON)] == std::set<std::wstring>{L"#32512"});
  CHECK(listing.names[resource_name(RT_MANIFEST)] == std::set<std::wstring>{L"#1"});
  CHECK(listing.names[resource_name(RT_VERSION)] == std::set<std::wstring>{L"#1"});
}

// ---- Version block --------------------------------------------------------------------------

// One node of the version block: WORD length, WORD value length, WORD type, a NUL-terminated
// key, padding to 32 bits, the value, padding, then child nodes up to the length.
struct VersionNode {
  std::size_t length = 0;
  std::wstring key;
  std::wstring text;  // the value of a text node
  std::vector<VersionNode> children;
};

// Rounds up to a multiple of 4: align4(7) is 8 and align4(8) stays 8.
std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// Parses one node and, recursively, its children from bytes that begin at the node; nullopt when
// any length points past its container.
std::optional<VersionNode> parse_version_node(std::span<const BYTE> bytes) {
  const auto word_at = [&bytes](std::size_t offset) {
    WORD value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
  };
  if (bytes.size() < 6) return std::nullopt;
  VersionNode node;
  node.length = word_at(0);
  const WORD value_length = word_at(2);
  const WORD type = word_at(4);
  // A length of at least 6 makes each child move the parent's offset forward below, so the child
  // loop always ends.
  if (node.length < 6 || node.length > bytes.size()) return std::nullopt;

  std::size_t offset = 6;
  // offset + 1 < length keeps each whole key word inside the node.
  for (; offset + 1 < node.length && word_at(offset) != 0; offset += 2) {
    node.key.push_back(static_cast<wchar_t>(word_at(offset)));
  }
  // Skips the NUL and pads: for the root key VS_VERSION_INFO, 15 units end at offset 36, the NUL
  // takes it to 38, and align4 gives 40.
  offset = align4(offset + 2);
  // Type 1 marks a text value whose length counts 16-bit units, hence doubled; any other type
  // counts bytes.
  const std::size_t value_bytes = type == 1 ? value_length * 2u : value_length;
  if (offset + value_bytes > node.length) return std::nullopt;
  if (type == 1) {
    for (std::size_t i = offset; i < offset + value_bytes && word_at(i) != 0; i += 2) {
      node.text.push_back(static_cast<wchar_t>(word_at(i)));
    }
  }
  offset = align4(offset + value_bytes);
  while (offset < node.length) {
    // The child sees only the rest of this node, so its own length check rejects a child running
    // past the parent.
    auto child = parse_version_node(bytes.subspan(offset, node.length - offset));
    if (!child) return std::nullopt;
    // Siblings are padded to 32 bits too, so the next child starts at the aligned end of this one.
    offset = align4(offset + child->length);
    node.children.push_back(std::move(*child));
  }
  return node;
}

// Checks the version resource twice: through the Win32 version API, then by parsing the raw block
// so that an extra key or table is also seen.
void test_version_block() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  // A size of 0 leaves the vector empty, and the check below fails before GetFileVersionInfoW is
  // called.
  std::vector<BYTE> info(GetFileVersionInfoSizeW(path, &ignored));
  if (!CHECK(!info.empty() && GetFileVersionInfoW(path, 0, static_cast<DWORD>(info.size()),
                                                  info.data()))) {
    return;
  }

  void* value = nullptr;
  UINT size = 0;
  // The root query yields the fixed-size structure; the size check guards the copy into fixed.
  if (CHECK(VerQueryValueW(info.data(), L"\\", &value, &size) && size >= sizeof(VS_FIXEDFILEINFO))) {
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    CHECK(fixed.dwSignature == 0xFEEF04BD);
    CHECK(fixed.dwFileVersionMS == 0x00000001 && fixed.dwFileVersionLS == 0);  // 0.1.0.0
    CHECK(fixed.dwProductVersionMS == 0x00000001 && fixed.dwProductVersionLS == 0);
    CHECK(fixed.dwFileFlagsMask == 0x3F);
    CHECK(fixed.dwFileFlags == 0);
    CHECK(fixed.dwFileOS == 0x40004);
    CHECK(fixed.dwFileType == VFT_APP);
    CHECK(fixed.dwFileSubtype == 0);
  }

  // The value is a list of WORD pairs, language then code page; 4 bytes means exactly one pair.
  if (CHECK(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &size) &&
            size == 4)) {
    std::array<WORD, 2> translation;
    std::memcpy(translation.data(), value, sizeof translation);
    CHECK(translation[0] == 0 && translation[1] == 1200);
  }

  const std::map<std::wstring, std::wstring> expected = {
      {L"CompanyName", L"quillmoor"}, {L"FileDescription", L"Orvane"},
      {L"FileVersion", L"0.1.0"},     {L"ProductName", L"Orvane"},
      {L"ProductVersion", L"0.1.0"},
  };
  for (const auto& [key, text] : expected) {
    // The table name is language 0000 followed by code page 04b0, which is hex for 1200, the same
    // pair the translation check expects.
    const std::wstring query = L"\\StringFileInfo\\000004b0\\" + key;
    // A found value is read as NUL-terminated UTF-16; a missing key shows as none in the failure
    // text.
    const bool found = VerQueryValueW(info.data(), query.c_str(), &value, &size) && size > 0;
    CHECK_TEXT(found ? std::optional(narrow(static_cast<const wchar_t*>(value))) : std::nullopt,
               narrow(text), narrow(key));
  }

  // Exactly one string table, holding exactly those keys.
  const auto root = parse_version_node(resource_bytes(RT_VERSION, 1));
  // A missing or malformed raw block stops here, since the walk below needs the root's children.
  if (!CHECK(root.has_value() && root->key == L"VS_VERSION_INFO")) return;
  std::map<std::wstring, std::map<std::wstring, std::wstring>> tables;
  for (const VersionNode& block : root->children) {
    // Only string tables are gathered; VarFileInfo and any other block are skipped.
    if (block.key != L"StringFileInfo") continue;
    for (const VersionNode& table : block.children) {
      for (const VersionNode& entry : table.children) tables[table.key][entry.key] = entry.text;
    }
  }
  // With size 1 and count 1, the one table present has to be 000004b0.
  CHECK(tables.size() == 1 && tables.count(L"000004b0") == 1);
  CHECK(tables[L"000004b0"] == expected);
}

// ---- Icon group -----------------------------------------------------------------------------

#pragma pack(push, 2)
struct GroupIconHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
// With 2-byte packing the entry is 14 bytes and the header 6, with no padding before the DWORD or
// after id.
struct GroupIconEntry {
  BYTE width;
  BYTE height;
  BYTE color_count;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes_in_resource;
  WORD id;
};
#pragma pack(pop)

constexpr std::array<BYTE, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads four bytes, most significant first: 00 00 01 00 gives 256.
std::uint32_t big_endian_at(std::span<const BYTE> bytes, std::size_t offset) {
  return std::uint32_t{bytes[offset]} << 24 | std::uint32_t{bytes[offset + 1]} << 16 |
         std::uint32_t{bytes[offset + 2]} << 8 | std::uint32_t{bytes[offset + 3]};
}

// Empty when the group is missing, its type word is not 1, or it is too short for count entries
// after the header.
std::vector<GroupIconEntry> icon_group_entries() {
  const auto group = resource_bytes(RT_GROUP_ICON, ICON_GROUP_ID);
  if (group.size() < sizeof(GroupIconHeader)) return {};
  GroupIconHeader header;
  std::memcpy(&header, group.data(), sizeof header);
  if (header.type != 1 ||
      group.size() < sizeof header + header.count * sizeof(GroupIconEntry)) {
    return {};
  }
  // Copied out rather than pointed at, since the packed data need not be aligned for the struct.
  std::vector<GroupIconEntry> entries(header.count);
  std::memcpy(entries.data(), group.data() + sizeof header, entries.size() * sizeof(GroupIconEntry));
  return entries;
}

void test_icon_group_has_six_images_largest_first() {
  const std::vector<GroupIconEntry> entries = icon_group_entries();
  const int sizes[] = {256, 128, 64, 48, 32, 16};
  if (!CHECK(entries.size() == std::size(sizes))) return;

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const GroupIconEntry& entry = entries[i];
    const int size = sizes[i];
    const std::string what = std::to_string(size) + " px image";
    // A width byte of 0 is read as 256, which a BYTE cannot hold.
    CHECK_THAT((entry.width == 0 ? 256 : entry.width) == size, what + " in its place");
    CHECK_THAT(entry.bit_count == 32, what + " with 32 bits per pixel");
    const auto image = resource_bytes(RT_ICON, entry.id);
    // The size the group declares must match the icon resource actually stored under entry.id.
    CHECK(image.size() == entry.bytes_in_resource);
    if (size == 256) {
      // More than 24 bytes keeps the reads at offsets 16 to 23 below in range.
      const bool is_png = image.size() > 24 &&
                          std::memcmp(image.data(), PNG_SIGNATURE.data(), PNG_SIGNATURE.size()) == 0;
      if (CHECK(is_png)) {
        // The 8-byte signature is followed by the IHDR chunk's 4-byte length and 4-byte type, so
        // the width sits at offset 16 and the height at 20.
        CHECK(big_endian_at(image, 16) == 256 && big_endian_at(image, 20) == 256);  // IHDR
      }
    } else if (CHECK(image.size() >= sizeof(BITMAPINFOHEADER))) {
      BITMAPINFOHEADER bitmap;
      std::memcpy(&bitmap, image.data(), sizeof bitmap);
      CHECK(bitmap.biSize == sizeof(BITMAPINFOHEADER));
      CHECK(bitmap.biWidth == size && bitmap.biHeight == 2 * size);  // colour and mask halves
      CHECK(bitmap.biBitCount == 32 && bitmap.biCompression == BI_RGB);
    }
  }

  // Windows picks the PNG image for a 256-pixel icon.
  const auto group = resource_bytes(RT_GROUP_ICON, ICON_GROUP_ID);
  // entries[0] exists here because any count other than six returned early.
  CHECK(LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group.data()), TRUE, 256, 256,
                                    LR_DEFAULTCOLOR) == entries[0].id);
}

// Decodes an image into RGBA bytes, row by row from the top.
struct RgbaImage {
  UINT width = 0;
  UINT height = 0;
  std::vector<BYTE> pixels;
};

// Converts frame 0 to 32-bit RGBA, so two PNGs compare by pixels whatever format or compression
// each stores.
std::optional<RgbaImage> decode_rgba(IWICImagingFactory* factory, IWICBitmapDecoder* decoder) {
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  RgbaImage image;
  if (FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppRGBA,
                                   WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom)) ||
      FAILED(converter->GetSize(&image.width, &image.height))) {
    return std::nullopt;
  }
  // Rows are width * 4 bytes with no padding; 256 by 256 needs 262144 bytes.
  image.pixels.resize(std::size_t{image.width} * image.height * 4);
  if (FAILED(converter->CopyPixels(nullptr, image.width * 4,
                                   static_cast<UINT>(image.pixels.size()), image.pixels.data()))) {
    return std::nullopt;
  }
  return image;
}

void test_large_icon_is_the_application_icon(const std::wstring& icon_png_path) {
  const std::vector<GroupIconEntry> entries = icon_group_entries();
  if (!CHECK(!entries.empty())) return;
  // Takes the first entry, which the icon-group test requires to be the 256 px PNG.
  const auto png = resource_bytes(RT_ICON, entries[0].id);

  ComPtr<IWICImagingFactory> factory;
  if (!CHECK(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                        CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))) {
    return;
  }
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> from_resource;
  ComPtr<IWICBitmapDecoder> from_file;
  // && stops at the first failing step, so later calls never receive a null stream or decoder.
  const bool opened =
      SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()),
                                             static_cast<DWORD>(png.size()))) &&
      SUCCEEDED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                 WICDecodeMetadataCacheOnDemand, &from_resource)) &&
      SUCCEEDED(factory->CreateDecoderFromFilename(icon_png_path.c_str(), nullptr, GENERIC_READ,
                                                   WICDecodeMetadataCacheOnDemand, &from_file));
  if (!CHECK(opened)) return;

  const auto resource_image = decode_rgba(factory.Get(), from_resource.Get());
  const auto file_image = decode_rgba(factory.Get(), from_file.Get());
  if (!CHECK(resource_image && file_image)) return;
  CHECK(resource_image->width == 256 && resource_image->height == 256);
  CHECK(file_image->width == 256 && file_image->height == 256);
  CHECK(resource_image->pixels == file_image->pixels);
}

// ---- Manifest -------------------------------------------------------------------------------

void test_manifest_selects_common_controls_6_only() {
  const auto manifest = resource_bytes(RT_MANIFEST, MANIFEST_ID);
  // Searched as plain text without XML parsing, so a name inside an XML comment still counts as
  // present.
  const std::string text(manifest.begin(), manifest.end());
  CHECK(text.find("Microsoft.Windows.Common-Controls") != std::string::npos);
  // One check per name, so a failure tells which one was found.
  for (const char* absent : {"requestedExecutionLevel", "dpiAware", "compatibility"}) {
    CHECK_THAT(text.find(absent) == std::string::npos, std::string("manifest without ") + absent);
  }

  // The manifest gives the process an activation context in which comctl32 is redirected to the
  // side-by-side Common Controls 6 assembly.
  HMODULE comctl = LoadLibraryW(L"comctl32.dll");
  wchar_t path[MAX_PATH] = {};
  if (CHECK(comctl != nullptr && GetModuleFileNameW(comctl, path, MAX_PATH) > 0)) {
    std::wstring lowered(path);
    // Lower-cased in place so the path search below ignores case.
    CharLowerW(lowered.data());
    CHECK_THAT(lowered.find(L"\\winsxs\\") != std::wstring::npos &&
                   lowered.find(L"common-controls") != std::wstring::npos &&
                   lowered.find(L"_6.0.") != std::wstring::npos,
               "comctl32 loaded from " + narrow(path));
  }
}

}  // namespace

// Arguments are read again as UTF-16 so a non-ASCII icon path reaches WIC intact.
int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // Exit code 2 keeps a usage error apart from finish's 0 for all passed and 1 for any failure.
  if (argv == nullptr || argc < 2) {
    std::printf("usage: OrvaneResourcesTest.exe <path of icon.png>\n");
    return 2;
  }
  const std::wstring icon_png_path = argv[1];
  // The path is already copied into icon_png_path, so the argument array can be freed.
  LocalFree(argv);
  // COM must be up before the WIC factory is created; the test's ComPtrs are released before
  // CoUninitialize.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);

  test_resources_are_english_us_with_one_icon_group_and_manifest();
  test_version_block();
  test_icon_group_has_six_images_largest_first();
  test_large_icon_is_the_application_icon(icon_png_path);
  test_manifest_selects_common_controls_6_only();

  CoUninitialize();
  return orvane::wintest::finish();
}
