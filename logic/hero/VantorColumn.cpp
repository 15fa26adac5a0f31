// The hero on a column. The hold point is 0.55 ahead of him; h, its distance
// from the column's origin, is his climb height. Each frame of the hold, in
// order: the attack (button 2), the jump back (button 0 within 0.15 s), the
// release (button 1), the side jump (both spheres beside him free), the
// slide's rate, the pull onto the 0.5 grid, the turn, the ground, the slide,
// its stop, holding still, the catch of a hang line beside him, and the
// climb, held back by a low ceiling or by the object of AI global entry 1
// just above, and ending over the top. A climbing action that carries
// neither hand flag leaves the action as it is, with a trace.
#include "logic/hero/VantorColumn.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr int Done = AIModel_C_TrackDone;
// These go into i_BehaviourState. Only kLeaving is tested by the column track; the others tell
// which track or phase has taken over.
constexpr int32_t kHolding = 1093, kAttacking = 1094, kLeaving = 1095, kAirState = 1043, kHangState = 1073;
// kHandA and kGround share the number 64 but belong to different sets: the first is an action
// flag, the second a collision report mask.
constexpr int32_t kHandA = 64, kHandB = 128, kSliding = 16, kGround = 64;
constexpr int32_t kUp = 1, kDown = 2, kSideA = 3, kSideB = 4;
constexpr int32_t kOverTop = 294, kTurn = 295, kTurned = 296, kTurnEnd = 297, kSlide = 300, kToGround = 307,
                  kNoJump = 310, kAttackRecover = 315, kBackToColumn = 319, kPreviousSlideA = 298,
                  kPreviousSlideB = 299;
// Read adds kReach and OnGrid subtracts it, so both must use the same value or the pull onto the
// grid would shift the hero towards or away from the column.
constexpr float kReach = 0.55f, kGrid = 0.5f, kStickHeld = 0.25f, kStickFull = 0.9f;
constexpr uint32_t kCatchLines = 0x4ff40f;
constexpr int32_t kRestart = int32_t(0x80000000u);

// Not built: the column's side-jump track, no rule given: its key 0x330005a0 is only named as the track the side
// jump switches to, and no row or behaviour is given for it. Without that function in the level's data the side jump
// goes to the airborne track in state 1043, with a trace.
enum ColumnRef { R_RayOrigin, R_Particles, R_Grip, R_Slide, R_Attack, R_Airborne, R_SideJump, R_Hang, R_Column,
                 R_ColumnCount };
// The keys stand in the order of ColumnRef, which indexes them. A name added or moved there needs
// its key at the same place, and a key left out would compile as an empty entry.
RefCache<R_ColumnCount> g_columnRefs(std::array<AIModel_tdst_Key, R_ColumnCount>{{{'(', 0x330057fd},
                                                                                 {'(', 0x2e004f22},
                                                                                 {'/', 0xf00300d7},
                                                                                 {'/', 0xf00300d6},
                                                                                 {'\'', 0x33000b82},
                                                                                 {'\'', 0xbb000016},
                                                                                 {'\'', 0x330005a0},
                                                                                 {'\'', 0xbb000019},
                                                                                 {'\'', 0x057cc848}}});

// One frame's reading, passed as const. Code that moves or turns the hero does not update it, so
// later steps of the same frame still work with the old hold point and height; those that need the
// new place call Position again.
struct Hold {
    OBJ_tdst_GameObject *hero, *column;
    AI_tdst_Instance *self;
    int32_t action;
    MATH_tdst_Vector base, axis, hold, sight;
    // A distance, so it is not negative: a hold point below the origin would also give a positive
    // height.
    float h;
};

MATH_tdst_Vector ColumnAxis(OBJ_tdst_GameObject *column) { return column ? FirstAxis(column) : C_Up; }

// The version of the action for the hand phase; -1 (and a trace) when the
// current action carries neither hand flag.
int32_t ByHand(OBJ_tdst_GameObject *hero, int32_t underA, int32_t underB) {
    // Hand A is asked first, so an action carrying both flags takes underA.
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, kHandA)) return underA;
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, kHandB)) return underB;
    AIModel_Trace("Vantor->trk_Column : the action has no hand flag");
    return -1;
}

