// The combat manager's attacker slots of ring 0 around its two targets, the
// notifications to attackers and registered actors, the grid marks of
// targets and actors, and the slots' debug helpers.
#include "logic/combat/CombatMgrWords.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/shared/AIModel.h"

namespace {

using namespace CombatMgrWords;

constexpr int32_t kRings = 1;
constexpr float kNearSq = 4.0f * 4.0f;
// kSlotsLocked is a bit of a cell value, and kNoCell (32) is that same bit (0x20). A target off
// the grid therefore reads as locked, and UpdateTargetGridMark then clears no cell for it.
constexpr int32_t kSlotsLocked = 0x20, kNoCell = 32, kMark = 8, kNotifyId = 2;

bool TargetOk(int32_t target) { return target >= 0 && target < kTargets; }

} // namespace

void Vantor_fn_iFindTarget(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = TargetIndex(target);
}

// Walks the full five slots of both targets instead of the built count, so the actor is also found
// in a slot beyond the ring as built now.
void CombatMgr_fn_RemoveAttacker(OBJ_tdst_GameObject *manager, uint32_t actor) {
    SlotsCombatMgr::Procedure scope(manager);
    // With actor 0 every free slot matches and is cleared: the walk is the same.
    if (actor == 0) AIModel_Trace("Invalid Actor");
    OBJ_tdst_GameObject *leaving = AIModel_ResolveRef(actor);
    bool cleared = false;
    for (int32_t target = 0; target < kTargets; ++target)
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            // Objects are compared here, so any code that resolves to the leaving actor matches.
            if (AIModel_ResolveRef(Occupant(target, slot)) != leaving) continue;
            Occupant(target, slot) = 0;
            // The attack count, flag and flag time go with the occupant; the next actor in the
            // slot would otherwise inherit them.
            SlotsCombatMgr::mt_AttackCount(Self(), slot, 0, target) = 0;
            SlotsCombatMgr::mt_SlotFlag(Self(), slot, 0, target) = 0;
            SlotsCombatMgr::mt_SlotFlagTime(Self(), slot, 0, target) = 0.0f;
            cleared = true;
        }
    // Runs once after the walk, and not at all when no slot matched, so such a call leaves the
    // selection as it is.
    if (cleared) CombatMgr_fn_ResetSelection(manager);
}

// Counts the attackers within 4 units of the target, the limit included: offsets (2, 2, 2) give 12
// and count, (3, 3, 0) give 18 and do not. A target outside the layout gives 0.
void CombatMgr_fn_iCountAttackersNear(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = 0;
    const int32_t index = TargetIndex(target);
    if (index < 0) return;
    const MATH_tdst_Vector centre = PositionOf(AIModel_ResolveRef(SlotsCombatMgr::mt_Targets(Self(), index)));
    for (int32_t slot = 0; slot < BuiltSlots(index); ++slot) {
        const uint32_t stored = Occupant(index, slot);
        // The blocking marker fills a slot without being an attacker, so it is sorted out before
        // the code is resolved.
        if (stored == 0 || stored == SlotsCombatMgr::mo_BlockedSlotMarker(Self())) continue;
        OBJ_tdst_GameObject *attacker = AIModel_ResolveRef(stored);
        if (!attacker) continue;
        const MATH_tdst_Vector p = PositionOf(attacker);
        const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
        if (dx * dx + dy * dy + dz * dz <= kNearSq) ++*out;
    }
}

// A slot the asking actor already holds counts as free for it. With four built slots, two held by
// others, one by the actor and one empty, the result is 2.
void CombatMgr_fn_iCountSlotsFreeFor(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target, uint32_t actor) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = 0;
    const int32_t index = TargetIndex(target);
    if (index < 0) return;
    OBJ_tdst_GameObject *asking = AIModel_ResolveRef(actor);
    for (int32_t slot = 0; slot < BuiltSlots(index); ++slot) {
        OBJ_tdst_GameObject *holder = AIModel_ResolveRef(Occupant(index, slot));
        if (!holder || holder == asking) ++*out;
    }
}

void CombatMgr_fn_CountAttack(OBJ_tdst_GameObject *manager, uint32_t actor, uint32_t target) {
    SlotsCombatMgr::Procedure scope(manager);
    const int32_t index = TargetIndex(target);
    OBJ_tdst_GameObject *attacker = AIModel_ResolveRef(actor);
    if (index < 0 || !attacker) return;
    for (int32_t slot = 0; slot < kSlots; ++slot)
        if (Occupant(index, slot) == AIModel_Ref(attacker)) {
            ++SlotsCombatMgr::mt_AttackCount(Self(), slot, 0, index);
            return;
        }
}

