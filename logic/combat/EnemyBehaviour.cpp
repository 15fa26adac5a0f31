// The combo choice and the sight the enemy models share. Combo distances
// are horizontal and never below 1.5 m; the random pick among the three
// best combos is drawn again (up to a depth) when it yields no action, then
// a fixed fallback. The sight turns the actor horizontally and its velocity
// with it.
#include "logic/combat/EnemyBehaviour.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/combat/VellMan.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/Global.h"
#include "logic/shared/Slots.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

// kCombos is the room of the candidate array, kBest the number of nearest combos drawn from, and
// kNeedsOption the bit of a combo's flag word that ties it to the global option.
constexpr int32_t kCombos = 10, kBest = 3, kNeedsOption = 0x20;
constexpr float kNearest = 1.5f;

RefCache<1> g_behaviourRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_Global}}});

// Without a Global object the option counts as off, which leaves out the combos that need it.
bool OptionOn() {
    g_behaviourRefs.Refresh();
    int32_t on = 0;
    if (OBJ_tdst_GameObject *global = g_behaviourRefs.Object(0)) Global::Global_fn_TestOptionBits(global, &on, 1);
    return on != 0;
}

// Every bit of the mask must be set: mask 0x3 accepts 0x23 but not 0x21, and mask 0 accepts any
// combo. It reads through Self(), so it relies on the instance its caller works on.
bool HasMask(int32_t combo, int32_t mask) { return (S::ai_ListedActionValue(Self(), combo) & mask) == mask; }

int32_t BehaviourRegistered(OBJ_tdst_GameObject *actor, int32_t action) {
    // Starts at -1 so that an action the lookup leaves unanswered comes out as not registered.
    int32_t word = -1;
    CombatActor::fni_GetRegisteredAction(actor, &word, action);
    return word;
}

} // namespace

void VellEnemy_fn_SelectCombo(OBJ_tdst_GameObject *actor, int32_t *out, int32_t current, int32_t depth, int32_t mask) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector own = S::mv_Position(self);
    const float dx = S::mf_TargetPosX(self) - own.x, dy = S::mf_TargetPosY(self) - own.y;
    // A target 0.6 m away counts as 1.5 m, so a combo with a preferred distance of 1.5 scores 0,
    // the best score.
    const float distance = std::fmax(std::sqrt(dx * dx + dy * dy), kNearest);
    const int32_t count = std::clamp(S::mi_ComboCount(self), 0, kCombos);
    const int32_t last = S::mi_LastCombo(self);

    struct Scored {
        int32_t combo;
        float score;
    } candidates[kCombos];
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t flags = S::ai_ListedActionValue(self, i);
        // The last combo is left out to avoid a direct repeat; the fallback at the end does not
        // apply this test.
        if (S::ai_ListedActions(self, i) == last || !HasMask(i, mask)) continue;
        if ((flags & kNeedsOption) && !OptionOn()) continue;
        // The score is the gap to the preferred distance, lower being better. At 4 m, combos made
        // for 2, 5, 3.5 and 9 m score 2, 1, 0.5 and 5, so the one for 9 m drops out of the best
        // three.
        candidates[found++] = {i, std::fabs(S::af_ComboDistance(self, i) - distance)};
    }
    // Stable, so combos with equal scores keep their list order and a tie for third place goes to
    // the earlier one.
    std::stable_sort(candidates, candidates + found,
                     [](const Scored &a, const Scored &b) { return a.score < b.score; });
    found = std::min(found, kBest);
    if (found > 0) {
        const int32_t pick = found > 1 ? AI_EvalFunc_MATHRandInt_C(0, found) : 0;
        const int32_t action = S::ai_ListedActions(self, candidates[pick].combo);
        // An entry of -1 holds no action and leads to another draw. Any other entry ends the
        // search, even if its lookup gives -1.
        if (action != -1) {
            *out = BehaviourRegistered(actor, action);
            return;
        }
    }
    // Counted from depth 0, this allows three more draws when there is no last combo and five when
    // there is one. Having no candidates takes the same path, so the recursion always ends in the
    // fallback.
    if (last == -1 ? depth < 3 : depth <= 4) {
        VellEnemy_fn_SelectCombo(actor, out, current, depth + 1, mask);
        return;
    }
    *out = -1;
    if (count <= 1) {
        *out = BehaviourRegistered(actor, last == -1 ? S::ai_ListedActions(self, 0) : last);
        return;
    }
    // Takes the first combo in the list that fits the mask, without regard to distance, option or
    // last use, and looks no further even if that one has no action.
    for (int32_t i = 0; i < count; ++i)
        if (HasMask(i, mask)) {
            if (S::ai_ListedActions(self, i) >= 0) *out = BehaviourRegistered(actor, S::ai_ListedActions(self, i));
            break;
        }
    if (*out == -1) AIModel_Trace("Action was not registered as a valid action");
}