void SetByHand(OBJ_tdst_GameObject *hero, int32_t underA, int32_t underB) {
    const int32_t action = ByHand(hero, underA, underB);
    // This is called on successive frames of the hold, so an action that is already current is not
    // set again, and a -1 from ByHand is dropped.
    if (action >= 0 && action != AI_EvalFunc_ACTCurrentActionGet_C(hero)) AI_EvalFunc_ACTActionSet_C(hero, action);
}

void Grip(OBJ_tdst_GameObject *hero) { AI_EvalFunc_SNDPlayRemember_C(hero, 2, g_columnRefs.Value(R_Grip)); }

bool Held(OBJ_tdst_GameObject *hero, int32_t kind) {
    int32_t out = 0;
    Vantor_fn_bHeldButtonIs(hero, &out, kind);
    return out != 0;
}

void NoHint(OBJ_tdst_GameObject *hero) {
    // The zero vector replaces the hold point that Holding passes as camera hint each frame. Ways
    // off the column call this, or the last hint would stay.
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    Vantor_fn_SetCameraHint(hero, &zero);
}

// The position that puts the hold point at the height along the column.
MATH_tdst_Vector OnGrid(const Hold &c, float height) {
    // The reverse of Read: with an upright column at z 10 and a level sight, a height of 1.5 puts
    // him at z 11.5. Any sideways drift from the axis is removed too.
    return Plus(Plus(c.base, c.sight, -kReach), c.axis, height);
}

void BlendTo(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &target) {
    // The step grows with the frame time: 0.02 s covers a fifth of the way. From 0.1 s on, the
    // limit of 1 puts him exactly on target instead of beyond it.
    const float k = std::fmin(10.0f * AI_EvalFunc_TIMEGetDt_C(), 1.0f);
    const MATH_tdst_Vector at = Position(hero), to = Plus(at, Minus(target, at), k);
    AI_EvalFunc_OBJPosSet_C(hero, &to);
}

Hold Read(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // The values follow the field order of Hold, so moving a field means moving its value here.
    // The empty ones are filled below, where each depends on the one before.
    Hold c{hero, AIModel_ResolveRef(S::o_LinkedObject(self)), self, AI_EvalFunc_ACTCurrentActionGet_C(hero), {}, {}, {},
           Sight(hero), 0.0f};
    // Without a column the hero is his own base and C_Up his axis, so h comes out as the length of
    // the reach alone.
    c.base = c.column ? Position(c.column) : Position(hero);
    c.axis = ColumnAxis(c.column);
    c.hold = Plus(Position(hero), c.sight, kReach);
    c.h = VectorOps::Distance(c.hold, c.base);
    return c;
}

bool SpheresFree(OBJ_tdst_GameObject *hero, float sign) {
    // The hero's collision flags are changed around the two queries and changed back at the end.
    // An early return in between would skip the second call, which is why the result is kept in a
    // variable.
    AI_EvalFunc_COLInstanceFlags_C(hero, 0, -1);
    const MATH_tdst_Vector at = Position(hero);
    // The sign is turned over in x: the side jump passes -1 for the right, which gives an offset
    // of +0.5. The second sphere lies 0.3 further along negative y and is tried only if the first
    // is free.
    MATH_tdst_Vector offset, first = {sign * -0.5f, -0.4f, 0.9f}, second = {sign * -0.5f, -0.7f, 0.9f};
    AI_EvalFunc_MATHVecTransform_C(hero, &first, &offset);
    bool free = SphereFree(hero, Plus(at, offset), 0.9f);
    if (free) {
        AI_EvalFunc_MATHVecTransform_C(hero, &second, &offset);
        free = SphereFree(hero, Plus(at, offset), 0.9f);
    }
    AI_EvalFunc_COLInstanceFlags_C(hero, -1, 0);
    return free;
}

