// The double's behaviour machine: track 2 runs the reaction check, then the
// handler of the behaviour in word 25. A handler takes a new manager order
// (words 58..70) before a new self-message (words 4..16), so when both came
// in one frame the self-message waits a frame. What each behaviour does with
// each message is one table; the reaction check lowers its percentages at
// every cool-down, so a double reacts less and less as a fight goes on.
//
// The behaviours the hurt handling starts (6 knocked down, 9 hit, 10
// stunned) take only results posted under themselves (a result's second
// integer): a track posts its end every frame until the behaviour changes,
// and the last of those, read a frame later, would otherwise end the
// reaction at once (a stunned double would get up before a second fatal
// blow could find it stunned). The machine's own switches keep the usual
// order: a result waiting behind an order is taken by the next behaviour.
#include <algorithm>
#include <array>
#include <iterator>

#include "Morrak_BossLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaths.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"

namespace {

using B = SlotsMorrak_Boss;

constexpr int32_t kBhvOrder = 500000, kBhvStand = 2;
constexpr float kBhvCooldown = 2.0f, kBhvReactionRangeSq = 9.0f;

// The behaviours' tracks by id (0 none).
constexpr std::array<std::pair<int32_t, uint32_t>, 15> kBhvTracks{{{1, Morrak_Boss_C_AttackCloseKey},
                                                                 {3, Morrak_Boss_C_RecoilKey},
                                                                 {4, Morrak_Boss_C_BlockedKey},
                                                                 {5, Morrak_Boss_C_RiposteKey},
                                                                 {6, Morrak_Boss_C_CounterSpecialKey},
                                                                 {7, Morrak_Boss_C_DeathKey},
                                                                 {8, Morrak_Boss_C_CounterKey},
                                                                 {9, Morrak_Boss_C_HurtKey},
                                                                 {10, Morrak_Boss_C_StunnedKey},
                                                                 {11, Morrak_Boss_C_GuardTrackKey},
                                                                 {12, Morrak_Boss_C_StrafeKey},
                                                                 {13, Morrak_Boss_C_ApproachKey},
                                                                 {14, Morrak_Boss_C_NavToAttackKey},
                                                                 {16, Morrak_Boss_C_CircleKey},
                                                                 {18, Morrak_Boss_C_EndKey}}};

RefCache<15> g_bhvRefs([] {
    std::array<AIModel_tdst_Key, 15> keys{};
    for (size_t i = 0; i < kBhvTracks.size(); ++i) keys[i] = {'\'', kBhvTracks[i].second};
    return keys;
}());

// The next behaviour of a transition, or one of the rules that pick it.
enum : int32_t {
    kNextAfterAttack = -1,  // 12 with the hero at 220/230, else 18 with the hero weak, else 16
    kNextAfterBlocked = -2, // 16 within squared 9, else 11
    kNextAfterRiposte = -3, // word 52 cleared, then as kNextAfterSpecial
    kNextAfterSpecial = -4, // 12 with the hero at 220/230, else 13
    kNextNoPath = -5,       // the machine stops, the double stands
};

struct BhvTransition {
    int32_t behaviour, id, code, next;
};
constexpr BhvTransition kBhvTransitions[] = {
    {1, 10002, 100003, kNextAfterAttack}, {1, 10002, 100001, 13},  {1, 10006, 100005, 4},
    {3, 10002, 100003, 13},               {4, 10002, 100003, kNextAfterBlocked},
    {5, 10002, 100003, kNextAfterRiposte}, {6, 10002, 100003, kNextAfterSpecial}, {6, 10006, 100005, 4},
    {8, 10005, 100005, 3},                {8, 10002, 100003, 13},  {9, 10002, 100003, 13},
    {10, 10002, 100003, 13},              {11, 10002, 100001, 13}, {11, 10002, 100009, 14},
    {12, 10008, 100001, 16},              {12, 10002, 100003, 11}, {13, 10004, 100004, 14},
    {13, 10002, 100003, 1},               {14, 10001, 100001, 14}, {14, 10001, 100002, 14},
    {14, 10002, 100003, 13},              {14, 10000, 100000, kNextNoPath}, {16, 10007, 100006, 13},
    {16, 10007, 100007, 12},              {16, 10007, 100008, 12},
};
// Behaviours that take an attack order: 1 (attack close) within the squared range, else 13.
struct BhvOrderRange {
    int32_t behaviour;
    float rangeSq;
};
constexpr BhvOrderRange kBhvOrderRanges[] = {{11, 15.0f}, {12, 16.0f}, {16, 14.0f}};

float BhvDistanceSq(AI_tdst_Instance *self) {
    float d = 0.0f;
    Enemy_fn_DistanceSquared2D(nullptr, &d, &B::mv_Position(self), &B::mv_TargetPosition(self));
    return d;
}

bool BhvHeroInSpecial(AI_tdst_Instance *self) {
    const int32_t state = B::mi_HeroFightState(self);
    return state == 220 || state == 230;
}

int32_t BhvResolve(AI_tdst_Instance *self, int32_t next) {
    switch (next) {
    case kNextAfterAttack: return BhvHeroInSpecial(self) ? 12 : B::mi_HeroWeak(self) ? 18 : 16;
    case kNextAfterBlocked: return BhvDistanceSq(self) < 9.0f ? 16 : 11;
    case kNextAfterRiposte: B::mi_Answered(self) = 0; return BhvHeroInSpecial(self) ? 12 : 13;
    case kNextAfterSpecial: return BhvHeroInSpecial(self) ? 12 : 13;
    default: return next;
    }
}

void BhvHandle(OBJ_tdst_GameObject *boss, int32_t behaviour) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    if (B::mi_ManagerMessageNew(self)) {
        B::mi_ManagerMessageNew(self) = 0;
        if (B::mm_ManagerMessage(self).i_Id != kBhvOrder || B::mm_ManagerMessage(self).i_Int1 != kBhvOrder) return;
        for (const BhvOrderRange &range : kBhvOrderRanges)
            if (range.behaviour == behaviour) Morrak_Boss_fn_SwitchBehaviour(boss, BhvDistanceSq(self) < range.rangeSq ? 1 : 13);
        return;
    }
    if (!B::mi_SelfMessageNew(self)) return;
    B::mi_SelfMessageNew(self) = 0;
    const AI_tdst_Message &message = B::mm_SelfMessage(self);
    if (message.i_Int2 != behaviour && (behaviour == 6 || behaviour == 9 || behaviour == 10)) return;
    for (const BhvTransition &t : kBhvTransitions) {
        if (t.behaviour != behaviour || t.id != message.i_Id || t.code != message.i_Int1) continue;
        if (t.next == kNextNoPath) {
            AI_EvalFunc_AITrackClear_C(2);
            AI_EvalFunc_ACTActionSet_C(boss, kBhvStand);
            AIModel_Trace("Morrak_Boss : bhv_Nav_To_Attack_Close : Can't find path to destination.");
            return;
        }
        Morrak_Boss_fn_SwitchBehaviour(boss, BhvResolve(self, t.next));
        return;
    }
}

