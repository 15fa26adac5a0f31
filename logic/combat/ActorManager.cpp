// The actor manager's lists, queries, hurt broadcast, repulsion and story flags.
#include "logic/combat/ActorManager.h"

#include <cmath>
#include <iterator>

#include "Actor_ManagerLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/VellManTime.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsActor_Manager;

// kTwoPi serves as a wide-open limit: as a cone angle it lets every heading through, and as a
// starting score any real angle beats it. kSixthPi is the largest bias a score can get.
constexpr float kTwoPi = 6.2831855f, kSixthPi = 0.523599f;
constexpr float kEyeHeight = 1.2f;
// The masks nest. 0x44 is bits 0x40 and 0x04, 0x46 adds the marked bit 0x02, and 0x1c6 adds 0x80
// and 0x100 to that. They are tested with a plain AND, so one matching bit is enough to refuse an
// actor.
constexpr uint32_t kAvoid = 0x44, kAvoidMarked = 0x46, kAvoidBusy = 0x1c6, kMarked = 0x02;
constexpr uint32_t kSoldierModel = 0x320007af, kHoverFlyerModel = 0x33000908;
constexpr int32_t kEnemies = 1;
constexpr int32_t kHistoryTypes = 3, kInactiveSlots = 10;
constexpr int32_t kHeldBackStage = 7;
// The cone range is a plain distance, the search limit a squared one: 1600 means 40 units.
constexpr float kCompanionConeRange = 3.0f, kCompanionSearchSq = 1600.0f;

// These values index the rows of g_actorManagerRefs, so the two must keep the same order.
enum { kKeyCombat, kKeyGlobalState, kKeySoldier, kKeyHoverFlyer };
RefCache<4> g_actorManagerRefs({{{'(', AIModel_C_Key_CombatManager},
                     {'(', AIModel_C_Key_GlobalState},
                     {'*', kSoldierModel},
                     {'*', kHoverFlyerModel}}});

OBJ_tdst_GameObject *Combat() {
    g_actorManagerRefs.Refresh();
    return g_actorManagerRefs.Object(kKeyCombat);
}

// False also when the object is null or the model reference has no value, so callers may pass a
// target they have not checked.
bool ActorManagerIsModel(OBJ_tdst_GameObject *object, int row) {
    g_actorManagerRefs.Refresh();
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_actorManagerRefs.Value(row));
    return model && object && AI_EvalFunc_AIModelIs_C(object, model);
}

bool ListOk(int32_t list) { return list >= 0 && list < Actor_Manager_C_Lists; }

// The stored count is clamped before it bounds a loop, so a bad value cannot index outside the
// row: -1 reads as 0 and 53 as 50. The stored value itself is not corrected.
int32_t ActiveCount(int32_t list) {
    const int32_t count = S::mi_ActiveCount(Self(), list);
    return count < 0 ? 0 : count > Actor_Manager_C_ActiveSlots ? Actor_Manager_C_ActiveSlots : count;
}

int32_t InactiveCount(int32_t list) {
    const int32_t count = S::mi_InactiveCount(Self(), list);
    return count < 0 ? 0 : count > kInactiveSlots ? kInactiveSlots : count;
}

// The occupied active slots of the list other than the asker, each resolved.
template <typename Visit> void ForEachActive(int32_t list, OBJ_tdst_GameObject *asker, Visit visit) {
    // The count is read again at each step. A visitor must not remove the actor it is given:
    // removal moves the last actor into this slot, and the loop would step past it.
    for (int32_t slot = 0; slot < ActiveCount(list); ++slot) {
        // A reference that no longer resolves is skipped but keeps its slot. A null asker leaves
        // nobody out.
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(S::mo_ActiveActors(Self(), slot, list));
        if (actor && actor != asker) visit(actor);
    }
}

