// The hero's body rig: foot targets that stand on uneven ground with the
// body lowered between them, and hand targets that hold ledges and walls.
// Each half has a mode (0 follows the animation, any other places the
// targets) and a blend from where the targets were at the last mode change,
// growing by rate x frame time; the feet also wait f_ModeBlendDelay after a
// change. Offsets are world differences from the hero's position.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// When mode switches are on and the mode changes; a rate of 0 or less changes at once.
void Vantor_fn_StartModeBlend(OBJ_tdst_GameObject *hero, int32_t mode, float rate, float delay);
// Every frame: places feet and body (mode not 0) or blends back to the animation.
void Vantor_fn_AdaptFeetToGround(OBJ_tdst_GameObject *hero);
void Vantor_fn_StartHandBlend(OBJ_tdst_GameObject *hero, int32_t mode, float rate);
// Every frame; nothing, the offsets included, while f_HandsDisabled is -100000.
void Vantor_fn_PlaceHands(OBJ_tdst_GameObject *hero);

// The same procedure under the name of the behaviour families, whose third
// argument is this rate too: their "hand mode over 10 s" passes 10.0, a blend
// of 0.1 s.
inline void Vantor_fn_StartHandIkBlend(OBJ_tdst_GameObject *hero, int32_t mode, float rate) {
    Vantor_fn_StartHandBlend(hero, mode, rate);
}
