// The soldier's action-88 track (row 606 of the compiled-function table,
// 0x320012af), its stop track (614, 0x32002799) and its scripted-action
// track (615, 0x3200319f): the rows 576 to 616 take the model's keys in key
// order.
#pragma once

#include <cstdint>

constexpr uint32_t VellMan_C_Action88TrackKey = 0x320012af;
constexpr uint32_t VellMan_C_StopTrackKey = 0x32002799;
constexpr uint32_t VellMan_C_ScriptedActionTrackKey = 0x3200319f;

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
