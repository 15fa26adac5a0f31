/*
 * Answers what the rest of the game asks of or does to the flyer: reading its life and state,
 * handing it an interaction by type, and taking it out of play. Each public procedure opens a
 * scope on the flyer, and the words read through Self() belong to that flyer. The interaction
 * handler and the deactivation refresh the shared reference cache before they look up the hero,
 * the actor manager or a track. Interactions that move the flyer set its action and replace its
 * track 2, while deactivation replaces the current track.
 */
#include "logic/combat/HoverFlyer.h"

#include <cmath>

#include "HoverFlyerLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/AItime.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/HoverFlyerModifier.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

// Both are values of the attack mode word, the one HoverFlyer_fn_GetState returns; frozen is only
// compared here, carried is written by Retrieve.
constexpr int32_t kFrozen = 8, kCarried = 4;
constexpr int32_t kWallingAction = 19, kRetrieveAction = 15, kRetrieveStandingAction = 20;
constexpr float kDropRay = 50.0f;

constexpr int32_t kDeadMode = 6, kDeadCode = 600, kDeadAction = 7, kMovesFlag = 4, kAllFlags = -1, kFighters = 1;

// These names index g_hoverFlyerRefs, so their order must match the table's and a new key needs a
// larger count.
enum { kKeyHero, kKeyWalling, kKeyRetrieve, kKeyRetrieveStanding, kKeyDead, kKeyActorManager };
RefCache<6> g_hoverFlyerRefs({{{'(', AIModel_C_Key_Hero},
                     {'\'', HoverFlyer_C_WallingTrackKey},
                     {'\'', HoverFlyer_C_RetrieveTrackKey},
                     {'\'', HoverFlyer_C_RetrieveStandingTrackKey},
                     {'\'', HoverFlyer_C_DeadTrackKey},
                     {'(', AIModel_C_Key_ActorManager}}});

// Turns the flyer to the hero, sets it down upright on the ground below and hands track 2 to the
// walling track.
void WallingAttack(OBJ_tdst_GameObject *flyer) {
    AI_EvalFunc_ACTActionSet_C(flyer, kWallingAction);
    if (OBJ_tdst_GameObject *hero = g_hoverFlyerRefs.Object(kKeyHero)) {
        MATH_tdst_Vector at{}, sight{};
        AI_EvalFunc_OBJPosGet_C(hero, &at);
        const MATH_tdst_Vector &from = SlotsHoverFlyer::mv_OwnPosition(Self());
        sight = {at.x - from.x, at.y - from.y, at.z - from.z};
        AI_EvalFunc_OBJSightSet_C(flyer, &sight);
    }
    MATH_tdst_Vector origin{};
    AI_EvalFunc_OBJPosGet_C(flyer, &origin);
    // Starting 1 above the flyer lets the ray meet ground level with its origin. From z 10 it runs
    // from 11 down to -39; ground met at 3 puts the flyer at 4, and without a hit it stays where
    // it is.
    origin.z += 1.0f;
    const MATH_tdst_Vector down{0.0f, 0.0f, -kDropRay};
    if (AI_EvalFunc_COLRayCast_C(flyer, &origin, &down, -1, 0, 0, 1)) {
        MATH_tdst_Vector hit{};
        AI_EvalFunc_COLRayHitPointGet_C(flyer, &hit);
        hit.z += 1.0f;
        AI_EvalFunc_OBJPosSet_C(flyer, &hit);
    }
    // A vertical up vector takes out any bank left over from flight.
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJBankingSet_C(flyer, &up);
    AI_EvalFunc_AITrackChange_C(2, g_hoverFlyerRefs.Function(kKeyWalling));
}

// The hero carries the flyer off: the flyer's effect follows the hero's held object.
void Retrieve(OBJ_tdst_GameObject *flyer, int32_t action, int track) {
    SlotsHoverFlyer::mi_AttackMode(Self()) = kCarried;
    AI_EvalFunc_ACTActionSet_C(flyer, action);
    // Stays null when the hero, his AI instance or the expected layout is missing; the carry
    // modifier is started all the same.
    OBJ_tdst_GameObject *held = nullptr;
    if (OBJ_tdst_GameObject *hero = g_hoverFlyerRefs.Object(kKeyHero))
        if (AI_tdst_Instance *vars = AI_InstanceOf(hero); vars && SlotsVantor::Fits(vars))
            held = AIModel_ResolveRef(SlotsVantor::mo_SecondWeapon(vars));
    HoverFlyer_StartCarryModifier(AIModel_ResolveRef(SlotsHoverFlyer::mo_FxObject(Self())), held);
    HoverFlyer_fn_LeaveGroup(flyer);
    AI_EvalFunc_AITrackChange_C(2, g_hoverFlyerRefs.Function(track));
}

} // namespace

