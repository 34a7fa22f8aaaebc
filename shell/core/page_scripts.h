#pragma once
// The page-side API that the shell injects into every web view, ahead of the page's own
// scripts: the core script (global __SHELL__: calls, events, web view handles), then the dialog
// service's part and the notification service's part, each of which extends __SHELL__ when it
// exists and does nothing otherwise.

#include <string>
#include <string_view>

namespace orvane::shell {

// Name of the script message handler that carries page calls.
inline constexpr std::string_view CHANNEL_NAME = "orvane";

// The three constant scripts, in injection order. The core script holds the placeholder
// CHANNEL_KEY_PLACEHOLDER, which the shell replaces with the per-run key.
extern const std::string_view CORE_PAGE_SCRIPT;
extern const std::string_view DIALOG_PAGE_SCRIPT;
extern const std::string_view NOTIFICATION_PAGE_SCRIPT;
inline constexpr std::string_view CHANNEL_KEY_PLACEHOLDER = "__ORVANE_CHANNEL_KEY__";

// The core script with the per-run key written in as a JSON string.
std::string core_script_with_key(const std::string& key);

}  // namespace orvane::shell
