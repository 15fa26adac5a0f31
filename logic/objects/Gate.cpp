/*
 * Runs a gate that opens on a message and can be saved. Init loads the saved flag and sets the
 * collision to match. The footprint track marks the grid if asked, then puts the message track in
 * slot 0; that track takes the first accepted start and sets the opening track in slot 2, which
 * lifts the collision. mi_Started blocks repeat starts, while mi_Open is what gets saved and turns
 * 1 at the end of the opening.
 */
#include "logic/objects/Gate.h"

#include <iterator>

#include "IO_GateLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "base/log.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"

namespace {

using GT = SlotsIO_Gate;

enum { kGateMessageRow, kGateOpeningRow, kGateKeys };
RefCache<kGateKeys> g_gateRefs({{{'\'', Gate_C_MessageKey}, {'\'', Gate_C_OpeningKey}}});

constexpr const char *kGateKeyNotSet = "The owner key is not set for this object [IO_Gate]";
constexpr int32_t kAllCollision = 0xFF, kOpenAction = 2, kOpeningTrack = 2, kMessageTrack = 0;
constexpr int32_t kSaveId = 7, kSaveRequest = 1;

OBJ_tdst_GameObject *Collision(AI_tdst_Instance *self) { return AIModel_ResolveRef(GT::mo_Collision(self)); }

} // namespace

void Gate_fn_SaveState(OBJ_tdst_GameObject *gate) {
    GT::Procedure scope(gate);
    AI_tdst_Instance *self = Self();
    // Any nonzero flag is saved as 1, which keeps it within the 0 and 1 that Gate_fn_LoadState
    // accepts.
    IO_SaveState(GT::OwnerKey(self), kGateKeyNotSet, GT::mi_Open(self) ? 1 : 0);
}

void Gate_fn_LoadState(OBJ_tdst_GameObject *gate) {
    GT::Procedure scope(gate);
    AI_tdst_Instance *self = Self();
    const int32_t key = GT::OwnerKey(self);
    const IO_tdst_SavedState saved = IO_RestoreState(key, kGateKeyNotSet);
    // With nothing saved, mi_Open stays as the instance has it, and Gate_InitTrack goes by that.
    if (!saved.b_Integer) return;
    if (saved.i_Integer != 0 && saved.i_Integer != 1) {
        LOG_Printf("AI: IO_Gate refused the saved open flag %d of key %08X\n", saved.i_Integer, uint32_t(key));
        return;
    }
    GT::mi_Open(self) = saved.i_Integer;
    // A saved 0 needs no more here, as Gate_InitTrack then sets the collision solid; a saved 1
    // also puts the gate in its open action.
    if (!saved.i_Integer) return;
    AI_EvalFunc_ACTActionSet_C(gate, kOpenAction);
    if (OBJ_tdst_GameObject *collision = Collision(self)) AI_EvalFunc_COLInstanceFlags_C(collision, 0, kAllCollision);
}

int Gate_InitTrack() {
    OBJ_tdst_GameObject *gate = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!GT::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(gate);
    if (!Collision(self)) AIModel_Trace("IO_Gate : no collision object given");
    // Must come before the collision is set, because mi_Open picks between the two flag calls
    // below.
    Gate_fn_LoadState(gate);
    if (OBJ_tdst_GameObject *collision = Collision(self)) {
        if (GT::mi_Open(self)) AI_EvalFunc_COLInstanceFlags_C(collision, 0, kAllCollision);
        else AI_EvalFunc_COLInstanceFlags_C(collision, kAllCollision, 0);
    }
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int Gate_FootprintTrack() {
    OBJ_tdst_GameObject *gate = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!GT::Fits(self)) return AIModel_C_TrackDone;
    g_gateRefs.Refresh();
    if (GT::mi_Footprint(self)) {
        MATH_tdst_Vector position{}, low{}, high{};
        AI_EvalFunc_OBJPosGet_C(gate, &position);
        AI_EvalFunc_COLBVMinGet_C(gate, &low);
        AI_EvalFunc_COLBVMaxGet_C(gate, &high);
        // References into the instance, so the box is stored there as well as passed to the grid.
        MATH_tdst_Vector &min = GT::mv_FootprintMin(self), &max = GT::mv_FootprintMax(self);
        // Moves the box by the gate's position alone, with no turning: a low x of -2 with the gate
        // at x 10 gives 8, a high x of 2 gives 12.
        min = {low.x + position.x, low.y + position.y, low.z + position.z};
        max = {high.x + position.x, high.y + position.y, high.z + position.z};
        AI_EvalFunc_GRIDRectAdd_C(&min, &max, GT::mi_GridValue(self));
    }
    // Cleared first: the message track may take this track's own place.
    AI_EvalFunc_AITrackCurClear_C();
    // Reached with or without a footprint, so the hand-over doesn't depend on mi_Footprint.
    AI_EvalFunc_AITrackChange_C(kMessageTrack, g_gateRefs.Function(kGateMessageRow));
    return AIModel_C_TrackDone;
}

int Gate_MessageTrack() {
    OBJ_tdst_GameObject *gate = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!GT::Fits(self)) return AIModel_C_TrackDone;
    g_gateRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(gate) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(gate);
        if (IO_IsStartMessage(message)) {
            // The message has already been taken, so a start that comes while the gate is locked
            // is dropped, not kept for later.
            if (GT::mi_Started(self) || GT::mi_Locked(self)) continue;
            GT::mi_Started(self) = 1;
            AI_EvalFunc_AITrackChange_C(kOpeningTrack, g_gateRefs.Function(kGateOpeningRow));
        } else if (message.i_Id == kSaveId && message.i_Int1 == kSaveRequest) {
            Gate_fn_SaveState(gate);
        }
    }
    return AIModel_C_TrackDone;
}

int Gate_OpeningTrack() {
    OBJ_tdst_GameObject *gate = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!GT::Fits(self)) return AIModel_C_TrackDone;
    // Returning without clearing the track makes this a wait that is tested again on the next run.
    if (AI_EvalFunc_ACTCurrentActionGet_C(gate) != 0) return AIModel_C_TrackDone;
    if (OBJ_tdst_GameObject *collision = Collision(self)) AI_EvalFunc_COLInstanceFlags_C(collision, 0, kAllCollision);
    // A save taken during the wait above doesn't yet see this 1, so a gate saved in mid-opening
    // comes back shut.
    GT::mi_Open(self) = 1;
    AI_EvalFunc_AITrackClear_C(kOpeningTrack);
    return AIModel_C_TrackDone;
}

int Gate_SaveTrack() {
    if (GT::Fits(Self())) Gate_fn_SaveState(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kGateRows[] = {
    {Gate_C_MessageKey, Gate_MessageTrack},     {Gate_C_InitKey, Gate_InitTrack},
    {Gate_C_FootprintKey, Gate_FootprintTrack}, {Gate_C_OpeningKey, Gate_OpeningTrack},
    {Gate_C_SaveKey, Gate_SaveTrack},
};
AI_tdst_CompiledList g_gateList{kGateRows, int32_t(std::size(kGateRows)), nullptr, GT::Info().ul_Words};

} // namespace

void Gate_RegisterTracks() { AI_RegisterCompiledList(&g_gateList); }
