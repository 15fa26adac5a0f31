// The hint manager (HintManager, object 0x0b004619): one tutorial text on
// screen at a time. Triggers and the manager's own monitor request one entry
// (0 to 90) a frame with a text pair, through fn_TryAcquireManagerSlot; the
// highest priority wins and equal priority keeps the first request. Each
// frame the per-frame track selects the requested entry, holds an entry
// with a minimum time for that long, lowers the show counter (GlobalState
// word 8 + n) of an entry 0-27 the requests moved away from, and restarts
// the fade on track 4: the text on screen fades out, then the selected one
// fades in, in 1/8 s each. Requests are dropped while the HUD is inactive.
// Procedures take the manager first and run under its context.
//
// The level's help text is this manager: its start and frame tracks are the
// init and per-frame tracks below, and the interface's help-text procedure
// that the frame track runs on the requested entry (Interface_fn_ShowHelpText)
// is HintManager_fn_SelectEntry.
#pragma once

#include <cstdint>

#include "ai/builtins/AItext.h"
#include "logic/shared/WellKnown.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t HintManager_C_ObjectKey = AIModel_C_Key_HintManager;
constexpr uint32_t HintManager_C_InitTrackKey = 0x0b004618;
constexpr uint32_t HintManager_C_FrameTrackKey = 0x0b004622;
constexpr uint32_t HintManager_C_MonitorTrackKey = 0x0b004778;
constexpr uint32_t HintManager_C_DisablerTrackKey = 0x0b004779;
constexpr uint32_t HintManager_C_FadeInTrackKey = 0x0b009752;
constexpr uint32_t HintManager_C_FadeOutTrackKey = 0x0b009753;
// The track the fades run on, and the text effect the init track makes.
constexpr int32_t HintManager_C_FadeTrack = 4, HintManager_C_TextEffect = 111;
// The title map, on which a camera parameter of 0 or less counts as an active HUD.
constexpr uint32_t HintManager_C_TitleMap = 0x0e00016c;

// 1 when the entry may be requested now: its counter (entries 0-27) is not
// 0 and nothing of equal or higher priority is requested.
void fni_IsSlotAvailable(OBJ_tdst_GameObject *manager, int32_t *out, int32_t entry);
// Requests the entry with the text when it is available.
void fn_TryAcquireManagerSlot(OBJ_tdst_GameObject *manager, int32_t entry, const AI_tdst_TextRef *text);
// The selection step of the frame, for the requested entry (-1: none).
void HintManager_fn_SelectEntry(OBJ_tdst_GameObject *manager, int32_t entry);
// Seconds the entry stays at least; -1 for none.
void HintManager_fnf_GetEntryMinDuration(OBJ_tdst_GameObject *manager, float *out, int32_t entry);
// 1 for the entries whose text blinks once fully shown.
void HintManager_fni_IsHighlightedEntry(OBJ_tdst_GameObject *manager, int32_t *out, int32_t entry);
// The combat manager's owner test and state word, for the monitor.
void HintManager_fni_IsCombatOwnedByMainActor(OBJ_tdst_GameObject *manager, int32_t *out);
void HintManager_fni_GetCombatState(OBJ_tdst_GameObject *manager, int32_t *out);

int HintManager_InitTrack();
int HintManager_FrameTrack();
int HintManager_MonitorTrack();
int HintManager_DisablerTrack();
int HintManager_FadeInTrack();
int HintManager_FadeOutTrack();
void HintManager_RegisterTracks();
