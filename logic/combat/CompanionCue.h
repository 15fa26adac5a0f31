// The companion cue: triggered by level events (206, or the start notice
// 110) it sends the companion, after its delay, the order of its kind; a
// stop (207, or 111) hands it to its release function.
#pragma once

#include <cstdint>

constexpr uint32_t CompanionCue_C_MessageKey = 0x0a000552, CompanionCue_C_SendKey = 0x0a000554,
                   CompanionCue_C_InitKey = 0x0a000555, CompanionCue_C_ReleaseKey = 0x0a000557,
                   CompanionCue_C_StopKey = 0x0a000559;

int CompanionCue_InitTrack();
int CompanionCue_MessageTrack();
int CompanionCue_SendTrack();
// The companion stops watching the cue.
int CompanionCue_ReleaseTrack();
void CompanionCue_RegisterTracks();
