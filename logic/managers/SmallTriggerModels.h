// Small trigger and sound models among the interface models:
// - HeroHandOverTrigger: when the hero meets the volume he is sent (2/241,
//   19) to the object of word 0; once he is ready, the object of word 1 gets
//   message 110.
// - MessageSoundEmitter: plays its start sound on its start trigger while
//   off, its stop sound on its stop trigger while on; the on state changes
//   only through its saved state (owner key).
// - SoundBurst: five sounds played once.
// - SilentObjectInit: AI byte 30 and no message list (identity 0x8000 off).
// - MusicSwitcher: two music loops switched by messages 220, 221 and 222.
// - An empty track.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t HeroHandOverTrigger_C_WatchKey = 0x33001309, HeroHandOverTrigger_C_WaitKey = 0x33001303;
constexpr uint32_t MessageSoundEmitter_C_StartKey = 0x3204b0f1, MessageSoundEmitter_C_MessageKey = 0x3204b0ed;
constexpr uint32_t MessageSoundEmitter_C_SaveKey = 0x3204b0f2;
constexpr uint32_t SoundBurst_C_TrackKey = 0x3200031f, SilentObjectInit_C_TrackKey = 0x320003f5;
constexpr uint32_t MusicSwitcher_C_TrackKey = 0x320003f8, EmptyTrack_C_Key = 0x32000407;

// On = the saved integer ≠ 0, when the owner key's record holds one.
void MessageSoundEmitter_fn_LoadState(OBJ_tdst_GameObject *emitter);
// Stores the on state under the owner key (nothing when it is not set).
void MessageSoundEmitter_fn_SaveState(OBJ_tdst_GameObject *emitter);

int HeroHandOverTrigger_Watch();
int HeroHandOverTrigger_Wait();
int MessageSoundEmitter_Start();
int MessageSoundEmitter_MessageTrack();
int MessageSoundEmitter_Save();
int SoundBurst_Track();
int SilentObjectInit_Track();
int MusicSwitcher_Track();
int EmptyTrack();
void SmallTriggerModels_RegisterTracks();
