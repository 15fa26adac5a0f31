// The companion's housekeeping tracks: the supervision that runs every frame
// before her movement (bookkeeping, carriers, messages, interaction points,
// the life countdown, the actor she watches, the distance to the hero), the
// head look, and her activation and deactivation.
#include "GlobalStateLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/ActorManager.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseShared.h"
#include "logic/companion/TaliseVoice.h"
#include "logic/managers/SectorManager.h"
#include "logic/shared/Global.h"

using namespace Talise;

namespace {

using GS = SlotsGlobalState;

// Runs the companion's per-frame upkeep, turns her head, and brings her in and out of play. The
// supervision track refreshes her stored position, sight and frame time first, because the later
// steps and the head look read those slots instead of asking the engine again. Messages come next
// and can end the frame early; the stand timers, life, watched actor and distance to the hero
// follow. Activation restores her state and enters her in the managers, and deactivation releases
// her before saving.
constexpr int32_t kCarrierReport = 64, kModeHeld = 6, kModeBusy = 4, kSupervisionActorList = 0;
constexpr int32_t kDefeatAction = 75, kStayMessages = 1000;
// The two distance limits are squares: 225 is 15 and 100 is 10.
constexpr float kStep = 5.0f, kRegain = 30.0f, kFar2 = 225.0f, kNear2 = 100.0f, kHurtPose = 1.5f;
constexpr float kHeadTurnRate = 7.0f;
constexpr uint32_t kFreshMap = 0x0e00016c;

void Bookkeeping() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    AI_EvalFunc_OBJPosGet_C(me, &S::mv_LastPosition(self));
    AI_EvalFunc_OBJSightGet_C(me, &S::mv_Sight(self));
    S::mf_FrameTime(self) = AI_EvalFunc_TIMEGetDt_C();
    OBJ_tdst_GameObject *hero = Hero();
    if (hero && !AI_EvalFunc_OBJSameWorld_C(me, hero)) AI_EvalFunc_OBJLinkedRecordCopy_C(me, hero);
}

void Carriers() {
    OBJ_tdst_GameObject *me = Me();
    if (AI_EvalFunc_COLReportExists_C(me, kCarrierReport)) {
        Talise_fn_RideCarrier(me, AI_EvalFunc_COLReportOtherGet_C(me, kCarrierReport));
        return;
    }
    // With no carrier report this frame, she is taken off her father unless it is one of two
    // interaction models, to which she stays attached.
    OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(me);
    if (father && !IsOfModel(father, K_InteractionModelB) && !IsOfModel(father, K_InteractionModelC))
        AI_EvalFunc_OBJHierarchyDetach_C(me);
}

// Both timers hold still while she is not in a standing action. The stand time grows only in
// action 1, and another standing action resets it to zero.
void Standing() {
    AI_tdst_Instance *self = Self();
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(Me());
    if (!IsStanding(action)) return;
    const float dt = S::mf_FrameTime(self);
    if (S::mf_AlertTime(self) > 0.0f) S::mf_AlertTime(self) -= dt;
    S::mf_StandTime(self) = action == 1 ? S::mf_StandTime(self) + dt : 0.0f;
}

