// The default bindings of the keyboard and the mouse: (action, slot, code)
// for slots 0 and 1 of every region. Action 3's slot 1 is the third mouse
// button when the mouse has one, else a key. The input manager binds them
// (InputManagerPC::SetDefaultBindings); the demo maker shows them to the player.
#pragma once

#include <cstdint>

struct InputDefaultBinding {
    uint8_t action;
    uint8_t slot;
    uint8_t code;
};

inline constexpr InputDefaultBinding kInputKeyboardDefaults[] = {
    {0, 0, 57},  {0, 1, 157}, {1, 0, 46},  {1, 1, 79},  {3, 0, 18},  {4, 0, 16},  {4, 1, 207},
    {5, 0, 33},  {5, 1, 211}, {6, 0, 19},  {6, 1, 54},  {9, 0, 1},   {10, 0, 45}, {37, 0, 30},
    {37, 1, 203}, {38, 0, 32}, {38, 1, 205}, {39, 0, 17}, {39, 1, 200}, {40, 0, 31}, {40, 1, 208},
    {45, 0, 42}, {45, 1, 83},
};

inline constexpr InputDefaultBinding kInputMouseDefaults[] = {{2, 0, 0}, {7, 0, 1}};

inline constexpr InputDefaultBinding kInputThirdButtonDefault = {3, 1, 2};
inline constexpr uint8_t kInputThirdButtonFallbackKey = 82;