namespace {

constexpr float kSameDirection = 0.01f;

// Gives the zero vector for a vertical or zero input instead of dividing by zero; SetSight tests
// for that result.
MATH_tdst_Vector BehaviourHorizontal(MATH_tdst_Vector v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? MATH_tdst_Vector{v.x / length, v.y / length, 0.0f} : MATH_tdst_Vector{};
}

// The spherical interpolation from a to b by t of two unit vectors.
MATH_tdst_Vector BehaviourSlerp(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, float t) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos has no value,
    // hence the clamp.
    const float cosine = std::clamp(VectorOps::Dot(a, b), -1.0f, 1.0f), angle = std::acos(cosine);
    // For nearly equal directions the sine below would be close to zero, so b is returned without
    // the division.
    if (angle < 1e-5f) return b;
    // Midway between (1, 0, 0) and (0, 1, 0) both weights are about 0.707, which keeps the result
    // at unit length.
    const float s = std::sin(angle), wa = std::sin((1.0f - t) * angle) / s, wb = std::sin(t * angle) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

} // namespace

void Enemy_TurnSightKeepingSpeed(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector &from, const MATH_tdst_Vector &to) {
    MATH_tdst_Vector v{};
    AI_EvalFunc_DYNSpeedGet_C(actor, &v);
    // Turning the sight from (1, 0) to (0, 1) is a quarter turn, so a velocity of (2, 0, -1)
    // becomes (0, 2, -1); the vertical part is untouched.
    const float turn = std::atan2(to.y, to.x) - std::atan2(from.y, from.x);
    const float c = std::cos(turn), s = std::sin(turn);
    const MATH_tdst_Vector turned{v.x * c - v.y * s, v.x * s + v.y * c, v.z};
    AI_EvalFunc_DYNSpeedSet_C(actor, &turned);
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJSightBankingSet_C(actor, &to, &up);
}

void VellEnemy_fn_SetSight(OBJ_tdst_GameObject *actor, OBJ_tdst_GameObject *target, float blend, int32_t keepSide) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    if (S::mi_DebugSight(self)) AIModel_Trace("Set Sight: Force Instant = Actor");
    VellMan_fn_ClearVar539(actor);
    if (!target) return;
    const MATH_tdst_Vector sight = S::mv_Facing(self), own = S::mv_Position(self);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(target, &at);
    MATH_tdst_Vector d{at.x - own.x, at.y - own.y, at.z - own.z};
    // A target straight above or below gives no horizontal direction, so the current sight is
    // kept.
    d = d.x == 0.0f && d.y == 0.0f ? sight : BehaviourHorizontal(d);
    if (keepSide && VectorOps::Dot(d, sight) < 0.0f) d = {-d.x, -d.y, -d.z};
    // The blend is the share of the new direction: 1.0 turns at once.
    if (blend != 1.0f) d = BehaviourSlerp(sight, d, blend);
    if (d.z < 0.0f) AIModel_Trace("AI Error: Sight pointing down");
    // The blend can leave a vertical part or a length other than 1. If nothing horizontal remains,
    // the sight and the speed stay as they were.
    d = BehaviourHorizontal(d);
    if (d.x == 0.0f && d.y == 0.0f) return;
    Enemy_TurnSightKeepingSpeed(actor, BehaviourHorizontal(sight), d);
    // Stored before the wanted direction is set, because the wanted angle is measured from the
    // facing and so comes out as about 0.
    S::mv_Facing(self) = d;
    VellEnemy_fn_SetWantedDirection(actor, &d, 0);
    S::mf_Value(self) = 0.0f;
    S::mf_Value2(self) = 0.0f;
}

