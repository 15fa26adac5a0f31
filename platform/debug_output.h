// The debugger's output channel: text for developers, written to standard error
// only when VANTOR_DEBUG_OUTPUT is set, so normal runs stay quiet; and the
// calling thread's return addresses, for tools that record where a call came
// from.
#pragma once

namespace plat {
void DebugOutput(const char *text);
// Up to max (at most 64) return addresses of the calling thread, innermost
// (the caller's own) first; answers how many.
int CaptureCallStack(void **frames, int max);
}
