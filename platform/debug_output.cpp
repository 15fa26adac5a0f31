/*
 * Writes developer text to standard error on request and collects return addresses with backtrace.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>

namespace plat {

void DebugOutput(const char *text) {
    // Read once, at the first call; later environment changes have no effect.
    static const bool enabled = std::getenv("VANTOR_DEBUG_OUTPUT") != nullptr;
    if (enabled && text) std::fputs(text, stderr);
}

int CaptureCallStack(void **frames, int max) {
    void *all[65];
    const int n = ::backtrace(all, max < 64 ? max + 1 : 65);
    // The first address is this function's own.
    for (int i = 1; i < n; ++i) frames[i - 1] = all[i];
    return n > 1 ? n - 1 : 0;
}

} // namespace plat