void VellEnemy_fn_SetWantedDirection(OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *direction,
                                     int32_t onlyIfChanged) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector &wanted = S::mv_WantedDirection(self);
    const bool same = std::fabs(wanted.x - direction->x) < kSameDirection &&
                      std::fabs(wanted.y - direction->y) < kSameDirection &&
                      std::fabs(wanted.z - direction->z) < kSameDirection;
    if (onlyIfChanged && same) return;
    wanted = *direction;
    // A zero direction is stored as the wanted one, but it has no angle, so the previous wanted
    // angle stays.
    if (direction->x == 0.0f && direction->y == 0.0f && direction->z == 0.0f) return;
    const MATH_tdst_Vector sight = S::mv_Facing(self);
    // The cross product is the sine part and the dot product the cosine part of the angle. Sight
    // (1, 0) and direction (0, -1) give -1 and 0, an angle of 1.571 once the sign is dropped.
    const float cross = sight.x * direction->y - sight.y * direction->x;
    S::mf_WantedAngle(self) = std::fabs(std::atan2(cross, VectorOps::Dot(sight, *direction)));
    if (S::mi_DebugSight(self)) AIModel_Trace("Set Wanted Direction");
}

namespace {

constexpr int32_t kGuarding = 1, kCommittedBlock = 121, kGuardBlock = 125, kTurnedBlock = 25, kBlock = 120;
constexpr uint32_t kStateWord = 9, kWord12 = 12;
constexpr uint16_t kFlagged = 0x4000;

} // namespace

void VellEnemy_fn_PickBlockAction(OBJ_tdst_GameObject *actor, int32_t *out) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    // Opposed sights give a negative dot product and action 25; at a right angle it is 0 and
    // action 120 is taken. The guarding state below overrides both.
    int32_t action = VectorOps::Dot(S::mv_Facing(self), S::mv_OtherSight(self)) < 0.0f ? kTurnedBlock : kBlock;
    if (S::mi_Scripted(self) == kGuarding) action = S::mi_Committed(self) > 0 ? kCommittedBlock : kGuardBlock;
    *out = BehaviourRegistered(actor, action);
}

void VellEnemy_fn_SetValue(OBJ_tdst_GameObject *actor, float value) {
    S::Procedure scope(actor);
    S::mf_Value(Self()) = value;
}

void VellEnemy_fn_SetValue2(OBJ_tdst_GameObject *actor, float value) {
    S::Procedure scope(actor);
    S::mf_Value2(Self()) = value;
}

// An object without an instance block answers state 0, the same as a block whose word is 0.
void fni_GetActorState(OBJ_tdst_GameObject *actor, int32_t *out) {
    AI_tdst_Instance *vars = AI_InstanceOf(actor);
    *out = vars ? AIModel_UnlaidWords::i32(vars, kStateWord) : 0;
}

// An object without an instance block answers 0, so a missing block does not pass for a zero word.
void fn_bIsVar12Zero(OBJ_tdst_GameObject *object, int32_t *out) {
    AI_tdst_Instance *vars = AI_InstanceOf(object);
    *out = vars && AIModel_UnlaidWords::f32(vars, kWord12) == 0.0f;
}

int FlagObject_Track() {
    OBJ_tdst_GameObject *object = AI_gpst_CurrentGameObject;
    // The identity flag tells whether the object has an extended part, so it is tested before that
    // pointer is followed.
    if (object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject))
        object->pst_Extended->uw_Flags |= kFlagged;
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kBehaviourRows[] = {{FlagObject_C_TrackKey, FlagObject_Track}};
AI_tdst_CompiledList g_behaviourList{kBehaviourRows, int32_t(std::size(kBehaviourRows)), nullptr};

} // namespace

void EnemyBehaviour_RegisterTracks() { AI_RegisterCompiledList(&g_behaviourList); }
