// The combat manager's fighters and targets, the remaining count, the hits
// per target, the stamps and the small accessors.
#include "logic/combat/CombatMgr.h"

#include <cmath>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AImaths.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/companion/Talise.h"
#include "logic/hero/VantorCombat.h"
#include "logic/shared/AIModel.h"

namespace {

using namespace CombatMgrWords;

constexpr int32_t kFighterType = 1, kTargetType = 2;
constexpr int32_t kMostRemaining = 999, kTargetRemoved = 557, kEventId = 2;
constexpr int32_t kSpecialBits = 0x18, kSpecialCell = 16, kTokens = 4;
// Squared like the distance it is compared with in CombatMgr_fn_StampEngagementIfNear.
constexpr float kEngageRangeSq = 10.0f * 10.0f;

// Returns a reference, so the same helper serves for comparing, filling and clearing an entry. It
// works on Self(), so a Procedure scope must be open when it is called.
uint32_t &TargetEntry(int32_t i) { return SlotsCombatMgr::mt_ActorList5(Self(), i); }
uint32_t &FighterEntry(int32_t i) { return SlotsCombatMgr::mt_Actors(Self(), i); }

// The entry of the list holding the actor (resolved and compared with the entries as stored), or -1.
template <typename Entry> int32_t Find(Entry entry, int32_t count, uint32_t actor) {
    // Entries are stored in the form AIModel_Ref gives, so the wanted actor is brought to that
    // form first.
    const uint32_t wanted = AIModel_Ref(AIModel_ResolveRef(actor));
    // An empty entry is 0 too. Without this return, an actor that does not resolve would match the
    // first free entry and pass for present.
    if (wanted == 0) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (entry(i) == wanted) return i;
    return -1;
}

// Stores the actor in the first empty entry unless present; false when the list is full.
template <typename Entry> bool CombatMgrAdd(Entry entry, int32_t count, uint32_t actor, bool *stored) {
    *stored = false;
    // The whole list is searched before a free entry is taken, because removals leave holes. In
    // {A, 0, B}, adding B finds it behind the hole and returns true with stored still false, while
    // adding C fills entry 1 and sets stored.
    if (Find(entry, count, actor) >= 0) return true;
    for (int32_t i = 0; i < count; ++i)
        if (entry(i) == 0) {
            entry(i) = actor;
            *stored = true;
            return true;
        }
    return false;
}

} // namespace

// The result is 1 when the actor is in the list afterwards, whether it is new or was there before,
// and 0 when the list is full. An unknown kind is traced and also gives 1.
void CombatMgr_fn_bAddActor(OBJ_tdst_GameObject *manager, int32_t *out, int32_t kind, OBJ_tdst_GameObject *actor) {
    *out = 0;
    if (!manager) return; // a level without a combat manager
    SlotsCombatMgr::Procedure scope(manager);
    const uint32_t ref = AIModel_Ref(actor);
    bool stored = false;
    switch (kind) {
    case kTargetType:
        *out = CombatMgrAdd(TargetEntry, kTargetEntries, ref, &stored);
        // The layout is told only about a newly stored target, so adding the same one twice does
        // not enter it there twice.
        if (stored) {
            int32_t index = -1;
            MatrixLayout_fn_AddTarget(manager, ref, &index);
        }
        break;
    case kFighterType: *out = CombatMgrAdd(FighterEntry, kFighters, ref, &stored); break;
    default:
        AIModel_Trace("Unknown type of actor");
        *out = 1;
    }
}

// Finds the nearest active fighter in the way of a push and gives its reference, or 0. The angle
// is the full width of the cone, half to each side of the push. The limits low and high are
// absolute heights, compared directly with the fighter's z.
void VellEnemy_fn_FindBlocker(OBJ_tdst_GameObject *manager, uint32_t *out, int32_t, uint32_t actor,
                              const MATH_tdst_Vector *position, const MATH_tdst_Vector *push, float angle, float low,
                              float high, int32_t) {
    *out = 0;
    if (!manager) return;
    SlotsCombatMgr::Procedure scope(manager);
    const MATH_tdst_Vector way{push->x, push->y, 0.0f};
    // Starts as the length of the push and shrinks to the best distance so far, so one comparison
    // covers both reach and nearness. A push of (3, 4) starts at 5: a fighter at 6 is skipped, one
    // at 4 is taken, and a later one at 4.5 is skipped.
    float nearest = std::hypot(way.x, way.y);
    // A purely vertical push has no direction on the ground, so nothing can block it.
    if (nearest <= 0.0f) return;
    OBJ_tdst_GameObject *own = AIModel_ResolveRef(actor);
    for (int32_t i = 0; i < kFighters; ++i) {
        OBJ_tdst_GameObject *other = AIModel_ResolveRef(FighterEntry(i));
        if (!Active(other) || other == own) continue;
        const MATH_tdst_Vector p = PositionOf(other);
        if (p.z < low || p.z > high) continue;
        const MATH_tdst_Vector offset{p.x - position->x, p.y - position->y, 0.0f};
        const float d = std::hypot(offset.x, offset.y);
        // A fighter exactly at the position has no direction to measure, so it is accepted without
        // the angle test. At equal distance the later fighter replaces the earlier one.
        if (d > nearest || (d > 0.0f && AI_EvalFunc_MATHVecAngleAbs_C(&way, &offset) > 0.5f * angle)) continue;
        nearest = d;
        *out = FighterEntry(i);
    }
}

