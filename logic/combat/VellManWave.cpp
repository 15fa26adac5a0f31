// The soldier's part in a wave attack: whether it is ready and may join,
// its attack counter and attack flags, and the wave attack itself.
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/VellMan.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kRefused = 2, kBehaviourA = 13, kBehaviourB = 14;
constexpr float kNearest = 3.0f, kReach = 6.0f;
constexpr uint32_t kMainTrackKey = 0x320007c0;

enum { kWaveKeyCombat, kKeyMain };
RefCache<2> g_waveRefs({{{'(', AIModel_C_Key_CombatManager}, {'\'', kMainTrackKey}}});

// The combat manager holds no fight state and the time-factor change is not the hero's.
bool ManagerLetsGo() {
    OBJ_tdst_GameObject *combat = g_waveRefs.Object(kWaveKeyCombat);
    // With no combat manager to ask, nothing holds the soldier back and the answer is yes.
    if (!combat) return true;
    int32_t state = 0, owned = 0;
    CombatManager_fn_GetState(combat, &state);
    CombatManager_fn_bIsOwnerGlobalActor(combat, &owned);
    return state == 0 && owned == 0;
}

} // namespace

// The refusal mark is tested first and beats the scripted mode. Modes 1 and 2 weigh just the
// attack counter, which must be strictly above the threshold: with a threshold of 3, a counter of
// 3 answers 0 and 4 answers 1. Mode 0 leaves the counter out and needs the whole list of
// conditions at the end; another mode answers 0.
void VellMan_fn_bCanJoinWave(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    g_waveRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (S::mi_WaveRefused(self) == kRefused) return;
    const int32_t mode = S::mi_Scripted(self);
    if (mode == 1 || mode == 2) {
        *out = S::mi_WaveThreshold(self) < S::mi_AttackCounter(self);
        return;
    }
    if (mode != 0) return;
    // Both distance limits are inclusive. Track function 2 must be the main track's, so a soldier
    // whose track was switched elsewhere cannot join.
    const int32_t behaviour = S::mi_BehaviourNumber(self);
    *out = S::mi_BlendCount(self) == 0 && behaviour != kBehaviourA && behaviour != kBehaviourB && ManagerLetsGo() &&
           S::mf_Closeness(self) <= kNearest && S::mf_Reach(self) <= kReach &&
           self->apst_TrackFunction[2] == g_waveRefs.Function(kKeyMain);
}

// Reaching the threshold is enough here: a counter of 3 against a threshold of 3 answers 1.
void VellMan_fn_bIsWaveReady(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_AttackCounter(Self()) >= S::mi_WaveThreshold(Self());
}

// Called before VellMan_fn_WaveAttack, so that the later success test cannot read the result of an
// earlier attack.
void VellMan_fn_ClearAttackFlags(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_AttackLanded(Self()) = 0;
    S::mi_AttackParried(Self()) = 0;
    S::mi_Attacking(Self()) = 0;
}

void VellMan_fn_WaveAttack(OBJ_tdst_GameObject *soldier, int32_t order) {
    S::Procedure scope(soldier);
    int32_t word = -1;
    VellEnemy_fn_SelectCombo(soldier, &word, S::mi_RequestedAction(Self()), 0, order);
    // Returning here leaves mi_Attacking at the 0 the launch gave it, so the manager finds no
    // attack running and ends the wave.
    if (word == -1) {
        AIModel_Trace("AI Error: No combo for the wave attack");
        return;
    }
    int32_t changed = 0;
    fn_ChangeBehavior(soldier, &changed, word);
    // The word packs two values: 0x05000012 stores 5 here and sets action 0x12 below. The unsigned
    // shift keeps a top byte of 0x80 or more positive.
    S::mi_WaveComboByte(Self()) = int32_t(uint32_t(word) >> 24);
    CombatActor::fn_SetAction(soldier, word & 0xffff);
    VellEnemy_fn_SetSight(soldier, AIModel_ResolveRef(S::mo_Target(Self())), 1.0f, 0);
    S::mi_Attacking(Self()) = 1;
}

void VellMan_fn_bIsAttacking(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_Attacking(Self()) != 0;
}

// A parry cancels a landed hit, so both flags have to agree.
void VellMan_fn_bAttackSucceeded(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_AttackLanded(Self()) != 0 && S::mi_AttackParried(Self()) == 0;
}

void VellMan_fn_ResetAttackCounter(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_AttackCounter(Self()) = 0;
}

void VellMan_fn_ClearVar539(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_SightTurned(Self()) = 0;
}
