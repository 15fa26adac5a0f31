// The level flow: which map runs and comes next, where a dead hero starts
// again and how a level ends. GlobalState (object 0xcc00008e) holds the
// words; the Global model's procedures, its death track and level end, the
// map-change track of GlobalState and the small trigger models drive them.
// A map change loads the map (a world list, or a world standing for a list
// of itself), activates world 0 and resets the worlds, so it ends the
// frame's script pass (track result 3). A map whose worlds none loads is
// refused by the world loader with a logged line: the flow stays on its map
// and reloads it (at start-up, in the worlds the start key loaded).
#pragma once

#include <cstdint>

struct AI_tdst_Instance;
struct OBJ_tdst_GameObject;

constexpr uint32_t LevelFlow_C_DefaultStartMap = 0x0b015cea;
constexpr uint32_t LevelFlow_C_FrontEndMap = 0x0e00016c;
constexpr uint32_t LevelFlow_C_MapChangeTrackKey = 0xcc000089;
constexpr uint32_t LevelFlow_C_DeathTrackKey = 0xbb00003b;
constexpr uint32_t LevelFlow_C_MapChangeZoneKey = 0x0a000103;
constexpr uint32_t LevelFlow_C_CheckpointStartKey = 0x33005786;
constexpr uint32_t LevelFlow_C_CheckpointZoneKey = 0x33005785;
constexpr uint32_t LevelFlow_C_CheckpointMessagesKey = 0x33005784;
constexpr uint32_t LevelFlow_C_FrontEndReturnKey = 0x03000567;
constexpr uint32_t LevelFlow_C_RewindResetKey = 0x3200e5f6;
constexpr uint32_t LevelFlow_C_TintTrackKey = 0xbb00003c;
constexpr uint32_t LevelFlow_C_WindowTrackKey = 0xbb00003d;
constexpr uint32_t LevelFlow_C_PostResetTrackKey = 0x0b0044f1;
// The screen effects' types and the window's key.
constexpr int32_t LevelFlow_C_TintType = 11;
constexpr int32_t LevelFlow_C_WindowType = 14;
constexpr int32_t LevelFlow_C_WindowKey = 1;
// Seconds between the fade's start and the restart.
constexpr float LevelFlow_C_FadeTime = 0.5f;

// GlobalState's instance, or null when it is missing or its block is too small.
AI_tdst_Instance *LevelFlow_State();
// The instance whose saved variables a save carries: the world-level
// instance, or GlobalState's while none loads (a start key naming a world).
AI_tdst_Instance *LevelFlow_SavedInstance();

namespace Global {

// Fades to black and restarts at map m with entry value e half a second later.
void Global_fn_ChangeMap(OBJ_tdst_GameObject *global, uint32_t map, int32_t entry);
void Global_fn_ReloadCheckpointMap(OBJ_tdst_GameObject *global);
void Global_fn_ChangeMapDefault(OBJ_tdst_GameObject *global, uint32_t map);
// The restart: a reload of the current map or a change to the checkpoint map.
void fn_ActorDeathCheckpoint(OBJ_tdst_GameObject *global);

} // namespace Global

// Tracks.
int GlobalState_MapChangeTrack();
int Global_DeathTrack();
int LevelFlow_MapChangeZoneTrack();
int LevelFlow_CheckpointStartTrack();
int LevelFlow_CheckpointZoneTrack();
int LevelFlow_CheckpointMessagesTrack();
int LevelFlow_FrontEndReturnTrack();
int LevelFlow_RewindResetTrack();
// The Global model's screen effects, run once by level scripts: a black
// screen tint with an automatic key kept in mi_TintEffect (the previous one
// destroyed first), a screen window with key 1, and the post-processing
// reset (camera effect strength 0, effect 21 at rest, effects 17 and 4 off).
int Global_TintEffectTrack();
int Global_WindowEffectTrack();
int Global_PostEffectsResetTrack();

// One frame of the level-end sequence (the Global main track runs it while mi_EndKind is set).
void LevelFlow_StepLevelEnd(OBJ_tdst_GameObject *global);