void CombatMgr_fn_RemoveActor(OBJ_tdst_GameObject *manager, int32_t type, uint32_t actor) {
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(actor);
    // The hero and the companion drop the object first, whatever the type and even if no list
    // turns out to hold it.
    if (OBJ_tdst_GameObject *hero = Hero()) Vantor_fn_ForgetTarget(hero, object);
    if (OBJ_tdst_GameObject *companion = AIModel_ResolveRef(2)) Talise_fn_ForgetTarget(companion, object);
    // Any other type touches neither list and only resets the wave selection.
    if (type != kTargetType && type != kFighterType) {
        CombatMgr_fn_ResetSelection(manager);
        return;
    }
    const bool target = type == kTargetType;
    const int32_t at = target ? Find(TargetEntry, kTargetEntries, actor) : Find(FighterEntry, kFighters, actor);
    if (at < 0) {
        AIModel_Trace("The actor was not found inside the available actor");
        return;
    }
    if (target) {
        // A target sits in two tables. This call notifies its attackers and clears mt_Targets, and
        // the line after the trace frees the entry that CombatMgr_fn_bAddActor filled.
        CombatMgr_fn_RemoveTarget(manager, actor);
        AIModel_Trace("REMOVING");
        TargetEntry(at) = 0;
    } else {
        FighterEntry(at) = 0;
    }
    CombatMgr_fn_ResetSelection(manager);
}

// Clears only the mt_Targets entry. The actor's entry in the target list is left to
// CombatMgr_fn_RemoveActor.
void CombatMgr_fn_RemoveTarget(OBJ_tdst_GameObject *manager, uint32_t actor) {
    SlotsCombatMgr::Procedure scope(manager);
    if (!AIModel_ResolveRef(actor)) {
        AIModel_Trace("AI Error: Invalid Actor to search for");
        return;
    }
    const int32_t index = TargetIndex(actor);
    if (index < 0) return;
    AI_tdst_Message message{};
    message.i_Id = kEventId;
    message.i_Int1 = kTargetRemoved;
    message.st_Second.ul_Word = actor;
    // Sent before the entry is zeroed, so the attackers are told while the index still belongs to
    // this target.
    CombatMgr_fn_SendToAttackers(manager, index, &message);
    SlotsCombatMgr::mt_Targets(Self(), index) = 0;
}

void CombatMgr_fn_ResetSelection(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    SlotsCombatMgr::mi_WaveSlot(Self()) = -1;
    SlotsCombatMgr::mi_WaveLaunched(Self()) = 0;
    SlotsCombatMgr::mi_WaveState(Self()) = 0;
}

void CombatMgr_fn_AddRemaining(OBJ_tdst_GameObject *manager, int32_t n) {
    SlotsCombatMgr::Procedure scope(manager);
    int32_t &remaining = SlotsCombatMgr::mi_Remaining(Self());
    remaining += n;
    // The limit is only reported, not enforced: 998 plus 3 is traced and stays 1001.
    if (remaining > kMostRemaining) AIModel_Trace("AI Error: Too much actor. Call is Probably looping");
    // The new count is followed by a refresh of the grid mark of each occupied target; empty
    // entries are skipped.
    for (int32_t i = 0; i < kTargets; ++i)
        if (SlotsCombatMgr::mt_Targets(Self(), i)) CombatMgr_fn_UpdateTargetGridMark(manager, i);
}

void CombatMgr_fn_SubRemaining(OBJ_tdst_GameObject *manager, int32_t n) {
    SlotsCombatMgr::Procedure scope(manager);
    int32_t &remaining = SlotsCombatMgr::mi_Remaining(Self());
    remaining -= n;
    if (remaining < 0) AIModel_Trace("AI Error: Too many to remove. Count mismatch");
    // Only reaching exactly 0 asks for the forced update. From 2, removing 2 sets it; from 1,
    // removing 2 is traced, leaves -1 and does not.
    if (remaining == 0) SlotsCombatMgr::mi_ForceUpdate(Self()) = 1;
}