// Step 13: a hang line beside the hero, facing him, caught with its hang type.
bool CatchLine(const Hold &c) {
    OBJ_tdst_GameObject *hero = c.hero;
    AI_tdst_Instance *self = c.self;
    const float sign = S::f_StickX(self) < 0.0f ? -1.0f : 1.0f;
    const MATH_tdst_Vector p{sign, -1.0f, 0.7f}, q{0.7f * sign, 0.0f, 2.1f};
    int32_t line = -1;
    if (AI_EvalFunc_COLLineEvtTestBoxLocal_C(hero, 0, &p, &q))
        line = AI_EvalFunc_COLLineEvtNearestGet_C(0, &c.hold, 1, int32_t(kCatchLines));
    // The index check must stay on the left, since LineVector would otherwise be asked for line
    // -1. A dot product of zero, a line square to his sight, is refused as well.
    if (line < 0 || VectorOps::Dot(LineVector(0, line), c.sight) >= 0.0f) {
        AIModel_Trace("Vantor->trk_Column : no hang line to catch");
        return false;
    }
    const uint32_t flags = Flags(0, line);
    // The first match wins: flags of 6 contain bit 2 of 8195 and give type 1, although bit 4
    // belongs to the second mask. A line with only 0x400 passes the search mask but gets type 0
    // and is left alone.
    const int32_t type = (flags & 8195) ? 1 : (flags & 0x3c00c) ? 2 : 0;
    if (!type) return false;
    const int32_t action = type == 1 ? 320 : 321;
    // All refusals lie above this line, so a failed catch leaves the hero on the column with his
    // link and zones unchanged.
    Vantor_fn_SetHangType(hero, type);
    S::o_LinkedObject(self) = 0;
    Grip(hero);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 32, 8);
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 19, 0);
    MATH_tdst_Vector snap, offset;
    AI_EvalFunc_COLLineEvtSnap_C(0, line, &snap);
    AI_EvalFunc_MATHVecTransform_C(hero, &S::v_HangOffset(self), &offset);
    // The hang offset is turned into his present orientation and taken off the snap point, so that
    // his position plus the offset lands on the line. His sight is kept in the transition, which
    // keeps that offset valid.
    const MATH_tdst_Vector target = Minus(snap, offset);
    NoHint(hero);
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &target, &c.sight, &C_Up, 0.4f, action, 1,
                                             g_columnRefs.Value(R_Hang), action);
    Vantor_fn_StartOrientToTarget(hero, 1, 1);
    const MATH_tdst_Vector raised{0.0f, 0.3f, 0.0f};
    Vantor_fn_StoreReferenceVectors(hero, &raised, 0.5f);
    S::i_PoleValue1136(self) = S::i_PoleValue1352(self) = 0;
    S::i_BehaviourMode(self) = 7;
    S::i_BehaviourState(self) = kHangState;
    return true;
}