void HoverFlyer_fn_GetLife(OBJ_tdst_GameObject *flyer, int32_t *out) {
    // The scope must open before Self() is used, since Self() takes no flyer.
    SlotsHoverFlyer::Procedure scope(flyer);
    *out = int32_t(std::nearbyint(SlotsHoverFlyer::mf_Param19(Self())));
}

void HoverFlyer_fn_GetState(OBJ_tdst_GameObject *flyer, int32_t *out) {
    SlotsHoverFlyer::Procedure scope(flyer);
    *out = SlotsHoverFlyer::mi_AttackMode(Self());
}

void HoverFlyer_fn_Interaction(OBJ_tdst_GameObject *flyer, int32_t *out, int32_t type) {
    SlotsHoverFlyer::Procedure scope(flyer);
    g_hoverFlyerRefs.Refresh();
    *out = 1;
    switch (type) {
    case C_ActorInteraction_Counter:
        AIModel_Trace("C_ActorInteraction_Counter");
        HoverFlyer_fn_Repulse(flyer);
        break;
    case C_ActorInteraction_WallingAttack:
        AIModel_Trace("C_ActorInteraction_WallingAttack");
        WallingAttack(flyer);
        break;
    case C_ActorInteraction_Retrieve:
        AIModel_Trace("C_ActorInteraction_Retrieve");
        Retrieve(flyer, kRetrieveAction, kKeyRetrieve);
        break;
    case C_ActorInteraction_Retrieve_Request:
        AIModel_Trace("C_ActorInteraction_Retrieve_Request");
        // The request only raises this word and its cancel lowers it; neither touches the action
        // or a track.
        SlotsHoverFlyer::mi_PerchBlocked(Self()) = 1;
        break;
    case C_ActorInteraction_Retrieve_Cancel:
        AIModel_Trace("C_ActorInteraction_Retrieve_Cancel");
        SlotsHoverFlyer::mi_PerchBlocked(Self()) = 0;
        break;
    case C_ActorInteraction_Frozen_Status:
        AIModel_Trace("C_ActorInteraction_Frozen_Status");
        *out = SlotsHoverFlyer::mi_AttackMode(Self()) == kFrozen;
        break;
    case C_ActorInteraction_RetrieveStanding:
        AIModel_Trace("C_ActorInteraction_RetrieveStanding");
        Retrieve(flyer, kRetrieveStandingAction, kKeyRetrieveStanding);
        break;
    case C_ActorInteraction_RetrieveStanding_Cancel:
        AIModel_Trace("C_ActorInteraction_RetrieveStanding_Cancel");
        break;
    default: *out = 0;
    }
}

void HoverFlyer_fn_Deactivate(OBJ_tdst_GameObject *flyer) {
    SlotsHoverFlyer::Procedure scope(flyer);
    g_hoverFlyerRefs.Refresh();
    SlotsHoverFlyer::mi_FlyMode(Self()) = kDeadMode;
    SlotsHoverFlyer::mi_FlightCode(Self()) = kDeadCode;
    AI_EvalFunc_ACTActionSet_C(flyer, kDeadAction);
    AI_EvalFunc_OBJHiddenSet_C(flyer, 1);
    // The speed is cleared only when the dynamics flags carry this bit.
    if (AI_EvalFunc_DYNFlagsGet_C(flyer) & kMovesFlag) {
        const MATH_tdst_Vector still{};
        AI_EvalFunc_DYNSpeedSet_C(flyer, &still);
    }
    // Nothing is set and the mask of all ones clears every flag, for the collision objects and the
    // instance alike.
    AI_EvalFunc_COLCobFlagsSetMask_C(flyer, 0, kAllFlags);
    AI_EvalFunc_COLInstanceFlags_C(flyer, 0, kAllFlags);
    if (OBJ_tdst_GameObject *manager = g_hoverFlyerRefs.Object(kKeyActorManager)) Actor_Manager_RemoveActor(manager, kFighters, flyer);
    HoverFlyer_fn_LeaveGroup(flyer);
    SlotsHoverFlyer::mf_DeathTime(Self()) = AI_EvalFunc_TIMEGet_C();
    // Replaces the track that is running this call, unlike the interactions, which replace track
    // 2.
    AI_EvalFunc_AITrackCurChange_C(g_hoverFlyerRefs.Function(kKeyDead));
}
