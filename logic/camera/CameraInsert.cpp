// Combat inserts: short shots cut in on certain hero moves, decided by a
// roll against the chosen insert frequency (or forced by GlobalState, then
// in slow motion), held while the move lasts, and the return placement the
// behaviour-mode track flies the camera back to.
#include <cmath>

#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCombat.h"
#include "logic/camera/CameraPlacement.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using G = SlotsGlobalState;
using V = MATH_tdst_Vector;

enum { kHero, kGlobalState, kCombatManager, kModeTrack, kKeys };
RefCache<kKeys> g_refs({{{'(', AIModel_C_Key_Hero},
                         {'(', AIModel_C_Key_GlobalState},
                         {'(', Camera_C_CombatManagerKey},
                         {'\'', Camera_C_BehaviourModeTrackKey}}});

constexpr int32_t kCandidates = 4;
constexpr float kHold = 0.5f, kPause = 2.0f, kSpecialRange = 3.0f;
constexpr float kSlowMotion = 0.25f;
constexpr int32_t kSpecialState = 16, kReturnMode = 6;

V InsertAdd(const V &a, const V &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V InsertSub(const V &a, const V &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Mul(const V &v, float k) { return {v.x * k, v.y * k, v.z * k}; }

// Where a candidate shot stands. A is the followed actor's reference
// position, P ReferencePos, Q the opponent, F the hero's facing; rot turns
// about (0, 0, -1), rotUp about (0, 0, 1).
enum Place {
    kFromHero,     // A + (0, 0, lift) + along x F + side x rot(F, angle)
    kBesideFoe,    // Q + rot(v, angle), v = (P - Q) + (0, 0, 0.55) at length 2.5
    kAboveFoe,     // Q + (0.1, 0.1, 5.5), only without GlobalState word 5
    kBeyondFoe,    // S + 2 (S - A), S = Q + (0, 0, 3.0)
    kBesideMiddle, // M + (0, 0, 0.55) + 2.0 x rotUp((Q - P) / 2, angle) + (0, 0, 1.5), M = P + (Q - P) / 2
};
// Where it looks: at base + share x (Q - base) + (0, 0, lift), or (kBackAtHero) along A - S.
enum Base { kAtA, kAtP, kAtQ, kBackAtHero };

// The place decides which numbers count: lift, along and side are read only for kFromHero, angle
// also for kBesideFoe and kBesideMiddle. share and lookLift are ignored for kBackAtHero.
struct Candidate {
    int32_t kind, slot;
    Place place;
    float lift, along, side, angle;
    Base base;
    float share, lookLift;
};
// Row {2, 0} stands at A + 2.25 F, 1.25 up, and looks at the point 1.25 above A, so its sight is
// -2.25 F, straight back at him. Slots must be distinct within a kind and stay under kCandidates,
// or rows would overwrite each other or index past the candidate arrays.
constexpr Candidate kShots[] = {
    {1, 0, kFromHero, 1.0f, 0.0f, 1.5f, 1.57077f, kAtQ, 0.0f, 0.5f},
    {1, 1, kFromHero, 2.0f, 0.5f, 0.625f, 0.785385f, kAtQ, 0.0f, 0.5f},
    {1, 2, kFromHero, 0.55f, 0.0f, 2.5f, 0.52359f, kAtQ, 0.0f, 0.5f},
    {1, 3, kFromHero, 0.55f, 0.0f, 2.25f, -0.436325f, kAtQ, 0.0f, 0.5f},
    {2, 0, kFromHero, 1.25f, 2.25f, 0.0f, 0.0f, kAtA, 0.0f, 1.25f},
    {2, 1, kFromHero, 0.55f, 0.0f, 2.0f, 1.308975f, kAtA, 0.5f, 0.75f},
    {2, 2, kFromHero, 0.55f, 0.0f, 2.0f, -1.308975f, kAtA, 0.5f, 0.75f},
    {3, 0, kBesideFoe, 0.0f, 0.0f, 0.0f, 1.57077f, kAtQ, 0.0f, 1.5f},
    {3, 1, kBesideFoe, 0.0f, 0.0f, 0.0f, -1.57077f, kAtQ, 0.0f, 1.5f},
    {3, 2, kAboveFoe, 0.0f, 0.0f, 0.0f, 0.0f, kAtQ, 0.0f, 0.0f},
    {4, 0, kFromHero, 4.0f, 0.0f, 0.0f, 0.0f, kAtP, 1.5f, 0.0f},
    {4, 1, kFromHero, 0.55f, 3.0f, 0.0f, 0.0f, kAtA, 0.0f, 1.75f},
    {4, 2, kFromHero, 3.0f, 0.0f, 2.0f, -2.356155f, kAtQ, 0.0f, 0.5f},
    {4, 3, kFromHero, 2.0f, 0.0f, 1.75f, 1.91983f, kAtQ, 0.0f, 0.5f},
    {6, 0, kFromHero, 4.0f, 0.0f, 0.0f, 0.0f, kAtP, 0.75f, 0.0f},
    {6, 1, kBeyondFoe, 0.0f, 0.0f, 0.0f, 0.0f, kBackAtHero, 0.0f, 0.0f},
    {6, 2, kBesideMiddle, 0.0f, 0.0f, 0.0f, 1.570796f, kAtP, 0.75f, 1.5f},
    {6, 3, kBesideMiddle, 0.0f, 0.0f, 0.0f, -1.570796f, kAtP, 0.75f, 1.5f},
};

struct Scene {
    V a, p, q, f;
};

V Rot(const V &v, float angle) { return CameraModel_TurnZ(v, -angle); }

// The candidate's position; false when it is not made.
bool PlaceOf(const Candidate &c, const Scene &s, bool overheadSuppressed, V *out) {
    switch (c.place) {
    case kFromHero: *out = InsertAdd(InsertAdd(InsertAdd(s.a, {0.0f, 0.0f, c.lift}), Mul(s.f, c.along)), Mul(Rot(s.f, c.angle), c.side)); break;
    case kBesideFoe: {
        V v;
        // The lift goes in before the scaling, so the distance from the foe is 2.5 however far
        // apart the two stand: P - Q = (3, 0, 0) gives (3, 0, 0.55), length 3.05, scaled to about
        // (2.46, 0, 0.45).
        const V raw = InsertAdd(InsertSub(s.p, s.q), {0.0f, 0.0f, 0.55f});
        Vec3_SetLength(&v, &raw, 2.5f);
        *out = InsertAdd(s.q, Rot(v, c.angle));
        break;
    }
    case kAboveFoe:
        if (overheadSuppressed) return false;
        *out = InsertAdd(s.q, {0.1f, 0.1f, 5.5f});
        break;
    case kBeyondFoe: {
        // With A = (0, 0, 0) and Q = (4, 0, 0), top is (4, 0, 3) and the camera stands at (12, 0,
        // 9), on the line from A through top; SightOf returns (-4, 0, -3), back down that line.
        const V top = InsertAdd(s.q, {0.0f, 0.0f, 3.0f});
        *out = InsertAdd(top, Mul(InsertSub(top, s.a), 2.0f));
        break;
    }
    case kBesideMiddle: {
        // Half the gap, turned and doubled, is as long as the whole gap, so the camera backs off
        // as the two move apart: on level ground, P and Q 4 apart put it 4 to the side of their
        // middle and 2.05 up.
        const V half = Mul(InsertSub(s.q, s.p), 0.5f);
        *out = InsertAdd(InsertAdd(InsertAdd(s.p, half), {0.0f, 0.0f, 0.55f + 1.5f}), Mul(CameraModel_TurnZ(half, c.angle), 2.0f));
        break;
    }
    }
    return true;
}

// The result is not a unit vector: the ray test needs its length to find the end point, and
// Camera_fn_ComputeInsertShot normalises only the winner.
V SightOf(const Candidate &c, const Scene &s, const V &position) {
    if (c.base == kBackAtHero) return InsertSub(s.a, InsertAdd(s.q, {0.0f, 0.0f, 3.0f}));
    const V base = c.base == kAtA ? s.a : c.base == kAtP ? s.p : s.q;
    // A share of 0 looks at the base, 0.5 half way to the foe, 1.5 past him: base (0, 0, 0) and Q
    // = (4, 0, 0) give (6, 0, 0) before the lift. With kAtQ it has no effect.
    const V look = InsertAdd(InsertAdd(base, Mul(InsertSub(s.q, base), c.share)), {0.0f, 0.0f, c.lookLift});
    return InsertSub(look, position);
}

OBJ_tdst_GameObject *Hero() { return g_refs.Object(kHero); }
AI_tdst_Instance *InsertHeroVars() { return AI_InstanceOf(Hero()); }
int32_t InsertHeroState() { return InsertHeroVars() ? SlotsVantor::mi_BhvId(InsertHeroVars()) : 0; }
int32_t HeroMode() { return InsertHeroVars() ? SlotsVantor::mi_BhvClass(InsertHeroVars()) : 0; }
int32_t HeroAction() { return Hero() ? AI_EvalFunc_ACTCurrentActionGet_C(Hero()) : 0; }
AI_tdst_Instance *GlobalStateVars() { return AI_InstanceOf(g_refs.Object(kGlobalState)); }
bool Between(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

bool CombatManagerCalm() {
    OBJ_tdst_GameObject *combat = g_refs.Object(kCombatManager);
    int32_t flag = 0, state = 0;
    CombatManager_fn_GetOwnerFlag(combat, &flag);
    CombatManager_fn_GetState(combat, &state);
    return flag == 0 && state == 0;
}

void PlaceShot(OBJ_tdst_GameObject *camera) {
    AI_tdst_Instance *self = Self();
    fn_SetPositionAndUpdate(camera, &S::InsertPos(self));
    S::Sight(self) = S::InsertSight(self);
    const V up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(camera, &S::Sight(self), &up);
}

bool ShotFound(OBJ_tdst_GameObject *camera, int32_t kind) {
    // Saved before the shot changes anything, as TryInsert widens the view from this value.
    S::InsertFov(Self()) = AI_EvalFunc_VIEWFovGet_C(0);
    int32_t ok = 0;
    Camera_fn_ComputeInsertShot(camera, &ok, kind);
    return ok != 0;
}

// Rolls for the kind and plays the insert or marks it refused.
void TryInsert(OBJ_tdst_GameObject *camera, int32_t kind, bool near) {
    AI_tdst_Instance *self = Self(), *gs = GlobalStateVars();
    // Set before the roll, so a refused move is remembered too: InsertLasts then waits for it to
    // end, and the same move is not rolled again on each frame.
    S::InsertKind(self) = kind;
    const float r = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
    const bool overheadKind = kind == 3;
    // Kind 3 has its own force word, the others share one; without GlobalState nothing is forced.
    int32_t *force = gs ? (overheadKind ? &G::mi_ForceInsertOverhead(gs) : &G::mi_ForceInsert(gs)) : nullptr;
    const bool forced = force && *force != 0;
    bool chosen = false;
    switch (kind) {
    case 1:
    case 2:
    case 4:
        // ShotFound stands last because it casts rays and writes the candidate and insert slots;
        // it runs only once the roll, the near test and the combat manager allow it. A near
        // special target vetoes even a forced insert here.
        chosen = (r < S::InsertFactorB(self) || S::CombatReevaluate(self) || forced) && !near && CombatManagerCalm() &&
                 ShotFound(camera, kind);
        break;
    case 3: chosen = (r < S::InsertFactorA(self) || forced) && CombatManagerCalm() && ShotFound(camera, kind); break;
    case 6: chosen = r < S::InsertFactorA(self) && ShotFound(camera, kind); break;
    default: break;
    }
    if (!chosen) {
        S::InsertRefused(self) = 1;
        return;
    }
    // The force word is cleared only now: a refused insert leaves it set for the next try, and for
    // kind 3 Camera_fn_ComputeInsertShot had to read it first to drop the overhead candidate.
    // Camera_fn_UpdateInsert puts the time scale back to 1.
    if (kind != 6 && forced) {
        fn_SetCameraTimeScale(camera, kSlowMotion, 0);
        *force = 0;
    }
    PlaceShot(camera);
    if (kind == 1) AI_EvalFunc_VIEWFovSet_C(0, S::InsertFov(self) + 0.2f);
    if (kind == 3) AI_EvalFunc_VIEWFovSet_C(0, S::InsertFov(self) + 0.4f);
    if (kind != 3 && kind != 6) S::CombatReevaluate(self) = 0;
}

// The decision of a frame with no insert: the first move that reaches its roll.
void Decide(OBJ_tdst_GameObject *camera, float realdt) {
    AI_tdst_Instance *self = Self();
    // Pins the clock at the pause, so the caller's test passes again next frame while the clock
    // does not keep growing.
    S::InsertClock(self) = kPause;
    int32_t near = 0;
    Camera_fn_IsSpecialTargetNear(camera, &near);
    const int32_t state = InsertHeroState(), action = HeroAction();
    // The action must last: at 0.02 a frame the timer passes 0.5 after about 26 frames, and one
    // frame outside the range sets it back to 0. The early return keeps one frame to one roll.
    if (state == 1143 && Between(action, 606, 617)) {
        S::InsertHoldTimer(self) += realdt;
        if (S::InsertHoldTimer(self) > kHold) return TryInsert(camera, 1, near);
    } else {
        S::InsertHoldTimer(self) = 0.0f;
    }
    // No hold is needed here. The else branch above has just zeroed InsertHoldTimer, which
    // InsertLasts relies on as the start of its grace time for kind 2.
    if ((state == 1144 || state == 1145) && action == 591) return TryInsert(camera, 2, near);
    if (state == 1601) return TryInsert(camera, 3, near);
    if (Between(action, 565, 568)) {
        S::InsertActionTimer(self) += realdt;
        if (S::InsertActionTimer(self) > kHold) return TryInsert(camera, 4, near);
    } else {
        S::InsertActionTimer(self) = 0.0f;
    }
    if (state == 2204) TryInsert(camera, 6, near);
}

// Whether the running (or refused) insert's move goes on.
bool InsertLasts(float realdt) {
    AI_tdst_Instance *self = Self();
    const int32_t state = InsertHeroState();
    switch (S::InsertKind(self)) {
    case 1:
        // Wider than the start condition, so an insert of kind 1 survives the hero's step from
        // 1143 to 1144 or 1145. Its timer is zeroed on the way out, so the next hold counts from
        // 0.
        if (Between(state, 1143, 1145)) return true;
        S::InsertHoldTimer(self) = 0.0f;
        return false;
    case 2:
        if (Between(state, 1143, 1145)) return true;
        // Once the hero has left these states the shot stays for another 0.5, counted in the timer
        // that kind 1 uses for its hold.
        S::InsertHoldTimer(self) += realdt;
        if (S::InsertHoldTimer(self) <= kHold) return true;
        S::InsertHoldTimer(self) = 0.0f;
        return false;
    case 3: return Between(state, 1601, 1603) || state == 1042;
    case 4:
        if (Between(HeroAction(), 565, 568)) return true;
        S::InsertActionTimer(self) = 0.0f;
        return false;
    case 6: return Between(state, 2200, 2204);
    default: return true;
    }
}

} // namespace

void Camera_fn_UpdateInsert(OBJ_tdst_GameObject *camera, int32_t *ended) {
    S::Procedure scope(camera);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    *ended = 0;
    float realdt = 0.0f;
    fnf_GetTimeScale(camera, &realdt);
    S::InsertClock(self) += realdt;
    // Nothing runs and nothing is refused, so a new move may be judged, but only 2.0 after the
    // last insert ended, since the clock is zeroed there.
    if (S::InsertKind(self) == 0 && S::InsertRefused(self) == 0) {
        if (S::InsertClock(self) >= kPause) Decide(camera, realdt);
        return;
    }
    if (InsertLasts(realdt)) return;
    // A refusal did not move the camera, so clearing the marks is enough. The clock is left
    // running, so the next move can be judged without a pause.
    if (S::InsertRefused(self)) {
        S::InsertKind(self) = 0;
        S::InsertRefused(self) = 0;
        return;
    }
    S::InsertClock(self) = 0.0f;
    fn_SetCameraTimeScale(camera, 1.0f, 0);
    // Has to run while InsertKind is still set and the camera still has the shot's sight, since it
    // works from both.
    Camera_fn_ComputeReturnPlacement(camera, S::InsertKind(self));
    S::InsertKind(self) = 0;
    S::Mode(self) = kReturnMode;
    S::ModeChanged(self) = 1;
    const int32_t mode = HeroMode();
    // In hero modes 20 and 21 the track is left as it is; Mode 6 and *ended are still set.
    if (mode != 20 && mode != 21) CameraModel_SetTrack(2, g_refs.Function(kModeTrack));
    *ended = 1;
}

// Works in three passes: build the candidates of the kind, drop those whose view is blocked, keep
// the one nearest to the camera. Without an opponent or a surviving candidate *ok is 0 and
// InsertPos and InsertSight keep their old values.
void Camera_fn_ComputeInsertShot(OBJ_tdst_GameObject *camera, int32_t *ok, int32_t kind) {
    S::Procedure scope(camera);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    *ok = 0;
    // A zero position marks an empty slot for the loops below, so leftovers of an earlier kind
    // must go first.
    for (int32_t i = 0; i < kCandidates; ++i) S::CandidatePositions(self, i) = S::CandidateSights(self, i) = {};
    AI_tdst_Instance *hero = InsertHeroVars();
    OBJ_tdst_GameObject *foe = hero ? AIModel_ResolveRef(SlotsVantor::mo_CombatTarget(hero)) : nullptr;
    if (!foe) return;
    Scene s{};
    fnv_GetReferencePosition(camera, &s.a, S::FollowedActor(self));
    s.p = S::ReferencePos(self);
    s.q = CameraModel_Position(foe);
    AI_EvalFunc_OBJSightGet_C(Hero(), &s.f);
    AI_tdst_Instance *gs = GlobalStateVars();
    const bool overheadSuppressed = gs && G::mi_ForceInsertOverhead(gs) != 0;
    for (const Candidate &c : kShots) {
        if (c.kind != kind) continue;
        V position;
        if (!PlaceOf(c, s, overheadSuppressed, &position)) continue;
        S::CandidatePositions(self, c.slot) = position;
        S::CandidateSights(self, c.slot) = SightOf(c, s, position);
    }

    // Each shot must see what it looks at: a ray from there back to the camera position.
    for (int32_t i = 0; i < kCandidates; ++i) {
        const V position = S::CandidatePositions(self, i), sight = S::CandidateSights(self, i);
        if (Vec3_IsNull(&position)) continue;
        // from + back is the camera position again, which is why sight must keep its full length
        // here.
        const V from = InsertAdd(position, sight), back = Mul(sight, -1.0f);
        uint32_t hitRef = 0;
        Camera_fn_RayTest(camera, &hitRef, &from, &back, -1, 0, 0, 0x61);
        OBJ_tdst_GameObject *hit = AIModel_ResolveRef(hitRef);
        S::mi_LastElementFlags(self) = hit ? AI_EvalFunc_COLFirstCobFlagsGet_C(hit) : 0;
        S::mi_LastSurfaceFlags(self) = hit ? AI_EvalFunc_COLReportSurfaceFlagsGet_C(hit, 0xFFFF) : 0;
        S::mo_LastHitObject(self) = hit ? hitRef : 0;
        if (hit) S::CandidatePositions(self, i) = S::CandidateSights(self, i) = {};
    }

    const V at = CameraModel_Position(camera);
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < kCandidates; ++i) {
        const V &position = S::CandidatePositions(self, i);
        if (Vec3_IsNull(&position)) continue;
        const float d = Vec3_Distance(&position, &at);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (best < 0) return;
    S::InsertPos(self) = S::CandidatePositions(self, best);
    S::InsertSight(self) = CameraModel_Unit(S::CandidateSights(self, best));
    *ok = 1;
}

void Camera_fn_ComputeReturnPlacement(OBJ_tdst_GameObject *camera, int32_t kind) {
    S::Procedure scope(camera);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    const V r = CameraModel_CombatReference(camera);
    int32_t first = 0;
    if (kind != 0 && Hero()) {
        V sight{}, facing{};
        AI_EvalFunc_OBJSightGet_C(camera, &sight);
        AI_EvalFunc_OBJSightGet_C(Hero(), &facing);
        const float a = CameraModel_AngleZ(sight, facing);
        // More than 90 degrees between the shot's sight and the hero's facing skips the first
        // direction: an angle of 2.0 starts the probes at 1, one of 0.5 at 0. Kind 0 starts at 0.
        first = a > 1.570796f || a < -1.570796f ? 1 : 0;
    }
    int32_t ok = 0;
    // Probes in index order and stops at the first direction that succeeds, so lower indices have
    // priority. WorkPos is read afterwards in either case.
    for (int32_t i = first; i < Camera_C_ProbeDirections && !ok; ++i) Camera_fn_ProbeDirection(camera, &ok, i, 1, 1);
    V target = S::WorkPos(self);
    float lift = 0.0f;
    fnf_ComputeZShift(camera, &lift, target.z, 1);
    target.z += lift;
    S::TargetPos(self) = target;
    S::ReturnPos(self) = S::WorkPos(self);
    V look = InsertSub(InsertSub(r, target), S::mv_CombatOffset(self));
    float blend = 0.0f;
    const V toCamera{};
    Camera_fn_GetCombatBlend(camera, &blend, &toCamera);
    look.z += blend;
    if (!Vec3_IsNull(&look)) S::ReturnSight(self) = CameraModel_Unit(look);
}

// One target must meet both tests, state 16 and a distance under 3.0 to the hero; the loop ends at
// the first that does. A missing hero gives 0.
void Camera_fn_IsSpecialTargetNear(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    g_refs.Refresh();
    *out = 0;
    OBJ_tdst_GameObject *combat = g_refs.Object(kCombatManager), *hero = Hero();
    if (!hero) return;
    const V heroAt = CameraModel_Position(hero);
    for (int32_t i = 0; i < Camera_C_MaxTargets && !*out; ++i) {
        OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::Targets(Self(), i));
        if (!target) continue;
        int32_t state = 0;
        ActorModel_fn_Dispatch2(combat, &state, S::Targets(Self(), i));
        const V at = CameraModel_Position(target);
        *out = state == kSpecialState && Vec3_Distance(&at, &heroAt) < kSpecialRange;
    }
}
