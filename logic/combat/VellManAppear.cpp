// The soldier's appearing track and its pelvis glow. The presence state
// runs 2 (arriving, action 94) -> 6 (the glow rises in item 1 or 2) -> 8
// (vanished, with a flash) -> 10 (waiting, longer the farther the target) ->
// 12 (back with action 98) -> 2 once action 98 ends, when the soldier takes
// its place in the combat layout. The glow follows its own phases: start,
// rise, hold, restart, fade, off, done.
#include "logic/combat/VellManAppear.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPath.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManQueries.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/hero/VantorCombat.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kAppearArrival = 94, kReturn = 98;
// Top bit of an action word, OR-ed into the number when the return action is requested. It is
// unsigned because bit 31 does not fit a positive int32_t, so the request casts to uint32_t for
// the OR and back afterwards.
constexpr uint32_t kRestart = 0x80000000u;
enum Presence : int32_t { kPresent = 2, kRising = 6, kVanished = 8, kWaiting = 10, kBack = 12 };
enum Glow : int32_t { kGlowStart = 1, kGlowRise, kGlowHold, kGlowRestart, kGlowFade, kGlowOff, kGlowDone };
// kStrength and kIntensity are parameter numbers of the pelvis modifier addressed by kGlowKey, not
// amounts; the amounts follow below. kAllLayoutRequests is 63, the six low bits set.
constexpr int32_t kGlowKey = 8, kStrength = 0, kIntensity = 10, kAllLayoutRequests = 63, kScreenView = 0;
constexpr float kHeldStrength = 5.0f, kRiseIntensity = 0.5f, kRestartIntensity = 1.0f, kFadeBelow = 0.2f;
constexpr float kFollowerReach = 5.0f, kQuickRise = 0.0001f, kLayoutCentre = 0.5f, kToPlace = 0.9999f;
constexpr float kNearest = 0.5f, kFarthest = 15.0f, kLongestWait = 0.75f;

enum { kAppearKeyCombat, kAppearKeys };
// Refreshed once per call at the top of VellMan_AppearTrack. The helpers below read the combat
// manager from it without refreshing, so they have to be called from the track, after that
// refresh.
RefCache<kAppearKeys> g_appearRefs(std::array<AIModel_tdst_Key, kAppearKeys>{{{'(', AIModel_C_Key_CombatManager}}});

bool Plays(OBJ_tdst_GameObject *soldier, int32_t action) {
    int32_t yes = 0;
    Enemy_fn_IsAction(soldier, &yes, AI_EvalFunc_ACTCurrentActionGet_C(soldier), action);
    return yes != 0;
}

// The point is taken by value, so the callee gets the address of a copy and not of the soldier's
// stored vector.
void Aim(OBJ_tdst_GameObject *soldier, MATH_tdst_Vector point) { VellEnemy_fn_SetAttackSource(soldier, &point); }

// The pelvis's place on screen, where the flash is centred.
void ProjectPelvis() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *pelvis = AIModel_ResolveRef(S::mo_Pelvis(self));
    if (!pelvis) return;
    const MATH_tdst_Vector at = VectorOps::PositionOf(pelvis);
    AI_EvalFunc_VIEWPosToScreen_C(kScreenView, &at, &S::mv_FlashScreenPoint(self));
}

// Centred on the screen point that ProjectPelvis stored last, so a caller that has moved the
// soldier has to project again before flashing.
void FlashWhenFighting(OBJ_tdst_GameObject *soldier) {
    if (S::mo_Target(Self()) && !Global::fn_IsPaused()) Enemy_fn_StartFlash(soldier);
}

// The glow starts rising over the given time; the soldier is about to vanish.
void StartGlow(float rise, float now) {
    AI_tdst_Instance *self = Self();
    // Setting the state to rising is also what keeps item 1 from starting the glow again on its
    // next call, since the track starts it only from the present state. The delay is zeroed here
    // because the vanished step adds to it instead of assigning it.
    S::mi_AppearGlowPhase(self) = kGlowStart;
    S::mi_PresenceState(self) = kRising;
    S::mf_AppearDelay(self) = 0.0f;
    S::mf_AppearGlowTime(self) = now;
    S::mf_AppearRiseTime(self) = rise;
}

