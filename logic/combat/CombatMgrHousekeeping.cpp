// The combat manager's housekeeping: the start track that clears its
// tables, the registration of its clean-up (which destroys the ring
// markers), the reset of the per-slot states and of the music switch, the
// start track that duplicates the template into the ring markers, the end
// of the combat music on request, its list of ten objects with the pair of
// tracks that enter their object in it and remove it, and the reset of word
// 32 of an object.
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
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Slots.h"
#include "logic/shared/WellKnown.h"

namespace {

using namespace CombatMgrWords;

// kMarkers counts the ring markers of one side, so CombatManager_Start makes, and the clean-up
// destroys, up to kTargets times four.
constexpr int32_t kAiByte = 32, kNoSaveIdentity = 0x8000, kCleanUpKind = 6, kMarkers = 4, kObjects = 10;
constexpr int32_t kMusicStart = 3, kMusicEnded = 5, kMusicStop = 0;
constexpr uint32_t kWord32 = 32;

// These values index g_housekeepingRefs, so their order must stay that of the cache's entries. The
// functions here call Refresh before they read an entry.
enum { kHousekeepingKeyGlobalState, kKeyCleanUp, kKeyMain, kKeyManager };
RefCache<4> g_housekeepingRefs({{{'(', AIModel_C_Key_GlobalState},
                                 {'\'', CombatMgr_C_CleanUpKey},
                                 {'\'', CombatMgr_C_MainTrackKey},
                                 {'(', AIModel_C_Key_CombatManager}}});

OBJ_tdst_GameObject *HousekeepingManager() { return AI_gpst_CurrentGameObject; }

// Writes the switch on the GlobalState object's instance, not on the manager's. When that object
// does not resolve, nothing is written and the caller carries on.
void SetFights(int32_t on) {
    g_housekeepingRefs.Refresh();
    if (OBJ_tdst_GameObject *state = g_housekeepingRefs.Object(kHousekeepingKeyGlobalState))
        SlotsGlobalState::mi_CompanionFights(AI_InstanceOf(state)) = on;
}

// Puts one side's tables back to their starting values, for ring 0 only (the constant 0 among the
// indices). Not covered are the markers, which CombatManager_Start fills, and the attack counts
// and slot flags, which CombatMgr_ResetTrack clears. Works on Self(), so the manager must be the
// current context.
void ClearSide(int32_t side) {
    AI_tdst_Instance *self = Self();
    SlotsCombatMgr::mt_BaseDist(self, 0, side) = 0.0f;
    SlotsCombatMgr::mt_LayoutLen(self, 0, side) = 0.0f;
    SlotsCombatMgr::mt_RingSlotCount(self, 0, side) = 0;
    SlotsCombatMgr::mt_Phase(self, 0, side) = 0.0f;
    for (int32_t j = 0; j < kSlots; ++j) {
        SlotsCombatMgr::mt_SlotEdge(self, j, 0, side) = {};
        SlotsCombatMgr::mt_Attackers(self, j, 0, side) = 0;
        SlotsCombatMgr::mt_SlotTimes(self, j, 0, side) = 0.0f;
    }
    for (int32_t ray = 0; ray < 2; ++ray) {
        SlotsCombatMgr::mt_RayHit(self, ray, 0, side) = 0;
        SlotsCombatMgr::mt_RayPoint(self, ray, 0, side) = {};
        SlotsCombatMgr::mt_RaySecond(self, ray, 0, side) = {};
    }
    for (int32_t token = 0; token < 4; ++token) SlotsCombatMgr::mt_AttackStamps(self, side, token) = 0.0f;
    // The limit is the one value here taken from another word of the manager instead of zero, so a
    // limit changed during play returns to its initial setting.
    SlotsCombatMgr::mt_AttackLimit(self, side) = SlotsCombatMgr::mi_AttackLimitInit(self);
    SlotsCombatMgr::mt_MayAttack(self, side) = 0;
    SlotsCombatMgr::mt_Cooldown(self, side) = 0.0f;
}

} // namespace