// Without a combat manager the status stays 0, which passes every avoid mask, so the queries still
// answer by distance and angle.
uint32_t Status(OBJ_tdst_GameObject *actor) {
    int32_t status = 0;
    if (OBJ_tdst_GameObject *combat = Combat()) ActorModel_fn_Dispatch2(combat, &status, AIModel_Ref(actor));
    return uint32_t(status);
}

// Without a combat manager every life reads 0, which the companion's choice treats as not worth
// aiming at.
int32_t EnemyLife(OBJ_tdst_GameObject *actor) {
    int32_t life = 0;
    if (OBJ_tdst_GameObject *combat = Combat()) ActorModel_fn_GetEnemyLife(combat, &life, AIModel_Ref(actor));
    return life;
}

float LengthSq(const MATH_tdst_Vector &v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The horizontal, normalised direction from a to b.
MATH_tdst_Vector Heading(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b) {
    // The height difference is dropped, so an enemy on a ledge straight ahead counts as straight
    // ahead in the cone tests.
    MATH_tdst_Vector d = VectorOps::Sub(VectorOps::PositionOf(b), VectorOps::PositionOf(a));
    AI_EvalFunc_MATHVecHorizNormalize_C(&d);
    return d;
}

// The ray from 1.2 above the asker to 1.2 above the candidate meets the candidate first.
bool Sees(OBJ_tdst_GameObject *asker, OBJ_tdst_GameObject *candidate) {
    MATH_tdst_Vector from = VectorOps::PositionOf(asker), to = VectorOps::PositionOf(candidate);
    from.z += kEyeHeight;
    to.z += kEyeHeight;
    // The ray is given as a start and an offset, not as two end points. Whatever it meets before
    // the candidate hides it, another actor included.
    const MATH_tdst_Vector reach = VectorOps::Sub(to, from);
    return AI_EvalFunc_COLRayCast_C(asker, &from, &reach, -1, 0, 0, 1) == candidate;
}

// True means the caller must return at once; it has already set its answer to null. A bad list
// number gives the same trace as a null actor.
bool QueryRefused(int32_t list, OBJ_tdst_GameObject *actor) {
    if (actor && ListOk(list)) return false;
    AIModel_Trace("Cannot check for a NULL actor");
    return true;
}

// The nearest visible actor in the cone, as the companion's choice asks it too.
OBJ_tdst_GameObject *NearestInCone(int32_t list, OBJ_tdst_GameObject *actor, const MATH_tdst_Vector &direction,
                                   float maxAngle, float maxDistance) {
    OBJ_tdst_GameObject *best = nullptr;
    float bestDistance = 10000.0f;
    const MATH_tdst_Vector from = VectorOps::PositionOf(actor);
    ForEachActive(list, actor, [&](OBJ_tdst_GameObject *candidate) {
        const float d = std::sqrt(LengthSq(VectorOps::Sub(VectorOps::PositionOf(candidate), from)));
        // The cheap tests come first and the ray cast last, so a ray is only spent on a candidate
        // that would become the new best. Both limits are exclusive.
        if (d >= maxDistance || d >= bestDistance || (Status(candidate) & kAvoid)) return;
        MATH_tdst_Vector heading = Heading(actor, candidate);
        if (AI_EvalFunc_MATHVecAngleAbs_C(&direction, &heading) >= maxAngle || !Sees(actor, candidate)) return;
        best = candidate;
        bestDistance = d;
    });
    return best;
}

} // namespace

