// The demo's scripts compiled: the native twins of the track functions the
// demo archive holds (tools/mkdemo writes the same scripts as node lists,
// which the ordinary layout runs interpreted), under the archive keys below.
//
// The root's track 0 counts its runs in its first variable and, at the 60th,
// stores the saved-game block and saves it (slot 0, save point 111, the count
// as the caller's value). The box's track 0 counts its runs in its first
// variable and, at its first run, sets its forces flag (the answer kept in its
// second variable) and gives it gravity.
#pragma once

#include <cstdint>

// The root script: instance, model (+1), variables (+2), track function (+3).
constexpr uint32_t DEMO_C_RootInstanceKey = 0x3E000100;
constexpr uint32_t DEMO_C_RootTrackKey = DEMO_C_RootInstanceKey + 3;
constexpr int32_t DEMO_C_SaveRun = 60;
constexpr int32_t DEMO_C_SavePoint = 111;

// The box script, laid out as the root's.
constexpr uint32_t DEMO_C_BoxInstanceKey = 0x3E000055;
constexpr uint32_t DEMO_C_BoxTrackKey = DEMO_C_BoxInstanceKey + 3;
constexpr int32_t DEMO_C_ForcesFlag = 0x4;
constexpr float DEMO_C_Gravity = -9.81f;

void DEMO_RegisterCompiledScripts();
void DEMO_UnregisterCompiledScripts();
