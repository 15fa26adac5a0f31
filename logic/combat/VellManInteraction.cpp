// The soldier's interaction handler. Its creator (word 451, the spawner or
// group that commands it) must still exist; its first interaction with the
// hero as target wakes the creator (state word 1). The combat flags 0x40000
// and 0x8000 mark a ground and a standing retrieve under way. A soldier
// that stands guard (time not scaled, the guard class bit 0x80000, no
// special state) turns the standing retrieve into a block (block side 5)
// and refuses the retrieves' ends. The carried object is the pelvis (word
// 483), whose type-28 modifier the hero's held object (his word 912) frames.
#include "logic/combat/VellManInteraction.h"

#include <array>
#include <cmath>

#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/CameraRequests.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/EnemyState.h"
#include "logic/combat/Spawner.h"
#include "logic/combat/VellManDamage.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManSlice.h"
#include "logic/combat/VellManSupport.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

using S = SlotsVellMan;
using Vec = MATH_tdst_Vector;

// Turns one interaction into the soldier's reaction and the answer given back.
// VellMan_fn_Interaction sets the context, refreshes the cached references, turns away soldiers
// that can't take part, sees to the creator and the target order, then hands over to Perform,
// which switches on the type. A retrieve spans several calls: later Done, Cancel and End types
// find its progress in mi_CombatFlags, mf_DissolveDeath and mi_SpecialState. The helpers rely on
// Self() and g_interactionRefs, so they belong inside the entry's scope, after its refresh.
constexpr int32_t kOutOfFight = 64, kFrozenBase = 256, kGrabbedState = 2, kGround = 64;
// Both are bits of mi_CombatFlags and may be set together: RetrieveEnd takes the pair as a
// standing retrieve and 0x40000 alone as a ground one.
constexpr int32_t kGroundRetrieve = 0x40000, kStandingRetrieve = 0x8000;
constexpr int32_t kGuardClass = 0x80000, kLowGuardClass = 0x400000;
// kComboGuard has the same value as kGroundRetrieve, but it is asked through
// VellEnemy_fn_bTestStateFlags and not read from mi_CombatFlags, so the two must not be swapped.
constexpr uint32_t kComboGuard = 0x40000, kComboLowGuard = 0x800000;
constexpr int32_t kComboStarted = 2, kComboClosed = 4, kBlockSide = 5;
constexpr int32_t kFallAction = 88, kStandingFall = 121, kStandingRetrieveAction = 96, kGroundRetrieveAction = 84;
constexpr float kHeightBand = 1.5f, kRoomStep = 1.5f, kRoomRadius = 2.0f, kCarriedRelease = 0.75f, kEndDrain = 3.0f;

enum { kInteractionKeyCombat, kKeyCamera, kInteractionKeyHero, kInteractionKeyRewind, kInteractionKeys };
// The keys stand in the order of the enum above, which indexes them: kInteractionKeyHero is 2 and
// the third entry is the hero's key. A new key goes into both at the same place.
RefCache<kInteractionKeys> g_interactionRefs(std::array<AIModel_tdst_Key, kInteractionKeys>{{{'(', AIModel_C_Key_CombatManager},
                                                            {'(', AIModel_C_Key_Camera},
                                                            {'(', AIModel_C_Key_Hero},
                                                            {'(', AIModel_C_Key_RewindManager}}});

// The answer starts at 0, so a question that writes nothing counts as a no.
int32_t InteractionAsk(void (*question)(OBJ_tdst_GameObject *, int32_t *), OBJ_tdst_GameObject *soldier) {
    int32_t answer = 0;
    question(soldier, &answer);
    return answer;
}

bool ComboHas(OBJ_tdst_GameObject *soldier, uint32_t bits) {
    int32_t has = 0;
    CombatActor::VellEnemy_fn_bTestStateFlags(soldier, &has, bits);
    return has != 0;
}

// Time running at its own pace, the guard class and no special state.
bool StandsGuard(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    // All three must hold: a soldier with the class bit 0x80000 but special state 2 does not stand
    // guard.
    return !InteractionAsk(Enemy_fn_IsTimeScaled, soldier) && (S::mi_SpecialFlags(self) & kGuardClass) &&
           S::mi_SpecialState(self) == 0;
}

