// The hero in the air (row 363): rise, apex and fall height, the fall cry,
// the stuck hop, repulsing actors, the reach-out probe, the bar catch of a
// jump aimed at one, automatic actions and the edge catch, wall contact with
// its kicks and drops, the air attack follow-ups and the landing by the fall
// height: death above 8.75, a roll or a hard landing (10 hit points) above
// 6.25, the stunned, air-attack and combat landings, or back to movement.
// Pulses are timed events on the landing-feedback object.
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/VantorAir.h"
#include "logic/hero/VantorAirLanding.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/objects/SwingPole.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

using namespace Vantor;

namespace {

// Runs one flight as a small state machine: 1042 is the free flight, 1043 the hold on a wall, and
// the entry points dispatch on that field. Handlers return Done on every path, so a handover shows
// only in what they wrote before returning: the state, the action or the track. Most steps in the
// air can end the frame early, which makes their order a priority: bar, automatic action, ledge,
// then wall or ground.
constexpr int Done = AIModel_C_TrackDone;

constexpr int32_t kInAir = 1042, kOnWall = 1043;
constexpr int32_t kFall = 59, kAirborneReachOut = 222, kReachOutWall = 223, kKickJump = 89, kBarCatchFrom = 191,
                  kBarCatch = 192, kHoldFrames = 371;
// The two contact reports are bits, and the bare 192 passed to the bump and push calls below is
// both together: 64 for the ground plus 128 for the wall.
constexpr int32_t kAirborneGroundReports = 64, kWallReports = 128, kLandingItem = 4096, kAirborneJumpButton = 0;
constexpr int32_t kAirborneNoTouchActions = 8, kKickAnytime = 64, kTakesWall = 128;
constexpr uint32_t kBeamLines = 0x80400;
constexpr int32_t kWallZoneFlag = 512, kHangZoneFlag = 32;
// The drops switch off help in stages. At a drop of 5 a wall can still be taken; at 6.5 only
// automatic actions tried in free flight remain; at 8 those are gone as well; above 9 the cry is
// due.
constexpr float kOutOfWorld = -200.0f, kCryDrop = 9.0f, kAutoActionDrop = 7.0f, kWallDrop = 6.0f;

// These values index the key table below, so the two lists must keep the same order.
// R_AirborneCount stays last because it sizes the cache.
enum AirborneRef { R_Global, R_RepulseManager, R_Hero, R_FallCry, R_SwingPole, R_AirborneFeedback, R_BarHang, R_Self, R_AirborneCount };
// Both entry points refresh this cache before they dispatch, and the helpers read from it without
// a check of their own. A new entry point has to do the same.
RefCache<R_AirborneCount> g_airborneRefs(std::array<AIModel_tdst_Key, R_AirborneCount>{{{'(', AIModel_C_Key_Global},
                                                                 {'(', 0x080003b6},
                                                                 {'(', AIModel_C_Key_Hero},
                                                                 {'/', 0xf00f0010},
                                                                 {'*', 0x33000f88},
                                                                 {'(', 0x320031fa},
                                                                 {'\'', 0xbb000019},
                                                                 {'\'', 0xbb000016}}});

bool AirbornePressed(OBJ_tdst_GameObject *hero, int32_t button, float within) {
    int32_t out = 0;
    Vantor_fn_bButtonPressedWithin(hero, &out, S::i_PadIndex(Self()), button, within);
    return out != 0;
}
// Used when he kicks or drops off a wall, so that he stops being carried by what he was attached
// to. The keep flag on the instance overrides this.
void LeaveFather(OBJ_tdst_GameObject *hero) {
    if (!S::b_KeepFather(Self())) AI_EvalFunc_OBJHierarchyDetach_C(hero);
}
void Friction0(OBJ_tdst_GameObject *hero) {
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNForcesVec2Set_C(hero, &none);
}
// Control is the absence of the landing item. AltInAir takes the same test negated, as its item
// flag.
bool Controlled(OBJ_tdst_GameObject *hero) { return !AI_EvalFunc_ACTNextItemTest_C(hero, kLandingItem); }
// The jump action's end may restore the recorded speed into the fall.
bool JumpEnds(AI_tdst_Instance *self) {
    // A jump with the bar grab armed or the hold set keeps its action even after it has finished,
    // but the chain flag overrides both. Armed 1, hold 0, chain 0 gives false; the same with chain
    // 1 gives true. The ledge catch is gated by this test too.
    return (!S::b_PoleGrabArmed(self) && !S::b_JumpHold(self)) || S::b_JumpChain(self);
}

// State 1043: the wall slide, the kick off it and the drop from it.
int OnWall(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    // Ground met while reaching for the wall is not handled here: only the state changes, and
    // InAir deals with the landing on a later call.
    if (action == kReachOutWall && AI_EvalFunc_COLReportExists_C(hero, kAirborneGroundReports)) {
        S::i_BehaviourState(self) = kInAir;
        return Done;
    }
    // An action with flag 1 has to play out before he may kick, slide or drop.
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, 1) && !AI_EvalFunc_ACTActionFinished_C(hero)) return Done;
    // Flag 64 on the action makes the kick happen without any button; otherwise a jump press
    // within the last 0.5 is needed. The reach-out action 223 never kicks.
    if (action != kReachOutWall &&
        (AI_EvalFunc_ACTActionFlagTest_C(hero, kKickAnytime) || AirbornePressed(hero, kAirborneJumpButton, 0.5f))) {
        // Taking the wall turned him to face it, so the negated sight points away from it. That is
        // the kick's direction unless the scan returns an object direction, a null vector meaning
        // none.
        MATH_tdst_Vector sight = VectorOps::Negated(Sight(hero));
        AI_EvalFunc_OBJRotationSet_C(hero, &sight, &C_Up);
        MATH_tdst_Vector object{0.0f, 0.0f, 0.0f};
        fn_vScanForNearbyAutoOrientObject(hero, &object, &sight, 3.0f, 8.0f, 0.52359f, 624);
        if (!AI_EvalFunc_MATHVecIsNull_C(&object)) sight = object;
        // The side flag alternates the kicks and is flipped below, after this read. From 0: kick
        // 215, flag 1, next contact 217, kick 216, flag 0, next contact 218.
        AI_EvalFunc_ACTActionSet_C(hero, S::b_WallKickSide(self) ? 216 : 215);
        Vantor_fn_PlayRandomReaction(hero, 0, 0.5f);
        S::b_WallProbeDone(self) = 0;
        S::b_WallKickSide(self) = !S::b_WallKickSide(self);
        S::v_BehaviourStartPos(self) = Position(hero);
        // InAir lands him only once the fall has started, so clearing this makes the kick a new
        // flight that a ground contact cannot end at once.
        S::b_FallStarted(self) = 0;
        AI_EvalFunc_OBJRotationSet_C(hero, &sight, &C_Up);
        LeaveFather(hero);
        // A null target means no sight blend. A target left over from before the wall would make
        // Flying turn him away from the kick's direction.
        S::v_TargetSight(self) = {0.0f, 0.0f, 0.0f};
        S::i_BehaviourState(self) = kInAir;
        // The small shift along the new sight moves him out of the contact before the flight
        // resumes.
        const MATH_tdst_Vector away = Plus(Position(hero), sight, 0.02f);
        AI_EvalFunc_OBJPosSet_C(hero, &away);
        return Done;
    }
    // The contact action has ended without a kick, so the slide begins. Its side comes from the
    // flag and not from the contact action, because the second press in Flying uses 218 whatever
    // the flag says.
    if (action == 217 || action == 218) {
        AI_EvalFunc_ACTActionSet_C(hero, S::b_WallKickSide(self) ? 221 : 220);
        return Done;
    }
    // What remains is the drop. The reach-out gets the fall action explicitly; a slide keeps its
    // action, detaches from its father and forgets the blend target.
    if (action == kReachOutWall) {
        AI_EvalFunc_ACTActionSet_C(hero, kFall);
    } else {
        LeaveFather(hero);
        S::v_TargetSight(self) = {0.0f, 0.0f, 0.0f};
    }
    S::i_BehaviourState(self) = kInAir;
    return Done;
}