int Actor_Manager_InitTrack() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // An instance that does not fit the slot layout is left untouched, and its track is not
    // cleared either.
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_AIByteSet_C(manager, 30);
    AI_EvalFunc_OBJFlagsSetMask_C(manager, 0x4000, 0);
    // A zero reference is what marks a slot as free for Actor_Manager_AddActor.
    for (int32_t list = 0; list < Actor_Manager_C_Lists; ++list)
        for (int32_t slot = 0; slot < Actor_Manager_C_ActiveSlots; ++slot) S::mo_ActiveActors(self, slot, list) = 0;
    g_actorManagerRefs.Refresh();
    // A mismatch is only traced; the set-up carries on with the current object.
    if (manager != AIModel_ResolveRef(AIModel_ResolveKey('(', AIModel_C_Key_ActorManager)))
        AIModel_Trace("Actor_Manager->Init : not running on the Actor_Manager object");
    if (AI_tdst_Instance *state = AI_InstanceOf(g_actorManagerRefs.Object(kKeyGlobalState)))
        if (SlotsGlobalState::Fits(state)) SlotsGlobalState::mi_ActorManager(state) = 1;
    // Once only: run again, it would empty the rows under the counts, and the actors would be listed twice.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

void Actor_Manager_AddActor(OBJ_tdst_GameObject *manager, int32_t list, OBJ_tdst_GameObject *actor) {
    if (!manager) return;
    // While this scope lives, Self() is the manager's instance. ActiveCount, InactiveCount and
    // ForEachActive read Self(), so every procedure opens the scope before it calls them.
    S::Procedure scope(manager);
    if (!ListOk(list)) {
        AIModel_Trace("Type Out of Bound");
        return;
    }
    AI_tdst_Instance *self = Self();
    // Only this list is searched for duplicates, first its active row and then its inactive one.
    // The same actor can still be added under another list number.
    for (int32_t slot = 0; slot < ActiveCount(list); ++slot)
        if (AIModel_ResolveRef(S::mo_ActiveActors(self, slot, list)) == actor) {
            AIModel_Trace("The Actor is already in the Actor_Manager");
            return;
        }
    for (int32_t slot = 0; slot < InactiveCount(list); ++slot)
        if (AIModel_ResolveRef(S::mo_InactiveActors(self, slot, list)) == actor) {
            AIModel_Trace("The Actor is already in the Actor_Manager with the inactive actors");
            return;
        }
    // The search goes by the first zero slot, not by the count. In a packed row the two agree:
    // with three actors in slots 0 to 2 the new one takes slot 3 and the count becomes 4.
    for (int32_t slot = 0; slot < Actor_Manager_C_ActiveSlots; ++slot)
        if (S::mo_ActiveActors(self, slot, list) == 0) {
            S::mo_ActiveActors(self, slot, list) = AIModel_Ref(actor);
            ++S::mi_ActiveCount(self, list);
            return;
        }
    AIModel_Trace("The {Actor_Manager} is FULL. No more actor can be added");
}

void Actor_Manager_RemoveActor(OBJ_tdst_GameObject *manager, int32_t list, OBJ_tdst_GameObject *actor) {
    if (!manager) return;
    S::Procedure scope(manager);
    if (!ListOk(list)) {
        AIModel_Trace("Type Out of Bound");
        return;
    }
    AI_tdst_Instance *self = Self();
    // Removal moves the last occupied slot into the hole, so the row stays packed.
    auto remove = [&](uint32_t &(*slotOf)(const AI_tdst_Instance *, int32_t, int32_t), int32_t &count, int32_t bound) {
        for (int32_t slot = 0; slot < bound; ++slot) {
            if (AIModel_ResolveRef(slotOf(self, slot, list)) != actor) continue;
            // With five actors and the match in slot 1, slot 4 is copied into slot 1, slot 4 is
            // zeroed and the count becomes 4. The order of the row changes, so no slot number may
            // be kept across a removal.
            if (count > 1) slotOf(self, slot, list) = slotOf(self, bound - 1, list);
            slotOf(self, bound - 1, list) = 0;
            --count;
            return true;
        }
        return false;
    };
    // The inactive row is tried only when the active one had no match. An actor in neither is
    // ignored without a trace.
    if (!remove(S::mo_ActiveActors, S::mi_ActiveCount(self, list), ActiveCount(list)))
        remove(S::mo_InactiveActors, S::mi_InactiveCount(self, list), InactiveCount(list));
}