void CombatMgr_fn_GetRemaining(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mi_Remaining(Self());
}

void CombatMgr_fn_RegisterHit(OBJ_tdst_GameObject *manager, uint32_t target) {
    SlotsCombatMgr::Procedure scope(manager);
    const int32_t index = TargetIndex(target);
    if (index < 0) return;
    // The clock is read once, so the first hit gets identical first and last times.
    const float now = AI_EvalFunc_TIMEGet_C();
    ++SlotsCombatMgr::mt_HitCount(Self(), index);
    SlotsCombatMgr::mf_LastHitTime(Self()) = now;
    // A time of 0 means no hit yet, so only the first hit since CombatMgr_fn_ResetHits is stamped.
    // Counts are kept per target, but both times are shared by all targets.
    if (SlotsCombatMgr::mf_FirstHitTime(Self()) == 0.0f) SlotsCombatMgr::mf_FirstHitTime(Self()) = now;
}

void CombatManager_fn_CountAttacker(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *actor) {
    if (actor) CombatMgr_fn_RegisterHit(manager, AIModel_Ref(actor));
}

// Needs the frame counter at 0 and the flag clear, so with CombatMgr_fn_AdvanceFrame turning the
// counter this can hold on one step in eight at most.
void CombatActor_fn_bIsAvailable(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mi_FrameFlag(Self()) == 0 && SlotsCombatMgr::mi_FrameOf8(Self()) == 0;
}

// The index is tested before the count is read, and an unknown target can still give 1 through
// mi_ActorReport.
void CombatMgr_fn_bWasTargetHit(OBJ_tdst_GameObject *manager, uint32_t target, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    const int32_t index = TargetIndex(target);
    *out = (index >= 0 && SlotsCombatMgr::mt_HitCount(Self(), index) >= 1) || SlotsCombatMgr::mi_ActorReport(Self()) != 0;
}

// Zeroing the first hit time lets the next hit stamp it anew. The last hit time keeps its old
// value.
void CombatMgr_fn_ResetHits(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    SlotsCombatMgr::mt_HitCount(Self(), 0) = 0;
    SlotsCombatMgr::mt_HitCount(Self(), 1) = 0;
    SlotsCombatMgr::mf_FirstHitTime(Self()) = 0.0f;
}

void CombatMgr_fn_StampHeroTargeted(OBJ_tdst_GameObject *manager, uint32_t target) {
    SlotsCombatMgr::Procedure scope(manager);
    OBJ_tdst_GameObject *hero = Hero();
    // The null test on the hero matters: without it, a missing hero and a target that does not
    // resolve would compare equal and set the stamp.
    if (hero && AIModel_ResolveRef(target) == hero) SlotsCombatMgr::mf_EventStampB(Self()) = AI_EvalFunc_TIMEGet_C();
}

void CombatMgr_fn_StampTargetAttacked(OBJ_tdst_GameObject *manager, uint32_t target) {
    SlotsCombatMgr::Procedure scope(manager);
    const int32_t index = TargetIndex(target);
    if (index >= 0) SlotsCombatMgr::mt_LastAttacked(Self(), index) = AI_EvalFunc_TIMEGet_C();
}

void CombatMgr_fn_StampEngagementIfNear(OBJ_tdst_GameObject *manager, uint32_t target,
                                        const MATH_tdst_Vector *point) {
    SlotsCombatMgr::Procedure scope(manager);
    const int32_t index = TargetIndex(target);
    if (index < 0) return;
    const MATH_tdst_Vector p = PositionOf(AIModel_ResolveRef(target));
    const float dx = p.x - point->x, dy = p.y - point->y, dz = p.z - point->z;
    // The limit is inclusive: an offset of (6, 8, 0) gives exactly 100 and still stamps.
    if (dx * dx + dy * dy + dz * dz <= kEngageRangeSq) SlotsCombatMgr::mt_EngageTime(Self(), index) = AI_EvalFunc_TIMEGet_C();
}

