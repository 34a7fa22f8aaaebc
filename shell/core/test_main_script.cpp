/*
 * Test builds only: reads the file named by ORVANE_TEST_MAIN_SCRIPT and returns its whole text as
 * a single script. An unset or empty variable gives an empty list, and so does an unreadable file,
 * which also prints a message on stderr.
 */
#include "core/test_main_script.h"

#include <glib.h>

#include <cstdio>

namespace orvane::shell {

std::vector<std::string> test_main_page_scripts() {
#ifdef ORVANE_TEST_BUILD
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
    // The length is passed along with the text, so any NUL bytes in the file are kept.
    std::vector<std::string> scripts{std::string(text, length)};
    g_free(text);
    return scripts;
#else
    return {};
#endif
}

}  // namespace orvane::shell