void Blocks(OBJ_tdst_GameObject *soldier) {
    // The side is written first so that it is already in place when Enemy_fn_Block runs.
    S::mi_HurtDirection(Self()) = kBlockSide;
    Enemy_fn_Block(soldier);
}

// Weapons away and their hit flags cleared.
void Disarms(OBJ_tdst_GameObject *soldier) {
    CombatActor::fn_SetWeaponsState(soldier, 0);
    CombatActor::VellEnemy_fn_ResetWeaponFlags(soldier);
}

// The combat manager clears the spot 1.5 from the soldier on the side away from the object.
void MakeRoomAwayFrom(uint32_t value) {
    AI_tdst_Instance *self = Self();
    // The count of blocks restarts even when there is no combat manager to make room.
    S::mi_BlocksInRow(self) = 0;
    OBJ_tdst_GameObject *combat = g_interactionRefs.Object(kInteractionKeyCombat);
    if (!combat) return;
    const Vec own = S::mv_Position(self), from = VectorOps::PositionOf(AIModel_ResolveRef(value));
    // With the soldier at (4, 0, 0) and the object at (2, 0, 0), away becomes (1, 0, 0) and the
    // spot (5.5, 0, 0), cleared over a radius of 2. If both stand on the same point, away stays
    // null and the spot is the soldier's own position.
    Vec away{own.x - from.x, own.y - from.y, own.z - from.z};
    Vec3_NormalizeIfNotNull(&away);
    Vec spot{};
    Vec3_AddScaled(&spot, &own, &away, kRoomStep);
    CombatManager_fn_MakeRoom(combat, value, &spot, kRoomRadius, S::mo_WeaponOwner(self));
}

void AskCameraIfLast(OBJ_tdst_GameObject *creator) {
    int32_t left = 0;
    // Only a count of exactly 1 asks the camera to look again; with 0 or 2 left it is not
    // disturbed.
    fni_GetRemainingCount(creator, &left);
    if (OBJ_tdst_GameObject *camera = g_interactionRefs.Object(kKeyCamera); camera && left == 1)
        Camera_fn_RequestReevaluation(camera);
}

// The ground retrieve's end: the soldier falls (action 88) when it has a fall, else its death effects run.
void EndsGroundRetrieve(OBJ_tdst_GameObject *soldier) {
    // mf_DieWith88 above 0 is what "has a fall" means here. RetrieveEnd sets it to 0, so a cancel
    // after that takes the death effects instead, unless it has been raised again.
    if (S::mf_DieWith88(Self()) > 0.0f)
        Enemy_fn_DieWithAction(soldier, kFallAction);
    else
        Enemy_fn_StartDeathEffects(soldier);
    Enemy_fn_ClearCombatFlag40000(soldier);
}

// Differs from the ground end in two ways: action 121 is asked for after the death with 88, so it
// is the later of the two requests, and the clearing call is the one for both retrieve bits.
void EndsStandingRetrieve(OBJ_tdst_GameObject *soldier) {
    if (S::mf_DieWith88(Self()) > 0.0f) {
        Enemy_fn_DieWithAction(soldier, kFallAction);
        CombatActor::fn_SetAction(soldier, kStandingFall);
    } else {
        Enemy_fn_StartDeathEffects(soldier);
    }
    Enemy_fn_ClearCombatFlags48000(soldier);
}

// The carried object's type-28 frame on the hero's held object: its position, its sight and its first and third
// axes, or with the sight and the third axis swapped.
void FrameOnHeldObject(bool swapped) {
    OBJ_tdst_GameObject *carried = AIModel_ResolveRef(S::mo_Pelvis(Self()));
    OBJ_tdst_GameObject *hero = g_interactionRefs.Object(kInteractionKeyHero);
    const AI_tdst_Instance *heroVars = hero ? AI_InstanceOf(hero) : nullptr;
    // Fits is asked before the weapon slot is read, because the slot's place is only meaningful in
    // an instance with the hero's layout.
    OBJ_tdst_GameObject *held =
        heroVars && SlotsVantor::Fits(heroVars) ? AIModel_ResolveRef(SlotsVantor::mo_SecondWeapon(heroVars)) : nullptr;
    if (!carried || !held) return;
    Vec at{}, sight{}, first{}, third{};
    AI_EvalFunc_OBJPosGet_C(held, &at);
    AI_EvalFunc_OBJSightGet_C(held, &sight);
    AI_EvalFunc_OBJAxisGetA_C(held, &first);
    AI_EvalFunc_OBJAxisGetC_C(held, &third);
    // Only the sight and the third axis trade places; the position and the first axis keep theirs.
    // The standing Done passes false, the ground Done true.
    if (swapped)
        AI_EvalFunc_MDFType28MatrixSet_C(carried, 0, 0, &at, &third, &first, &sight);
    else
        AI_EvalFunc_MDFType28MatrixSet_C(carried, 0, 0, &at, &sight, &first, &third);
}

