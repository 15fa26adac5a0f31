// The combat manager's tracks and its per-frame upkeep: the pause
// compensation of the stamps, the hit reset and the slot counters'
// reshuffle, the targets' cells and rings with the expiry of their
// occupants, the countdowns and the attack-token duration.
#include <cmath>
#include <iterator>

#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/combat/WaveAttack.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"

namespace {

using namespace CombatMgrWords;

constexpr int32_t kStartId = 110, kEndId = 111, kFrameCycle = 16;
constexpr float kHitMemory = 5.0f, kFighterHold = 5.0f, kBlockHold = 1.0f, kShuffleAfter = 5.0f;
constexpr int32_t kCounterValues = 3;
constexpr int32_t kHeroStrongState = 16;
constexpr float kStrongDuration = 2.15f, kDuration = 1.75f, kShortestDuration = 0.4f;
constexpr float kPhaseRate = 0.2f, kWaveOffset = 2.0f, kWaveScale = 3.5f;
constexpr int32_t kDebugColour = 0xff00ff;

// Row 0 is the main track's function, under the same key as its row in kRows; the message track
// starts it from here.
RefCache<1> g_refs(std::array<AIModel_tdst_Key, 1>{{{'\'', CombatMgr_C_MainTrackKey}}});

OBJ_tdst_GameObject *TracksManager() { return AI_gpst_CurrentGameObject; }

// The layout target i when it is present and active.
OBJ_tdst_GameObject *ActiveTarget(int32_t i) {
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsCombatMgr::mt_Targets(Self(), i));
    return Active(target) ? target : nullptr;
}

// Moves the stamps along with the clock during a pause, so the time since them does not grow: a
// hit 3 seconds old when the pause starts is still 3 seconds old when it ends. Must run before the
// frame's elapsed-time tests.
void CompensatePause() {
    if (!Global::fn_IsPaused()) return;
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    SlotsCombatMgr::mf_LastHitTime(Self()) += dt;
    SlotsCombatMgr::mf_PausedStamp(Self()) += dt;
    SlotsCombatMgr::mf_EventStampA(Self()) += dt;
    // Stamps of 0 mean "never" and stay so.
    if (SlotsCombatMgr::mf_FirstHitTime(Self()) != 0.0f) SlotsCombatMgr::mf_FirstHitTime(Self()) += dt;
    for (int32_t i = 0; i < kTargets; ++i)
        if (SlotsCombatMgr::mt_EngageTime(Self(), i) != 0.0f) SlotsCombatMgr::mt_EngageTime(Self(), i) += dt;
}

// Frees the occupants of the target's ring whose hold ran out.
void ExpireOccupants(int32_t target) {
    int32_t count = SlotsCombatMgr::mt_RingCapacity(Self(), 0);
    if (count > kSlots - 1) AIModel_Trace("AI Error: Too many slots in the layout");
    // The trace above only reports; this clamp keeps the index within the five slots. A capacity
    // of 7 becomes 5 and -1 becomes 0.
    count = count < 0 ? 0 : count > kSlots ? kSlots : count;
    const uint32_t blocking = SlotsCombatMgr::mo_BlockedSlotMarker(Self());
    for (int32_t slot = 0; slot < count; ++slot) {
        uint32_t &occupant = Occupant(target, slot);
        if (occupant == 0) continue;
        // A blocking marker holds its slot for 1 second and a fighter for 5, counted from the
        // slot's stamp.
        const float hold = occupant == blocking ? kBlockHold : kFighterHold;
        if (AI_EvalFunc_TIMEElapsed_C(SlotsCombatMgr::mt_SlotStamp(Self(), slot, 0, target), hold)) occupant = 0;
    }
}

