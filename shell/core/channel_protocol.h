#pragma once
// What the shell's UI process and its web-process extension (shell/extension) say to each
// other. Both sides include this header; it names the messages and the GVariant types of their
// parameters.
//
// The UI decides which pages get the page scripts: every web view that the shell creates is
// declared by its page id, before its first load, with the scripts of its own that follow the
// shell's; a page that was never declared (a pop-up of a tab page) gets nothing. A page call
// goes from the page's main frame to the web view that shows the page, so that the UI knows the
// caller from the view that received it, never from the message.

namespace orvane::shell::channel {

// Initialization data of each new web process: the per-run key, the core page script (a
// function expression called with the native send function and the key), the shell's scripts
// that follow it in every declared page, and the declared pages with their own scripts.
inline constexpr const char* INIT_DATA_TYPE = "(ssasa(tas))";

// UI -> every web process: a page is declared (page id, its own scripts) or gone (page id).
inline constexpr const char* PAGE_KNOWN = "orvane.page-known";
inline constexpr const char* PAGE_KNOWN_TYPE = "(tas)";
inline constexpr const char* PAGE_GONE = "orvane.page-gone";
inline constexpr const char* PAGE_GONE_TYPE = "t";

// Page -> its web view: one page call (the key the core script was given, the call's JSON text).
// Its one answer is a CALL_REPLY carrying the JSON text {"ok":true,"value":…} or
// {"ok":false,"error":"…"}. A call that the UI drops is released without a reply; the page then
// never hears of it.
inline constexpr const char* CALL = "orvane.call";
inline constexpr const char* CALL_TYPE = "(ss)";
inline constexpr const char* CALL_REPLY = "orvane.reply";
inline constexpr const char* CALL_REPLY_TYPE = "s";

// Name of the shared module in the extension folder.
inline constexpr const char* EXTENSION_MODULE = "liborvane-web-extension.so";

}  // namespace orvane::shell::channel
