// The enemy state procedures. The action history is three counters, one
// per kind of the last action; each kind clears its own counter and raises
// the other two.
#include "logic/combat/EnemyState.h"

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyModifier.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/Slots.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kEngagedMode = 2, kKnockedDown = 2, kKnockBlend = 5, kKnockModifierAction = 2;
constexpr int32_t kBoostCell = 0x20, kBoostPair = 0x18;
// Track 3 is left out because the behaviour switch runs its action tracks there.
constexpr int32_t kTracksCleared[] = {1, 2, 4};
constexpr int32_t kHistoryKinds = 3;

} // namespace

void Enemy_fn_ResetAttackState(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    // The mode's own attack word is touched in mode 2 only; the phase is cleared in every mode.
    if (S::mi_Mode(Self()) == kEngagedMode) S::mi_Mode2Attack(Self()) = 0;
    S::mi_AttackPhase(Self()) = 0;
}

void Enemy_fn_KnockDown(OBJ_tdst_GameObject *actor, int32_t flag) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    // Read once, so the wound time and the start time are equal.
    const float now = AI_EvalFunc_TIMEGet_C();
    S::mf_WoundTime(self) = now;
    S::mf_Action88Start(self) = now;
    S::mi_Scripted(self) = kKnockedDown;
    if (S::mi_Crumbling(self))
        Enemy_StartEffectModifier(AIModel_ResolveRef(S::mo_Pelvis(self)), kKnockModifierAction);
    if (!flag) Enemy_fn_SetBlendKind(actor, kKnockBlend);
}

void Enemy_fn_PrepareFall(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    const float now = AI_EvalFunc_TIMEGet_C();
    // Acts only while the delay is still running. With now 10, start 9.5 and delay 2, the start
    // becomes 8, so exactly the delay has elapsed; a fall already past its delay keeps its start.
    if (S::mi_FallPending(self) && now - S::mf_FallStart(self) < S::mf_FallDelay(self))
        S::mf_FallStart(self) = now - S::mf_FallDelay(self);
}

void Enemy_fn_ClearBehaviourTracks(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    for (int32_t track : kTracksCleared) AI_EvalFunc_AITrackClear_C(track);
}

void Enemy_fn_bIsSpeedBoosted(OBJ_tdst_GameObject *actor, int32_t *out) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    // Bit 0x20 is enough alone, but 0x10 and 0x08 count only together: 0x18 boosts, 0x08 does not.
    const int32_t own = S::mi_StrafeFlagsA(self);
    *out = S::mi_StrafeFlagsB(self) || S::mi_LeftCell(self) || (own & kBoostCell) ||
           (own & kBoostPair) == kBoostPair || S::mi_RightCell(self) || S::mi_CellBehind(self);
}

void fn_UpdateActionHistory(OBJ_tdst_GameObject *actor, int32_t kind) {
    S::Procedure scope(actor);
    // Without this an unknown kind would raise all three counters and clear none.
    if (kind < 0 || kind >= kHistoryKinds) return;
    for (int32_t i = 0; i < kHistoryKinds; ++i) {
        int32_t &counter = S::ai_ActionHistory(Self(), i);
        // With counters 3, 1, 4 and kind 2 the result is 4, 2, 0.
        counter = i == kind ? 0 : counter + 1;
    }
}

void fn_ComboDelay(OBJ_tdst_GameObject *actor, float *out, int32_t action) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    // The list holds base numbers, so the offset of the alternate stance is taken off before the
    // search.
    const int32_t wanted = S::mi_AltStance(self) && action >= CombatActor::C_AltStanceOffset
                               ? action - CombatActor::C_AltStanceOffset
                               : action;
    *out = 0.0f;
    // The first match decides; when none is found the 0 written above stands.
    for (int32_t i = 0; i < CombatActor::C_ListedActions; ++i)
        if (S::ai_ListedActions(self, i) == wanted) {
            *out = S::af_ComboDelay(self, i);
            return;
        }
}
