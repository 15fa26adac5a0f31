// The spring slider (IO_SpringSlider): dragged away from home while
// something holds it (it has a hierarchy father), it slides back home by
// itself once released and allowed to return (252). Its progress is its
// travel over the full travel. At full travel it switches on its objects
// (110) and its linked objects (code 206); on the way back it reports its
// progress to the linked objects (213) and to the registry's listeners
// (code 352); home again it switches them off (111, code 253) and may wait.
// The hero's push-pull asks it for the allowed hold state and its hero
// value (PullObject.h, IOObject.h). Its level data puts the start on track 0.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_SpringSlider_C_MessageRow = AIModel_RowKey(821);
constexpr uint32_t IO_SpringSlider_C_SlideRow = AIModel_RowKey(822);
constexpr uint32_t IO_SpringSlider_C_SaveAndLeaveRow = AIModel_RowKey(823);
constexpr uint32_t IO_SpringSlider_C_InitRow = AIModel_RowKey(824);
constexpr uint32_t IO_SpringSlider_C_StartRow = AIModel_RowKey(825);

// The state and its flags, with (held time, home time, progress).
void IO_SpringSlider_fn_SaveState(OBJ_tdst_GameObject *slider);
// Applies a saved state, flags and times; the slider itself stays home.
void IO_SpringSlider_fn_LoadState(OBJ_tdst_GameObject *slider);

int IO_SpringSlider_MessageTrack();
int IO_SpringSlider_SlideTrack();
int IO_SpringSlider_SaveAndLeaveTrack();
int IO_SpringSlider_InitTrack();
int IO_SpringSlider_StartTrack();
void IO_SpringSlider_RegisterTracks();