void CombatMgr_fn_SendToAttackers(OBJ_tdst_GameObject *manager, int32_t target, const AI_tdst_Message *message) {
    SlotsCombatMgr::Procedure scope(manager);
    if (!TargetOk(target)) return;
    for (int32_t slot = 0; slot < BuiltSlots(target); ++slot)
        if (OBJ_tdst_GameObject *attacker = AIModel_ResolveRef(Occupant(target, slot))) {
            // MSGSend gets a writable message, so each attacker is sent its own copy and the
            // caller's stays unchanged.
            AI_tdst_Message copy = *message;
            AI_EvalFunc_MSGSend_C(attacker, &copy);
        }
}

// Sends the registered actors message 2 with code as the first integer and value as the second,
// the reverse of the parameter order. Kinds other than 1 are traced and dropped.
void CombatMgr_fn_NotifyActors(OBJ_tdst_GameObject *manager, int32_t value, int32_t kind, int32_t code) {
    SlotsCombatMgr::Procedure scope(manager);
    if (kind != 1) {
        AIModel_Trace("AI Error: Notification NOT supported");
        return;
    }
    for (int32_t i = 0; i < kFighters; ++i)
        if (OBJ_tdst_GameObject *actor = AIModel_ResolveRef(SlotsCombatMgr::mt_Actors(Self(), i)))
            AI_EvalFunc_MSGSendInts_C(actor, kNotifyId, code, value);
}

// Blocks (block not 0) or restores the cells under the registered soldiers. UpdateFight calls it
// both ways, around its work on the targets.
void CombatMgr_fn_SetActorGridMarks(OBJ_tdst_GameObject *manager, int32_t kind, int32_t block) {
    SlotsCombatMgr::Procedure scope(manager);
    if (kind != 1) return;
    for (int32_t i = 0; i < kFighters; ++i) {
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(SlotsCombatMgr::mt_Actors(Self(), i));
        if (!IsSoldier(actor)) continue;
        if (block)
            Enemy_fn_BlockGridCell(actor);
        else
            Enemy_fn_RestoreGridCell(actor);
    }
}

// Moves the target's mark to the cell it stands on. Two words carry the state between calls: the
// snapped position of the marked cell, with the zero vector for no mark, and the value last read
// from the target's cell. An inactive target keeps both as they are.
void CombatMgr_fn_UpdateTargetGridMark(OBJ_tdst_GameObject *manager, int32_t index) {
    SlotsCombatMgr::Procedure scope(manager);
    if (!TargetOk(index)) return;
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsCombatMgr::mt_Targets(Self(), index));
    if (!Active(target)) return;
    const MATH_tdst_Vector position = PositionOf(target);
    MATH_tdst_Vector &mark = SlotsCombatMgr::mt_TargetMarkPos(Self(), index);
    int32_t &value = SlotsCombatMgr::mi_TargetCellValue(Self(), index);
    const MATH_tdst_Vector none{};
    const bool marked = !AIModel_VecEqual(&mark, &none);
    if (AI_EvalFunc_GRIDCountGet_C() <= 0) {
        if (marked) {
            value = kNoCell;
            mark = none;
        }
        return;
    }
    if (!AI_EvalFunc_GRIDPosIsOnGrid_C(&position)) {
        if (marked) {
            if (!(value & kSlotsLocked)) AI_EvalFunc_GRIDCellSet_C(&mark, 0);
            value = kNoCell;
            mark = none;
        }
        return;
    }
    // The old value must be saved before the new cell is read, because it decides whether the old
    // cell is cleared. After a time off the grid it is 32, so the locked bit is set and no cell is
    // cleared at the zero position.
    const int32_t old = value;
    value = AI_EvalFunc_GRIDCellGet_C(&position);
    MATH_tdst_Vector snapped{};
    AI_EvalFunc_GRIDPosSnap_C(&position, &snapped);
    if (AIModel_VecEqual(&snapped, &mark)) return;
    if (!(old & kSlotsLocked)) AI_EvalFunc_GRIDCellSet_C(&mark, 0);
    if (!(value & kSlotsLocked)) AI_EvalFunc_GRIDCellSet_C(&snapped, kMark);
    mark = snapped;
}

void CombatMgr_fn_iGetSlotDebugId(OBJ_tdst_GameObject *manager, int32_t *out, int32_t target, int32_t slot,
                                  int32_t sub) {
    SlotsCombatMgr::Procedure scope(manager);
    int32_t targets = 0;
    for (int32_t i = 0; i < kTargets; ++i) targets += SlotsCombatMgr::mt_Targets(Self(), i) != 0;
    *out = target * targets + slot * SlotsCombatMgr::mt_RingCapacity(Self(), 0) + sub;
}

// Ring 0 is the one ring accepted; a bad target or ring shows nothing.
void CombatMgr_fn_DebugShowRing(OBJ_tdst_GameObject *manager, int32_t target, int32_t ring, int32_t mode) {
    SlotsCombatMgr::Procedure scope(manager);
    if (!TargetOk(target) || ring < 0 || ring >= kRings) return;
    for (int32_t slot = 0; slot < BuiltSlots(target, ring); ++slot)
        CombatMgr_fn_DebugShowSlot(manager, target, ring, slot, mode, 0);
}
