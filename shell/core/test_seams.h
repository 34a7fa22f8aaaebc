#pragma once
// Hooks of test builds only (ORVANE_TEST_BUILD): they force orderings that a normal run takes only
// now and then, so that end-to-end tests can count on them. Product builds have none of this.

#include <webkit2/webkit2.h>

#include <functional>

namespace orvane::shell::test_seams {

// With ORVANE_TEST_LATE_STYLE=1 in the environment, a request for a style sheet (".css") is held
// while the window has no child web view yet, so that the page's script runs, and measures its
// layout, before its style sheet applies. Returns whether it took the request.
bool hold_style_sheet(WebKitURISchemeRequest* request, bool child_views_exist);

// Hands every held request to `serve`; called once a child web view exists.
void release_style_sheets(const std::function<void(WebKitURISchemeRequest*)>& serve);

}  // namespace orvane::shell::test_seams
