// Script errors the interpreter survives: a bad index, offset, object or
// value that valid scripts never produce. Each is logged once per place (what
// went wrong, in which function, on which object) and the access goes to a
// zeroed scratch cell, so the frame goes on without touching memory outside
// the variable blocks and stacks.
#pragma once

#include <cstdint>

struct AI_tdst_Instance;

// Logs "AI script error: WHAT (function F, object O)" the first time this
// text is met in the current function.
void AI_ScriptError(const char *what);
// Script errors met since start (logged or not).
extern uint32_t AI_gul_ScriptErrorCount;

// A zeroed cell large enough for any value, for accesses that were refused.
void *AI_ScratchCell();

// The variable block an address points into, and its end: the local stack,
// or the working variables of the current, called or world-level instance.
// False (and both null) when the address lies in none of them.
struct AI_tdst_Bounds {
    uint8_t *pc_Begin;
    uint8_t *pc_End;
};
bool AI_ArrayBounds(const void *address, AI_tdst_Bounds *bounds);
// The instance whose working variables hold the address (the current, called
// or world-level one); null for the local stack and outside every block.
AI_tdst_Instance *AI_ArrayOwner(const void *address);
// True when size bytes from address lie inside one variable block; else a
// script error naming what.
bool AI_CheckArrayAccess(const void *address, uint32_t size, const char *what);