// The catch of the bar a take-off aimed at, on the way down; true when caught.
bool BarCatch(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, float drop) {
    // Both flags go before the search, so an aimed jump tries its bar once. After a miss the fall
    // action is set, and the caller carries on with the rest of the frame.
    S::b_PoleGrabArmed(self) = 0;
    S::b_JumpChain(self) = 0;
    OBJ_tdst_GameObject *owner = nullptr;
    Vantor_fn_bFindPoleAtGrabPoint(hero, &owner);
    if (!owner) {
        AI_EvalFunc_ACTActionSet_C(hero, kFall);
        return false;
    }
    // He is attached to the bar's owner, stopped, and then put on the stored jump target, so the
    // catch ends at an exact place whatever his speed and position were.
    Vantor_fn_RideSupport(hero, owner);
    const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSpeedSet_C(hero, &still);
    AI_EvalFunc_OBJPosSet_C(hero, &S::v_JumpTarget(self));
    const MATH_tdst_Vector below = Plus(Plus(S::v_JumpGrabPoint(self), C_Up, 0.5f), Sight(hero), 0.1f);
    Vantor_fn_QueryDownward(hero, &below, 1);
    Vantor_fn_LandingDust(hero, &S::v_JumpGrabPoint(self), drop);
    S::i_BehaviourMode(self) = 7;
    // Action 191 leads to the bar state 1071 with its own catch action. Any other action leads to
    // the hang state 1073, which also needs the reference vectors, the zone mask and the first
    // hang action.
    if (AI_EvalFunc_ACTCurrentActionGet_C(hero) == kBarCatchFrom) {
        S::i_BehaviourState(self) = 1071;
        AI_EvalFunc_ACTActionSet_C(hero, kBarCatch);
    } else {
        const auto *swingPole = Mem_WordTo<AI_tdst_Model>(g_airborneRefs.Value(R_SwingPole));
        // Only an owner of the swing pole model is linked and told the grab type. For other owners
        // the linked object stays as it was.
        if (swingPole && AI_EvalFunc_AIModelIs_C(owner, swingPole)) {
            S::o_LinkedObject(self) = Ref32::Of(owner).ul_Word;
            SwingPole_fn_SetGrabType(owner, 0);
        }
        const MATH_tdst_Vector reference{0.0f, 0.3f, 0.0f};
        Vantor_fn_StoreReferenceVectors(hero, &reference, 0.5f);
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, 18);
        Vantor_fn_PlayRandomReactionTimed(hero, 1, 0, 5.0f);
        Vantor_fn_PlayRandomReaction(hero, 0, 0.5f);
        S::i_BehaviourState(self) = 1073;
        AI_EvalFunc_ACTActionSet_C(hero, S::i_HangAction1(self));
    }
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kHangZoneFlag, kWallZoneFlag);
    Friction0(hero);
    S::i_PoleValue1136(self) = 0;
    S::i_PoleValue1352(self) = 0;
    S::i_MoveValue912(self) = 0.0f;
    S::i_FlightValue1052(self) = 0;
    AI_EvalFunc_AITrackCurChange_C(g_airborneRefs.Function(R_BarHang));
    return true;
}

