// Shapes: how each bone of a skeleton is attached while an action item plays.
// A shape is shared by use count; its file is read by ANI_ReadShape
// (engine/WORld/WORskeleton.h) and released with ACT_ReleaseShared.
#pragma once

#include <cstdint>

struct ANI_tdst_Shape {
    uint16_t uw_NbUsers;
    uint16_t uw_NbEntries; // at most 64
    uint8_t auc_TableA[64]; // channel map: one byte per bone number, 0xFF none
    uint8_t auc_TableB[64]; // the visual each bone takes (signed: -1 keep, -2 show, -3 hide)
};

// The key loader's callback for shape keys.
void *ANI_ReadShape(uint32_t position);
