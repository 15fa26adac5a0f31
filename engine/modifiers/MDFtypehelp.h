// Small helpers the modifier types share; only the types' sources include it.
#pragma once

#include "base/memory/allocator.h"
#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

struct Geometry;

// The owner as the pass gave it: the display's current object, else the modifier's owner.
OBJ_tdst_GameObject *MDF_CurrentOwner(const MDF_tdst_Modifier *modifier);
// The frame delta; a still frame counts as a sixtieth for the types that divide by it.
float MDF_FrameStep();
// Name map: OBJ_GetTopFather = MDF_WindObject.
// The object whose wind receiver serves the owner: its topmost father, climbing
// while the objects hang in a hierarchy.
OBJ_tdst_GameObject *MDF_WindObject(OBJ_tdst_GameObject *owner);
// True with the wind in out when the object's receiver stands in a wind zone.
bool MDF_WindOn(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// The object's world matrix recomputed through its fathers; one without a father keeps its own.
void MDF_RecomputeGlobal(OBJ_tdst_GameObject *object);

// Attachment matrix index of the owner in its own frame (through a link, the
// linked matrix, or the linked object's matrix brought into the owner's
// frame); identity and false when the owner has no such entry.
bool MDF_AttachmentMatrix(OBJ_tdst_GameObject *owner, uint32_t index, MATH_tdst_Matrix *out);

// The vertices this draw shows, in the display's deformation buffer: the
// first deforming modifier of a draw copies the geometry's vertices into it
// and marks the display (GFX_C_DrawFlag_VerticesMoved, the vertex pointer on
// the buffer). Null without a display, work buffer or vertices; count gets
// how many it holds (the geometry's, at most the buffer's capacity).
MATH_tdst_Vector *MDF_DeformationBuffer(const Geometry *geometry, int32_t *count);

// The three rotation rows of m; translation, scales and type word stay.
void MDF_SetRows(MATH_tdst_Matrix *m, const MATH_tdst_Vector *i, const MATH_tdst_Vector *j, const MATH_tdst_Vector *k);

// A new data record of allocator 2 in the modifier's data field: a copy of source, else defaults.
template <class T> T *MDF_NewData(MDF_tdst_Modifier *modifier, const void *source, const T &defaults) {
    auto *data = static_cast<T *>(Mem_AllocZeroed(sizeof(T)));
    *data = source ? *static_cast<const T *>(source) : defaults;
    modifier->p_Data = data;
    return data;
}