// Steps 14 to 16: the climb up, held back or over the top.
void ClimbUp(const Hold &c) {
    OBJ_tdst_GameObject *hero = c.hero;
    AI_tdst_Instance *self = c.self;
    const MATH_tdst_Vector from = Position(hero);
    bool limited = false;
    if (WorldRayHits(hero, from, VectorOps::Scale(c.axis, 3.5f))) {
        MATH_tdst_Vector point;
        AI_EvalFunc_COLRayHitPointGet_C(hero, &point);
        // A ceiling 2.0 away stops the climb and holds him still. At 3.0 he may go on, but limited
        // keeps him to the 287 and 286 pair below.
        if (VectorOps::Distance(point, from) < 2.5f) {
            SetByHand(hero, 284, 285);
            return;
        }
        limited = true;
    }
    if (OBJ_tdst_GameObject *above = AI_EvalFunc_AIGlobalGet_C(1)) {
        const MATH_tdst_Vector d = Minus(Position(above), c.hold);
        // An object offset by (0.5, 0.5, 2) is 0.71 away on the level and holds him back; one
        // below the hold point does not count.
        if (d.z > 0.0f && d.z < 3.5f && VectorOps::Length(VectorOps::Flat(d)) < 0.8f) {
            SetByHand(hero, 284, 285);
            return;
        }
    }
    const float top = S::f_ColumnTopZ(self);
    // The top is compared with h, so it is measured along the column from its origin. With a top
    // of 8, the way over is tried above 5.9.
    if (c.h > top - 2.1f) {
        const MATH_tdst_Vector flat = VectorOps::Unit(VectorOps::Flat(c.sight));
        const MATH_tdst_Vector ahead = Plus(Plus(Position(hero), flat), C_Up, 2.5f);
        const MATH_tdst_Vector down = Plus(Plus(c.hold, c.axis, 2.5f), c.sight, 0.5f);
        // He needs a free sphere one unit ahead and 2.5 up, and something to stand on under a ray
        // dropped just past the column's face. If either fails, he keeps his present action and
        // stays below the top.
        if (!SphereFree(hero, ahead, 0.5f) || !WorldRayHits(hero, down, {0.0f, 0.0f, -2.0f})) return;
        const int32_t transition = ByHand(hero, 292, 293);
        // The -1 must be caught before the cast, which would turn it into 65535.
        if (transition < 0) return;
        AI_EvalFunc_ACTActionSetEx_C(hero, kOverTop, uint16_t(transition), 16, 0);
        NoHint(hero);
        S::i_BehaviourState(self) = kLeaving;
        return;
    }
    // Counts consecutive climbing frames whose action has flag 8; one without it starts again at
    // zero.
    S::i_ClimbSteps48(self) = AI_EvalFunc_ACTActionFlagTest_C(hero, 8) ? S::i_ClimbSteps48(self) + 1 : 0;
    // With a top of 8, the 289 and 288 pair needs a height under 4.9, a stick above 0.9 and no
    // ceiling in reach of the ray.
    if (limited || S::f_StickAmount(self) <= kStickFull || c.h >= top - 3.1f)
        SetByHand(hero, 287, 286);
    else
        SetByHand(hero, 289, 288);
}

