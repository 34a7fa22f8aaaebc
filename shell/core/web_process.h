#pragma once
// What the shell does when the web process behind a child web view ends unexpectedly.

#include <webkit2/webkit2.h>

namespace orvane::shell {

class Runtime;

// Follows the web process of a child web view of the runtime. When it ends unexpectedly, scripts
// for the view are refused until a new page is committed, the view is reloaded at its last
// address and its process-ended handler is told. A process that ends again before that reloaded
// page has finished loading leaves the view without a page: reloading it again could go on
// forever.
void watch_web_process(Runtime& runtime, WebKitWebView* view);

}  // namespace orvane::shell
