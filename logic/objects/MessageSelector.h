// The message selectors the area objects are given in their data: the low 16
// bits name a message id and, above 0xffff, the high 16 bits the first
// integer it must carry. 999999 stands for the object's default message.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJmessages.h"

constexpr int32_t IO_C_DefaultSelector = 999999;

// The selector, or the default message's id for the 999999 placeholder.
inline int32_t IO_SelectorOr(int32_t selector, int32_t fallbackId) {
    return selector == IO_C_DefaultSelector ? fallbackId : selector;
}

// The message id the selector names.
inline int32_t IO_SelectorId(int32_t selector) { return int32_t(uint32_t(selector) & 0xFFFF); }
inline bool IO_SelectorMatches(int32_t selector, const AI_tdst_Message &message) {
    const uint32_t bits = uint32_t(selector);
    if (message.i_Id != IO_SelectorId(selector)) return false;
    return bits <= 0xFFFF || message.i_Int1 == int32_t(bits >> 16);
}