// An automatic action took over: the sword goes to its sheath position.
bool AutoAction(OBJ_tdst_GameObject *hero) {
    int32_t started = 0;
    Vantor_fn_TryAutoAction(hero, &started, -1);
    if (started) Vantor_fn_SnapSword(hero, 0, 3);
    return started != 0;
}

// The height above the hero of the lowest of up to 15 wall contact points.
float LowestWallStep(OBJ_tdst_GameObject *hero) {
    // Each point takes three floats, so 45 elements hold the 15 points asked for below.
    AIModel_LocalArray points(15 * 3);
    const int32_t count = AI_EvalFunc_COLReportPointsGet_C(hero, points.Elements(), 15, kWallReports);
    const auto *contact = reinterpret_cast<const MATH_tdst_Vector *>(points.Elements());
    float lowest = 0.0f;
    // The first point seeds the minimum; starting from 0 would hide walls that lie wholly above
    // height 0. Points at 5.2 and 4.8 give 4.8, and with the hero at 4.0 the step is 0.8.
    for (int32_t i = 0; i < count; ++i)
        if (i == 0 || contact[i].z < lowest) lowest = contact[i].z;
    return lowest - Position(hero).z;
}

// A wall met in the air: touched actors and boxes, a step to climb by an
// automatic action, or the wall taken (state 1043). Always ends the frame.
int AirborneWallContact(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, bool control, float drop) {
    const MATH_tdst_Vector speed = Speed(hero);
    MATH_tdst_Vector flat{speed.x, speed.y, 0.0f};
    int32_t out = 0;
    // The limit is on the squared speed, so actors are bumped only when he moves faster than 0.1
    // horizontally. Boxes are pushed at any speed.
    if (VectorOps::Dot(flat, flat) > 0.01f) Vantor_fn_bBumpTouchedActors(hero, &out, 192, 0);
    Vantor_fn_bPushTouchedBoxes(hero, &out, 192);
    if (out) return Done;
    Vantor_fn_bPushOffTouchedActors(hero, &out, kWallReports);
    if (out) return Done;
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    // Past this point the wall may be climbed or taken. That needs control, a drop below 6, an
    // action that allows touching and is not 88, and a surface other than 54.
    if (!control || AI_EvalFunc_ACTActionFlagTest_C(hero, kAirborneNoTouchActions) || !(drop < kWallDrop) || action == 88 ||
        AI_EvalFunc_COLReportSurfaceIdGet_C(hero, kWallReports) == 54)
        return Done;
    Friction0(hero);
    const float step = LowestWallStep(hero);
    // Step 0.8 at a vertical speed of 2 ends here, while the same step at -2 goes on. A step of
    // 1.4 ends here either way.
    if ((speed.z > 0.0f && step < 1.0f) || step > 1.0f) return Done;
    if (AutoAction(hero)) return Done;
    MATH_tdst_Vector d = flat;
    const float flatSpeed = std::sqrt(VectorOps::Dot(flat, flat));
    // With no horizontal speed the division below would be by zero, so the sight stands in as the
    // direction. Action 268 uses the sight at any speed.
    if (flatSpeed == 0.0f || action == 268)
        d = Sight(hero);
    else
        d = {flat.x / flatSpeed, flat.y / flatSpeed, 0.0f};
    MATH_tdst_Vector n{0.0f, 0.0f, 0.0f};
    if (!AI_EvalFunc_COLReportFindByNormal_C(hero, kWallReports, &d, 0.5f, &n))
        return Done;
    MATH_tdst_Vector up = C_Up, t;
    const MATH_tdst_Vector flatNormal{n.x, n.y, 0.0f};
    AI_EvalFunc_MATHVecRotate_C(&flatNormal, &up, 1.5708f, &t);
    // t runs along the wall, a quarter turn from its normal, so r is the part of the velocity that
    // goes into the wall. It must reach 0.4, except in action 268. With normal (1, 0), a velocity
    // of (-0.5, 2) leaves 0.5 and goes on; (-0.3, 2) leaves 0.3 and ends.
    const MATH_tdst_Vector r = Plus(flat, t, -VectorOps::Dot(flat, t));
    if (action != 268 && VectorOps::Dot(r, r) < 0.4f * 0.4f) return Done;
    // The action must carry flag 128, and he must face the wall to within about 60 degrees, the
    // angle whose cosine is 0.5.
    if (!AI_EvalFunc_ACTActionFlagTest_C(hero, kTakesWall) || !(VectorOps::Dot(VectorOps::Negated(Sight(hero)), n) > 0.5f)) return Done;
    S::o_LinkedObject(self) = 0;
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.6f};
    // Ground less than 1.6 below refuses the wall, since he would land at once. The exception is
    // ground with a beam line within 0.5 of the point the ray hit.
    bool take = !WorldRayHits(hero, Position(hero), down);
    if (!take) {
        MATH_tdst_Vector hit;
        AI_EvalFunc_COLRayHitPointGet_C(hero, &hit);
        AI_EvalFunc_COLLineEvtTest_C(hero, 0, &hit, 0.5f);
        take = AI_EvalFunc_COLLineEvtCountGet_C(0) > 0 &&
               AI_EvalFunc_COLLineEvtNearestGet_C(0, &hit, 1, int32_t(kBeamLines)) >= 0;
    }
    if (!take) return Done;
    VantorAir_Pulse(hero, 0.1f, 165.0f);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, kWallZoneFlag);
    // The contact action follows the same side flag as the kicks. A reach-out still playing from
    // the probe is stopped and replaced by 223, which OnWall treats apart from the other two.
    int32_t contactAction = S::b_WallKickSide(self) ? 217 : 218;
    if (S::b_WallProbeDone(self) && AI_EvalFunc_ACTPlayerActionGet_C(hero) == kAirborneReachOut) {
        AI_EvalFunc_ACTPlayerStop_C(hero, 2);
        contactAction = kReachOutWall;
    }
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    // The normal points out of the wall, so its negation turns him to face it. OnWall relies on
    // this when it negates the sight for a kick.
    const MATH_tdst_Vector facing = VectorOps::Negated(n);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &C_NoPositionVector, &facing, &C_Up, 0.133f, contactAction, 0,
                                             g_airborneRefs.Value(R_Self), C_NoAction);
    Vantor_fn_StartOrientToTarget(hero, 0, 0);
    S::i_BehaviourState(self) = kOnWall;
    return Done;
}