// Looks through the target's slots for the one the fighter occupies and changes that one alone.
// Nothing happens if the fighter holds no slot there.
void CombatMgr_fn_SetSlotAttackState(OBJ_tdst_GameObject *manager, uint32_t target, uint32_t actor, int32_t value) {
    SlotsCombatMgr::Procedure scope(manager);
    const int32_t index = TargetIndex(target);
    OBJ_tdst_GameObject *fighter = AIModel_ResolveRef(actor);
    if (index < 0 || !fighter) return;
    for (int32_t slot = 0; slot < BuiltSlots(index); ++slot) {
        if (Occupant(index, slot) != AIModel_Ref(fighter)) continue;
        SlotsCombatMgr::mt_SlotFlag(Self(), slot, 0, index) = value;
        // Clearing the state also clears its time, so 0 stands for no attack under way. Setting a
        // nonzero state again restarts the time.
        SlotsCombatMgr::mt_SlotFlagTime(Self(), slot, 0, index) = value ? AI_EvalFunc_TIMEGet_C() : 0.0f;
        return;
    }
}

// An unknown target gives 0, which CombatMgr_fn_bIsTargetCellSpecial then reports as not special.
void CombatMgr_fn_GetTargetCell(OBJ_tdst_GameObject *manager, uint32_t target, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    const int32_t index = TargetIndex(target);
    *out = index < 0 ? 0 : SlotsCombatMgr::mi_TargetCellValue(Self(), index);
}

void CombatMgr_fn_bIsTargetCellSpecial(OBJ_tdst_GameObject *manager, uint32_t target, int32_t *out) {
    int32_t cell = 0;
    // Special means that both bits of 0x18 are set, or that the cell is exactly 16: 24 and 25
    // pass, 16 passes, but 17 and 8 do not.
    CombatMgr_fn_GetTargetCell(manager, target, &cell);
    *out = (cell & kSpecialBits) == kSpecialBits || cell == kSpecialCell;
}

void CombatMgr_fn_SetStamp(OBJ_tdst_GameObject *manager, int32_t, int32_t selector, float value) {
    SlotsCombatMgr::Procedure scope(manager);
    // Bit 1 takes precedence, so a selector of 3 writes only mi_StampValue. A selector with
    // neither of the two low bits, such as 4, writes nothing and is traced.
    if (selector & 1)
        SlotsCombatMgr::mi_StampValue(Self()) = AIModel_FloatSwitch(value);
    else if (selector & 2)
        SlotsCombatMgr::mf_PausedStamp(Self()) = value;
    else
        AIModel_Trace("AI Error: Invalid stamp selector");
}

void CombatMgr_fn_GetVar450(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mi_Var450(Self());
}

void CombatMgr_fn_bIsMusicOn(OBJ_tdst_GameObject *manager, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = SlotsCombatMgr::mi_MusicOn(Self());
}

// Only leaves the request in the manager's word; mi_MusicOn is not changed here.
void CombatMgr_fn_RequestMusicEnd(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    SlotsCombatMgr::mi_MusicEndRequest(Self()) = 1;
}

void CombatMgr_fn_HoldCombatMusic(OBJ_tdst_GameObject *manager) {
    if (!manager) return; // the hero dies in levels without a combat manager too
    SlotsCombatMgr::Procedure scope(manager);
    SlotsCombatMgr::mi_MusicHeld(Self()) = 1;
}

// Each target has four tokens. A stamp of 0 is a free token, and a taken one holds the time it
// runs to: taken at 20 with a delay of 1.5, it holds 21.5.
void CombatMgr_fn_TakeAttackToken(OBJ_tdst_GameObject *manager, uint32_t target, float delay) {
    SlotsCombatMgr::Procedure scope(manager);
    const int32_t index = TargetIndex(target);
    if (index < 0) {
        AIModel_Trace("AI Error: Invalid target to take a token from");
        AIModel_Trace("AI Error: the target is not in the matrix layout");
        return;
    }
    for (int32_t token = 0; token < kTokens; ++token) {
        // A reference, so the assignment below writes the manager's own stamp. The loop stops
        // after the first free token; if all four are taken, no stamp changes.
        float &until = SlotsCombatMgr::mt_AttackStamps(Self(), index, token);
        if (until != 0.0f) continue;
        until = AI_EvalFunc_TIMEGet_C() + delay;
        break;
    }
    // Comes after the loop so that the new stamp is already in place, and it runs even when no
    // token was free.
    UpdateMayAttack(index, false);
}

void CombatMgr_fn_AdvanceFrame(OBJ_tdst_GameObject *manager) {
    SlotsCombatMgr::Procedure scope(manager);
    // Counts 0 to 7 and wraps, so 7 is followed by 0. The flag is cleared on every step, and the
    // pair is what CombatActor_fn_bIsAvailable reads.
    SlotsCombatMgr::mi_FrameOf8(Self()) = (SlotsCombatMgr::mi_FrameOf8(Self()) + 1) % 8;
    SlotsCombatMgr::mi_FrameFlag(Self()) = 0;
}
