// The companion's state: the settings and queries other models use (the HUD,
// the voice interface, the actor dispatchers, the level scripts, the
// scripted-path cameras), and the reset, resume, withdrawal and release
// that put her into or out of her normal state.
#include <cmath>

#include "GlobalStateLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/AItime.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/companion/TaliseShared.h"
#include "logic/managers/SectorManager.h"

using namespace Talise;

namespace {

using GS = SlotsGlobalState;

// Lets other models set, query and reposition the companion, and moves her between normal play and
// a frozen state. The public functions first return if she is absent, writing a zero result where
// there is an out parameter, and then open a procedure scope on her so that Self() and Me() stand
// for her. Talise_fn_ResetMoveState is the full return to normal and Talise_fn_ResumeNormal the
// lighter one. Talise_fn_Release withdraws her from the managers, then freezes her and keeps her
// action and movement track for later.
constexpr int32_t kMovementTrack = 2, kHeadTrack = 3, kActorList = 0, kCompanionType = 2;
constexpr int32_t kWeaponEntry = 10, kGearEntries[] = {7, 2, 9};
// Mode 4 is also the mode in which the supervision track stops before the life countdown.
constexpr int32_t kFalling = 0x40000000, kSolidElement = 1, kModeFighting = 5, kModeDown = 4;
constexpr float kJustActivated = 5.0f;
const Vec kStateGravity{0.0f, 0.0f, -25.0f};

// Works on Me(), so callers must already be in the companion's scope. Hidden and disabled are
// switched together, and a missing entry is skipped.
void ShowEntry(int32_t entry, int32_t show) {
    if (OBJ_tdst_GameObject *object = AI_EvalFunc_FindEntry_C(Me(), entry)) {
        AI_EvalFunc_OBJHiddenSet_C(object, show ? 0 : 1);
        AI_EvalFunc_OBJDisable_C(object, show ? 0 : 1);
    }
}

} // namespace

// Takes away her collision, gravity and watched actor but leaves her action and tracks to the
// caller. Talise_fn_ResumeNormal gives back only the gravity and the falling flag; the collision
// bits need Talise_fn_ResetMoveState.
void Talise::Freeze() {
    OBJ_tdst_GameObject *me = Me();
    S::mo_WatchedActor(Self()) = 0;
    // The mask -1 covers every bit; Talise_fn_ResetMoveState passes the same pair the other way
    // round.
    AI_EvalFunc_COLInstanceFlags_C(me, 0, -1);
    AI_EvalFunc_COLCobFlagsSetMask_C(me, 0, kSolidElement);
    const Vec none{};
    AI_EvalFunc_DYNGravitySet_C(me, &none);
    AI_EvalFunc_DYNFlagsSetMask_C(me, 0, kFalling);
}

void Talise_fn_SetStateWord(OBJ_tdst_GameObject *companion, int32_t value) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    S::mi_CombatEnabled(Self()) = value;
}

void Talise_fn_SetStateWord2(OBJ_tdst_GameObject *companion, int32_t value) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    S::mi_DodgeEnabled(Self()) = value;
}

void Talise_fn_SetStateWord3(OBJ_tdst_GameObject *companion, int32_t value) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    S::mi_SectorFlag(Self()) = value;
}

void Talise_fn_SetVoiceBank(OBJ_tdst_GameObject *companion, int32_t bank) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    S::mi_VoiceBank(Self()) = bank;
}

void Talise_fn_SetSlot408(OBJ_tdst_GameObject *companion, int32_t value) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    S::mi_Slot408(Self()) = value;
}

// Only records the ref, with 0 for none. The hierarchy link itself is made and broken by the
// attach and detach functions.
void Talise_fn_SetAttachedObject(OBJ_tdst_GameObject *companion, uint32_t object) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    S::mo_AttachedObject(Self()) = object;
}

void Talise_fn_GetHeadEntry(OBJ_tdst_GameObject *companion, uint32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    *out = S::mo_HeadEntry(Self());
}

