// Small level objects of one track each:
// - the constant table writes its numbers into its words 18 to 108;
// - the start point of a global actor puts the actor of its entry of the
//   global object table where it stands (unless a checkpoint is being
//   entered), shows, enables and moves it into its own world, then disables
//   itself;
// - the level-event sound plays its sounds on each level event 206;
// - the path watcher registers itself with its scripted path.
#pragma once

#include <cstdint>

constexpr uint32_t IO_ConstantTable_C_FillKey = 0x0b004612;
constexpr uint32_t IO_GlobalActorStart_C_PlaceKey = 0x057cc73d;
constexpr uint32_t IO_LevelEventSound_C_MessageKey = 0x06003096;
constexpr uint32_t IO_PathWatcher_C_RegisterKey = 0x3300131a, IO_PathWatcher_C_PathKey = 0x3c0014a9;

int IO_ConstantTable_FillTrack();
int IO_GlobalActorStart_PlaceTrack();
int IO_LevelEventSound_MessageTrack();
int IO_PathWatcher_RegisterTrack();
void SmallLevelModels_RegisterTracks();
