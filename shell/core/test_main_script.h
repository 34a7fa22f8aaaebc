#pragma once
// Test builds only: a script for the main window's own page, taken from the file that the
// environment variable ORVANE_TEST_MAIN_SCRIPT names. Benchmarks use it to run their page code
// inside the real application, through the same page API as the tab-strip page. Product builds
// have no such door: there the list is always empty.

#include <string>
#include <vector>

namespace orvane::shell {

std::vector<std::string> test_main_page_scripts();

}  // namespace orvane::shell