// One frame of a running fight. Hit memory and slot counters are handled every 11 frames, the
// targets' marks and slot expiry every 5, while the rings are rebuilt each frame; force runs the
// slower steps at once.
void UpdateFight(int32_t mainActors, bool force) {
    OBJ_tdst_GameObject *manager = TracksManager();
    if (force || AI_EvalFunc_AIEvery11Frames_C(manager)) {
        if (AI_EvalFunc_TIMEElapsed_C(SlotsCombatMgr::mf_LastHitTime(Self()), kHitMemory)) CombatMgr_fn_ResetHits(manager);
        CombatMgr_fn_ShuffleSlotCounters(manager);
    }
    // The soldiers' cells are restored first so that the targets' cells are read without the
    // soldiers' marks; they are blocked again after the loop.
    CombatMgr_fn_SetActorGridMarks(manager, 1, 0);
    const bool every5 = force || AI_EvalFunc_AIEvery5Frames_C(manager);
    for (int32_t i = 0; i < mainActors && i < kTargets; ++i) {
        if (!ActiveTarget(i)) continue;
        if (every5) CombatMgr_fn_UpdateTargetGridMark(manager, i);
        const float phase = MatrixLayout_AdvancePhase(i);
        MatrixLayout_fn_BuildSlots(manager, i, 0, SlotsCombatMgr::mt_RingCapacity(Self(), 0), SlotsCombatMgr::mt_BaseDistance(Self(), 0),
                                   SlotsCombatMgr::mt_LayoutLength(Self(), 0), phase);
        if (every5) ExpireOccupants(i);
        if (SlotsCombatMgr::mi_DebugDraw(Self())) CombatMgr_fn_DebugShowRing(manager, i, 0, kDebugColour);
    }
    CombatMgr_fn_SetActorGridMarks(manager, 1, 1);
    CombatMgr_fn_ExpireAttackTimers(manager);
    CombatMgr_fn_UpdateCooldowns(manager);
    CombatMgr_fn_RunWaveAttack(manager);
    // Cleared last, once the request has been served. UpdateCalm does not clear it, so a request
    // made in calm can still force the first frame of a fight.
    SlotsCombatMgr::mi_ForceUpdate(Self()) = 0;
}

// Without a fight the hits and the selection are reset each frame and no ring is built. Stale
// occupants are freed by PurgeSlots instead, which also covers targets that are not active.
void UpdateCalm(int32_t mainActors, bool force) {
    OBJ_tdst_GameObject *manager = TracksManager();
    CombatMgr_fn_ResetHits(manager);
    if (AI_EvalFunc_AIEvery11Frames_C(manager)) CombatMgr_fn_PurgeSlots(manager);
    CombatMgr_fn_ResetSelection(manager);
    const bool every5 = force || AI_EvalFunc_AIEvery5Frames_C(manager);
    for (int32_t i = 0; i < mainActors && i < kTargets; ++i)
        if (ActiveTarget(i) && every5) CombatMgr_fn_UpdateTargetGridMark(manager, i);
}

} // namespace

// Empties the queue: message 110 puts the main track's function on track 2, 111 raises the end
// notice, and others are dropped.
int CombatMgr_MessageTrack() {
    OBJ_tdst_GameObject *manager = TracksManager();
    if (!SlotsCombatMgr::Fits(Self())) return AIModel_C_TrackDone;
    g_refs.Refresh();
    while (AI_EvalFunc_MSGCount_C(manager) > 0) {
        // The loop can end only if MSGGetLast also takes the message off the queue; nothing else
        // here shortens it.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(manager);
        if (message.i_Id == kStartId)
            AI_EvalFunc_AITrackChange_C(2, g_refs.Function(0));
        else if (message.i_Id == kEndId)
            SlotsCombatMgr::mi_EndNotice(Self()) = 1;
    }
    return AIModel_C_TrackDone;
}

int CombatMgr_MainTrack() {
    OBJ_tdst_GameObject *manager = TracksManager();
    // Checked before any word is touched, since the manager's block may be too small for the
    // layout.
    if (!SlotsCombatMgr::Fits(Self())) return AIModel_C_TrackDone;
    // The main actors 1 and 2 that exist, so 0 to 2. The updates use this count as a bound on
    // target indexes: with one actor, only target 0 has its ring and mark updated.
    const int32_t mainActors = (AIModel_ResolveRef(1) ? 1 : 0) + (AIModel_ResolveRef(2) ? 1 : 0);
    CompensatePause();
    // Read before the update, since UpdateFight clears the word.
    const bool force = SlotsCombatMgr::mi_ForceUpdate(Self()) != 0;
    if (SlotsCombatMgr::mi_Remaining(Self()) != 0)
        UpdateFight(mainActors, force);
    else
        UpdateCalm(mainActors, force);
    SlotsCombatMgr::mi_FrameCycle(Self()) = (SlotsCombatMgr::mi_FrameCycle(Self()) + 1) % kFrameCycle;
    CombatMgr_fn_UpdateCombatMusic(manager);
    CombatMgr_fn_AdvanceFrame(manager);
    return AIModel_C_TrackDone;
}