void Actor_Manager_fno_GetNearestActor(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, int32_t list,
                                       OBJ_tdst_GameObject *actor) {
    *out = nullptr;
    if (!manager) return;
    S::Procedure scope(manager);
    if (QueryRefused(list, actor)) return;
    float best = 9999999.0f;
    const MATH_tdst_Vector from = VectorOps::PositionOf(actor);
    ForEachActive(list, actor, [&](OBJ_tdst_GameObject *candidate) {
        // Only the enemy list is filtered by combat status; in the others every actor counts. This
        // query does no visibility test, so the answer may stand behind a wall.
        if (list == kEnemies && (Status(candidate) & kAvoid)) return;
        const float d = std::sqrt(LengthSq(VectorOps::Sub(VectorOps::PositionOf(candidate), from)));
        // The test is strict, so of two actors at equal distance the one in the lower slot wins.
        if (d >= best) return;
        best = d;
        *out = candidate;
    });
}

void Actor_Manager_fno_GetNearestActorInCone(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, int32_t list,
                                             OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *direction,
                                             float maxAngle, float maxDistance) {
    *out = nullptr;
    if (!manager) return;
    S::Procedure scope(manager);
    // After this check the direction is dereferenced without a null test, so the caller must pass
    // a real vector.
    if (QueryRefused(list, actor)) return;
    *out = NearestInCone(list, actor, *direction, maxAngle, maxDistance);
}

void Actor_Manager_fno_GetNearestVisibleActor(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, int32_t list,
                                              OBJ_tdst_GameObject *actor, float radius) {
    *out = nullptr;
    if (!manager) return;
    S::Procedure scope(manager);
    if (QueryRefused(list, actor)) return;
    // The first best distance bounds the search at 10 units, whatever the radius.
    float bestSq = 100.0f;
    // Starting from an avoid status rather than 0 lets the first accepted actor be a marked one,
    // because the test on bestStatus below then finds a bit set.
    uint32_t bestStatus = kAvoid;
    const MATH_tdst_Vector from = VectorOps::PositionOf(actor);
    ForEachActive(list, actor, [&](OBJ_tdst_GameObject *candidate) {
        const uint32_t status = Status(candidate);
        if (status & kAvoid) return;
        // Once an unmarked actor is held, bestStatus shares no bit with 0x46 and marked ones are
        // refused. An unmarked actor must still be nearer to replace a marked one: marked at 3
        // units and unmarked at 5 keeps the marked one.
        if (!(bestStatus & kAvoidMarked) && (status & kMarked)) return;
        const float sq = LengthSq(VectorOps::Sub(VectorOps::PositionOf(candidate), from));
        // Everything here is squared. A radius of 4 gives a limit of 16, while a radius of 20
        // gives 400 and the starting best of 100 decides.
        if (sq >= radius * radius || sq >= bestSq || !Sees(actor, candidate)) return;
        *out = candidate;
        bestStatus = status;
        bestSq = sq;
    });
}

