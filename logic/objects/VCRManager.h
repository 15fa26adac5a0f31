// The rewind manager (VCR_Manager, object 0x0a000411): turns the hero's
// request into a playback of the time recorder whose speed follows pad 0's
// first stick, ends it when button 4 is let go or the recording runs out,
// shows the rewind screen effect (type 26), and keeps a lock-out time during
// which the recorded history is drained every frame, so that no later rewind
// reaches back before the lock-out's end. Procedures take the manager first;
// a level without a manager (null) answers no rewind and changes nothing.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Function keys of the manager's tracks.
constexpr uint32_t VCR_Manager_C_StartTrackKey = 0x0a000410;
constexpr uint32_t VCR_Manager_C_LockOutTrackKey = 0x3200582f;
constexpr uint32_t VCR_Manager_C_MessageTrackKey = 0x24020a2a;
constexpr uint32_t VCR_Manager_C_PlaybackTrackKey = 0x0a00040d;

// Resets the hero's blend state; a time t (not 0) longer than the running
// lock-out becomes the lock-out and drains the history at once. A shorter
// time never shortens a longer lock-out.
void VCR_Manager_fn_DrainRewindBudget(OBJ_tdst_GameObject *manager, float time);
// Starts a rewind of the time (0 gives 10.0) with the stick control and the
// history reset at its end; out = 0 while the recorder plays back, which
// changes nothing, else 1.
void VCR_Manager_fn_StartRewind(OBJ_tdst_GameObject *manager, int32_t *out, float time, int32_t stickControl,
                                int32_t resetHistory);
// Resets the hero's blend state and sets the lock-out to the time, shorter or
// not (a negative time is traced and stored).
void VCR_Manager_fn_SetNegativeTimeAvailable(OBJ_tdst_GameObject *manager, float seconds);
// 1 while a lock-out above 0.2 s runs, else whether the combat manager
// reports a fight; enemies keep a dead body while it answers 1.
void VCR_Manager_fn_bIsRewindAvailable(OBJ_tdst_GameObject *manager, int32_t *out);
// Creates the rewind screen effect on the manager and keeps its key.
void VCR_Manager_fn_SetupRewindEffect(OBJ_tdst_GameObject *manager);

int VCR_Manager_StartTrack();
int VCR_Manager_LockOutTrack();
int VCR_Manager_MessageTrack();
int VCR_Manager_PlaybackTrack();
void VCR_Manager_RegisterTracks();
