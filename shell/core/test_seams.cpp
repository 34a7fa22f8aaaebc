/*
 * Test hooks. With ORVANE_TEST_LATE_STYLE set to "1" and no child views yet, requests for ".css"
 * assets are held with an added reference instead of being served, until `release_style_sheets`
 * serves them and drops the references. `main_page_scripts` reads the test script file just as
 * `test_main_page_scripts` does.
 */
#include "shell/core/test_seams.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace orvane::shell::test_seams {

namespace {

// Main thread only, like every scheme request.
std::vector<WebKitURISchemeRequest*> g_held_style_sheets;

bool late_style_asked() {
    const char* value = g_getenv("ORVANE_TEST_LATE_STYLE");
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

// Returns true when the request was held, in which case the caller must not serve it now.
bool hold_style_sheet(WebKitURISchemeRequest* request, bool child_views_exist) {
    if (child_views_exist || !late_style_asked()) return false;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path == nullptr || !std::string_view(path).ends_with(".css")) return false;
    g_held_style_sheets.push_back(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
    return true;
}

void release_style_sheets(const std::function<void(WebKitURISchemeRequest*)>& serve) {
    std::vector<WebKitURISchemeRequest*> held;
    // The swap empties the global list before serving, so a request held again during `serve`
    // joins a fresh list rather than being served twice.
    held.swap(g_held_style_sheets);
    for (WebKitURISchemeRequest* request : held) {
        serve(request);
        g_object_unref(request);
    }
}

std::vector<std::string> main_page_scripts() {
    const char* path = g_getenv("ORVANE_TEST_MAIN_SCRIPT");
    if (path == nullptr || *path == '\0') return {};
    gchar* text = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(path, &text, &length, &error)) {
        std::fprintf(stderr, "[shell] cannot read the test script: %s\n", error->message);
        g_error_free(error);
        return {};
    }
    std::vector<std::string> scripts{std::string(text, length)};
    g_free(text);
    return scripts;
}

}  // namespace orvane::shell::test_seams