// The soldier's slot around its target: the layout point midway between the placement's two points, the
// layout values, the side-signed distance to the point, the slot's row and the side value.
void TakeLayoutPlace(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *combat) {
    AI_tdst_Instance *self = Self();
    // The getters below are handed only the combat object, not the soldier, so they must follow
    // this call with no other placement in between.
    MatrixLayout_fn_PlaceActor(combat, S::mo_Target(self), AIModel_Ref(soldier), kAllLayoutRequests);
    MATH_tdst_Vector first{}, second{};
    CombatMgr_fn_GetLayoutPoint2(combat, &first);
    CombatMgr_fn_GetLayoutPoint1(combat, &second);
    MATH_tdst_Vector &place = S::mv_LayoutPosition(self);
    place = {(first.x + second.x) * 0.5f, (first.y + second.y) * 0.5f, (first.z + second.z) * 0.5f};
    MatrixLayout_fn_GetPlacedValue(combat, &S::mf_LayoutValue(self));
    float radial = 0.0f;
    MatrixLayout_fn_GetPlacedRatio(combat, &radial);
    // The ratio is measured from the middle of the placement, and its sign is carried over to the
    // distance. A ratio of 0.3 gives an offset of -0.2, so a point 4 units away is stored as -4; a
    // ratio of exactly 0.5 gives offset 0 and a positive distance.
    S::mf_LayoutOffset(self) = radial - kLayoutCentre;
    const MATH_tdst_Vector at = S::mv_Position(self);
    const MATH_tdst_Vector d{place.x - at.x, place.y - at.y, place.z - at.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    S::mf_LayoutSignedDistance(self) = S::mf_LayoutOffset(self) < 0.0f ? -distance : distance;
    MatrixLayout_fn_GetPlacedSlotIndex(combat, &S::mi_LayoutRow(self));
    MatrixLayout_fn_GetPlacedSide(combat, &S::mf_LayoutValue2(self));
}

// Action 98 has played out: the soldier is present again (or, caught coming back, arrives anew).
void Returned(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    S::mi_OnPath(self) = 0;
    S::mi_BehaviourDone(self) = 1;
    S::mi_Mode2Attack(self) = 0; // the attack timer's stamp
    const int32_t state = S::mi_PresenceState(self);
    // Here the soldier is not back yet: the state drops to present and action 94 plays again,
    // which leads through the glow and the vanishing once more. Nothing below, such as the layout
    // place or the idle mode, is done on this path.
    if (state == kRising) {
        S::mi_PresenceState(self) = kPresent;
        CombatActor::fn_SetAction(soldier, kAppearArrival);
        return;
    }
    // Only reported; the soldier is still made present, so an unexpected state cannot leave it
    // stuck between arriving and fighting.
    if (state != kBack) AIModel_Trace("AI Error: The soldier came back from an unexpected presence state");
    S::mi_PresenceState(self) = kPresent;
    const MATH_tdst_Vector zero{};
    CombatActor::fn_ResetVectorA(soldier, &zero);
    CombatActor::fn_ResetVectorB(soldier, &zero);
    OBJ_tdst_GameObject *combat = g_appearRefs.Object(kAppearKeyCombat);
    // A place is taken only while the stored layout position is the null vector, so a soldier that
    // already holds one keeps it.
    if (S::mo_Target(self) && combat && AI_EvalFunc_MATHVecIsNull_C(&S::mv_LayoutPosition(self)))
        TakeLayoutPlace(soldier, combat);
    Enemy_fn_CheckGuardZone(soldier);
    int32_t mode = 0;
    VellEnemy_fn_GetIdleMode(soldier, &mode);
    Enemy_fn_SetAnimChannelMode(soldier, mode, 1, 0);
}

// Placed beside its target when its group fights and the hero side lets it.
void JoinBesideTarget(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *combat, OBJ_tdst_GameObject *target) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *group = AIModel_ResolveRef(S::mo_Group(self));
    int32_t active = 0, accepted = 0;
    if (group) fni_GetActorState(group, &active);
    // Both answers start at 0, so a missing group counts as inactive and the soldier simply stays
    // where ComeBack put it.
    if (!S::mi_JoinGroupOnAppear(self) || !active || !combat) return;
    Vantor_fn_bMayPlaceBeside(combat, &accepted, S::mo_Target(self), AIModel_Ref(soldier));
    if (!accepted) return;
    Vantor_fn_AfterActorAccepted(combat);
    const MATH_tdst_Vector none{};
    VellEnemy_fn_PlaceBeside(soldier, S::mo_Target(self), {0, 0, 0, 0, 0}, 0.0f, 0.0f, &none, 0.0f);
    MATH_tdst_Vector place{};
    AI_EvalFunc_MATHVecBlend_C(&S::mv_Position(self), &S::mv_TargetPosition(self), kToPlace, &place);
    // The object and its collision zone offset get the same point. The target vectors are updated
    // afterwards because the soldier has moved since ComeBack last computed them.
    AI_EvalFunc_OBJPosSet_C(soldier, &place);
    AI_EvalFunc_COLZoneOffsetSet_C(soldier, &place);
    VellEnemy_fn_UpdateTargetVectors(soldier, target);
}

