// The compiled-function table: the native functions that script functions
// are bound to. Not built yet: a seam with an empty table, so no function
// gets a native function and every script runs interpreted.
#pragma once

// Rows of the compiled-function table.
int AI_GetCompiledFunctionCount();