// The rise and fall before the ground: kicks, wall contact, air attack
// follow-ups and the sight's blend.
int Flying(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, bool control, float drop) {
    const int32_t action = S::i_CurrentAction(self);
    const float frame = AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0);
    // A fresh jump press in the first 6 frames of action 89 enters the wall state with no wall
    // contact tested. He keeps his sight, and the flight's start position, height and fall flag
    // are set anew from here.
    if (action == kKickJump && frame < 6.0f && AirbornePressed(hero, kAirborneJumpButton, 0.1f)) {
        S::o_LinkedObject(self) = 0;
        Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
        const MATH_tdst_Vector sight = Sight(hero);
        Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &C_NoPositionVector, &sight, &C_Up, 0.133f, 218, 0,
                                                 g_airborneRefs.Value(R_Self), C_NoAction);
        Vantor_fn_StartOrientToTarget(hero, 0, 0);
        S::v_BehaviourStartPos(self) = Position(hero);
        S::f_FallStartZ(self) = Position(hero).z;
        S::b_FallStarted(self) = 0;
        S::i_BehaviourState(self) = kOnWall;
        return Done;
    }
    // Wall contact always ends the frame, so neither the attack follow-ups nor the sight blend
    // below run while he touches a wall.
    if (AI_EvalFunc_COLReportExists_C(hero, kWallReports)) return AirborneWallContact(hero, self, control, drop);
    // The follow-up window is open strictly between frames 3 and 10. Button 2 is tested first and
    // wins if both were pressed; button 3 also needs its unlock flag.
    if (action == 479 && frame > 3.0f && frame < 10.0f) {
        if (AirbornePressed(hero, 2, 0.2f))
            AI_EvalFunc_ACTActionSet_C(hero, 481);
        else if (S::b_SecondAttackUnlocked(self) && AirbornePressed(hero, 3, 0.2f))
            AI_EvalFunc_ACTActionSet_C(hero, 482);
    }
    // This is a reference into the instance: writing the null vector through it below is what ends
    // the blend.
    MATH_tdst_Vector &target = S::v_TargetSight(self);
    if (!AI_EvalFunc_MATHVecIsNull_C(&target)) {
        // The turn takes 0.2. After 0.05 the factor is 0.25; after 0.3 it would be 1.5 and is cut
        // to 1. The cut also makes the exact comparison with 1 below reliable.
        float f = (AI_EvalFunc_TIMEGet_C() - S::f_BlendStartTime(self)) / 0.2f;
        if (!(f < 1.0f)) f = 1.0f;
        MATH_tdst_Vector sight;
        AI_EvalFunc_MATHVecBlend_C(&S::v_BlendStartSight(self), &target, f, &sight);
        AI_EvalFunc_OBJRotationSet_C(hero, &sight, &C_Up);
        if (f == 1.0f) target = {0.0f, 0.0f, 0.0f};
    }
    return Done;
}

