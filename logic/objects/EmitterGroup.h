// The emitter group (IO_EmitterGroup): a start switches up to ten particle
// emitters on, each after its own delay, with one camera shake and one timed
// level event at the first; a group without emitters switches itself on at
// once. A stop switches them off but leaves the group marked running, so only
// a restartable group starts again. Whether it runs survives saving.
//
// Also the particle switches the emitter models share (on, off, reset).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t EmitterGroup_C_MessageKey = 0x700000b8;
constexpr uint32_t EmitterGroup_C_InitKey = 0x700000bb;
constexpr uint32_t EmitterGroup_C_RunKey = 0x700000bc;
constexpr uint32_t EmitterGroup_C_SaveKey = 0x32035abb;
constexpr uint32_t EmitterGroup_C_RewindKey = 0x320702f1;

int EmitterGroup_InitTrack();
int EmitterGroup_MessageTrack();
int EmitterGroup_RunTrack();
int EmitterGroup_SaveTrack();
int EmitterGroup_RewindTrack();
void EmitterGroup_RegisterTracks();

// On: bit 0x40 set and 0x40000 cleared. Off: 0x40000 set and bit 64 of the
// second word. Reset: 0x40000 set and 0x40 cleared, bit 8 of the second
// word, and the trigger count 0.
void IO_EmitterOn(OBJ_tdst_GameObject *emitter);
void IO_EmitterOff(OBJ_tdst_GameObject *emitter);
void IO_EmitterReset(OBJ_tdst_GameObject *emitter);
