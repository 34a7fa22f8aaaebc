#pragma once
// The page-side API that the shell gives the main frame of every web view it creates (never a
// pop-up of a tab page), ahead of the page's own scripts: the core script (global __SHELL__:
// calls, events, web view handles), then the dialog service's part and the notification
// service's part, each of which extends __SHELL__ when it exists and does nothing otherwise.

#include <string_view>

namespace orvane::shell {

// The three constant scripts, in injection order, built from src/injected/{core,dialog,
// notification}.js and packed in at build time. The core script is a function expression that
// the web-process extension calls with the native send function and the per-run key (handed
// over as call arguments, never written into script text); the other two are plain scripts.
extern const std::string_view CORE_PAGE_SCRIPT;
extern const std::string_view DIALOG_PAGE_SCRIPT;
extern const std::string_view NOTIFICATION_PAGE_SCRIPT;

}  // namespace orvane::shell
