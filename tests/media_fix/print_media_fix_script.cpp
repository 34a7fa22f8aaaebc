// Prints the tab page initialisation script so that browser tests run the exact text.
#include <cstdio>

#include "scripts/media_fix_script.h"

int main() {
    std::fwrite(orvane::MEDIA_FIX_SCRIPT.data(), 1, orvane::MEDIA_FIX_SCRIPT.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
