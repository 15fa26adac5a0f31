// The soldier's appearing: its arrival action 94 with a glow on its pelvis
// (type-23 key 8) and a screen flash, a vanishing whose wait grows with its
// distance to its target, its return with action 98 at its place, and its
// place in the combat layout. The track is the one the behaviour switch puts
// on track 3 for action 94.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t VellMan_C_AppearTrackKey = 0x32001f76;

// Steps the presence state (2, 4, 6, 8, 10, 12) by the item of action 94 and the end of action 98.
int VellMan_AppearTrack();
// Steps the pelvis's key-8 glow by its phase (start, rise, hold, restart, fade, off); only while enabled.
void Enemy_fn_UpdateAppearGlow(OBJ_tdst_GameObject *soldier);
// Switches the glow off and marks it done.
void Enemy_fn_EndAppearGlow(OBJ_tdst_GameObject *soldier);
inline constexpr auto &Enemy_fn_UpdatePelvisEffect = Enemy_fn_UpdateAppearGlow;
inline constexpr auto &Enemy_fn_ResetEffectMode = Enemy_fn_EndAppearGlow;
void VellManAppear_Register();
