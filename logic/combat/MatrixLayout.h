// The rings of slots the combat manager keeps around its two layout targets
// (only layout 0 exists): sectors of equal size turning slowly around the
// target, each with a marker on reachable ground; a fighter asks for the
// slot of the sector it stands in, or the nearest free one. Slots that
// cannot be reached hold the blocking occupant (the manager). Every
// procedure takes the manager first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Request flags of MatrixLayout_fn_PlaceActor: the marker position, the slot and next slot, the radial and
// angular offsets, the layout used.
constexpr int32_t MatrixLayout_C_Marker = 0x1 | 0x2, MatrixLayout_C_Slots = 0x4, MatrixLayout_C_Radial = 0x8,
                  MatrixLayout_C_Layout = 0x10, MatrixLayout_C_Angular = 0x20;

// Registers the target in the first free of the two layout targets and builds its ring; index -1 when refused.
void MatrixLayout_fn_AddTarget(OBJ_tdst_GameObject *manager, uint32_t target, int32_t *index);
// Turns the ring of target index by one frame of its angular speed; the new phase. Under the manager's context.
float MatrixLayout_AdvancePhase(int32_t index);
// Places the n slots of the layout's ring round target index (base distance, segment length, phase): the
// markers on reachable ground, the slots no one can reach held by the blocking occupant.
void MatrixLayout_fn_BuildSlots(OBJ_tdst_GameObject *manager, int32_t index, int32_t layout, int32_t n, float base,
                                float length, float phase);
inline constexpr auto &CombatMgr_fn_LayoutSlots = MatrixLayout_fn_BuildSlots;
void MatrixLayout_fn_SnapMarker(OBJ_tdst_GameObject *manager, const MATH_tdst_Vector *centre, MATH_tdst_Vector *marker,
                                int32_t *ok);
void LayoutMatrix_IsFull(OBJ_tdst_GameObject *manager, int32_t index, int32_t layout, uint32_t actor, int32_t *out);
void GetBestLayoutFromActor(OBJ_tdst_GameObject *manager, int32_t index, uint32_t actor, int32_t *out);
void MatrixLayout_fn_CountOthers(OBJ_tdst_GameObject *manager, uint32_t target, uint32_t actor, int32_t *out);
void MatrixLayout_fn_PlaceActor(OBJ_tdst_GameObject *manager, uint32_t target, uint32_t actor, int32_t flags);