void Actor_Manager_fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, int32_t list,
                                                  OBJ_tdst_GameObject *attacker, OBJ_tdst_GameObject *excluded,
                                                  const MATH_tdst_Vector *direction, float maxAngle, float maxDistance,
                                                  int32_t context) {
    *out = nullptr;
    if (!manager) return;
    S::Procedure scope(manager);
    if (QueryRefused(list, attacker) || context == 0) return;
    float bestScore = kTwoPi;
    // Starting at 0 means no marked actor is held yet, so the first unmarked candidate gets no
    // penalty.
    uint32_t bestStatus = 0;
    const float rangeSq = maxDistance * maxDistance;
    const MATH_tdst_Vector from = VectorOps::PositionOf(attacker);
    ForEachActive(list, attacker, [&](OBJ_tdst_GameObject *candidate) {
        if (excluded && candidate == excluded) return;
        const uint32_t status = Status(candidate);
        switch (context) {
        case 1:
        case 2:
        case 5:
            // These contexts refuse marked actors outright; contexts 3 and 6 let them in and weigh
            // them by the bias below.
            if (status & kAvoidMarked) return;
            break;
        case 3:
        case 6:
            if (status & kAvoid) return;
            break;
        case 4: {
            if (status & kAvoidBusy) return;
            int32_t kind = 0;
            if (OBJ_tdst_GameObject *combat = Combat()) ActorModel_fn_Dispatch5(combat, &kind, AIModel_Ref(candidate));
            // The kind stays 0 without a combat manager, so nobody is refused on that ground.
            if (kind == 2 || kind == 3) return;
            break;
        }
        default:
            AIModel_Trace("Actor Manager->fno_GetBestActorForMultiTarget() : Unknown MultiAttack Context");
            // This leaves only the visitor. With an unknown context the trace repeats for each
            // candidate and the answer stays null.
            return;
        }
        const float sq = LengthSq(VectorOps::Sub(VectorOps::PositionOf(candidate), from));
        // Range is measured with height included, while the angle below is horizontal only.
        if (sq >= rangeSq) return;
        MATH_tdst_Vector heading = Heading(attacker, candidate);
        float score = AI_EvalFunc_MATHVecAngleAbs_C(direction, &heading);
        if (context == 3 || context == 6) {
            // Near the edge of the range a marked actor gains up to pi/6, an unmarked one loses as much to a marked best.
            const float bias = sq / rangeSq * kSixthPi;
            // For a marked actor 0.4 rad off at 0.8 of the range, the bias is 0.64 * 0.5236 =
            // 0.335 and the score 0.065. The penalty on unmarked actors depends on the best so
            // far, so the slot order can affect the result.
            if (status & kMarked)
                score = std::fmax(0.0f, score - bias);
            else if (bestStatus & kMarked)
                score = std::fmin(kTwoPi, score + bias);
        }
        // The limit applies to the score after the bias, so far out a marked actor somewhat
        // outside the cone can still qualify: 0.7 rad less a bias of 0.5 passes a limit of 0.3.
        if (score >= maxAngle || score >= bestScore || !Sees(attacker, candidate)) return;
        *out = candidate;
        bestScore = score;
        bestStatus = status;
    });
}