void LifeCountdown() {
    AI_tdst_Instance *self = Self();
    const float now = AI_EvalFunc_TIMEGet_C();
    if (S::mf_LifeTimer(self) != -1.0f && AI_EvalFunc_TIMEElapsed_C(S::mf_LifeTimer(self), 0.0f)) {
        // Counted from now, not from the old due time, so a late frame delays the later steps
        // instead of bunching them. A step at 100 sets the next for 105.
        S::mf_LifeTimer(self) = now + kStep;
        // A warning given less than 1.0 ago suppresses this one, but the level still drops.
        if (now - S::mf_LastWarning(self) >= 1.0f) SpeakLifeWarning();
        S::mi_LifeLevel(self) -= 1;
        S::mf_LifeChanged(self) = now;
        // Level 0 is still alive: from 5 it takes six steps to reach -1 and start the defeat.
        // Stopping the timer then prevents further steps.
        if (S::mi_LifeLevel(self) < 0) {
            Talise_fn_StartDefeat(Me(), kDefeatAction);
            S::mf_LifeTimer(self) = -1.0f;
        }
    } else if (now - S::mf_LifeChanged(self) >= kRegain && S::mi_LifeLevel(self) < 5) {
        // One level returns after each 30 without a change. A running countdown changes the level
        // about every 5, so this is reached only once it has stopped.
        S::mi_LifeLevel(self) += 1;
        if (S::mi_HurtCount(self) > 0) S::mi_HurtCount(self) -= 1;
        S::mf_LifeChanged(self) = now;
    }
}

void WatchedActor() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    // Both throttles must pass in the same frame, so the manager is queried on only a few frames.
    if (!AI_EvalFunc_AIEvery11Frames_C(me) || !AI_EvalFunc_AIEveryOtherFrame_C(me)) return;
    // Once she watches the hero, the manager's choice does not replace him. The second test keeps
    // an empty ref from counting as the hero when he is missing too.
    if (AIModel_ResolveRef(S::mo_WatchedActor(self)) == Hero() && S::mo_WatchedActor(self)) return;
    OBJ_tdst_GameObject *actor = nullptr;
    if (OBJ_tdst_GameObject *actors = Object(K_ActorManager)) Actor_Manager_fno_GetCompanionTarget(actors, &actor);
    S::mo_WatchedActor(self) = actor ? AIModel_Ref(actor) : 0;
    if (actor) S::mv_CombatOffset(self) = {0.0f, 0.0f, IsOfModel(actor, K_FlyerModel) ? 0.5f : 1.0f};
}

void FarFromHero() {
    AI_tdst_Instance *self = Self();
    if (!(S::mi_MoveFlags(self) & C_Run)) {
        S::mi_FarFromHero(self) = 0;
        return;
    }
    const Vec me = S::mv_LastPosition(self), hero = Position(Hero());
    const float dx = hero.x - me.x, dy = hero.y - me.y, dz = hero.z - me.z;
    // Two limits keep the flag from flickering. At 12 away, the squared 144 is below 225, so a
    // clear flag stays clear; it is above 100, so a set flag stays set until she is within 10.
    const float limit = S::mi_FarFromHero(self) ? kNear2 : kFar2;
    S::mi_FarFromHero(self) = dx * dx + dy * dy + dz * dz > limit;
}

// The head's direction moves towards the wanted one, then blends from the entry's own.
Vec Turned(const Vec &from, const Vec &towards, const Vec &own, float blend) {
    Vec moved{};
    // The turn follows the frame time: a frame of 0.02 gives a slerp factor of 0.14.
    AI_EvalFunc_MATHVecSlerp_C(&from, &towards, kHeadTurnRate * S::mf_FrameTime(Self()), &moved);
    // Blend 0 gives the entry's own direction and 1 the turned one. The result is not normalised:
    // halfway between (1, 0, 0) and (0, 1, 0) is (0.5, 0.5, 0).
    return {own.x + (moved.x - own.x) * blend, own.y + (moved.y - own.y) * blend, own.z + (moved.z - own.z) * blend};
}

} // namespace

int Talise_SupervisionTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    Bookkeeping();
    Carriers();
    // Any result other than 1000 ends this frame's supervision and is passed on as the track's own
    // result.
    if (const int result = Talise_MessageTrack(); result != kStayMessages) return result;
    if (S::mi_Mode(self) != kModeHeld) Talise_fn_UpdateInteractionSlots(me);
    // The mode is read again because message handling may have changed it. In mode 4 the life
    // countdown and the steps around it are paused.
    if (S::mi_Mode(self) == kModeBusy) return AIModel_C_TrackDone;
    Standing();
    LifeCountdown();
    WatchedActor();
    FarFromHero();
    return AIModel_C_TrackDone;
}

