// Saved state of the level scripts: each saving object keeps its OwnerKey in
// a slot of its block (-1: not set, never saved nor restored) and its model
// has a save map, the slots it writes to the seven words of the factory
// record of that key (offsets 0 to 6), each as an integer, a plain float or a
// timer. A timer (a game time in seconds, 0 = not running) is written as the
// time since it was set and read back relative to the clock of the restore,
// so a running timer keeps the time it still had. A save creates the record
// when missing; a restore without a record, or of a record whose float or
// timer is not a finite number (refused with a logged line), leaves the
// level's initial values. Models whose object is a mechanism with numbered states restore
// the state from the record's integer instead (the action restore).
// Procedures take the object first and run under its context.
#pragma once

#include <cstddef>
#include <cstdint>

struct OBJ_tdst_GameObject;

enum LevelEvent_tdeSaveKind : int32_t { LevelEvent_Save_Int, LevelEvent_Save_Float, LevelEvent_Save_Timer };

struct LevelEvent_tdst_SaveRow {
    int32_t i_Offset;
    int32_t i_Slot;
    LevelEvent_tdeSaveKind e_Kind;
};

struct LevelEvent_tdst_SaveMap {
    int32_t i_OwnerKeySlot;
    const LevelEvent_tdst_SaveRow *pst_Rows; // in increasing order of offset
    int32_t i_Rows;
};

// The save and restore of a map on the current object (inside its
// procedure's context). The preparation, when given, runs on the object
// after the record is selected and before the words are written.
void LevelEvent_SaveMap(const LevelEvent_tdst_SaveMap &map, void (*prepare)(OBJ_tdst_GameObject *) = nullptr);
void LevelEvent_RestoreMap(const LevelEvent_tdst_SaveMap &map);

template <size_t N>
constexpr LevelEvent_tdst_SaveMap LevelEvent_Map(int32_t ownerKeySlot, const LevelEvent_tdst_SaveRow (&rows)[N]) {
    return {ownerKeySlot, rows, int32_t(N)};
}

// The maps the shared save and restore procedures below write and read, for
// the descriptors of the members that use them.
inline constexpr LevelEvent_tdst_SaveRow LevelEvent_8A000650_SaveRows[] = {{0, 0, LevelEvent_Save_Int}};
inline constexpr LevelEvent_tdst_SaveRow LevelEvent_8A0001AD_SaveRows[] = {{0, 2, LevelEvent_Save_Int},
                                                                           {1, 1, LevelEvent_Save_Int}};
inline constexpr LevelEvent_tdst_SaveRow LevelEvent_8A000280_SaveRows[] = {
    {0, 8, LevelEvent_Save_Int}, {1, 5, LevelEvent_Save_Int}, {2, 4, LevelEvent_Save_Int},  {3, 2, LevelEvent_Save_Int},
    {4, 6, LevelEvent_Save_Int}, {5, 7, LevelEvent_Save_Timer}, {6, 9, LevelEvent_Save_Timer}};
inline constexpr LevelEvent_tdst_SaveRow LevelEvent_8A000218_SaveRows[] = {{0, 6, LevelEvent_Save_Int},
                                                                           {1, 3, LevelEvent_Save_Int},
                                                                           {2, 0, LevelEvent_Save_Int},
                                                                           {3, 4, LevelEvent_Save_Int},
                                                                           {4, 5, LevelEvent_Save_Timer}};
inline constexpr LevelEvent_tdst_SaveMap LevelEvent_8A000650_SaveMap = LevelEvent_Map(2, LevelEvent_8A000650_SaveRows);
inline constexpr LevelEvent_tdst_SaveMap LevelEvent_8A0001AD_SaveMap = LevelEvent_Map(3, LevelEvent_8A0001AD_SaveRows);
inline constexpr LevelEvent_tdst_SaveMap LevelEvent_8A000280_SaveMap = LevelEvent_Map(10, LevelEvent_8A000280_SaveRows);
inline constexpr LevelEvent_tdst_SaveMap LevelEvent_8A000218_SaveMap = LevelEvent_Map(7, LevelEvent_8A000218_SaveRows);

void LevelEvent_8A000650_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_8A000650_fn_RestoreState(OBJ_tdst_GameObject *object);
void LevelEvent_8A0001AD_fn_SaveState(OBJ_tdst_GameObject *object);
// Also the restore of LevelEvent_8A000642.
void LevelEvent_8A0001AD_fn_RestoreState(OBJ_tdst_GameObject *object);
// Runs the model's save preparation first.
void LevelEvent_8A000280_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_8A000280_fn_RestoreState(OBJ_tdst_GameObject *object);
void LevelEvent_8A000218_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_8A000218_fn_RestoreState(OBJ_tdst_GameObject *object);

// Action restores of the two gates: the state slot (0) := the record's
// integer and the object's current action := that state; an unset key traces;
// a state past the gate's last (4, 3) is refused with a logged line.
void LevelEvent_3200E5DC_fn_RestoreAction(OBJ_tdst_GameObject *object);
void LevelEvent_3200E601_fn_RestoreAction(OBJ_tdst_GameObject *object);
constexpr const char *LevelEvent_C_ActionKeyNotSet =
    "The Owner's Key is not set. The object will not be where it is currently, but will be replace to it's original "
    "position";

// Stored values of a storage object whose own slot 0 holds its owner key.
// With key -1 a store writes nothing and a load gives 0; a load never
// creates the record and gives 0 without one.
void LevelEvent_fn_StoreInt(OBJ_tdst_GameObject *object, int32_t offset, int32_t value);
void LevelEvent_fn_StoreFloat(OBJ_tdst_GameObject *object, int32_t offset, float value);
void LevelEvent_fni_LoadInt(OBJ_tdst_GameObject *object, int32_t *out, int32_t offset);
void LevelEvent_fnf_LoadFloat(OBJ_tdst_GameObject *object, float *out, int32_t offset);
