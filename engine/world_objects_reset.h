// Resetting the objects of one world and removing the objects made at run time.
//
// Both walk a temporary copy of the world's object table (allocator 2), since
// resets and removals change the table; every removal of an object strikes
// it from the copies of the walks under way (ENG_ForgetInObjectWalks, which
// OBJ_GameObject_Remove calls), so a removal callback that removes other
// objects never leaves the walk a freed one. Objects made at run time (identity
// 0x20000) still in the table afterwards are detached from this world and
// from their owner world, taken out of the broad phase and removed. Engine
// thread only.
#pragma once

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

constexpr int ENG_C_ResetDisabledOnly = 20;

// Mode 20 resets only the objects a script took out of the world lists, and
// leaves them out; any other mode resets every object not made at run time
// (OBJ_Reinit with the mode). Then the run-time objects are removed.
void ENG_ReinitWorldObjects(WOR_tdst_World *world, int mode);
void ENG_RemoveGeneratedObjects(WOR_tdst_World *world);
// Strikes the object from the walks under way, before it is freed.
void ENG_ForgetInObjectWalks(const OBJ_tdst_GameObject *object);
