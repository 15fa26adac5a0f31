// The soldier's action-88 track, its stop track and its scripted-action
// track, which carry the keys of their rows of the compiled-function table
// (606, 614 and 615).
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

constexpr uint32_t VellMan_C_Action88TrackKey = AIModel_RowKey(606);
constexpr uint32_t VellMan_C_StopTrackKey = AIModel_RowKey(614);
constexpr uint32_t VellMan_C_ScriptedActionTrackKey = AIModel_RowKey(615);

// The soldier down in action 88: its idle reactions every 3 s when asked, the action replayed when its flags
// say so, its effect objects in its last 2 s, then its channel mode; else action 88 again, with dust or the
// landing step as it lands, and its weapon step.
int VellMan_Action88Track();
// Holds a stopped soldier still in its listed action (animation player 0 in mode 3).
int VellMan_StopTrack();
// Plays the stored scripted action at its time, at its place and rate, then the guard stance; ends it on a
// pending release; with none running resumes the remembered action and lets the behaviour go.
int VellMan_ScriptedActionTrack();
void VellManShortTracks_Register();
