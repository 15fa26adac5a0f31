// What the antagonist's four files share (Morrak.cpp keeps the keys): the
// combat manager's calm test with the rewind drain, the voice lines, the
// stage and phase check, and the switch of track 3 to a stage's track. All
// run on the current object.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// When the combat manager's state is 0, drains the rewind budget by the time.
void MorrakLocal_DrainIfCalm(float time);
// A line of the fight's voice bank on the speaker.
void MorrakLocal_Voice(OBJ_tdst_GameObject *speaker, int32_t index, int32_t mode, float delay);
// Traces the running track's name when the stage word does not hold its stage; the track carries on.
void MorrakLocal_CheckStage(int32_t stage, const char *track);
// Track 3 = the track of stage 0 to 5, 6 the vulnerable phase, -1 the gesture track.
void MorrakLocal_ChangeStage(int32_t stage);
constexpr int32_t MorrakLocal_C_Gesture = -1;
// Track 1 = the per-frame track.
void MorrakLocal_ChangeTrack1ToMain();
// The current action of the object has finished.
bool MorrakLocal_ActionDone(OBJ_tdst_GameObject *object);
// The hero's script object (0xcc000431), the combat manager and the rewind manager.
OBJ_tdst_GameObject *MorrakLocal_HeroObject();
OBJ_tdst_GameObject *MorrakLocal_CombatManager();