// An absent companion gives the zero vector, which a caller cannot tell from an object at the
// origin.
void Talise_fn_GetAttachedPosition(OBJ_tdst_GameObject *companion, MATH_tdst_Vector *out) {
    if (Talise_IsAbsent(companion)) {
        *out = {};
        return;
    }
    S::Procedure scope(companion);
    *out = Position(AIModel_ResolveRef(S::mo_AttachedObject(Self())));
}

// The slot holds the time at which the next life step is due, or -1 when the countdown is stopped.
// Starting a running countdown changes nothing: with 12.0 in the slot, a second start leaves 12.0,
// so repeated calls do not postpone the loss.
void Talise_fn_SetTimerRunning(OBJ_tdst_GameObject *companion, int32_t run) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    float &timer = S::mf_LifeTimer(Self());
    if (!run)
        timer = -1.0f;
    else if (timer == -1.0f)
        timer = AI_EvalFunc_TIMEGet_C();
}

// The value is the life level: 5 is full, and the countdown can take it down to -1 when it starts
// her defeat.
void Talise_fn_GetVar124(OBJ_tdst_GameObject *companion, int32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    *out = S::mi_LifeLevel(Self());
}

void Talise_fn_IsLifeGaugeShown(OBJ_tdst_GameObject *companion, int32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    // A full level hides the gauge even while the countdown runs. Below 5, a running countdown
    // always shows it, and a stopped one shows it only while track 2 holds the combat track. The
    // null test keeps an empty track from matching a function that was not found.
    if (S::mi_LifeLevel(self) == 5)
        *out = 0;
    else if (S::mf_LifeTimer(self) == -1.0f)
        *out = AI_EvalFunc_AITrackGet_C(kMovementTrack) != nullptr &&
               AI_EvalFunc_AITrackGet_C(kMovementTrack) == Function(K_CombatTrack);
    else
        *out = 1;
}

void Talise_fn_IsDown(OBJ_tdst_GameObject *companion, int32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    *out = S::mi_Mode(Self()) == kModeDown;
}

void Talise_fn_GetActorPriority(OBJ_tdst_GameObject *companion, int32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    *out = 0;
    // Outside the fighting mode the priority stays at the 0 written just above.
    if (S::mi_Mode(Self()) != kModeFighting) return;
    // Actions 71 to 73 raise the priority: 72 gives 110, while 74 gives 50.
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(companion);
    *out = action >= 71 && action <= 73 ? 110 : 50;
}

// The comparison is strict: 4.9 after activation still gives 1, and exactly 5.0 gives 0.
void Talise_fn_IsJustActivated(OBJ_tdst_GameObject *companion, int32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    *out = AI_EvalFunc_TIMEGet_C() - S::mf_ActivationTime(Self()) < kJustActivated;
}

void Talise_fn_ShowWeaponEntry(OBJ_tdst_GameObject *companion, int32_t show) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    ShowEntry(kWeaponEntry, show);
}

void Talise_fn_ShowGearEntries(OBJ_tdst_GameObject *companion, int32_t show) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    for (int32_t entry : kGearEntries) ShowEntry(entry, show);
}

// Position and direction are each optional. Whatever is passed, she ends in her normal mode
// playing action 1.
void Talise_fn_PlaceAt(OBJ_tdst_GameObject *companion, const MATH_tdst_Vector *position,
                       const MATH_tdst_Vector *direction) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    if (position) {
        // Detached before the move, so that she is placed free of any carrier or other father.
        AI_EvalFunc_OBJHierarchyDetach_C(companion);
        AI_EvalFunc_OBJPosSet_C(companion, position);
        AI_EvalFunc_COLZoneOffsetSet_C(companion, position);
    }
    if (direction) {
        const Vec flat = FlatUnit(*direction);
        // A vertical direction has no horizontal part to face along, so she keeps her present
        // heading.
        if (!IsZero(flat)) {
            Orient(flat);
            S::mv_MoveDirection(self) = flat;
            S::mv_Sight(self) = flat;
        }
    }
    // Needed here because Freeze clears this flag and Talise_fn_ResumeNormal does not restore it.
    AI_EvalFunc_COLCobFlagsSetMask_C(companion, kSolidElement, 0);
    Talise_fn_ResumeNormal(companion, 1);
}