// Counts the cooldowns down and stops at exactly 0: 0.05 with a frame of 0.03 leaves 0.02, and the
// next such frame gives 0.
void CombatMgr_fn_UpdateCooldowns(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    for (int32_t i = 0; i < kTargets; ++i) {
        float &left = SlotsCombatMgr::mt_Cooldown(Self(), i);
        if (left > 0.0f) left = left > dt ? left - dt : 0.0f;
    }
}

void CombatMgr_fn_PurgeSlots(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    const uint32_t self = AIModel_Ref(manager);
    bool removed = false;
    for (int32_t target = 0; target < kTargets; ++target)
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            uint32_t &occupant = Occupant(target, slot);
            // The manager's own reference in a slot is not a fighter and is not freed here,
            // however old its stamp is.
            if (occupant == 0 || occupant == self) continue;
            if (!AI_EvalFunc_TIMEElapsed_C(SlotsCombatMgr::mt_SlotStamp(Self(), slot, 0, target), kFighterHold)) continue;
            occupant = 0;
            SlotsCombatMgr::mt_AttackCount(Self(), slot, 0, target) = 0;
            SlotsCombatMgr::mt_SlotFlag(Self(), slot, 0, target) = 0;
            SlotsCombatMgr::mt_SlotFlagTime(Self(), slot, 0, target) = 0.0f;
            removed = true;
        }
    if (removed) CombatMgr_fn_ResetSelection(manager);
}

// Once a target has been engaged for 5 seconds, replaces the attack counts of its occupied slots
// with random ones. UpdateFight calls this every 11 frames, so a count raised by CountAttack then
// lasts until the next such call.
void CombatMgr_fn_ShuffleSlotCounters(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    for (int32_t target = 0; target < kTargets; ++target) {
        const float engaged = SlotsCombatMgr::mt_EngageTime(Self(), target);
        // An engage time of 0 means never engaged; without this test it would pass for an
        // engagement since the clock's start.
        if (!SlotsCombatMgr::mt_Targets(Self(), target) || engaged == 0.0f) continue;
        if (AI_EvalFunc_TIMEGet_C() - engaged < kShuffleAfter) continue;
        for (int32_t slot = 0; slot < BuiltSlots(target); ++slot) {
            if (Occupant(target, slot) == 0) continue;
            SlotsCombatMgr::mt_SlotFlagTime(Self(), slot, 0, target) = 0.0f;
            SlotsCombatMgr::mt_AttackCount(Self(), slot, 0, target) = AI_EvalFunc_MATHRandInt_C(0, kCounterValues);
        }
    }
}

void CombatMgr_fn_UpdateTokenDuration(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    int32_t state = 0;
    if (OBJ_tdst_GameObject *hero = Hero()) ActorModel_fn_Dispatch(manager, &state, AIModel_Ref(hero));
    const float longest = state == kHeroStrongState ? kStrongDuration : kDuration;
    float &phase = SlotsCombatMgr::mf_TokenPhase(Self());
    phase += AI_EvalFunc_TIMEGetDt_C() * kPhaseRate;
    const float h = (std::cos(phase) + kWaveOffset) * kWaveScale;
    float &duration = SlotsCombatMgr::mf_AttackWindow(Self());
    // The cosine lies between -1 and 1, so h lies between 3.5 and 10.5. Both limits are below
    // that, and the window comes out as the chosen limit, 2.15 or 1.75.
    duration = h > longest ? longest : std::fmax(h, kShortestDuration);
    if (duration <= 0.0f) AIModel_Trace("Need to be bigger or equal to 0");
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{CombatMgr_C_MessageTrackKey, CombatMgr_MessageTrack},
                                     {CombatMgr_C_MainTrackKey, CombatMgr_MainTrack}};
// Kept at file scope because registration hands over its address.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsCombatMgr::Info().ul_Words};

} // namespace

void CombatMgr_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