// The standing retrieve: the guard blocks it (answer 0); otherwise the soldier dissolves (answer 1).
int32_t RetrieveStanding(OBJ_tdst_GameObject *soldier, uint32_t value, OBJ_tdst_GameObject *creator) {
    AI_tdst_Instance *self = Self();
    // A soldier that has no dissolve death can't be retrieved; the combo is closed at once so that
    // it does not stay open behind a refusal.
    if (S::mf_DissolveDeath(self) <= 0.0f) {
        CombatActor::VellEnemy_fn_UpdateStateFlags(soldier, kComboClosed);
        return 0;
    }
    // The start time is stamped before the guard is tested, so a blocked retrieve leaves its time
    // too.
    S::mf_Action88Start(self) = AI_EvalFunc_TIMEGet_C();
    CombatActor::VellEnemy_fn_UpdateStateFlags(soldier, kComboStarted);
    int32_t heroOwns = 0;
    if (OBJ_tdst_GameObject *combat = g_interactionRefs.Object(kInteractionKeyCombat))
        CombatManager_fn_bIsOwnerGlobalActor(combat, &heroOwns);
    const int32_t guard = S::mi_SpecialFlags(self);
    // Each class bit counts only with its own combo bit: 0x80000 with 0x40000, or 0x400000 with
    // 0x800000. A soldier of class 0x80000 whose combo has only 0x800000 is not guarded.
    const bool guarded = ((guard & kGuardClass) && ComboHas(soldier, kComboGuard)) ||
                         ((guard & kLowGuardClass) && ComboHas(soldier, kComboLowGuard));
    // Stricter than StandsGuard: the combo bit is needed as well, and no block comes while the
    // combat manager says that the hero owns the global actor.
    if (!InteractionAsk(Enemy_fn_IsTimeScaled, soldier) && S::mi_SpecialState(self) == 0 && !heroOwns && guarded) {
        Blocks(soldier);
        CombatActor::VellEnemy_fn_UpdateStateFlags(soldier, kComboClosed);
        return 0;
    }
    // From here on the retrieve succeeds. The target vectors are brought up to date first, then
    // the weapons go away before the dissolve starts.
    VellEnemy_fn_UpdateTargetVectors(soldier, AIModel_ResolveRef(value));
    if (S::mi_BoneEffect(self))
        if (OBJ_tdst_GameObject *carried = AIModel_ResolveRef(S::mo_Pelvis(self)))
            AI_EvalFunc_MDFType28ParamSet_C(carried, 0, 0, kCarriedRelease);
    Disarms(soldier);
    Enemy_fn_StartDissolve(soldier);
    AskCameraIfLast(creator);
    return 1;
}

// Asked on the ground by the hero standing about its height: the grab is taken when the soldier lies dissolving
// in its special state 2, or stands frozen (base 256) and unslowed.
int32_t RetrieveRequest(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *creator) {
    AI_tdst_Instance *self = Self();
    // Only the difference in height counts: a soldier at 2.0 and a hero at 3.4 differ by 1.4 and
    // pass, while a hero at 3.5 makes it 1.5 and is refused.
    const float height = VectorOps::PositionOf(soldier).z - VectorOps::PositionOf(g_interactionRefs.Object(kInteractionKeyHero)).z;
    if (!AI_EvalFunc_COLReportExists_C(soldier, kGround) || std::fabs(height) >= kHeightBand) return 0;
    // The time is stamped before the two states are tested, so a request refused below still moves
    // it.
    S::mf_Action88Start(self) = AI_EvalFunc_TIMEGet_C();
    const bool lying = S::mf_DissolveDeath(self) > 0.0f && S::mi_SpecialState(self) == kGrabbedState;
    const bool frozen = S::mi_CombatModeBase(self) == kFrozenBase && S::mi_Slowed(self) == 0;
    if (!lying && !frozen) return 0;
    AskCameraIfLast(creator);
    // This bit is what the ground Cancel and End look for later, so a request that answers 1 has
    // to set it.
    Enemy_fn_SetCombatFlag40000(soldier);
    return 1;
}