// The first landing checks in order; true when one took over.
bool LandingTakenOver(OBJ_tdst_GameObject *hero, bool control) {
    int32_t out = 0;
    // Each check may start its own behaviour, so the first that reports success ends the chain.
    // The caller then skips Touchdown, and the landed flag is not set on that frame.
    Vantor_fn_bStumbleOnGround(hero, &out);
    if (out) {
        VantorAir_Pulse(hero, 0.15f, 180.0f);
        return true;
    }
    if (!control) {
        Vantor_fn_bStumbleOffLineEdge(hero, &out);
        if (out) {
            VantorAir_Pulse(hero, 0.15f, 180.0f);
            return true;
        }
    }
    Vantor_fn_bSlideOffUnsupported(hero, &out, 0);
    if (out) {
        // Sliding off may leave him against an actor or box. If one was pushed he also hops, which
        // the similar branch for lines below does not do.
        int32_t pushed = 0;
        Vantor_fn_bBumpTouchedActors(hero, &pushed, 192, 1);
        Vantor_fn_bPushTouchedBoxes(hero, &pushed, 192);
        if (pushed) Vantor_fn_RandomHop(hero, 5.0f, 3.0f);
        return true;
    }
    Vantor_fn_bPushOffLine(hero, &out);
    if (out) {
        int32_t pushed = 0;
        Vantor_fn_bBumpTouchedActors(hero, &pushed, 192, 0);
        Vantor_fn_bPushTouchedBoxes(hero, &pushed, 192);
        return true;
    }
    Vantor_fn_bPushOffTouchedActors(hero, &out, kAirborneGroundReports);
    // The hold flag counts as taken over although nothing was started: while it is set, the
    // touchdown is put off and tried again on the next call.
    return out != 0 || S::b_HoldLanding(Self()) != 0;
}

