// Shapes: how each bone of a skeleton is attached while an action item plays.
// A shape is shared by use count; the loader of shape files is not built yet
// (a seam that loads none, so items keep no shape).
#pragma once

#include <cstdint>

struct ANI_tdst_Shape {
    uint16_t uw_NbUsers;
    uint16_t uw_NbEntries; // at most 64
    uint8_t auc_TableA[64]; // one byte per bone number, 0xFF none
    uint8_t auc_TableB[64];
};

// The key loader's callback for shape keys.
void *ANI_ReadShape(uint32_t position);
