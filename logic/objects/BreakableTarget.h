// The breakable target (IO_BreakableTarget): 90 points of health that hurts
// (30 a kind-1 hit, all for any other kind) and message 110 take away; at
// 60, 30 and 0 it plays its next stage: sounds, a timed event of the
// feedback relay, up to ten effect points each after its own delay, and at
// the last a camera shake, after which it turns intangible and tells the
// registry's listeners. Its broken state survives a reload. The level data
// runs the initialisation once (it puts the message track on track 0); the
// break sequence runs on track 2.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_BreakableTarget_C_MessageKey = AIModel_RowKey(793);
constexpr uint32_t IO_BreakableTarget_C_InitKey = AIModel_RowKey(794);
constexpr uint32_t IO_BreakableTarget_C_BreakKey = AIModel_RowKey(795);
constexpr uint32_t IO_BreakableTarget_C_SaveKey = AIModel_RowKey(796);
constexpr uint32_t IO_BreakableTarget_C_RefreshKey = AIModel_RowKey(797);

// The value the hero reads.
void IO_BreakableTarget_fn_iGetHeroValue(OBJ_tdst_GameObject *target, int32_t *out);
// Health in x of the position and the broken look as the integer, under the owner key.
void IO_BreakableTarget_fn_SaveState(OBJ_tdst_GameObject *target);
void IO_BreakableTarget_fn_LoadState(OBJ_tdst_GameObject *target);

int IO_BreakableTarget_MessageTrack();
int IO_BreakableTarget_InitTrack();
int IO_BreakableTarget_BreakTrack();
int IO_BreakableTarget_SaveTrack();
int IO_BreakableTarget_RefreshTrack();
void IO_BreakableTarget_RegisterTracks();
