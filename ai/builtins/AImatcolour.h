// The colour built-ins the effect objects call: a colour packed from four
// bytes, and a material's sub-material colour.
#pragma once

#include <cstdint>

#include "ai/builtins/AIseamcalls.h"

struct OBJ_tdst_GameObject;

// The colour of the four bytes (each 0..255).
int32_t AI_EvalFunc_RGBAPack_C(int32_t r, int32_t g, int32_t b, int32_t a);
// Sub-material n of the object's material takes the colour.
void AI_EvalFunc_MATRefSet_C(OBJ_tdst_GameObject *object, int32_t n, int32_t colour);
// The colour calls while they are seams: last object the one coloured, last
// int the grey (r) byte given to the pack (a seam packs nothing).
extern AI_tdst_SeamCalls AI_gst_MaterialColourCalls;