// The ground met, as both airborne rows end: the landed words, the ground
// ridden, a landing on a beam or balance line from the hang's seventh action
// (a pad pulse), else the landing effects and the landing by the drop.
int Touchdown(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, float drop, bool control, bool alt) {
    if (control) Vantor_fn_StartModeBlend(hero, 1, -1.0f, 0.0f);
    S::b_WallProbeDone(self) = 0;
    S::b_Landed(self) = 1;
    // A forced push still needs its linked object, so the link survives the landing in that case
    // only.
    if (!S::b_PushForced(self)) S::o_LinkedObject(self) = 0;
    S::i_LandingMove(self) = C_NoAction;
    Vantor_fn_RideSupport(hero, AI_EvalFunc_COLReportOtherGet_C(hero, kAirborneGroundReports));
    // Landing on a beam skips everything below: the landing effects, the leaving of action 222 and
    // the landing chosen by the drop.
    if (S::i_CurrentAction(self) == S::i_HangAction7(self)) {
        int32_t onBeam = 0;
        Vantor_fn_bLandOnBeam(hero, &onBeam);
        if (onBeam) {
            VantorAir_Pulse(hero, 0.1f, 140.0f);
            return Done;
        }
    }
    Vantor_fn_LandingEffects(hero, drop);
    Vantor_fn_LeaveAction222(hero);
    VantorAir_Land(hero, drop, control, alt);
    return Done;
}

