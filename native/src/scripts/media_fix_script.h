#pragma once

#include <string_view>

namespace orvane::scripts {

// The initialisation script of every tab web view, run at document start in the top frame
// after the shell's own scripts. It re-sources same-origin audio and video files through
// object URLs of data the page fetched itself, and remembers in window.__qjLastEditable the
// editable element that last took the focus, for quick-reply insertion. Its source is
// src/injected/media_fix.js; the build packs the bundled text in here.
extern const std::string_view MEDIA_FIX_SCRIPT;

}  // namespace orvane::scripts
