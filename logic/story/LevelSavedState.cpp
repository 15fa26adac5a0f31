/*
 * Moves values between the slots of the current object's block and the factory record chosen by
 * its owner key. Each procedure first opens a scope on its object, since slots are reached through
 * the current instance; the map procedures then hand their model's table to one shared save or
 * restore walk. The gates restore one integer as state and action, and storage objects read or
 * write single words. The factory offset calls take no key, so a record has to be selected or
 * found before them.
 */
#include "logic/story/LevelSavedState.h"

#include <cmath>

#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "base/log.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/Slots.h"
#include "logic/story/LevelEvent_8A000280.h"

namespace {

// The saving models' blocks are checked against their size only: the map
// names their slots.
using SavedStateW = Slots<struct LevelSavedWords>;

// Looks up the current instance on each call, so it belongs inside a procedure's scope; the
// reference gives direct write access to the block.
int32_t &Int(int32_t slot) { return SavedStateW::i32(AI_gpst_CurrentInstance, uint32_t(slot)); }
float &Float(int32_t slot) { return SavedStateW::f32(AI_gpst_CurrentInstance, uint32_t(slot)); }

int32_t OwnerKey(const LevelEvent_tdst_SaveMap &map) { return Int(map.i_OwnerKeySlot); }

constexpr const LevelEvent_tdst_SaveMap &k8A000650 = LevelEvent_8A000650_SaveMap;
constexpr const LevelEvent_tdst_SaveMap &k8A0001AD = LevelEvent_8A0001AD_SaveMap;
constexpr const LevelEvent_tdst_SaveMap &k8A000280 = LevelEvent_8A000280_SaveMap;
constexpr const LevelEvent_tdst_SaveMap &k8A000218 = LevelEvent_8A000218_SaveMap;

// The state slot of the gates.
constexpr int32_t kStateSlot = 0;

// A saved state past the gate's last one comes from a damaged save: refused,
// the gate keeps its initial state.
void RestoreAction(int32_t ownerKeySlot, int32_t lastState, const char *model) {
    // Without an integer in the result, the state slot and the action both stay as they are.
    const IO_tdst_SavedState saved = IO_RestoreState(Int(ownerKeySlot), LevelEvent_C_ActionKeyNotSet);
    if (!saved.b_Integer) return;
    // The last state itself is accepted: with lastState 4, states 0 to 4 pass, while 5 and -1 are
    // refused.
    if (saved.i_Integer < 0 || saved.i_Integer > lastState) {
        LOG_Printf("AI: %s refused the saved state %d of key %08X\n", model, saved.i_Integer,
                   uint32_t(Int(ownerKeySlot)));
        return;
    }
    // Slot and action take the same integer, so the script's state agrees with what the object
    // plays.
    Int(kStateSlot) = saved.i_Integer;
    AI_EvalFunc_ACTActionSet_C(AI_gpst_CurrentGameObject, saved.i_Integer);
}

// The storage object's record selected for reading: false with key -1 or no record.
bool SelectStored() {
    // The key test comes first, so an unset key is not looked up; the find also selects the record
    // the caller then reads.
    const int32_t key = Int(0);
    return key != IO_C_OwnerKeyNotSet && AI_EvalFunc_FACTFind_C(key);
}

// A float or timer that is not a finite number comes from a damaged save:
// the whole record is refused, so the object keeps its initial values.
bool StoredFloatsFinite(const LevelEvent_tdst_SaveMap &map, int32_t key) {
    for (int32_t r = 0; r < map.i_Rows; ++r) {
        const LevelEvent_tdst_SaveRow &row = map.pst_Rows[r];
        // Every bit pattern is a valid integer, and some would fail the float test: -1 has the
        // bits of a NaN.
        if (row.e_Kind == LevelEvent_Save_Int) continue;
        if (std::isfinite(AI_EvalFunc_FACTOffsetFloatGet_C(row.i_Offset))) continue;
        LOG_Printf("AI: refused the saved state of key %08X: its word %d is not a finite number\n",
                   uint32_t(key), row.i_Offset);
        return false;
    }
    return true;
}

} // namespace

// An unset key returns before the preparation, so that does not run either.
void LevelEvent_SaveMap(const LevelEvent_tdst_SaveMap &map, void (*prepare)(OBJ_tdst_GameObject *)) {
    const int32_t key = OwnerKey(map);
    if (key == IO_C_OwnerKeyNotSet) return;
    IO_SelectRecord(key);
    // The rows below read the slots afterwards, so what the preparation changes there is part of
    // this save. It must leave the record selected.
    if (prepare) prepare(AI_gpst_CurrentGameObject);
    // Read once, so that all timers of the record are relative to the same moment.
    const float now = AI_EvalFunc_TIMEGet_C();
    for (int32_t r = 0; r < map.i_Rows; ++r) {
        const LevelEvent_tdst_SaveRow &row = map.pst_Rows[r];
        switch (row.e_Kind) {
        case LevelEvent_Save_Int: AI_EvalFunc_FACTOffsetIntSet_C(row.i_Offset, Int(row.i_Slot)); break;
        case LevelEvent_Save_Float: AI_EvalFunc_FACTOffsetFloatSet_C(row.i_Offset, Float(row.i_Slot)); break;
        case LevelEvent_Save_Timer: {
            const float timer = Float(row.i_Slot);
            // A timer of 95 at clock 100 is stored as -5, one of 103 as 3. Zero is kept as 0;
            // subtracting the clock would turn a stopped timer into -100.
            AI_EvalFunc_FACTOffsetFloatSet_C(row.i_Offset, timer != 0.0f ? timer - now : 0.0f);
            break;
        }
        }
    }
}

