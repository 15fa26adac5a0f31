// The debugger's output channel: text for developers, written to standard error
// only when VANTOR_DEBUG_OUTPUT is set, so normal runs stay quiet.
#pragma once

namespace plat {
void DebugOutput(const char *text);
}
