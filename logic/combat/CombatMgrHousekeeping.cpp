// The combat manager's housekeeping: the start track that clears its
// tables, the registration of its clean-up (which destroys the ring
// markers), the reset of the per-slot states and of the music switch, the
// start track that duplicates the template into the ring markers, the end
// of the combat music on request, its list of ten objects and the reset of
// word 32 of an object.
#include <iterator>

#include "GlobalStateLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Slots.h"
#include "logic/shared/WellKnown.h"

namespace {

using namespace CombatMgrWords;

constexpr int32_t kAiByte = 32, kNoSaveIdentity = 0x8000, kCleanUpKind = 6, kMarkers = 4, kObjects = 10;
constexpr int32_t kMusicStart = 3, kMusicEnded = 5, kMusicStop = 0;
constexpr uint32_t kWord32 = 32;

enum { kKeyGlobalState, kKeyCleanUp, kKeyMain };
RefCache<3> g_refs({{{'(', AIModel_C_Key_GlobalState}, {'\'', CombatMgr_C_CleanUpKey}, {'\'', CombatMgr_C_MainTrackKey}}});

OBJ_tdst_GameObject *Manager() { return AI_gpst_CurrentGameObject; }

void SetFights(int32_t on) {
    g_refs.Refresh();
    if (OBJ_tdst_GameObject *state = g_refs.Object(kKeyGlobalState))
        SlotsGlobalState::mi_CompanionFights(AI_InstanceOf(state)) = on;
}

void ClearSide(int32_t side) {
    AI_tdst_Instance *self = Self();
    S::mt_BaseDist(self, 0, side) = 0.0f;
    S::mt_LayoutLen(self, 0, side) = 0.0f;
    S::mt_RingSlotCount(self, 0, side) = 0;
    S::mt_Phase(self, 0, side) = 0.0f;
    for (int32_t j = 0; j < kSlots; ++j) {
        S::mt_SlotEdge(self, j, 0, side) = {};
        S::mt_Attackers(self, j, 0, side) = 0;
        S::mt_SlotTimes(self, j, 0, side) = 0.0f;
    }
    for (int32_t ray = 0; ray < 2; ++ray) {
        S::mt_RayHit(self, ray, 0, side) = 0;
        S::mt_RayPoint(self, ray, 0, side) = {};
        S::mt_RaySecond(self, ray, 0, side) = {};
    }
    for (int32_t token = 0; token < 4; ++token) S::mt_AttackStamps(self, side, token) = 0.0f;
    S::mt_AttackLimit(self, side) = S::mi_AttackLimitInit(self);
    S::mt_MayAttack(self, side) = 0;
    S::mt_Cooldown(self, side) = 0.0f;
}

} // namespace

int CombatMgr_StartTrack() {
    OBJ_tdst_GameObject *manager = Manager();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_AIByteSet_C(manager, kAiByte);
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(manager, 0, kNoSaveIdentity);
    S::mo_BlockedSlotMarker(self) = AIModel_Ref(manager);
    if (manager != AIModel_ResolveRef(AIModel_ResolveKey('(', AIModel_C_Key_CombatManager)))
        AIModel_Trace("AI Error: the combat manager is not the level's combat manager object");
    SetFights(1);
    S::mi_EndNotice(self) = 0;
    S::mi_ForceUpdate(self) = 1;
    for (int32_t i = 0; i < kTargetEntries; ++i) S::mt_ActorList5(self, i) = 0;
    for (int32_t i = 0; i < kFighters; ++i) S::mt_Actors(self, i) = 0;
    for (int32_t side = 0; side < kTargets; ++side) ClearSide(side);
    // Once only: run again, it would drop the fighters and targets registered since.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int CombatMgr_RegisterCleanUpTrack() {
    OBJ_tdst_GameObject *manager = Manager();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_refs.Refresh();
    AI_EvalFunc_AIKeyedEntryAdd_C(manager, AIModel_ResolveRef(S::mo_BlockedSlotMarker(Self())), kCleanUpKind,
                                  g_refs.Function(kKeyCleanUp));
    return AIModel_C_TrackDone;
}

