// The soldier's stop and scripted-action tracks, which carry the keys of
// their rows of the compiled-function table (614 and 615).
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

constexpr uint32_t VellMan_C_StopTrackKey = AIModel_RowKey(614);
constexpr uint32_t VellMan_C_ScriptedActionTrackKey = AIModel_RowKey(615);

// Holds a stopped soldier still in its listed action (animation player 0 in mode 3).
int VellMan_StopTrack();
// Plays the stored scripted action at its time, at its place and rate, then the guard stance; ends it on a
// pending release; with none running resumes the remembered action and lets the behaviour go.
int VellMan_ScriptedActionTrack();
void VellManShortTracks_Register();