int32_t RetrieveEnd(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    const int32_t flags = S::mi_CombatFlags(self);
    // Without the ground bit there is nothing to end, even if the standing bit is set.
    if (!(flags & kGroundRetrieve)) return 0;
    const bool standing = (flags & kStandingRetrieve) != 0;
    // A wrong action is only traced; the end goes on as usual.
    if (AI_EvalFunc_ACTCurrentActionGet_C(soldier) != (standing ? kStandingRetrieveAction : kGroundRetrieveAction))
        AIModel_Trace(standing ? "ERROR: NOT a Retrieve Standing Action" : "ERROR: NOT a Ground Retrieve Action");
    // A soldier on guard loses nothing here, yet the answer is still 1. Otherwise life and reserve
    // are emptied and the fall is taken away before the dissolve ends, and the rewind budget
    // drains by 3.
    if (!StandsGuard(soldier)) {
        S::mi_Life(self) = 0;
        S::mi_ReservePoints(self) = 0;
        S::mf_DieWith88(self) = 0.0f;
        if (OBJ_tdst_GameObject *rewind = g_interactionRefs.Object(kInteractionKeyRewind))
            VCR_Manager_fn_DrainRewindBudget(rewind, kEndDrain);
        Enemy_fn_EndDissolve(soldier);
    }
    return 1;
}

int32_t Perform(OBJ_tdst_GameObject *soldier, uint32_t value, int32_t type, OBJ_tdst_GameObject *creator) {
    AI_tdst_Instance *self = Self();
    const int32_t flags = S::mi_CombatFlags(self);
    switch (type) {
    case C_ActorInteraction_Counter:
        Disarms(soldier);
        Enemy_fn_StartBestAction(soldier);
        CombatActor::VellEnemy_fn_ClearVar28(soldier);
        Enemy_fn_ResetAttackState(soldier);
        return 1;
    case C_ActorInteraction_WallingAttack: {
        Disarms(soldier);
        Enemy_fn_ResetAttackState(soldier);
        // The weapons are already away and the attack state is reset by now, so a special state
        // other than 0 or 1 refuses the side step but not those changes.
        const int32_t special = S::mi_SpecialState(self);
        if (special != 0 && special != 1) return 0;
        VellEnemy_fn_UpdateTargetVectors(soldier, AIModel_ResolveRef(value));
        const int32_t result = InteractionAsk(Enemy_fn_SideStepOrAct, soldier);
        // Room is made only for an answer of exactly 1; other results pass through to the caller
        // unchanged.
        if (result == 1) MakeRoomAwayFrom(value);
        return result;
    }
    case C_ActorInteraction_Retrieve:
        if (S::mf_DissolveDeath(self) <= 0.0f) return 0;
        Disarms(soldier);
        Enemy_fn_StartSpecial84(soldier);
        return 1;
    case C_ActorInteraction_Retrieve_Request: return RetrieveRequest(soldier, creator);
    case C_ActorInteraction_Retrieve_Cancel:
        // The ground bit is looked at first, so a soldier with both bits ends as on the ground.
        // With the bit set the answer is 1 even when no dissolve is running and nothing is done.
        if (flags & kGroundRetrieve) {
            if (S::mf_DissolveDeath(self) > 0.0f) EndsGroundRetrieve(soldier);
            return 1;
        }
        if (!(flags & kStandingRetrieve)) return 0;
        EndsStandingRetrieve(soldier);
        return 1;
    case C_ActorInteraction_Frozen_Status: return S::mi_SlowCount(self) >= 1 ? S::mi_Slowed(self) : 0;
    case C_ActorInteraction_RetrieveStanding: return RetrieveStanding(soldier, value, creator);
    case C_ActorInteraction_RetrieveStanding_Cancel:
        // Here the standing bit comes first, the reverse of the ground cancel.
        if (flags & kStandingRetrieve) {
            EndsStandingRetrieve(soldier);
            return 1;
        }
        if (!(flags & kGroundRetrieve)) {
            // With no retrieve under way the cancel can still meet a guard: it turns to the object
            // and blocks, but the answer stays 0.
            if (StandsGuard(soldier)) {
                VellEnemy_fn_UpdateTargetVectors(soldier, AIModel_ResolveRef(value));
                Blocks(soldier);
            }
            return 0;
        }
        if (S::mf_DissolveDeath(self) <= 0.0f) return 0;
        EndsGroundRetrieve(soldier);
        return 1;
    case C_ActorInteraction_Interrupt: {
        const int32_t result = InteractionAsk(Enemy_fn_TryInterrupt, soldier);
        if (result == 1) MakeRoomAwayFrom(value);
        return result;
    }
    case C_ActorInteraction_RetrieveStanding_Done:
        if (!(flags & kStandingRetrieve) || StandsGuard(soldier)) return 0;
        // The frame is set here whatever mi_BoneEffect holds, while the ground Done asks for that
        // word first.
        FrameOnHeldObject(false);
        Disarms(soldier);
        Enemy_fn_ClearCombatFlags48000(soldier);
        return 1;
    case C_ActorInteraction_Retrieve_Done:
        if (S::mf_DissolveDeath(self) <= 0.0f) return 0;
        if (S::mi_BoneEffect(self)) FrameOnHeldObject(true);
        CombatActor::VellEnemy_fn_ResetWeaponFlags(soldier);
        Enemy_fn_ClearCombatFlag40000(soldier);
        return 1;
    case C_ActorInteraction_Retrieve_End: return RetrieveEnd(soldier);
    default: return 0;
    }
}

} // namespace