void LevelEvent_RestoreMap(const LevelEvent_tdst_SaveMap &map) {
    const int32_t key = OwnerKey(map);
    // The find selects the record that both the check and the loop below read.
    if (key == IO_C_OwnerKeyNotSet || !AI_EvalFunc_FACTFind_C(key)) return;
    // Checks all rows before the first slot is written, so a bad last word cannot leave the object
    // half restored.
    if (!StoredFloatsFinite(map, key)) return;
    const float now = AI_EvalFunc_TIMEGet_C();
    for (int32_t r = 0; r < map.i_Rows; ++r) {
        const LevelEvent_tdst_SaveRow &row = map.pst_Rows[r];
        switch (row.e_Kind) {
        case LevelEvent_Save_Int: Int(row.i_Slot) = AI_EvalFunc_FACTOffsetIntGet_C(row.i_Offset); break;
        case LevelEvent_Save_Float: Float(row.i_Slot) = AI_EvalFunc_FACTOffsetFloatGet_C(row.i_Offset); break;
        case LevelEvent_Save_Timer: {
            const float saved = AI_EvalFunc_FACTOffsetFloatGet_C(row.i_Offset);
            // A stored -5 restored at clock 20 gives 15, again five seconds before the clock; a
            // stored 0 stays stopped.
            Float(row.i_Slot) = saved != 0.0f ? saved + now : 0.0f;
            break;
        }
        }
    }
}

void LevelEvent_8A000650_fn_SaveState(OBJ_tdst_GameObject *object) {
    SavedStateW::Procedure scope(object);
    LevelEvent_SaveMap(k8A000650);
}

void LevelEvent_8A000650_fn_RestoreState(OBJ_tdst_GameObject *object) {
    SavedStateW::Procedure scope(object);
    LevelEvent_RestoreMap(k8A000650);
}

// The key is in slot 3; slots 2 and 1 go to words 0 and 1.
void LevelEvent_8A0001AD_fn_SaveState(OBJ_tdst_GameObject *object) {
    SavedStateW::Procedure scope(object);
    LevelEvent_SaveMap(k8A0001AD);
}

void LevelEvent_8A0001AD_fn_RestoreState(OBJ_tdst_GameObject *object) {
    SavedStateW::Procedure scope(object);
    LevelEvent_RestoreMap(k8A0001AD);
}

void LevelEvent_8A000280_fn_SaveState(OBJ_tdst_GameObject *object) {
    SavedStateW::Procedure scope(object);
    // Only this model passes a preparation; its restore has no matching step.
    LevelEvent_SaveMap(k8A000280, LevelEvent_8A000280_fn_UpdateSaveFlags);
}

void LevelEvent_8A000280_fn_RestoreState(OBJ_tdst_GameObject *object) {
    SavedStateW::Procedure scope(object);
    LevelEvent_RestoreMap(k8A000280);
}

// Four integers and, as word 4, the timer of slot 5.
void LevelEvent_8A000218_fn_SaveState(OBJ_tdst_GameObject *object) {
    SavedStateW::Procedure scope(object);
    LevelEvent_SaveMap(k8A000218);
}

void LevelEvent_8A000218_fn_RestoreState(OBJ_tdst_GameObject *object) {
    SavedStateW::Procedure scope(object);
    LevelEvent_RestoreMap(k8A000218);
}

void LevelEvent_3200E5DC_fn_RestoreAction(OBJ_tdst_GameObject *object) {
    SavedStateW::Procedure scope(object);
    // Key in slot 2, states 0 to 4.
    RestoreAction(2, 4, "LevelEvent_3200E5DC");
}

void LevelEvent_3200E601_fn_RestoreAction(OBJ_tdst_GameObject *object) {
    SavedStateW::Procedure scope(object);
    // Key in slot 3, states 0 to 3.
    RestoreAction(3, 3, "LevelEvent_3200E601");
}

void LevelEvent_fn_StoreInt(OBJ_tdst_GameObject *object, int32_t offset, int32_t value) {
    SavedStateW::Procedure scope(object);
    if (Int(0) == IO_C_OwnerKeyNotSet) return;
    // Selecting creates a missing record, so the first store to a key works too.
    IO_SelectRecord(Int(0));
    AI_EvalFunc_FACTOffsetIntSet_C(offset, value);
}

void LevelEvent_fn_StoreFloat(OBJ_tdst_GameObject *object, int32_t offset, float value) {
    SavedStateW::Procedure scope(object);
    if (Int(0) == IO_C_OwnerKeyNotSet) return;
    IO_SelectRecord(Int(0));
    AI_EvalFunc_FACTOffsetFloatSet_C(offset, value);
}

// Writes the result in each case, so a caller cannot tell a stored 0 from a missing record.
void LevelEvent_fni_LoadInt(OBJ_tdst_GameObject *object, int32_t *out, int32_t offset) {
    SavedStateW::Procedure scope(object);
    *out = SelectStored() ? AI_EvalFunc_FACTOffsetIntGet_C(offset) : 0;
}

void LevelEvent_fnf_LoadFloat(OBJ_tdst_GameObject *object, float *out, int32_t offset) {
    SavedStateW::Procedure scope(object);
    *out = SelectStored() ? AI_EvalFunc_FACTOffsetFloatGet_C(offset) : 0.0f;
}