void Holding(const Hold &c) {
    OBJ_tdst_GameObject *hero = c.hero;
    AI_tdst_Instance *self = c.self;
    AI_EvalFunc_OBJSightBankingSet_C(hero, &c.sight, &c.axis);
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 17, 2);
    // Zero means not looked up yet. The result is 1 or 2, so the ray is cast once and the answer
    // kept; a miss gives id -1 and so 1.
    if (S::i_PoleSurfaceKind(self) == 0) {
        // The ray starts one sight length behind the hold point and ends on it, so it meets the
        // face he is holding.
        const MATH_tdst_Vector from = Minus(c.hold, c.sight);
        const bool hit = WorldRayHits(hero, from, c.sight);
        const int32_t id = hit ? AI_EvalFunc_COLReportSurfaceIdGet_C(hero, 0xffff) : -1;
        S::i_PoleSurfaceKind(self) = id >= 30 && id <= 32 ? 2 : 1;
    }
    Vantor_fn_SetCameraHint(hero, &c.hold);
    const int32_t action = c.action;
    // During the turn's three actions no button is looked at; attack, jump back, release and side
    // jump all wait.
    if (action != kTurn && action != kTurned && action != kTurnEnd) {
        if (action != kNoJump && c.h > 0.4f && ButtonHeld(hero, 2)) {
            // The latch makes the attack track start its first strike without a new press, once
            // the grip action allows it.
            S::b_CombatStance(self) = S::b_JumpLatched(self) = 1;
            S::i_PadValue1472(self) = 0;
            Grip(hero);
            AI_EvalFunc_ACTActionSet_C(hero, AI_EvalFunc_ACTActionFlagTest_C(hero, kHandA) ? 313 : 314);
            S::i_BehaviourState(self) = kAttacking;
            AI_EvalFunc_AITrackCurChange_C(g_columnRefs.Function(R_Attack));
            return;
        }
        if (ButtonPressedWithin(hero, 0, 0.15f)) {
            Grip(hero);
            const MATH_tdst_Vector back = Plus(Position(hero), c.sight, -0.01f);
            AI_EvalFunc_OBJPosSet_C(hero, &back);
            const bool second = !AI_EvalFunc_ACTActionFlagTest_C(hero, kHandA);
            S::b_WallKickSide(self) = second ? 1 : 0;
            NoHint(hero);
            Vantor_fn_SetAnimAndTrack(hero, g_columnRefs.Value(R_Airborne), second ? 217 : 218, 4, kAirState);
            // Read again after the small step back, so the recorded start and fall height match
            // where he really leaves from.
            const MATH_tdst_Vector at = Position(hero);
            S::v_BehaviourStartPos(self) = at;
            S::f_FallStartZ(self) = at.z;
            S::b_FallStarted(self) = 0;
            AI_EvalFunc_OBJHierarchyDetach_C(hero);
            S::o_LineOwner(self) = S::o_LinkedObject(self) = 0;
            AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 19, 0);
            AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, 8);
            // The column may lean, and with it his sight and banking; in the air he needs a level
            // sight and C_Up.
            const MATH_tdst_Vector flat = VectorOps::Unit(VectorOps::Flat(c.sight));
            AI_EvalFunc_OBJSightBankingSet_C(hero, &flat, &C_Up);
            return;
        }
        int32_t pressed = 0;
        Vantor_fn_bJoyButton(hero, &pressed, S::i_PadIndex(self), 1);
        if (pressed) {
            Vantor_fn_ReleaseFromColumn(hero, C_NoAction);
            return;
        }
        const bool side = Held(hero, kSideA) || Held(hero, kSideB);
        // With a top of 8, the jump is allowed only below 5.1, well under the band where he climbs
        // over.
        if (S::f_ColumnTopZ(self) - c.h > 2.9f && action != kNoJump && c.h > 0.4f && S::f_StickAmount(self) > kStickFull &&
            side) {
            const bool right = S::f_StickX(self) > 0.0f;
            if (SpheresFree(hero, right ? -1.0f : 1.0f)) {
                Grip(hero);
                AI_EvalFunc_ACTActionSet_C(hero, right ? 308 : 309);
                AI_tdst_Function *jump = g_columnRefs.Function(R_SideJump);
                if (!jump) {
                    AIModel_Trace("Vantor->trk_Column : no side-jump track, airborne instead");
                    S::i_BehaviourMode(self) = 4;
                    S::i_BehaviourState(self) = kAirState;
                    jump = g_columnRefs.Function(R_Airborne);
                }
                AI_EvalFunc_AITrackCurChange_C(jump);
            }
            // Also reached when a sphere is blocked: a full sideways stick then uses up the frame,
            // and neither the hang line nor the climb is tried.
            return;
        }
    }
    // A stick of 0.7 gives 0.45 / 0.75 * 15 = 9. Below 0.4 the formula falls under 3, and the
    // lower limit holds.
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, kSliding))
        AI_EvalFunc_ANIPlayerRateSet_C(hero, 0, std::fmax(3.0f, (S::f_StickAmount(self) - 0.25f) / 0.75f * 15.0f));
    if ((action == 301 || action == 302) && AI_EvalFunc_ACTItemGet_C(hero) == 0) {
        float height = AI_EvalFunc_MATHRoundTo_C(c.h, kGrid);
        const int32_t previous = S::i_PrevAction(self);
        // The target must not pull him upwards after a slide: if 2.8 rounds to 3.0, he goes to 2.5
        // instead. Coming from 298 or 299, he goes one step lower in any case.
        if (previous == kPreviousSlideA || previous == kPreviousSlideB || c.h < height) height -= kGrid;
        BlendTo(hero, OnGrid(c, height));
    }
    // An action with flag 1 must finish before anything below may replace it. The buttons above
    // are tested earlier, so they can still cut it short.
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, 1) && !AI_EvalFunc_ACTActionFinished_C(hero)) return;
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, 8)) Vantor_fn_SnapHeightToHalfUnits(hero);
    if (action == kTurn) {
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 19, 0);
        // The sight is reversed once the turn is through, so the next Read puts the hold point on
        // his other side. From here he goes straight into the slide with a full stick down, else
        // to 296.
        const MATH_tdst_Vector back = VectorOps::Scale(c.sight, -1.0f);
        AI_EvalFunc_OBJSightBankingSet_C(hero, &back, &c.axis);
        if (Held(hero, kDown) && S::f_StickAmount(self) > kStickFull) {
            AI_EvalFunc_ACTActionSet_C(hero, kSlide);
            AI_EvalFunc_SNDPlayRemember_C(hero, 2, g_columnRefs.Value(R_Slide));
        } else {
            AI_EvalFunc_ACTActionSet_C(hero, kTurned);
        }
        return;
    }
    const MATH_tdst_Vector above = Plus(Position(hero), c.axis);
    // The ray starts one axis length above him and covers 2.5, so with a unit axis it finds a
    // floor up to 1.5 below.
    const bool floor = WorldRayHits(hero, above, VectorOps::Scale(c.axis, -2.5f));
    // Ground contact is tested before the slide, so holding down at the foot of the column ends
    // the hold instead of sliding on.
    if (AI_EvalFunc_COLReportExists_C(hero, kGround)) {
        NoHint(hero);
        Grip(hero);
        AI_EvalFunc_ACTActionSet_C(hero, kToGround);
        S::i_BehaviourState(self) = kLeaving;
        return;
    }
    const bool stickHeld = S::f_StickAmount(self) > kStickHeld;
    // Near the column's origin he may slide only if there is a floor beneath; without one, 0.9 is
    // as low as a new slide frame is accepted.
    if ((floor || c.h > 0.9f) && stickHeld && Held(hero, kDown)) {
        if (!AI_EvalFunc_ACTActionFlagTest_C(hero, kHandA) && !AI_EvalFunc_ACTActionFlagTest_C(hero, kHandB)) {
            if (action != kSlide) AI_EvalFunc_ACTActionSet_C(hero, kSlide);
            // Surface ids 30 to 32 give kind 2, which emits particles at most once in 0.1 s.
            if (S::i_PoleSurfaceKind(self) == 2 && AI_EvalFunc_TIMEGet_C() - S::f_ParticleTime(self) >= 0.1f) {
                S::f_ParticleTime(self) = AI_EvalFunc_TIMEGet_C();
                const MATH_tdst_Vector at = Plus(c.hold, C_Up), zero{0.0f, 0.0f, 0.0f};
                if (OBJ_tdst_GameObject *generator = g_columnRefs.Object(R_Particles))
                    AI_EvalFunc_GFXParticleAddInstance_C(generator, &at, &zero, &zero, &zero, nullptr);
            }
        } else {
            // Coming from a hand-held action, the slide starts through 298 or 299. One of the
            // flags is known to be set here, so ByHand cannot give -1 to the cast.
            AI_EvalFunc_ACTActionSetEx_C(hero, kSlide, uint16_t(ByHand(hero, kPreviousSlideA, kPreviousSlideB)), 16, 4);
            AI_EvalFunc_SNDPlayRemember_C(hero, 2, g_columnRefs.Value(R_Slide));
        }
        return;
    }
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, kSliding)) {
        // He was sliding but no longer holds down: under 3.0 he stops through 302, otherwise
        // through 301. Both are the actions that the grid pull above waits for.
        const float speed = VectorOps::Length(Speed(hero));
        AI_EvalFunc_ACTActionSetEx_C(hero, 285, uint16_t(speed < 3.0f ? 302 : 301), 16, 4);
        Grip(hero);
        return;
    }
    if (!stickHeld) {
        SetByHand(hero, 284, 285);
        return;
    }
    int32_t latched = 0;
    Vantor_fn_bHeldButtonWithin(hero, &latched, 0.0f, kSideA);
    if (!latched) Vantor_fn_bHeldButtonWithin(hero, &latched, 0.0f, kSideB);
    if (latched) {
        // The result is not needed: caught or not, the frame ends here, and a refusal leaves his
        // action as it is.
        CatchLine(c);
        return;
    }
    if (Held(hero, kUp)) {
        ClimbUp(c);
        return;
    }
    // Other input ends up here as well, such as a stick held down when the slide was refused.
    SetByHand(hero, 284, 285);
}

} // namespace