// State 10: once the wait is over and the combat manager is free, the soldier comes back beside its target (or
// at its return point), on the ground.
void ComeBack(OBJ_tdst_GameObject *soldier, float now) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *combat = g_appearRefs.Object(kAppearKeyCombat);
    // Stays 0 without a combat manager, so the soldier keeps waiting in that case, and everything
    // after the test below can use combat without checking it again.
    int32_t available = 0;
    if (combat) CombatActor_fn_bIsAvailable(combat, &available);
    if (now - S::mf_AppearGlowTime(self) < S::mf_AppearDelay(self) || !available) return;
    // The move comes before the soldier is shown, so it does not appear at the spot where it
    // vanished, and before the projection, so the flash is centred on the new place.
    VellMan_fn_TeleportNearTarget(soldier);
    VellEnemy_fn_StorePlacement(soldier);
    CombatActor::fn_SetAction(soldier, int32_t(uint32_t(kReturn) | kRestart));
    AI_EvalFunc_OBJHiddenSet_C(soldier, 0);
    ProjectPelvis();
    FlashWhenFighting(soldier);
    S::mi_AppearGlowPhase(self) = kGlowRestart;
    // The fade lasts as long as action 98, so the glow runs out as the soldier finishes coming
    // back.
    S::mf_AppearFadeTime(self) = AI_EvalFunc_ACTActionDurationGet_C(soldier, kReturn);
    if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self))) {
        VellEnemy_fn_UpdateTargetVectors(soldier, target);
        JoinBesideTarget(soldier, combat, target);
        int32_t canBlock = 0;
        Enemy_fn_CanBlock(soldier, &canBlock, 1);
        if (canBlock && !S::mi_Slowed(self))
            CombatMgr_fn_SetDefendReady(combat, AIModel_Ref(soldier), S::mo_Target(self), 1);
    }
    Aim(soldier, S::mv_TargetPosition(self));
    S::mi_PresenceState(self) = kBack;
}

// Item 2 of action 94: the soldier vanishes, waits by its distance, then comes back.
void VanishAndReturn(OBJ_tdst_GameObject *soldier, float now) {
    AI_tdst_Instance *self = Self();
    // One state is handled per call, so vanishing, measuring the wait and waiting each take a call
    // of their own while item 2 plays.
    switch (S::mi_PresenceState(self)) {
    case kPresent:
        // Reached when item 1 never started the glow. The rise is then practically instant, and
        // the next call hides the soldier.
        StartGlow(kQuickRise, now);
        break;
    case kRising:
        AI_EvalFunc_OBJHiddenSet_C(soldier, 1);
        FlashWhenFighting(soldier);
        S::mf_VanishTime(self) = now;
        S::mf_AppearGlowTime(self) = now;
        if (OBJ_tdst_GameObject *pelvis = AIModel_ResolveRef(S::mo_Pelvis(self)))
            AI_EvalFunc_MDFType23KeyEnable_C(pelvis, kGlowKey, 0);
        S::mi_PresenceState(self) = kVanished;
        break;
    case kVanished:
        // The wait grows from 0 s at distance 0.5 or less to 0.75 s at 15.5 or more. At distance 8
        // the clamp gives 7.5, and 7.5 / 15 * 0.75 adds 0.375 s.
        S::mf_AppearDelay(self) +=
            std::clamp(S::mf_Distance(self) - kNearest, 0.0f, kFarthest) / kFarthest * kLongestWait;
        S::mf_AppearGlowTime(self) = now;
        S::mi_PresenceState(self) = kWaiting;
        break;
    case kWaiting:
        ComeBack(soldier, now);
        break;
    // Item 2 of action 94 is still playing although the return was already requested. Going back
    // to waiting makes the next call run ComeBack again.
    case kBack:
        S::mi_PresenceState(self) = kWaiting;
        break;
    default:
        break;
    }
}