void BhvStartCooldown(AI_tdst_Instance *self) {
    B::mi_Reactions(self) += 1;
    B::mi_CooldownStart(self) = AIModel_FloatSwitch(AI_EvalFunc_TIMEGet_C());
}

void BhvLower(int32_t &percent, int32_t by) { percent = std::max(percent - by, 0); }

int32_t BhvDraw() { return AI_EvalFunc_MATHRandInt_C(0, 100); }

// A reaction kind is allowed while its count stays more than 2 below a tenth of its percentage.
bool BhvAllowed(int32_t count, int32_t percent, int32_t draw) { return count + 2 < percent / 10 && draw < percent; }

} // namespace

void Morrak_Boss_fn_SwitchBehaviour(OBJ_tdst_GameObject *boss, int32_t behaviour) {
    B::Procedure scope(boss);
    g_bhvRefs.Refresh();
    Morrak_Boss_fn_ResetActionPhase(boss);
    for (size_t i = 0; i < kBhvTracks.size(); ++i)
        if (kBhvTracks[i].first == behaviour) AI_EvalFunc_AITrackChange_C(3, g_bhvRefs.Function(int(i)));
    B::mi_Behaviour(Self()) = behaviour;
}

void Morrak_Boss_fn_CheckReaction(OBJ_tdst_GameObject *boss, int32_t *out) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (AI_EvalFunc_TIMEElapsed_C(float(B::mi_CooldownStart(self)), kBhvCooldown)) {
        B::mi_Reactions(self) = 0;
        B::mi_ReactionsOn(self) = 1;
    }
    if (B::mi_Reactions(self) || B::mi_ReactionBlock(self) || !B::mi_ReactionsOn(self) || !B::mi_HeroAttacks(self) ||
        !(BhvDistanceSq(self) < kBhvReactionRangeSq))
        return;
    const int32_t behaviour = B::mi_Behaviour(self);
    switch (B::mi_HeroAttackPhase(self)) {
    case 2:
    case 3:
        if (behaviour == 5) {
            Morrak_Boss_fn_SwitchBehaviour(boss, 11);
            return;
        }
        if (BhvAllowed(B::mi_Ripostes(self), B::mi_RipostePercent(self), BhvDraw())) {
            Morrak_Boss_fn_SwitchBehaviour(boss, 5);
            B::mi_Answered(self) = 1;
            B::mi_Ripostes(self) += 1;
            BhvLower(B::mi_RipostePercent(self), B::mi_RiposteDrop(self));
            *out = 1;
            return;
        }
        if (behaviour != 11) {
            Morrak_Boss_fn_SwitchBehaviour(boss, 11);
            BhvStartCooldown(self);
            BhvLower(B::mi_RipostePercent(self), B::mi_AttackCooldownDrop(self));
            B::mi_Ripostes(self) = 0;
        }
        return;
    case 4:
        if (behaviour != 6) {
            Morrak_Boss_fn_SwitchBehaviour(boss, 6);
            B::mi_Answered(self) = 1;
        }
        return;
    default: break;
    }
    if (behaviour == 6) {
        if (BhvAllowed(B::mi_SpecialDodges(self), B::mi_SpecialDodgePercent(self), BhvDraw())) {
            B::mi_DodgeRequested(self) = 1;
            B::mi_ReactionsOn(self) = 0;
            B::mi_SpecialDodges(self) += 1;
            *out = 1;
            return;
        }
        if (!BhvAllowed(B::mi_SpecialCounters(self), B::mi_SpecialCounterPercent(self), BhvDraw())) {
            BhvStartCooldown(self);
            BhvLower(B::mi_SpecialDodgePercent(self), B::mi_CooldownDrop(self));
            BhvLower(B::mi_SpecialCounterPercent(self), B::mi_CooldownDrop(self));
            B::mi_SpecialDodges(self) = 0;
            B::mi_SpecialCounters(self) = 0;
            return;
        }
        Morrak_Boss_fn_SwitchBehaviour(boss, 8);
        B::mi_SpecialCounters(self) += 1;
        B::mi_Answered(self) = 1;
        *out = 1;
        return;
    }
    if (behaviour == 8 || B::mi_DodgeRequested(self)) return;
    if (BhvAllowed(B::mi_Dodges(self), B::mi_DodgePercent(self), BhvDraw())) {
        B::mi_DodgeRequested(self) = 1;
        B::mi_ReactionsOn(self) = 0;
        B::mi_Dodges(self) += 1;
        *out = 1;
        return;
    }
    if (!BhvAllowed(B::mi_Counters(self), B::mi_CounterPercent(self), BhvDraw())) {
        BhvStartCooldown(self);
        BhvLower(B::mi_CounterPercent(self), B::mi_IdleCooldownDrop(self));
        BhvLower(B::mi_DodgePercent(self), B::mi_IdleCooldownDrop(self));
        B::mi_Counters(self) = 0;
        B::mi_Dodges(self) = 0;
        return;
    }
    Morrak_Boss_fn_SwitchBehaviour(boss, 8);
    B::mi_Counters(self) += 1;
    *out = 1;
}