int CombatMgr_CleanUpTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    SetFights(0);
    for (int32_t side = 0; side < kTargets; ++side)
        for (int32_t j = 0; j < kMarkers; ++j) {
            OBJ_tdst_GameObject *marker = AIModel_ResolveRef(S::mt_Markers(Self(), j, side));
            if (!marker) continue;
            const int32_t result = OBJ_Destroy_C(marker);
            if (result != AIModel_C_TrackDone) return result;
        }
    return AIModel_C_TrackDone;
}

int CombatMgr_ResetTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    for (int32_t side = 0; side < kTargets; ++side)
        for (int32_t j = 0; j < kSlots; ++j) {
            S::mt_AttackCount(self, j, 0, side) = 0;
            S::mt_SlotFlag(self, j, 0, side) = 0;
            S::mt_SlotFlagTime(self, j, 0, side) = 0.0f;
        }
    S::mi_ForceUpdate(self) = 1;
    int32_t &playing = S::mi_MusicOn(self);
    const int32_t wanted = S::mi_MusicOnMirror(self);
    if (playing == wanted) return AIModel_C_TrackDone;
    AI_EvalFunc_SNDStateRequest_C(playing == 0 ? kMusicStart : kMusicStop);
    S::mi_MusicHeld(self) = 0;
    S::mi_MusicEndRequest(self) = 0;
    S::mi_MusicFlag(self) = 0;
    playing = wanted;
    return AIModel_C_TrackDone;
}

int CombatManager_Start() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    for (int32_t side = 0; side < kTargets; ++side) S::mt_Phase(self, 0, side) = 0.0f;
    if (OBJ_tdst_GameObject *source = AIModel_ResolveRef(S::mo_Template(self))) {
        const MATH_tdst_Vector origin{};
        OBJ_tdst_GameObject *donor = AIModel_ResolveRef(S::mo_BlockedSlotMarker(self));
        for (int32_t side = 0; side < kTargets; ++side)
            for (int32_t j = 0; j < kMarkers; ++j) {
                OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &origin, donor);
                S::mt_Markers(self, j, side) = copy ? AIModel_Ref(copy) : 0;
                if (copy) AI_EvalFunc_OBJWorldReset_C(copy);
            }
    }
    g_refs.Refresh();
    if (S::mi_StartAtOnce(self))
        AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyMain));
    else
        AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

void CombatManager_fn_EndMusic(OBJ_tdst_GameObject *manager, int32_t *out) {
    S::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (!S::mi_MusicOn(self) || !S::mi_MusicHeld(self)) return;
    AI_EvalFunc_SNDStateRequest_C(kMusicEnded);
    S::mi_MusicOn(self) = 0;
    S::mi_MusicOnMirror(self) = 0;
    S::mi_MusicEndRequest(self) = 0;
    S::mi_MusicHeld(self) = 0;
    S::mi_MusicFlag(self) = 0;
    S::mf_MusicCountdown(self) = 0.0f;
    *out = 1;
}

void CombatManager_fn_AddObject(OBJ_tdst_GameObject *manager, uint32_t object) {
    S::Procedure scope(manager);
    AIModel_RefListAdd([](int32_t j) -> uint32_t & { return S::mt_Objects(Self(), j); }, kObjects, object);
}

void CombatManager_fn_ResetSlot32(OBJ_tdst_GameObject *object) {
    if (AI_tdst_Instance *vars = AI_InstanceOf(object)) AIModel_UnlaidWords::i32(vars, kWord32) = 0;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{CombatManager_C_StartKey, CombatManager_Start},
                                     {CombatMgr_C_StartTrackKey, CombatMgr_StartTrack},
                                     {CombatMgr_C_RegisterCleanUpKey, CombatMgr_RegisterCleanUpTrack},
                                     {CombatMgr_C_CleanUpKey, CombatMgr_CleanUpTrack},
                                     {CombatMgr_C_ResetTrackKey, CombatMgr_ResetTrack}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr};

} // namespace

void CombatMgr_RegisterHousekeeping() { AI_RegisterCompiledList(&g_list); }