void VellMan_fn_Interaction(OBJ_tdst_GameObject *soldier, int32_t *out, uint32_t value, int32_t type) {
    // The scope makes the soldier the running context that Self() reads, so it has to come before
    // the first Self() and last until Perform returns.
    S::Procedure scope(soldier);
    g_interactionRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (S::mi_Busy(self)) {
        AIModel_Trace("AI Error: The object is NOT yet ready to interact with");
        return;
    }
    const uint32_t creatorRef = S::mo_Spawner(self);
    if (!creatorRef) {
        AIModel_Trace("VellMan");
        AIModel_Trace("AI Error: Interaction with an actor without creator");
    }
    OBJ_tdst_GameObject *creator = AIModel_ResolveRef(creatorRef);
    // A creator that no longer resolves and a combat mode base of 64 both end it here, with 0 in
    // out and nothing changed on the soldier.
    if (!creator || S::mi_CombatModeBase(self) == kOutOfFight) return;

    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self));
    int32_t creatorState = 0;
    fni_GetActorState(creator, &creatorState);
    if (creatorState == 0 && target && target == AI_EvalFunc_AIGlobalGet_C(0)) Enemy_fn_SetStateWord(creator, 1);
    // Strafing and the sight flag are dropped for an interaction that gets this far, even if
    // Perform then refuses it.
    S::mi_Strafing(self) = 0;
    Enemy_fn_ClearSightFlag(soldier);
    if (target) {
        if (OBJ_tdst_GameObject *combat = g_interactionRefs.Object(kInteractionKeyCombat))
            VellEnemy_fn_StampAttackTime(combat, S::mo_Target(self));
    } else {
        // A soldier without a target is given a kind-3 order about the passed object. It is posted
        // and stored before Perform, so the reaction runs with the order already in place.
        AI_tdst_Message order{};
        CombatOrder_fn_BuildKind3(soldier, &order, value);
        CombatActor::fn_PostCombatOrder(soldier, &order);
        CombatActor::fn_UpdateTargetMessage(soldier, 0, 1);
        CombatActor::fn_StoreTargetMessage(soldier);
    }
    *out = Perform(soldier, value, type, creator);
}