int InAir(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    const bool control = Controlled(hero);
    Vantor_fn_RecordAttackButton(hero);
    const int32_t current = S::i_CurrentAction(self);
    const bool touching = AI_EvalFunc_COLReportExists_C(hero, kAirborneGroundReports) ||
                          AI_EvalFunc_COLReportExists_C(hero, kWallReports);
    // Only the falling actions can count as stuck. The counter is held at 0 for the first 0.5
    // after the recorded time and in any other action; once it is above 20 while he touches ground
    // or wall, a random hop frees him.
    if (current == kFall || current == 69 || current == 70 || current == 399) {
        if (!AI_EvalFunc_TIMEElapsed_C(S::f_LandingTime(self), 0.5f))
            S::i_StuckFrames(self) = 0;
        else if (S::i_StuckFrames(self) > 20 && touching)
            Vantor_fn_RandomHop(hero, 10.0f, 3.0f);
    } else {
        S::i_StuckFrames(self) = 0;
    }
    VantorAir_RepulseAndBank(hero, g_airborneRefs.Object(R_RepulseManager), g_airborneRefs.Object(R_Hero));
    if (control) VantorAir_ReachOutProbe(hero);
    // The recorded speed is put back before the fall action is set, so the fall carries on with
    // the jump's motion. Action 70 is left to play on.
    if (JumpEnds(self) && AI_EvalFunc_ACTActionFinished_C(hero) && current != 70) {
        AI_EvalFunc_DYNSpeedSet_C(hero, &S::v_LastSpeed(self));
        AI_EvalFunc_ACTActionSet_C(hero, kFall);
    }
    const float drop = VantorAir_Apex(hero, false);
    // The flag lets the cry sound once until it is cleared elsewhere, and the voice is stopped
    // first so that the two do not overlap.
    if (drop > kCryDrop && !S::b_FallCryPlayed(self) && AI_EvalFunc_TIMEElapsed_C(S::f_LandingTime(self), 0.3f)) {
        S::b_FallCryPlayed(self) = 1;
        AI_EvalFunc_SNDVoiceStop_C();
        AI_EvalFunc_SNDCall_C(hero, 2, g_airborneRefs.Value(R_FallCry));
    }
    if (S::b_FallStarted(self) && drop > 0.1f) {
        // The catches and the landing below make this call with the masks swapped, which undoes
        // it. A new way out of the fall needs that too.
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kWallZoneFlag, 0);
        int32_t out = 0;
        Vantor_fn_bBumpTouchedActors(hero, &out, 8192, 0);
    }
    if (control) {
        // BarCatch stands last in the condition because it disarms the grab even when it fails; it
        // must not run before he is falling.
        if (S::b_PoleGrabArmed(self) && Speed(hero).z < 0.0f && BarCatch(hero, self, drop)) return Done;
        // JumpEnds above still saw the hold this frame, but the ledge catch below sees it cleared.
        // A hold thus delays the end of the jump action while leaving the ledge open.
        S::b_JumpHold(self) = 0;
        // Before the fall starts the drop does not matter; afterwards automatic actions stop at 7.
        if ((!S::b_FallStarted(self) || drop < kAutoActionDrop) &&
            !AI_EvalFunc_ACTActionFlagTest_C(hero, kAirborneNoTouchActions) && AutoAction(hero)) {
            Friction0(hero);
            AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, kWallZoneFlag);
            return Done;
        }
    }
    // Until frame 9 of action 371 he can neither catch a ledge, meet a wall nor land.
    if (S::i_CurrentAction(self) == kHoldFrames && AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) < 9.0f) return Done;
    if (control && JumpEnds(self) && S::i_CurrentAction(self) != 48) {
        int32_t caught = 0;
        Vantor_fn_bCatchLedge(hero, &caught);
        if (caught) {
            AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, kWallZoneFlag);
            S::i_FlightValue760(self) = 0;
            S::i_FlightValue1052(self) = 0;
            S::b_PoleGrabArmed(self) = 0;
            S::b_JumpChain(self) = 0;
            Friction0(hero);
            return Done;
        }
    }
    // Ground contact alone is not a landing. On take-off he may still touch the ground, and he
    // stays in flight until the fall has started.
    if (!AI_EvalFunc_COLReportExists_C(hero, kAirborneGroundReports) || !S::b_FallStarted(self))
        return Flying(hero, self, control, drop);

    S::i_FlightValue1052(self) = 0;
    S::i_FlightValue760(self) = 0;
    // Ground met less than 0.5 after the recorded time ends the frame without landing, and the
    // test is made again on the next call.
    if (!AI_EvalFunc_TIMEElapsed_C(S::f_LandingTime(self), 0.5f)) return Done;
    if (LandingTakenOver(hero, control)) return Done;
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, kWallZoneFlag);
    return Touchdown(hero, self, drop, control, false);
}