void Actor_Manager_fno_GetCompanionTarget(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out) {
    *out = nullptr;
    if (!manager) return;
    S::Procedure scope(manager);
    // References 1 and 2 are the fixed ones for the hero and the companion.
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(1), *companion = AIModel_ResolveRef(2);
    OBJ_tdst_GameObject *combat = Combat();
    if (!hero || !companion || !combat) return;
    int32_t fighting = 0;
    CombatMgr_fn_iGetVar300(combat, &fighting);
    // The answers differ in meaning: null here means there is nothing to aim at, while the
    // companion itself, returned below, means it has no enemy to aim at for now.
    if (fighting == 0) return;
    AI_tdst_Instance *state = AI_InstanceOf(g_actorManagerRefs.Object(kKeyGlobalState));
    if (state && SlotsGlobalState::Fits(state) && SlotsGlobalState::mi_FightStage(state) == kHeldBackStage &&
        fighting == 1) {
        *out = companion;
        return;
    }
    int32_t combatState = 0;
    // Any state other than 0 gives the companion itself, before any enemy is looked at.
    CombatManager_fn_GetState(combat, &combatState);
    if (combatState != 0) {
        *out = companion;
        return;
    }
    bool seen = false;
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(companion, &sight);
    // With a limit of two pi the sight direction excludes nobody, so this is the nearest visible
    // enemy within 3 units all round. If it has life left it wins at once, even if it is the
    // hero's own target.
    if (OBJ_tdst_GameObject *close = NearestInCone(kEnemies, companion, sight, kTwoPi, kCompanionConeRange)) {
        if (EnemyLife(close) != 0) {
            *out = close;
            return;
        }
        // A close enemy without life is no target, but it counts as seen, which decides between
        // the companion and null at the end.
        seen = true;
    }
    // The enemy farthest in angle from the hero's side wins.
    AI_tdst_Instance *heroVars = AI_InstanceOf(hero);
    OBJ_tdst_GameObject *heroTarget =
        heroVars && SlotsVantor::Fits(heroVars) ? AIModel_ResolveRef(SlotsVantor::mo_CombatTarget(heroVars)) : nullptr;
    // The hero's target is normally left to the hero; only when it is of the hover flyer model may
    // the companion aim at it too.
    const bool anyTargetAllowed = ActorManagerIsModel(heroTarget, kKeyHoverFlyer);
    const MATH_tdst_Vector toHero = VectorOps::Sub(VectorOps::PositionOf(hero), VectorOps::PositionOf(companion));
    // Larger is better here, unlike in the other queries. With enemies at 30 and 150 degrees from
    // the hero's direction the second wins, and one at exactly 0 is never taken.
    float bestScore = 0.0f;
    ForEachActive(kEnemies, companion, [&](OBJ_tdst_GameObject *enemy) {
        const MATH_tdst_Vector toEnemy = VectorOps::Sub(VectorOps::PositionOf(enemy), VectorOps::PositionOf(companion));
        if (LengthSq(toEnemy) >= kCompanionSearchSq) return;
        const float score = AI_EvalFunc_MATHVecAngleAbs_C(&toHero, &toEnemy);
        // An enemy that does not beat the best angle is dropped before the ray cast, so it does
        // not set the seen flag either.
        if (score <= bestScore || !Sees(companion, enemy)) return;
        seen = true;
        // This test must follow the seen flag: an enemy without life, or the hero's own target, is
        // not chosen but still proves that an enemy is in view.
        if (EnemyLife(enemy) == 0 || (enemy == heroTarget && !anyTargetAllowed)) return;
        *out = enemy;
        bestScore = score;
    });
    // Enemies were seen but none could be chosen, so the companion is its own answer; with none
    // seen the answer stays null.
    if (!*out && seen) *out = companion;
}

void Actor_Manager_fn_HurtActorsTouching(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *source) {
    *out = 0;
    if (!manager) return;
    S::Procedure scope(manager);
    if (!source) return;
    // The null asker means the source is not left out if it is listed itself. An actor registered
    // in two lists gets the message once for each.
    for (int32_t list = 0; list < Actor_Manager_C_Lists; ++list)
        ForEachActive(list, nullptr, [&](OBJ_tdst_GameObject *actor) {
            if (!AI_EvalFunc_COLBVTest_C(source, actor)) return;
            // The message is zeroed and built afresh for each actor, so nothing carries over from
            // the one before.
            AI_tdst_Message message{};
            IO_HurtVolume_fn_BuildHurtMessage(source, &message, actor);
            AI_EvalFunc_MSGSend_C(actor, &message);
            ++*out;
        });
}

void fn_Repulse_At(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *excluded, const MATH_tdst_Vector *centre,
                   float radius, float time, float speed, float lowest, float highest) {
    if (!manager) return;
    S::Procedure scope(manager);
    ForEachActive(kEnemies, excluded, [&](OBJ_tdst_GameObject *actor) {
        MATH_tdst_Vector offset = VectorOps::Sub(VectorOps::PositionOf(actor), *centre);
        // The area is an upright cylinder, not a sphere: the height must lie strictly between
        // lowest and highest, relative to the centre, and the radius is tested on x and y alone.
        if (offset.z <= lowest || offset.z >= highest) return;
        if (offset.x * offset.x + offset.y * offset.y >= radius * radius) return;
        // The offset becomes the push direction here, so this has to come after the range tests,
        // which need its full length.
        AI_EvalFunc_MATHVecHorizNormalize_C(&offset);
        if (!ActorManagerIsModel(actor, kKeySoldier)) {
            AIModel_Trace("AI Error: {fn_Repulse_At} Unsupported Actor. ");
            // An enemy of another model is traced and passed over; the remaining ones are still
            // pushed.
            return;
        }
        VellEnemy_fn_Repulse(actor, &offset, time, speed);
    });
}

