// The power orb (IO_PowerOrb): a floating, pulsing pick-up holding an amount
// the hero draws from. Its kind is data: 0 holds 50, 1 is unlimited (-1,
// never drained), 2 and 3 hold 1. Kind 2 is a one-use orb dressed with five
// effect objects: it glows up over three seconds, is used by a level event
// (code 215), fades out over 2.5 s, tells its notified object (223) and
// removes its effects 2 s later. While available it is listed in the
// registry's list 12. The level data runs the start on track 0 (it hands
// over to the message track), the set-up on track 2 (it hands over to the
// glow or clears itself), the initialisation and the float motion on tracks
// of their own. The hero reads the procedures below under the names of the
// heal sources; each takes the orb first.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_PowerOrb_C_StartKey = AIModel_RowKey(811);
constexpr uint32_t IO_PowerOrb_C_InitKey = AIModel_RowKey(812);
constexpr uint32_t IO_PowerOrb_C_SetUpKey = AIModel_RowKey(813);
constexpr uint32_t IO_PowerOrb_C_MessageKey = AIModel_RowKey(814);
constexpr uint32_t IO_PowerOrb_C_FloatKey = AIModel_RowKey(815);
constexpr uint32_t IO_PowerOrb_C_RemovalWaitKey = AIModel_RowKey(816);
constexpr uint32_t IO_PowerOrb_C_CleanUpKey = AIModel_RowKey(817);
constexpr uint32_t IO_PowerOrb_C_GlowKey = AIModel_RowKey(818);
constexpr uint32_t IO_PowerOrb_C_FadeKey = AIModel_RowKey(819);
constexpr uint32_t IO_PowerOrb_C_SaveKey = AIModel_RowKey(820);

// Takes up to the amount from what is left (never below 0; an unlimited orb
// gives the amount and keeps -1); the amount taken.
void HealthSource_fn_fDraw(OBJ_tdst_GameObject *source, float *out, float amount);
// What is left (word 21).
void HealthSource_fn_fGetReserve(OBJ_tdst_GameObject *source, float *out);
// The kind (word 12).
void HealthSource_fn_iIsUnlimited(OBJ_tdst_GameObject *source, int32_t *out);
// The kind as a float.
void IO_HealSource_fn_fGetState(OBJ_tdst_GameObject *source, float *out);
// The hero word (word 1).
void IO_HealSource_fn_iGetFlag(OBJ_tdst_GameObject *source, int32_t *out);
void IO_HealSource_fn_SetFlag(OBJ_tdst_GameObject *source, int32_t value);
// Used (1) or not, under the owner key, for kind 2 only.
void IO_PowerOrb_fn_SaveState(OBJ_tdst_GameObject *orb);
void IO_PowerOrb_fn_LoadState(OBJ_tdst_GameObject *orb);

// The same procedures under the names the other families give them.
inline void IO_HealSource_fn_fTake(OBJ_tdst_GameObject *source, float *out, float amount) {
    HealthSource_fn_fDraw(source, out, amount);
}
inline void IO_HealSource_fn_fGetReserve(OBJ_tdst_GameObject *source, float *out) {
    HealthSource_fn_fGetReserve(source, out);
}

int IO_PowerOrb_StartTrack();
int IO_PowerOrb_InitTrack();
int IO_PowerOrb_SetUpTrack();
int IO_PowerOrb_MessageTrack();
int IO_PowerOrb_FloatTrack();
int IO_PowerOrb_RemovalWaitTrack();
int IO_PowerOrb_CleanUpTrack();
int IO_PowerOrb_GlowTrack();
int IO_PowerOrb_FadeTrack();
int IO_PowerOrb_SaveTrack();
void IO_PowerOrb_RegisterTracks();
