#pragma once
// The executable name that the foreground reader reports for a process image path.

#include <string>
#include <string_view>

namespace orvane::bridge {

// The part of the path after its last "\" or "/" (the whole path when it has neither; empty
// when it ends in a separator), converted from UTF-16 without failing and lower-cased by the
// Unicode default full mapping. "C:\Program Files\Vendor\Tool.EXE" gives "tool.exe".
std::string executable_name_from_image_path(std::u16string_view image_path);

}  // namespace orvane::bridge
