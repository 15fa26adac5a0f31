/*
 * Files a model's integer and optional position under its owner key and reads them back. The
 * factory calls work on the currently selected record, so finding or creating it has to come
 * before any read or write.
 */
#include "logic/objects/SavedState.h"

#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "base/log.h"
#include "logic/shared/AIModel.h"

void IO_SelectRecord(int32_t ownerKey) {
    if (AI_EvalFunc_FACTFind_C(ownerKey)) return;
    AI_EvalFunc_FACTCreate_C(ownerKey);
    const AI_tdst_FactoryData *record = AI_gpst_CalledInstance->pst_FactoryData;
    if (record && record->ul_Link == 0)
        LOG_Printf("AI: the saved table is full: the state of key %08X lasts only for this level\n", uint32_t(ownerKey));
}

bool IO_SaveState(int32_t ownerKey, const char *keyNotSetTrace, int32_t integer, const MATH_tdst_Vector *position) {
    if (ownerKey == IO_C_OwnerKeyNotSet) {
        AIModel_Trace(keyNotSetTrace);
        return false;
    }
    IO_SelectRecord(ownerKey);
    AI_EvalFunc_FACTIntegerSet_C(integer);
    // Without a position this step leaves the record's position alone.
    if (position) AI_EvalFunc_FACTPositionSet_C(position);
    return true;
}

IO_tdst_SavedState IO_RestoreState(int32_t ownerKey, const char *keyNotSetTrace) {
    IO_tdst_SavedState state{};
    if (ownerKey == IO_C_OwnerKeyNotSet) {
        AIModel_Trace(keyNotSetTrace);
        return state;
    }
    // A missing record gives the zeroed state, so callers must test the b_ flags: an i_Integer of
    // 0 can be a saved 0 or nothing saved at all.
    if (!AI_EvalFunc_FACTFind_C(ownerKey)) return state;
    state.b_Found = true;
    if (AI_EvalFunc_FACTFlagTest_C(AI_C_Factory_Integer)) {
        state.b_Integer = true;
        state.i_Integer = AI_EvalFunc_FACTIntegerGet_C();
    }
    if (AI_EvalFunc_FACTFlagTest_C(AI_C_Factory_Position)) {
        state.b_Position = true;
        AI_EvalFunc_FACTPositionGet_C(&state.st_Position);
    }
    return state;
}