// The table's second airborne row: the same flight over the same landing,
// with the landing item (L) in place of control.
int AltInAir(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    const bool item = !Controlled(hero);
    VantorAir_RepulseAndBank(hero, g_airborneRefs.Object(R_RepulseManager), g_airborneRefs.Object(R_Hero));
    if (!item) VantorAir_ReachOutProbe(hero);
    if (JumpEnds(self) && AI_EvalFunc_ACTActionFinished_C(hero) && S::i_CurrentAction(self) != 70) {
        AI_EvalFunc_DYNSpeedSet_C(hero, &S::v_LastSpeed(self));
        AI_EvalFunc_ACTActionSet_C(hero, kFall);
    }
    const float drop = VantorAir_Apex(hero, true);
    int32_t out = 0;
    // The contact calls start only after a drop of 6 here, against 0.1 in InAir.
    if (S::b_FallStarted(self) && drop > 6.0f) {
        AI_EvalFunc_COLZoneFlagsSetMask_C(hero, kWallZoneFlag, 0);
        Vantor_fn_NotifyContactObjects(hero, &out, 0x2000, 0);
    }
    if (!item) {
        if (S::b_PoleGrabArmed(self) && Speed(hero).z < 0.0f && BarCatch(hero, self, drop)) return Done;
        S::b_JumpHold(self) = 0;
        if ((!S::b_FallStarted(self) || drop < kAutoActionDrop) &&
            !AI_EvalFunc_ACTActionFlagTest_C(hero, kAirborneNoTouchActions) && AutoAction(hero)) {
            Friction0(hero);
            return Done;
        }
    }
    if (S::i_CurrentAction(self) == kHoldFrames && AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) < 9.0f) return Done;
    if (!item && JumpEnds(self) && S::i_CurrentAction(self) != 48) {
        int32_t caught = 0;
        Vantor_fn_bTryCatchEdge(hero, &caught);
        if (caught) {
            S::i_FlightValue760(self) = 0;
            S::i_FlightValue1052(self) = 0;
            S::b_PoleGrabArmed(self) = 0;
            S::b_JumpChain(self) = 0;
            Friction0(hero);
            return Done;
        }
    }
    // Walls are never taken in this row: state 1043 is not entered from here. Contact can only
    // push, touch, or start an automatic action on a step of at most 1 when he is not rising.
    if (!AI_EvalFunc_COLReportExists_C(hero, kAirborneGroundReports) || !S::b_FallStarted(self)) {
        if (!AI_EvalFunc_COLReportExists_C(hero, kWallReports)) return Done;
        Vantor_fn_NotifyContactObjects(hero, &out, 192, 0);
        int32_t pushed = 0;
        Vantor_fn_PushBoxes(hero, &pushed, 192);
        if (pushed) return Done;
        Vantor_fn_bTouchSpecialObject(hero, &out, kWallReports);
        if (out) return Done;
        const int32_t action = S::i_CurrentAction(self);
        if (item || AI_EvalFunc_ACTActionFlagTest_C(hero, kAirborneNoTouchActions) || !(drop < kWallDrop) || action == 88 ||
            AI_EvalFunc_COLReportSurfaceIdGet_C(hero, kWallReports) == 54)
            return Done;
        Friction0(hero);
        const float step = LowestWallStep(hero);
        if (Speed(hero).z > 0.0f && step < 1.0f) return Done;
        if (step <= 1.0f) AutoAction(hero);
        return Done;
    }
    S::i_FlightValue1052(self) = 0;
    S::i_FlightValue760(self) = 0;
    VantorAir_Pulse(hero, 0.1f, 140.0f);
    // Only the flight with the landing item tries to catch a line before the general checks.
    if (item) {
        Vantor_fn_bCatchLineInReachBhv(hero, &out);
        if (out) {
            VantorAir_Pulse(hero, 0.15f, 180.0f);
            return Done;
        }
    }
    int32_t slid = 0, pushedAway = 0;
    Vantor_fn_bStartFallIfNoGround(hero, &slid, 0);
    // The line push is tried only when the slide did not start, so the two cannot both move him in
    // one frame.
    if (!slid) Vantor_fn_bPushAwayFromLine(hero, &pushedAway);
    if (slid || pushedAway) {
        int32_t pushed = 0;
        Vantor_fn_NotifyContactObjects(hero, &out, 192, 0);
        Vantor_fn_PushBoxes(hero, &pushed, 192);
        return Done;
    }
    Vantor_fn_bTouchSpecialObject(hero, &out, kAirborneGroundReports);
    if (out || S::b_HoldLanding(self)) return Done;
    // The item is turned back into control for the shared ending, and the last argument tells the
    // landing which row it came from.
    return Touchdown(hero, self, drop, !item, true);
}

} // namespace

int Vantor_trk_Airborne() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_airborneRefs.Refresh();
    // This comes before the state dispatch, so a hero below -200 is handled on the wall as well as
    // in flight.
    if (Position(hero).z < kOutOfWorld) {
        Global::fn_KillOutOfWorld(g_airborneRefs.Object(R_Global));
        return Done;
    }
    if (S::i_BehaviourState(self) == kOnWall) return OnWall(hero, self);
    if (S::i_BehaviourState(self) == kInAir) return InAir(hero, self);
    return Done;
}

int Vantor_bhv_AirborneAlt() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_airborneRefs.Refresh();
    // Unlike the first row, this one has no wall state: in 1043 it does nothing.
    return S::i_BehaviourState(self) == kInAir ? AltInAir(hero, self) : Done;
}
