// The hero's visual effects and effect sounds: dirt layers, highlight, glow, body fade, particles and the box sounds.
// Each procedure takes the hero first and gives its results through addresses.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Moves the six dirt levels by a random amount (0..70 up, -50..0 down) and shows them.
void Vantor_fn_RandomizeLayerLevels(OBJ_tdst_GameObject *hero, int32_t up);
// Lowers one dirt level by the amount (floor 0).
void Vantor_fn_LowerLayerLevel(OBJ_tdst_GameObject *hero, int32_t index, float amount);
// The six dirt levels 0, their layers hidden.
void Vantor_fn_ClearLayerLevels(OBJ_tdst_GameObject *hero);
// 1 when a dirt level exceeds 50.
void Vantor_fn_bAnyLayerAbove50(OBJ_tdst_GameObject *hero, int32_t *out);
// The highlight object (0x13006dd8) on for the duration, or to its falling state.
void Vantor_fn_SetHighlight(OBJ_tdst_GameObject *hero, int32_t on, float duration);
// Highlight off and its state cleared.
void Vantor_fn_HighlightOff(OBJ_tdst_GameObject *hero);
// Steps the highlight.
void Vantor_fn_UpdateHighlight(OBJ_tdst_GameObject *hero);
// Allows the glow; off also sets its level 0.
void Vantor_fn_EnableGlow(OBJ_tdst_GameObject *hero, int32_t on);
// The four glow layers at level x 255 (level 0..1), off at 0.
void Vantor_fn_SetGlowLevel(OBJ_tdst_GameObject *hero, float level);
// Raises the glow timer to the seconds while the glow is allowed.
void Vantor_fn_RaiseGlowTimer(OBJ_tdst_GameObject *hero, float seconds);
// Steps the glow.
void Vantor_fn_UpdateGlow(OBJ_tdst_GameObject *hero);
// Lowers the body effect by 2 per second on the four fade objects.
void Vantor_fn_FadeBodyEffect(OBJ_tdst_GameObject *hero);
// The body effect 0 on the four fade objects.
void Vantor_fn_ResetBodyEffect(OBJ_tdst_GameObject *hero);
// Moves the fade level towards its target at 1000 per second.
void Vantor_fn_UpdateFadeLevel(OBJ_tdst_GameObject *hero);
// Steps the pulse of the pulse object's layer.
void Vantor_fn_UpdateLayerPulse(OBJ_tdst_GameObject *hero);
// Four particle instances at the second item's point (-0.022, -0.088, 0.1).
void Vantor_fn_EmitItemParticles(OBJ_tdst_GameObject *hero);
// The dust particles while the hero moves.
void Vantor_fn_EmitDustParticles(OBJ_tdst_GameObject *hero);
// The drip particles after water.
void Vantor_fn_EmitWaterParticles(OBJ_tdst_GameObject *hero);
// Footstep particles at the point and dust puffs by the drop height.
void Vantor_fn_LandingDust(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *point, float drop);
// Landing effects by the drop height (splash, sounds).
void Vantor_fn_LandingEffects(OBJ_tdst_GameObject *hero, float drop);
// Starts the held box's move sound when none plays.
void Vantor_fn_PlayBoxPushSound(OBJ_tdst_GameObject *hero);
// Plays the box's stop sound and forgets the move sound.
void Vantor_fn_PlayBoxStopSound(OBJ_tdst_GameObject *hero);

// The same procedures under the names the other families give them.
inline void Vantor_fn_RaiseProximity(OBJ_tdst_GameObject *hero, float value) { Vantor_fn_RaiseGlowTimer(hero, value); }
inline void Vantor_fn_SoilClothes(OBJ_tdst_GameObject *hero, int32_t up) { Vantor_fn_RandomizeLayerLevels(hero, up); }
inline void Vantor_fn_CleanClothes(OBJ_tdst_GameObject *hero, int32_t index, float amount) {
    Vantor_fn_LowerLayerLevel(hero, index, amount);
}
inline void Vantor_fn_ResetDirt(OBJ_tdst_GameObject *hero) { Vantor_fn_ClearLayerLevels(hero); }
inline void Vantor_fn_SetGlow(OBJ_tdst_GameObject *hero, int32_t on, float duration) {
    Vantor_fn_SetHighlight(hero, on, duration);
}
inline void Vantor_fn_ResetGlow(OBJ_tdst_GameObject *hero) { Vantor_fn_HighlightOff(hero); }
inline void Vantor_fn_SetSecondWeaponGlow(OBJ_tdst_GameObject *hero, float level) {
    Vantor_fn_SetGlowLevel(hero, level);
}
inline void Vantor_fn_FadePowerGlow(OBJ_tdst_GameObject *hero) { Vantor_fn_FadeBodyEffect(hero); }
inline void Vantor_fn_ClearPowerGlow(OBJ_tdst_GameObject *hero) { Vantor_fn_ResetBodyEffect(hero); }
inline void Vantor_fn_SwordGlint(OBJ_tdst_GameObject *hero) { Vantor_fn_EmitItemParticles(hero); }
inline void Vantor_fn_StartPushSound(OBJ_tdst_GameObject *hero) { Vantor_fn_PlayBoxPushSound(hero); }
inline void Vantor_fn_StopPushSound(OBJ_tdst_GameObject *hero) { Vantor_fn_PlayBoxStopSound(hero); }

namespace Vantor {

// The power glow at full on the four power-effect objects: their type-23
// modifiers on, parameter 10 at 1.0 and parameter 0 the glow's length.
void LightPowerGlow(OBJ_tdst_GameObject *hero, float length);

} // namespace Vantor