void Morrak_Boss_bhv_Attack_Close(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 1); }
void Morrak_Boss_bhv_Recoil(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 3); }
void Morrak_Boss_bhv_Blocked(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 4); }
void Morrak_Boss_bhv_Riposte(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 5); }
void Morrak_Boss_bhv_Counter_Special(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 6); }
void Morrak_Boss_bhv_Counter(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 8); }
void Morrak_Boss_bhv_Hurt(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 9); }
void Morrak_Boss_bhv_Stunned(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 10); }
void Morrak_Boss_bhv_Guard(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 11); }
void Morrak_Boss_bhv_Strafe(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 12); }
void Morrak_Boss_bhv_Approach(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 13); }
void Morrak_Boss_bhv_Nav_To_Attack_Close(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 14); }
void Morrak_Boss_bhv_Circle(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 16); }
void Morrak_Boss_bhv_Idle(OBJ_tdst_GameObject *boss) { BhvHandle(boss, 18); }

int Morrak_Boss_BehaviourTrack() {
    using Handler = void (*)(OBJ_tdst_GameObject *);
    static constexpr std::pair<int32_t, Handler> kHandlers[] = {
        {1, Morrak_Boss_bhv_Attack_Close}, {3, Morrak_Boss_bhv_Recoil},   {4, Morrak_Boss_bhv_Blocked},
        {5, Morrak_Boss_bhv_Riposte},      {6, Morrak_Boss_bhv_Counter_Special}, {8, Morrak_Boss_bhv_Counter},
        {9, Morrak_Boss_bhv_Hurt},         {10, Morrak_Boss_bhv_Stunned}, {11, Morrak_Boss_bhv_Guard},
        {12, Morrak_Boss_bhv_Strafe},      {13, Morrak_Boss_bhv_Approach}, {14, Morrak_Boss_bhv_Nav_To_Attack_Close},
        {16, Morrak_Boss_bhv_Circle},      {18, Morrak_Boss_bhv_Idle}};
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    int32_t reacted = 0;
    Morrak_Boss_fn_CheckReaction(me, &reacted);
    if (reacted) return AIModel_C_TrackDone;
    const int32_t behaviour = B::mi_Behaviour(Self());
    if (behaviour == 0) {
        Morrak_Boss_fn_SwitchBehaviour(me, 13);
        return AIModel_C_TrackDone;
    }
    for (const auto &[id, handler] : kHandlers)
        if (id == behaviour) handler(me);
    return AIModel_C_TrackDone;
}
