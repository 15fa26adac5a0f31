// The save and restore steps every level-object model runs on its own
// record in the factory store, filed under its OwnerKey. They act on the
// called instance, so a model calls them inside its procedure's context.
// OwnerKey -1 means not set: the step emits the model's trace and touches
// nothing (the factory built-ins would end the game on that key).
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

constexpr int32_t IO_C_OwnerKeyNotSet = -1;

// Selects the key's record for the called instance, creating it when none
// exists. A new record the saved table has no room for lives only for the
// running level: the step logs its key. The key must be set.
void IO_SelectRecord(int32_t ownerKey);

// Save step: selects the key's record (IO_SelectRecord) and writes the
// integer and, when given, the position. False (after the trace) when the
// key is not set.
bool IO_SaveState(int32_t ownerKey, const char *keyNotSetTrace, int32_t integer,
                  const MATH_tdst_Vector *position = nullptr);

// What a restore found: a restore never creates a record.
struct IO_tdst_SavedState {
    bool b_Found;    // a record of the key exists
    bool b_Integer;  // its integer was saved
    bool b_Position; // its position was saved
    int32_t i_Integer;
    MATH_tdst_Vector st_Position;
};
IO_tdst_SavedState IO_RestoreState(int32_t ownerKey, const char *keyNotSetTrace);
