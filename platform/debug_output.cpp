#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

void DebugOutput(const char *text) {
    static const bool enabled = std::getenv("VANTOR_DEBUG_OUTPUT") != nullptr;
    if (enabled && text) std::fputs(text, stderr);
}

} // namespace plat
