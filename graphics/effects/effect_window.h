// Screen masks that frame or close the view (effect types 14 and 15). The
// screen window covers everything outside a rectangle with a colour, moving
// the mask in from the viewport's edges after a delay and back out before
// it ends, with an optional border of four L-shaped corner pieces (cinema
// bars are a full-width window). The iris turns eight square blades in from
// outside the viewport until they meet at its centre, holds, and turns them
// out again. Both build pixel points just in front of the camera and draw
// them through the scratch geometry; neither reads its owner. Main thread.
#pragma once

#include <cstdint>

struct SpecialEffect;

// EffectScreenWindow::ul_Flags.
constexpr uint32_t EffectWindow_C_Centred = 0x1;    // x0, y0 are the size of a window centred in the viewport
constexpr uint32_t EffectWindow_C_Fractions = 0x2;  // the four edges are viewport fractions
constexpr uint32_t EffectWindow_C_Border = 0x10;
constexpr uint32_t EffectWindow_C_MoveIn = 0x100;   // after the delay
constexpr uint32_t EffectWindow_C_MoveOut = 0x200;  // then the effect ends

struct EffectScreenWindow {
    uint32_t ul_Flags;       // 14100; bits 0x1 and 0x2 are consumed by the first draw
    uint32_t ul_Color;       // 14101: the mask
    uint32_t ul_BorderColor; // 14102
    float f_X0, f_Y0, f_X1, f_Y1; // 14000-14003: the window's edges (pixels unless 0x2)
    float f_Delay;           // 14004: seconds before the move-in
    float f_MoveInTime;      // 14005
    float f_MoveOutTime;     // 14006
    float f_Elapsed;
    float f_InsetX, f_InsetY; // 14007, 14008: from the window's edges to the border corners
    float f_ArmX, f_ArmY;     // 14009, 14010: the corner pieces' lengths
    float f_Thickness;        // 14011
};

struct EffectScreenIris {
    uint32_t ul_Color; // 15100: the blades
    float af_Duration[4]; // 15000-15003: delay (open), closing, hold (closed), opening
    float f_Elapsed;
};

void *EffectScreenWindow_Create();
int EffectScreenWindow_Render(SpecialEffect *effect);
void *EffectScreenIris_Create();
int EffectScreenIris_Render(SpecialEffect *effect);