// Prepares the manager's words before any fighter or target is registered. An instance that fails
// the Fits check is left untouched and the track still reports done.
int CombatMgr_StartTrack() {
    OBJ_tdst_GameObject *manager = HousekeepingManager();
    if (!SlotsCombatMgr::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_AIByteSet_C(manager, kAiByte);
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(manager, 0, kNoSaveIdentity);
    // The manager's own reference doubles as the blocked-slot marker: a ring slot holding it
    // counts as taken by nobody, and loops over occupants must skip it. CombatManager_Start and
    // CombatMgr_RegisterCleanUpTrack both resolve this word too.
    SlotsCombatMgr::mo_BlockedSlotMarker(self) = AIModel_Ref(manager);
    // A mismatch is only traced; the tables are cleared all the same. Code that finds the manager
    // by its key, such as CombatList_Enter, would then reach a different object.
    if (manager != AIModel_ResolveRef(AIModel_ResolveKey('(', AIModel_C_Key_CombatManager)))
        AIModel_Trace("AI Error: the combat manager is not the level's combat manager object");
    SetFights(1);
    SlotsCombatMgr::mi_EndNotice(self) = 0;
    SlotsCombatMgr::mi_ForceUpdate(self) = 1;
    // Clears all the target entries, while the loop over kTargets below covers just the sides that
    // have a ring and tokens.
    for (int32_t i = 0; i < kTargetEntries; ++i) SlotsCombatMgr::mt_ActorList5(self, i) = 0;
    for (int32_t i = 0; i < kFighters; ++i) SlotsCombatMgr::mt_Actors(self, i) = 0;
    for (int32_t side = 0; side < kTargets; ++side) ClearSide(side);
    // Once only, so the track clears itself: run again, it would drop the fighters and targets registered since.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

// The occupant is read from the blocked-slot marker, which CombatMgr_StartTrack sets to the
// manager itself; the entry's function is CombatMgr_CleanUpTrack, looked up by its key.
int CombatMgr_RegisterCleanUpTrack() {
    OBJ_tdst_GameObject *manager = HousekeepingManager();
    if (!SlotsCombatMgr::Fits(Self())) return AIModel_C_TrackDone;
    g_housekeepingRefs.Refresh();
    AI_EvalFunc_AIKeyedEntryAdd_C(manager, AIModel_ResolveRef(SlotsCombatMgr::mo_BlockedSlotMarker(Self())), kCleanUpKind,
                                  g_housekeepingRefs.Function(kKeyCleanUp));
    return AIModel_C_TrackDone;
}

// Undoes SetFights(1) of the start track and the duplication of CombatManager_Start. GlobalState
// is told first, so the switch is already off even if destroying a marker stops the loop early.
int CombatMgr_CleanUpTrack() {
    if (!SlotsCombatMgr::Fits(Self())) return AIModel_C_TrackDone;
    SetFights(0);
    for (int32_t side = 0; side < kTargets; ++side)
        for (int32_t j = 0; j < kMarkers; ++j) {
            OBJ_tdst_GameObject *marker = AIModel_ResolveRef(SlotsCombatMgr::mt_Markers(Self(), j, side));
            if (!marker) continue;
            const int32_t result = OBJ_Destroy_C(marker);
            // Any result other than done goes straight back to the caller with the remaining
            // markers still in place. A later run begins again at the first side and passes over
            // entries that no longer resolve.
            if (result != AIModel_C_TrackDone) return result;
        }
    return AIModel_C_TrackDone;
}

// mi_MusicOn says what is playing and mi_MusicOnMirror what is wanted; the track acts only on a
// difference between them. With playing 0 and wanted 1 it requests state 3, with playing 1 and
// wanted 0 state 0, and then playing takes the wanted value.
int CombatMgr_ResetTrack() {
    if (!SlotsCombatMgr::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    for (int32_t side = 0; side < kTargets; ++side)
        for (int32_t j = 0; j < kSlots; ++j) {
            SlotsCombatMgr::mt_AttackCount(self, j, 0, side) = 0;
            SlotsCombatMgr::mt_SlotFlag(self, j, 0, side) = 0;
            SlotsCombatMgr::mt_SlotFlagTime(self, j, 0, side) = 0.0f;
        }
    SlotsCombatMgr::mi_ForceUpdate(self) = 1;
    // A reference to the manager's word, so the assignment at the end changes the manager. It must
    // come after the sound request, which picks its state by the old value.
    int32_t &playing = SlotsCombatMgr::mi_MusicOn(self);
    const int32_t wanted = SlotsCombatMgr::mi_MusicOnMirror(self);
    // Leaving here also keeps the held mark and a pending end request as they are; they are
    // cleared only when the music is switched.
    if (playing == wanted) return AIModel_C_TrackDone;
    AI_EvalFunc_SNDStateRequest_C(playing == 0 ? kMusicStart : kMusicStop);
    SlotsCombatMgr::mi_MusicHeld(self) = 0;
    SlotsCombatMgr::mi_MusicEndRequest(self) = 0;
    SlotsCombatMgr::mi_MusicFlag(self) = 0;
    playing = wanted;
    return AIModel_C_TrackDone;
}

// Meant to run once: a second run would overwrite the references to the first copies, and the
// clean-up destroys only what mt_Markers holds. Both ways out therefore leave this track, by
// changing to the main track or by clearing it.
int CombatManager_Start() {
    if (!SlotsCombatMgr::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    for (int32_t side = 0; side < kTargets; ++side) SlotsCombatMgr::mt_Phase(self, 0, side) = 0.0f;
    // Without a template the marker entries are not written at all, and the track goes on to
    // choose its successor.
    if (OBJ_tdst_GameObject *source = AIModel_ResolveRef(SlotsCombatMgr::mo_Template(self))) {
        const MATH_tdst_Vector origin{};
        OBJ_tdst_GameObject *donor = AIModel_ResolveRef(SlotsCombatMgr::mo_BlockedSlotMarker(self));
        for (int32_t side = 0; side < kTargets; ++side)
            for (int32_t j = 0; j < kMarkers; ++j) {
                OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &origin, donor);
                // A failed duplication stores 0, which the clean-up skips, so the other markers
                // are still made.
                SlotsCombatMgr::mt_Markers(self, j, side) = copy ? AIModel_Ref(copy) : 0;
                if (copy) AI_EvalFunc_OBJWorldReset_C(copy);
            }
    }
    g_housekeepingRefs.Refresh();
    if (SlotsCombatMgr::mi_StartAtOnce(self))
        AI_EvalFunc_AITrackCurChange_C(g_housekeepingRefs.Function(kKeyMain));
    else
        AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

// Acts only on music that is both on and held; otherwise out stays 0 and nothing changes.
// CombatMgr_fn_EndCombatMusic is the counterpart that needs an end request instead and asks for
// state 4.
void CombatManager_fn_EndMusic(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (!SlotsCombatMgr::mi_MusicOn(self) || !SlotsCombatMgr::mi_MusicHeld(self)) return;
    AI_EvalFunc_SNDStateRequest_C(kMusicEnded);
    SlotsCombatMgr::mi_MusicOn(self) = 0;
    // The wanted switch must fall together with the playing one, or the next CombatMgr_ResetTrack
    // would see a difference and start the music again.
    SlotsCombatMgr::mi_MusicOnMirror(self) = 0;
    SlotsCombatMgr::mi_MusicEndRequest(self) = 0;
    SlotsCombatMgr::mi_MusicHeld(self) = 0;
    SlotsCombatMgr::mi_MusicFlag(self) = 0;
    SlotsCombatMgr::mf_MusicCountdown(self) = 0.0f;
    *out = 1;
}

void CombatManager_fn_AddObject(OBJ_tdst_GameObject *manager, uint32_t object) {
    SlotsCombatMgr::Procedure scope(manager);
    // The accessor reads Self() on each call, so the list is the manager's only while the
    // procedure scope above is alive.
    AIModel_RefListAdd([](int32_t j) -> uint32_t & { return SlotsCombatMgr::mt_Objects(Self(), j); }, kObjects, object);
}

// The current object here is the one entering, not the manager, so the manager is looked up by
// key. Without a manager the track does nothing and still reports done.
int CombatList_Enter() {
    g_housekeepingRefs.Refresh();
    if (OBJ_tdst_GameObject *manager = g_housekeepingRefs.Object(kKeyManager))
        CombatManager_fn_AddObject(manager, AIModel_Ref(AI_gpst_CurrentGameObject));
    return AIModel_C_TrackDone;
}

// The two removals are independent: the companion (reference 2) forgets the object even when no
// manager resolves.
int CombatList_Leave() {
    g_housekeepingRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    if (OBJ_tdst_GameObject *manager = g_housekeepingRefs.Object(kKeyManager))
        CombatManager_fn_RemoveFromSlots(manager, AIModel_Ref(me));
    if (OBJ_tdst_GameObject *companion = AIModel_ResolveRef(2)) Talise_fn_ForgetTarget(companion, me);
    return AIModel_C_TrackDone;
}

// Writes the word by its raw index, without a named slot, so it fits only objects whose model uses
// word 32 this way. An object without an instance is left alone.
void CombatManager_fn_ResetSlot32(OBJ_tdst_GameObject *object) {
    if (AI_tdst_Instance *vars = AI_InstanceOf(object)) AIModel_UnlaidWords::i32(vars, kWord32) = 0;
}

namespace {

const AI_tdst_CompiledRow kHousekeepingRows[] = {{CombatManager_C_StartKey, CombatManager_Start},
                                     {CombatMgr_C_StartTrackKey, CombatMgr_StartTrack},
                                     {CombatMgr_C_RegisterCleanUpKey, CombatMgr_RegisterCleanUpTrack},
                                     {CombatMgr_C_CleanUpKey, CombatMgr_CleanUpTrack},
                                     {CombatMgr_C_ResetTrackKey, CombatMgr_ResetTrack}};
// Carries the word count of the manager's layout, as its tracks use the manager's words.
AI_tdst_CompiledList g_housekeepingList{kHousekeepingRows, int32_t(std::size(kHousekeepingRows)), nullptr, SlotsCombatMgr::Info().ul_Words};
// Run on any object: they read no word of their own.
const AI_tdst_CompiledRow kCombatListRows[] = {{CombatList_C_LeaveKey, CombatList_Leave},
                                               {CombatList_C_EnterKey, CombatList_Enter}};
AI_tdst_CompiledList g_combatListList{kCombatListRows, int32_t(std::size(kCombatListRows)), nullptr};

} // namespace

// The lists are handed over by address, so they are kept at namespace scope and outlive this call.
void CombatMgr_RegisterHousekeeping() {
    AI_RegisterCompiledList(&g_housekeepingList);
    AI_RegisterCompiledList(&g_combatListList);
}