int Vantor_trk_Column() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    // The references have to be refreshed before Holding asks for a track, sound or object.
    g_columnRefs.Refresh();
    const Hold c = Read(hero, self);
    // Any state other than kLeaving counts as holding, so whoever hands over to this track must
    // set the state too.
    if (S::i_BehaviourState(self) != kLeaving) {
        Holding(c);
        return Done;
    }
    S::o_LinkedObject(self) = 0;
    MATH_tdst_Vector first = FirstAxis(hero), banking;
    // A tenth of the way to C_Up on each frame, so a hero leaving a leaning column straightens
    // gradually instead of snapping upright.
    AI_EvalFunc_MATHVecBlend_C(&first, &C_Up, 0.1f, &banking);
    AI_EvalFunc_OBJSightBankingSet_C(hero, &c.sight, &banking);
    // The climb over the top may be cut short once he touches ground with the stick held, so he
    // can run on. Other leaving actions, such as 307, must finish.
    const bool running = c.action == kOverTop && S::f_StickAmount(self) > kStickHeld &&
                         AI_EvalFunc_COLReportExists_C(hero, kGround);
    if (running || AI_EvalFunc_ACTActionFinished_C(hero)) {
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, 8);
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 19, 0);
        Vantor_fn_TransitionToMovement(hero, running ? -1 : 0, C_NoAction, 0, 0);
        Vantor_fn_StartModeBlend(hero, 1, -1.0f, 0.0f);
    }
    return Done;
}