void EnemyBase_fn_SetFlagBit(OBJ_tdst_GameObject *manager, int32_t bit, int32_t set) {
    if (!manager) return;
    S::Procedure scope(manager);
    // The shift is done unsigned so that bit 31 is well defined. Bit numbers wrap: 33 gives the
    // same mask as 1, which is 2.
    const int32_t mask = int32_t(1u << (uint32_t(bit) & 31));
    int32_t &flags = S::mi_StoryFlags(Self());
    flags = set ? flags | mask : flags & ~mask;
}

// The answer is the masked bit, not 0 or 1: a set bit 5 gives 32 and a set bit 31 a negative
// number. Callers should compare it with 0.
void EnemyBase_fn_bTestFlagBit(OBJ_tdst_GameObject *manager, int32_t *out, int32_t bit) {
    *out = 0;
    if (!manager) return;
    S::Procedure scope(manager);
    *out = S::mi_StoryFlags(Self()) & int32_t(1u << (uint32_t(bit) & 31));
}

void Actor_Manager_fn_SaveFlags(OBJ_tdst_GameObject *manager) {
    if (!manager) return;
    S::Procedure scope(manager);
    const int32_t key = S::mi_OwnerKey(Self());
    // Without an owner key there is nothing to file the word under, so nothing is saved. Restoring
    // must use the same key and name as this call.
    if (key != IO_C_OwnerKeyNotSet) IO_SaveState(key, "", S::mi_StoryFlags(Self()));
}

void Actor_Manager_fn_RestoreFlags(OBJ_tdst_GameObject *manager) {
    if (!manager) return;
    S::Procedure scope(manager);
    const int32_t key = S::mi_OwnerKey(Self());
    if (key == IO_C_OwnerKeyNotSet) return;
    const IO_tdst_SavedState saved = IO_RestoreState(key, "");
    // When no integer was saved, the flags keep their present value instead of being reset to 0.
    if (saved.b_Integer) S::mi_StoryFlags(Self()) = saved.i_Integer;
}

void Enemy_fn_UpdateAttackHistory(OBJ_tdst_GameObject *manager, int32_t type, OBJ_tdst_GameObject *actor) {
    if (!manager) return;
    S::Procedure scope(manager);
    if (type < 0 || type >= kHistoryTypes) {
        AIModel_Trace("Type Out of Bound");
        return;
    }
    // Each type holds one reference, so the new actor replaces the one before.
    S::mo_AttackHistory(Self(), type) = AIModel_Ref(actor);
}

namespace {

// Each row pairs a track's key with the function that runs it. A new track needs a row here; the
// row count follows from std::size.
const AI_tdst_CompiledRow kActorManagerRows[] = {{Actor_Manager_C_MessageKey, Actor_Manager_MessageTrack},
                                     {Actor_Manager_C_WaitStartKey, Actor_Manager_WaitStartTrack},
                                     {Actor_Manager_C_InitKey, Actor_Manager_InitTrack},
                                     {Actor_Manager_C_SetUpKey, Actor_Manager_SetUpTrack},
                                     {Actor_Manager_C_WaitTestKey, Actor_Manager_WaitTestTrack},
                                     {Actor_Manager_C_RemovalKey, Actor_Manager_RemovalCallback}};
// The instance size in words comes from the slot layout, the same one that S::Fits checks against.
AI_tdst_CompiledList g_actorManagerList{kActorManagerRows, int32_t(std::size(kActorManagerRows)), nullptr, SlotsActor_Manager::Info().ul_Words};

} // namespace

void Actor_Manager_RegisterTracks() { AI_RegisterCompiledList(&g_actorManagerList); }