OBJ_tdst_GameObject *GlowPelvis() {
    OBJ_tdst_GameObject *pelvis = AIModel_ResolveRef(S::mo_Pelvis(Self()));
    if (!pelvis) AIModel_Trace("Graphic object (Pelvis) is invalid");
    return pelvis;
}

void GlowValue(OBJ_tdst_GameObject *pelvis, int32_t number, float value) {
    AI_EvalFunc_MDFType23ParamSet_C(pelvis, kGlowKey, number, value);
}

void PlaceFollower(OBJ_tdst_GameObject *pelvis) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *follower = AIModel_ResolveRef(S::mo_AppearFollower(self));
    if (!follower) return;
    const MATH_tdst_Vector at = VectorOps::PositionOf(pelvis), push = S::mv_PushDirection(self);
    // Five times the push direction away from the pelvis: a pelvis at (1, 2, 3) with push (0, 1,
    // 0) puts the follower at (1, 7, 3).
    const MATH_tdst_Vector place{at.x + kFollowerReach * push.x, at.y + kFollowerReach * push.y,
                                 at.z + kFollowerReach * push.z};
    AI_EvalFunc_OBJPosSet_C(follower, &place);
}

} // namespace

// Runs again and again while the action plays and keeps its progress in the soldier's slots, not
// in locals. It first makes sure action 94 or 98 is playing, then closes the return if 98 has
// ended, and otherwise works by the current item of 94. Every path returns done.
int VellMan_AppearTrack() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_appearRefs.Refresh();
    const float now = AI_EvalFunc_TIMEGet_C();
    if (!S::mi_WeaponsAttached(self)) CombatActor::VellEnemy_fn_AttachWeapons(soldier);
    S::mi_BehaviourDone(self) = 0;
    // Something else replaced the action. A soldier on its way back resumes with 98; from any
    // other state the whole arrival starts over, which is why the state is reset to present before
    // 94 is requested.
    if (!Plays(soldier, kAppearArrival) && !Plays(soldier, kReturn)) {
        if (S::mi_PresenceState(self) == kBack) {
            CombatActor::fn_SetAction(soldier, kReturn);
        } else {
            S::mi_PresenceState(self) = kPresent;
            CombatActor::fn_SetAction(soldier, kAppearArrival);
        }
    }
    if (Plays(soldier, kReturn) && AI_EvalFunc_ACTActionFinished_C(soldier)) {
        Returned(soldier);
        return AIModel_C_TrackDone;
    }
    if (!Plays(soldier, kAppearArrival)) return AIModel_C_TrackDone;
    switch (AI_EvalFunc_ACTItemGet_C(soldier)) {
    case 0:
        Aim(soldier, S::mv_LayoutPosition(self));
        break;
    case 1:
        // The rise is given the length of item 1, so the glow reaches its hold about when item 2
        // hides the soldier. The projection below runs on each call of this item, which keeps the
        // flash point current up to the vanishing.
        if (S::mi_PresenceState(self) == kPresent)
            StartGlow(AI_EvalFunc_ACTActionItemDurationGet_C(soldier, kAppearArrival, 1), now);
        ProjectPelvis();
        break;
    case 2:
        VanishAndReturn(soldier, now);
        break;
    default:
        break;
    }
    return AIModel_C_TrackDone;
}