int Talise_HeadLookTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    // Handled before the cinematic test, so the hurt pose also runs out during a cinematic.
    if ((S::mi_MoveFlags(self) & C_Hurt) && AI_EvalFunc_TIMEElapsed_C(S::mf_HurtTime(self), kHurtPose))
        S::mi_MoveFlags(self) &= ~C_Hurt;
    Talise_fn_EndTalk(me);
    int32_t cinematic = 0;
    if (OBJ_tdst_GameObject *global = Object(K_Global)) Global::fni_IsCounterPositive(global, &cinematic);
    if (cinematic > 0) return AIModel_C_TrackDone;
    float &blend = S::mf_HeadLookBlend(self);
    // Action 1 gives the look full weight at once; in other actions the weight falls by the frame
    // time, from 1 to 0 in 1.0.
    if (AI_EvalFunc_ACTCurrentActionGet_C(me) == 1)
        blend = 1.0f;
    else
        blend = blend - S::mf_FrameTime(self) > 0.0f ? blend - S::mf_FrameTime(self) : 0.0f;
    OBJ_tdst_GameObject *head = AIModel_ResolveRef(S::mo_HeadEntry(self));
    if (!head) return AIModel_C_TrackDone;
    Vec sight{}, second{};
    AI_EvalFunc_OBJSightGet_C(head, &sight);
    AI_EvalFunc_OBJAxisGetA_C(head, &second);
    const Vec look = S::mv_LookAt(self);
    const Vec flat{look.x, look.y, 0.0f}, z{0.0f, 0.0f, 1.0f};
    Vec up{};
    // The product is horizontal and square to the look: a look along x gives a vector along y. A
    // vertical look gives zero.
    AI_EvalFunc_MATHVecCross_C(&flat, &z, &up);
    S::mv_HeadLook(self) = Turned(S::mv_HeadLook(self), look, sight, blend);
    S::mv_HeadUp(self) = Turned(S::mv_HeadUp(self), up, second, blend);
    // A zero vector gives no orientation, so the head is then left as it is.
    if (!IsZero(S::mv_HeadLook(self)) && !IsZero(S::mv_HeadUp(self))) {
        AI_EvalFunc_OBJSightBankingSet_C(head, &S::mv_HeadLook(self), &S::mv_HeadUp(self));
        AI_EvalFunc_OBJSightSet_C(head, &S::mv_HeadLook(self));
    }
    return AIModel_C_TrackDone;
}

int Talise_ActivationTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *me = Me();
    Talise_fn_RestoreState(me);
    if (OBJ_tdst_GameObject *actors = Object(K_ActorManager)) Actor_Manager_AddActor(actors, kSupervisionActorList, me);
    Sector_Manager_fn_AddIO(Object(K_SectorManager), me);
    Talise_fn_ShowWeaponEntry(me, 0);
    // Stamped after the restore, so the time counts from this activation and not from a saved one.
    S::mf_ActivationTime(Self()) = AI_EvalFunc_TIMEGet_C();
    return AIModel_C_TrackDone;
}

int Talise_DeactivationTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *me = Me();
    AI_EvalFunc_AIGlobalClear_C(1);
    // Released before the save, so the action and track that the release stores are already in her
    // slots.
    Talise_fn_Release(me);
    AI_tdst_Instance *state = GlobalStateVars();
    // Her state is saved unless the requested map is this one; without a global state it is saved
    // as well.
    if (!state || GS::mi_RequestedMap(state) != kFreshMap) Talise_fn_SaveState(me);
    if (OBJ_tdst_GameObject *attached = AIModel_ResolveRef(S::mo_AttachedObject(Self())))
        AI_EvalFunc_OBJHierarchyDetach_C(attached);
    return AIModel_C_TrackDone;
}
