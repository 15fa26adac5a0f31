// Contract checks of the menu library. A broken contract that only the
// program's own callers can cause ends the process with the violated condition
// as its text; what package data can break is refused with a logged line
// instead, where the data is read.
#pragma once

#include "base/log.h"

#define MNU_ASSERT(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) ERR_AssertFailed(0, __FILE__, __LINE__, #condition, #condition, nullptr, 1); \
    } while (0)
