#pragma once
// Hooks of test builds only (ORVANE_TEST_BUILD): they force orderings that a normal run takes only
// now and then, so that end-to-end tests can count on them. Product builds have none of this.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace orvane::shell::test_seams {

// With ORVANE_TEST_LATE_STYLE=1 in the environment, a request for a style sheet (".css") is held
// while the window has no child web view yet, so that the page's script runs, and measures its
// layout, before its style sheet applies. Returns whether it took the request.
bool hold_style_sheet(WebKitURISchemeRequest* request, bool child_views_exist);

// Hands every held request to `serve`; called once a child web view exists.
void release_style_sheets(const std::function<void(WebKitURISchemeRequest*)>& serve);

// A script for the main window's own page, from the file that ORVANE_TEST_MAIN_SCRIPT names
// (none when unset or unreadable). Benchmarks run their page code inside the real application
// with it, through the same page API as the tab-strip page.
std::vector<std::string> main_page_scripts();

}  // namespace orvane::shell::test_seams