// Advances at most a phase or two per call and leaves a finished glow alone until StartGlow or
// ComeBack sets a new phase. Without a pelvis the phase does not move.
void Enemy_fn_UpdateAppearGlow(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!S::mi_AppearGlowEnabled(self)) return;
    OBJ_tdst_GameObject *pelvis = GlowPelvis();
    if (!pelvis) return;
    const float now = AI_EvalFunc_TIMEGet_C();
    int32_t &phase = S::mi_AppearGlowPhase(self);
    // A reference into the soldier's slot, like phase above, so assignments persist between calls.
    // The appearing track writes this same stamp and measures its wait from it, so a change here
    // affects both.
    float &stamp = S::mf_AppearGlowTime(self);
    switch (phase) {
    case kGlowStart:
        AI_EvalFunc_MDFType23KeyEnable_C(pelvis, kGlowKey, 1);
        stamp = now;
        GlowValue(pelvis, kIntensity, 0.0f);
        phase = kGlowRise;
        PlaceFollower(pelvis);
        [[fallthrough]];
    // Entered in the same call as the start phase, so the held values apply from the first update.
    // They do not ramp: the rise time only decides when the phase passes to hold.
    case kGlowRise: {
        GlowValue(pelvis, kStrength, kHeldStrength);
        GlowValue(pelvis, kIntensity, kRiseIntensity);
        // A rise of no length is over at once.
        const float rise = S::mf_AppearRiseTime(self);
        if (rise <= 0.0f || (now - stamp) / rise >= 1.0f) {
            stamp = now;
            phase = kGlowHold;
        }
        break;
    }
    case kGlowHold:
        GlowValue(pelvis, kIntensity, kRiseIntensity);
        GlowValue(pelvis, kStrength, kHeldStrength);
        stamp = now;
        break;
    // Set by ComeBack. The key has to be enabled again because vanishing disabled it, and the
    // stamp taken here is where the fade is measured from.
    case kGlowRestart:
        stamp = now;
        phase = kGlowFade;
        AI_EvalFunc_MDFType23KeyEnable_C(pelvis, kGlowKey, 1);
        PlaceFollower(pelvis);
        GlowValue(pelvis, kIntensity, kRestartIntensity);
        break;
    case kGlowFade: {
        const float fade = S::mf_AppearFadeTime(self);
        // The share of the fade still to run, from 1 down to 0. A fade time of 0 gives 0 at once
        // and avoids the division.
        const float e = fade > 0.0f ? std::max(1.0f - (now - stamp) / fade, 0.0f) : 0.0f;
        GlowValue(pelvis, kStrength, kHeldStrength * e);
        // Strength falls over the whole fade, intensity only over its last fifth. At e = 0.2 the
        // product is 5 * 0.2 = 1, the intensity set at the restart, so there is no jump. With a 2
        // s fade, 1.8 s in, e is 0.1 and both are 0.5.
        if (e < kFadeBelow) GlowValue(pelvis, kIntensity, kHeldStrength * e);
        if (e > 0.0f) break;
        stamp = now;
        phase = kGlowOff;
        [[fallthrough]];
    }
    case kGlowOff:
        GlowValue(pelvis, kIntensity, 0.0f);
        AI_EvalFunc_MDFType23KeyEnable_C(pelvis, kGlowKey, 0);
        phase = kGlowDone;
        break;
    default:
        break;
    }
}

// Unlike the update, this does not ask whether the glow is enabled, and it marks the phase done
// even when there is no pelvis to switch off.
void Enemy_fn_EndAppearGlow(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (OBJ_tdst_GameObject *pelvis = AIModel_ResolveRef(S::mo_Pelvis(self))) {
        GlowValue(pelvis, kIntensity, 0.0f);
        AI_EvalFunc_MDFType23KeyEnable_C(pelvis, kGlowKey, 0);
    }
    S::mi_AppearGlowPhase(self) = kGlowDone;
}

namespace {

const AI_tdst_CompiledRow kAppearRows[] = {{VellMan_C_AppearTrackKey, VellMan_AppearTrack}};
// Holds pointers into the row table above, so both live at namespace scope and last as long as the
// registration does.
AI_tdst_CompiledList g_appearList{kAppearRows, int32_t(std::size(kAppearRows)), nullptr, SlotsVellMan::Info().ul_Words};

} // namespace

void VellManAppear_Register() { AI_RegisterCompiledList(&g_appearList); }