void Talise_fn_ResetMoveState(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    WalkFlags();
    S::mo_Goal(self) = S::mo_InteractionTarget(self) = S::mo_WatchedActor(self) = 0;
    S::mf_ArrivalDistance(self) = 0.5f;
    // -1 stands for no current path point; the gap and edge tests both give up on it.
    S::mi_PathIndex(self) = -1;
    S::mi_NoPath(self) = 0;
    S::mi_Mode(self) = 1;
    S::mi_BehaviourCode(self) = 1000;
    AI_EvalFunc_COLInstanceFlags_C(companion, -1, 0);
    AI_EvalFunc_COLCobFlagsSetMask_C(companion, kSolidElement, 0);
    AI_EvalFunc_DYNGravitySet_C(companion, &kStateGravity);
    AI_EvalFunc_DYNFlagsSetMask_C(companion, kFalling, 0);
    AI_EvalFunc_ACTActionSet_C(companion, 1);
    AI_EvalFunc_AITrackChange_C(kMovementTrack, Function(K_MovementTrack));
    AI_EvalFunc_AITrackChange_C(kHeadTrack, Function(K_HeadLookTrack));
    AI_EvalFunc_OBJHiddenSet_C(companion, 0);
    if (OBJ_tdst_GameObject *actors = Object(K_ActorManager)) Actor_Manager_AddActor(actors, kActorList, companion);
    Sector_Manager_fn_AddIO(Object(K_SectorManager), companion);
    // Full life also hides the gauge. The life timer is not touched, so a countdown that is
    // running goes on from here.
    S::mi_LifeLevel(self) = 5;
}

// Leaves the goal, path, interaction target and collision flags as they are; callers that need
// those cleared use Talise_fn_ResetMoveState.
void Talise_fn_ResumeNormal(OBJ_tdst_GameObject *companion, int32_t action) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_DYNGravitySet_C(companion, &kStateGravity);
    AI_EvalFunc_DYNFlagsSetMask_C(companion, kFalling, 0);
    S::mi_MoveAction(self) = action;
    S::mi_Mode(self) = 1;
    S::mi_BehaviourCode(self) = 1000;
    AI_EvalFunc_ACTActionSet_C(companion, action);
    AI_EvalFunc_AITrackChange_C(kMovementTrack, Function(K_MovementTrack));
}

void Talise_fn_WithdrawFromManagers(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *state = GlobalStateVars();
    // Without the global state there is nothing to say which managers list her, so she is removed
    // from none.
    if (!state) return;
    if (GS::mi_CompanionFights(state))
        if (OBJ_tdst_GameObject *combat = Object(K_CombatManager))
            CombatMgr_fn_RemoveActor(combat, kCompanionType, AIModel_Ref(companion));
    if (GS::mi_ActorManager(state))
        if (OBJ_tdst_GameObject *actors = Object(K_ActorManager))
            Actor_Manager_RemoveActor(actors, kActorList, companion);
    if (GS::mi_WatchersEnabled(state)) Sector_Manager_fn_RemoveIO(Object(K_SectorManager), companion);
}

void Talise_fn_Release(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    // Done before the held test, so she leaves the managers even when the rest is skipped.
    Talise_fn_WithdrawFromManagers(companion);
    if (!S::mi_Held(self)) return;
    Freeze();
    // Read before action 1 is set, which would otherwise be the action saved.
    S::mi_SavedAction(self) = AI_EvalFunc_ACTCurrentActionGet_C(companion);
    AI_EvalFunc_ACTActionSet_C(companion, 1);
    AI_tdst_Function *track = AI_EvalFunc_AITrackGet_C(kMovementTrack);
    // The track must be saved before it is cleared below; 0 records that there was none.
    S::mo_SavedTrack2(self) = track ? Mem_PtrToWord(track) : 0;
    AI_EvalFunc_AITrackClear_C(kMovementTrack);
    AI_EvalFunc_AITrackClear_C(kHeadTrack);
    // With this cleared, a second release stops at the held test and cannot overwrite the saved
    // action and track.
    S::mi_Held(self) = 0;
}