int Vantor_trk_ColumnAttack() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_columnRefs.Refresh();
    const Hold c = Read(hero, self);
    // He is drawn to the grid throughout the attack, without the extra step down that a slide's
    // end may take.
    BlendTo(hero, OnGrid(c, AI_EvalFunc_MATHRoundTo_C(c.h, kGrid)));
    int32_t matches = 0;
    Vantor_fn_bButtonMatches(hero, &matches, 0.01f, C_AnyButtonKind);
    // Noted before the early return below, so that a press in the middle of a strike is still
    // recorded.
    if (matches) S::i_PadValue1472(self) = 1;
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, 1) && !AI_EvalFunc_ACTActionFinished_C(hero)) return Done;
    // Without the latch or a press of button 2 in the last 0.2 s there is no further strike:
    // button 1 or 0 leads back to the hold, else 315 plays once the action has finished and this
    // track goes on.
    if (!S::b_JumpLatched(self) && !ButtonPressedWithin(hero, 2, 0.2f)) {
        if (ButtonPressedWithin(hero, 1, 0.2f) || ButtonPressedWithin(hero, 0, 0.1f)) {
            Vantor_fn_SetWeaponActivation(hero, 0, 0);
            S::b_JumpLatched(self) = S::b_CombatStance(self) = 0;
            AI_EvalFunc_ACTActionSet_C(hero, 285);
            AI_EvalFunc_ACTPlayerActionSet_C(hero, kBackToColumn);
            // State and track change together: the column track then finds kHolding and carries on
            // with the hold.
            S::i_BehaviourState(self) = kHolding;
            AI_EvalFunc_AITrackCurChange_C(g_columnRefs.Function(R_Column));
        } else if (AI_EvalFunc_ACTActionFinished_C(hero)) {
            AI_EvalFunc_ACTActionSet_C(hero, kAttackRecover);
        }
        return Done;
    }
    // The latch serves one strike only; the next needs a press of its own.
    S::b_JumpLatched(self) = 0;
    Vantor_fn_ClearHistory(hero);
    S::i_AttackCount1308(self) = 0;
    // Up is asked first and gives 316, down gives 318, and neither gives 317.
    const int32_t combo = Held(hero, kUp) ? 316 : Held(hero, kDown) ? 318 : 317;
    // The restart bit is the top one, so it leaves the action number intact when the same strike
    // follows itself.
    AI_EvalFunc_ACTActionSet_C(hero, combo | kRestart);
    Vantor_fn_PlayRandomReaction(hero, 1, 0.5f);
    return Done;
}
