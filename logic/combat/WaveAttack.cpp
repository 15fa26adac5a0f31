// The wave attack's state machine. A frame that moves the state on runs the
// next state at once: the launch runs its first attack check, and the last
// soldier's success finishes the wave in the same frame.
#include "logic/combat/WaveAttack.h"

#include "ai/AIinterp.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/combat/VellMan.h"
#include "logic/shared/AIModel.h"

namespace {

using namespace CombatMgrWords;

enum { kWaveAttackIdle, kLaunch, kAttacking, kFinish };
constexpr int32_t kStrongOrder = 64, kOrder = 32;
constexpr int32_t kHeroStrongStateA = 220, kHeroStrongStateB = 230;

template <void (*Query)(OBJ_tdst_GameObject *, int32_t *)> bool WaveAttackAsk(OBJ_tdst_GameObject *soldier) {
    int32_t answer = 0;
    Query(soldier, &answer);
    return answer != 0;
}

OBJ_tdst_GameObject *SlotActor(int32_t hero, int32_t slot) { return AIModel_ResolveRef(Occupant(hero, slot)); }

// Compares the stored reference words without resolving them, so a blocked slot is recognised even
// if its marker leads to no object.
bool WaveAttackBlocking(int32_t hero, int32_t slot) { return Occupant(hero, slot) == SlotsCombatMgr::mo_BlockedSlotMarker(Self()); }

// An occupant that takes part: active and a soldier.
OBJ_tdst_GameObject *ActiveSoldier(int32_t hero, int32_t slot) {
    OBJ_tdst_GameObject *actor = SlotActor(hero, slot);
    return Active(actor) && IsSoldier(actor) ? actor : nullptr;
}

// Every slot holds an active soldier that can join now.
bool RingReady(int32_t hero, int32_t n) {
    // An empty, blocked or inactive slot spoils the result but the loop goes on, so an unsupported
    // object in a later slot is still reported. A soldier that refuses ends the search at once.
    bool allReady = true;
    for (int32_t slot = 0; slot < n; ++slot) {
        OBJ_tdst_GameObject *actor = SlotActor(hero, slot);
        if (!actor || WaveAttackBlocking(hero, slot) || !Active(actor)) {
            allReady = false;
            continue;
        }
        if (!IsSoldier(actor)) {
            AIModel_Trace("AI Error: object not supported in a wave Attack");
            return false;
        }
        if (!WaveAttackAsk<VellMan_fn_bCanJoinWave>(actor)) return false;
    }
    return allReady;
}

// Sends in the soldier after the current slot. A slot of -1 is first replaced by the wave
// starter's, so the starter itself attacks last: with 4 slots and a starter in slot 2, the order
// is 3, 0, 1, 2.
void Launch(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *hero, int32_t index, int32_t n) {
    int32_t &slot = SlotsCombatMgr::mi_WaveSlot(Self());
    if (slot == -1) CombatMgr_fn_FindWaveStarter(manager, &slot);
    // The double modulo keeps the slot in 0 to n - 1 for a negative value too: with n = 4, slot 3
    // gives 0, and -1, left when no starter was found, also gives 0.
    slot = ((slot + 1) % n + n) % n;
    int32_t state = 0;
    ActorModel_fn_Dispatch(manager, &state, AIModel_Ref(hero));
    const int32_t order = state == kHeroStrongStateA || state == kHeroStrongStateB ? kStrongOrder : kOrder;
    if (OBJ_tdst_GameObject *soldier = ActiveSoldier(index, slot)) {
        VellMan_fn_ClearAttackFlags(soldier);
        VellMan_fn_WaveAttack(soldier, order);
    } else {
        AIModel_Trace("NOT supported");
        AIModel_Trace("AI Error: Actor Type NOT supported");
    }
    // Counted even when no soldier could be sent; the attack check that follows then finds nobody
    // and ends the wave.
    ++SlotsCombatMgr::mi_WaveLaunched(Self());
}

} // namespace

// Blocked slots are passed over before their occupant is resolved. The result is -1 from the
// start, so a hero that is no known target also reads as no starter.
void CombatMgr_fn_FindWaveStarter(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = -1;
    const int32_t hero = TargetIndex(AIModel_Ref(Hero()));
    if (hero < 0) return;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (WaveAttackBlocking(hero, slot)) continue;
        OBJ_tdst_GameObject *soldier = ActiveSoldier(hero, slot);
        if (soldier && WaveAttackAsk<VellMan_fn_bIsWaveReady>(soldier)) {
            *out = slot;
            return;
        }
    }
}

void CombatMgr_fn_RunWaveAttack(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *hero = Hero();
    const int32_t index = TargetIndex(AIModel_Ref(hero));
    if (index < 0) return;
    const int32_t n = BuiltSlots(index);
    if (n < 1) {
        AIModel_Trace("AI Error: no slot built for the wave attack");
        return;
    }
    // The states are tested in order by separate ifs, so a change to a later state takes effect in
    // the same frame. Going back from attacking to launch does not: the next soldier is sent on
    // the next frame. The reference writes straight into the manager's state.
    int32_t &state = SlotsCombatMgr::mi_WaveState(Self());
    if (state == kWaveAttackIdle) {
        int32_t close = 0, starter = -1;
        CombatMgr_fn_iCountAttackersNear(manager, &close, AIModel_Ref(hero));
        // The number of attackers near has to reach the ring's capacity: with a capacity of 4, the
        // test 4 > 3 passes and 3 > 3 does not. The search for a starter is skipped until then.
        if (close > SlotsCombatMgr::mt_RingCapacity(Self(), 0) - 1) CombatMgr_fn_FindWaveStarter(manager, &starter);
        if (starter >= 0 && RingReady(index, n)) state = kLaunch;
    }
    if (state == kLaunch) {
        Launch(manager, hero, index, n);
        state = kAttacking;
    }
    if (state == kAttacking) {
        // Withdrawn on each frame of the attacking state, before the early return below.
        SlotsCombatMgr::mt_MayAttack(Self(), index) = 0;
        const int32_t slot = SlotsCombatMgr::mi_WaveSlot(Self());
        OBJ_tdst_GameObject *soldier = ActiveSoldier(index, slot);
        if (soldier && WaveAttackAsk<VellMan_fn_bIsAttacking>(soldier)) return;
        if (soldier && WaveAttackAsk<VellMan_fn_bAttackSucceeded>(soldier)) {
            // Success sends the next soldier until n have been launched. A miss, a parry or a
            // soldier that is gone takes the other branch and breaks the wave off without the
            // finish state.
            state = SlotsCombatMgr::mi_WaveLaunched(Self()) < n ? kLaunch : kFinish;
        } else {
            CombatMgr_fn_ExpireAttackTimers(manager);
            state = kWaveAttackIdle;
        }
    }
    if (state == kFinish) {
        int32_t &slot = SlotsCombatMgr::mi_WaveSlot(Self());
        slot = (slot + 1) % n;
        if (OBJ_tdst_GameObject *last = SlotActor(index, slot); Active(last)) VellMan_fn_ResetAttackCounter(last);
        CombatMgr_fn_ExpireAttackTimers(manager);
        state = kWaveAttackIdle;
    }
}
