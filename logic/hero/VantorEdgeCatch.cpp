// The edge catch in the air: the nearest line of the hero-local box decides
// how he takes it (a fall of over 7 into a hard landing, a beam landing, a
// bar or pole grab, a ledge by the hands, a low catch at chest height or the
// reverse catch of a line seen from behind), and one orientation step
// carries him onto it.
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "base/memory/address32.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorAirLanding.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/objects/SwingPole.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

using namespace Vantor;

namespace {

// Line queries here fill event list 0 and read it back by index, so a line index holds only until
// the next query on that list.
constexpr int32_t kEdgeCatchSegment = 1;
// Each mask is a set of line kinds, and several overlap on purpose of the tests below. Both bits
// of kEdgeCatchBeamLines (0x80400) lie in kTwoSided, so a beam can be caught from either side.
// kBoxFamily is a part of kProbeBetween. The kAutoLines bit 0x10 is not in kCatchLines, so that
// bit alone does not make a line a catch; Ledge looks for it in a query of its own.
constexpr uint32_t kCatchLines = 0x4ff40f, kTwoSided = 0x4c1400, kBar = 0x1000, kEdgeCatchBeamLines = 0x80400,
                   kProbeBetween = 0x442403, kBoxFamily = 0x442000, kHighHand = 0x4f9400, kToBalance = 0x1000a,
                   kLowerOffsetSet1 = 0x400400, kAutoLines = 0x10, kEdgeCatchNoGroundProbe = 0x40000000;
constexpr int32_t kEdgeCatchNoTouchActions = 8, kEdgeCatchWallZoneFlag = 0x200, kEdgeCatchHangZoneFlag = 0x20, kNoCatchObject = 8,
                  kNoAttachObject = 0x20;
constexpr int32_t kHang = 1073, kChestHigh = 1071, kHangClass = 7, kBeamClass = 15, kBeamState = 1501;
// The two angles are 20 and 160 degrees in radians. An angle below the first or above the second
// means the line runs nearly along the hero's sight, whichever of its ends comes first.
constexpr float kHardFall = 7.0f, kAlongLow = 0.349066f, kAlongHigh = 2.792527f;

// The order must match the key array below, because each enumerator is the index of its key;
// R_EdgeCatchCount stays last since it sizes both.
enum EdgeCatchRef { R_Hang, R_BeamWalk, R_BarSwing, R_Marker, R_Box, R_EdgeCatchSwingPole, R_HardSound, R_EdgeCatchCount };
RefCache<R_EdgeCatchCount> g_edgeCatchRefs(std::array<AIModel_tdst_Key, R_EdgeCatchCount>{{{'\'', 0xbb000019},
                                                                 {'\'', Vantor_C_BeamWalkKey},
                                                                 {'\'', Vantor_RowKey(370)},
                                                                 {'(', 0xbb0000dd},
                                                                 {'*', 0xb6002471},
                                                                 {'*', 0x33000f88},
                                                                 {'/', 0xf00f0043}}});

// Drops the height and scales the rest to length 1, so (3, 4, 9) becomes (0.6, 0.8, 0). A purely
// vertical or zero vector would divide by zero, so the fallback comes back instead, just as it was
// given, neither flattened nor scaled.
MATH_tdst_Vector FlatUnit(const MATH_tdst_Vector &v, const MATH_tdst_Vector &fallback) {
    const float n = std::hypot(v.x, v.y);
    return n > 0.0f ? MATH_tdst_Vector{v.x / n, v.y / n, 0.0f} : fallback;
}
// A null object or an unresolved model key gives false, so callers may pass a line's owner without
// testing it first.
bool EdgeCatchIsModel(OBJ_tdst_GameObject *object, int ref) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_edgeCatchRefs.Value(ref));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model);
}
void Mark(const MATH_tdst_Vector &at) {
    if (OBJ_tdst_GameObject *marker = g_edgeCatchRefs.Object(R_Marker)) AI_EvalFunc_OBJPosSet_C(marker, &at);
}
// Queues one transition and runs it. The count of 1 goes with index 0 in the next call, and the
// start call comes last because the step must be filled in before it is run. A second step would
// need both the count and a second index.
void OneStep(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &at, const MATH_tdst_Vector &facing, float time,
             int32_t action, int32_t turned, int ref, int32_t finalAction) {
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &at, &facing, &C_Up, time, action, turned, g_edgeCatchRefs.Value(ref),
                                             finalAction);
    Vantor_fn_StartOrientToTarget(hero, 1, 1);
}
// The answer starts at 0, so a probe that leaves it untouched counts as blocked and the catch is
// refused.
bool Room(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &at, const MATH_tdst_Vector &along, float height) {
    int32_t free = 0;
    Vantor_fn_bFrontColumnFree(hero, &free, &at, &along, height);
    return free != 0;
}

// What the line gives the catch.
struct EdgeCatchCatch {
    // The owner may be null: TryCatch tests it before asking for its flags.
    OBJ_tdst_GameObject *hero, *owner;
    AI_tdst_Instance *self;
    int32_t line;
    uint32_t flags;
    // "at" is the point on the line, kept half a unit from its ends. "vector" is the line's own
    // direction; on a two-sided line it is turned to point back at the hero. "position" is the
    // hero's at the start of the try and is not refreshed.
    MATH_tdst_Vector at, vector, sight, position;
    // "fallen" is 0 when no fall has begun, "dz" is the height of "at" over the hero's position,
    // and "speed" has a floor of 2, so it is not his true speed when he is slow.
    float fallen, dz, speed;
    // "facing" is set for every two-sided line. "behind" compares the line's place with a
    // threshold that differs for a bar, so a line slightly ahead can count as behind. "along" is
    // the 20 degree test.
    bool facing, behind, along;
};

// The line is not held here: it only gives the direction he is turned to, against its vector. The
// speed is zeroed so that nothing of the fall carries on. Returning 1 tells the caller the edge
// was dealt with, although no orientation step was started.
int32_t HardLanding(EdgeCatchCatch &c) {
    AI_EvalFunc_SNDCall_C(c.hero, 2, g_edgeCatchRefs.Value(R_HardSound));
    S::mb_NoTrapVoice(c.self) = 0;
    S::mf_CatchTime(c.self) = AI_EvalFunc_TIMEGet_C();
    VantorAir_Pulse(c.hero, 0.15f, 180.0f);
    AI_EvalFunc_ACTActionSetEx_C(c.hero, 399, 73, 16, 4);
    const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSpeedSet_C(c.hero, &still);
    const MATH_tdst_Vector away = VectorOps::Scale(c.vector, -1.0f);
    AI_EvalFunc_OBJRotationSet_C(c.hero, &away, &C_Up);
    return 1;
}

int32_t BeamLanding(EdgeCatchCatch &c) {
    // The query starts half a unit above the beam, so that looking down it meets the beam rather
    // than starting on it.
    const MATH_tdst_Vector below = Plus(c.at, C_Up, 0.5f);
    Vantor_fn_QueryDownward(c.hero, &below, 1);
    Vantor_fn_LandingDust(c.hero, &c.at, c.fallen);
    Vantor_fn_LeaveAction222(c.hero);
    Vantor_fn_AttachToGround(c.hero, c.owner);
    MATH_tdst_Vector e0, e1;
    AI_EvalFunc_COLLineEvtPointGet_C(0, c.line, 0, &e0);
    AI_EvalFunc_COLLineEvtPointGet_C(0, c.line, 1, &e1);
    // The beam's direction is flattened, with the sight as the fallback for a vertical line, then
    // turned to the half he looks into. Ends (0,0) and (0,4) give (0,1); with a sight of (0,-1)
    // the dot is -1, so he walks off towards (0,-1).
    MATH_tdst_Vector direction = FlatUnit(Minus(e1, e0), c.sight);
    if (VectorOps::Dot(direction, c.sight) < 0.0f) direction = VectorOps::Scale(direction, -1.0f);
    // Action 333 goes to 323 whatever the fall. Otherwise a fall under 3 gives 334, and one of 3
    // or more keeps 335 and is the only case that sends message 354.
    int32_t action = 335;
    if (S::i_CurrentAction(c.self) == 333)
        action = 323;
    else if (c.fallen < 3.0f)
        action = 334;
    else
        Vantor_fn_NotifyGlobalActor(c.hero, 354, nullptr);
    VantorAir_Pulse(c.hero, 0.1f, 140.0f);
    OneStep(c.hero, c.at, direction, 0.1f, action, 0, R_BeamWalk, C_NoAction);
    Vantor_fn_StartModeBlend(c.hero, 1, 10.0f, 0.0f);
    Vantor_fn_PlayRandomReactionTimed(c.hero, 3, 0, 1.0f);
    Vantor_fn_PlayRandomReaction(c.hero, 0, 1.0f);
    AI_EvalFunc_COLZoneFlagsSetMask_C(c.hero, kEdgeCatchHangZoneFlag, kEdgeCatchWallZoneFlag);
    AI_EvalFunc_DYNFlagsSetMask_C(c.hero, kEdgeCatchNoGroundProbe, 0);
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
    AI_EvalFunc_DYNVectorSet_C(c.hero, &down);
    // Mode and state are written after the step has been started and must change as a pair, since
    // they name the same behaviour.
    S::i_BehaviourMode(c.self) = kBeamClass;
    S::i_BehaviourState(c.self) = kBeamState;
    S::mo_LinkObject(c.self) = 0;
    S::mf_Balance(c.self) = 0.0f;
    return 1;
}

int32_t BarGrab(EdgeCatchCatch &c) {
    AI_tdst_Instance *self = c.self;
    Vantor_fn_AttachToGround(c.hero, c.owner);
    Vantor_fn_SetHangActions(c.hero, 16);
    // The entry end action is read after SetHangActions, so a value that call sets is the one used
    // here.
    const int32_t current = S::i_CurrentAction(self), entryEnd = S::mi_HangEntryEndAction(self);
    int32_t action = 359;
    // From 150 or 48 he goes straight to the end of the hang entry, and the speed test below is
    // passed over.
    if (current == 150 || current == 48) {
        action = entryEnd;
        S::i_PoleValue1136(self) = 0;
        S::i_PoleValue1352(self) = 0;
    }
    // Of the bar's two sides, the one in the half he looks into is taken, so he is not turned
    // round by the grab.
    MATH_tdst_Vector v = VectorOps::Dot(c.vector, c.sight) < 0.0f ? VectorOps::Scale(c.vector, -1.0f) : c.vector;
    if (action != entryEnd) {
        MATH_tdst_Vector up = C_Up, normal, speed;
        AI_EvalFunc_MATHVecRotate_C(&v, &up, 1.5707964f, &normal);
        AI_EvalFunc_DYNSpeedGet_C(c.hero, &speed);
        // Removes from the speed its part along "normal", which is v turned a quarter about the
        // vertical. With a normal of (1,0,0) and a speed of (3, 0.6, 0) this leaves 0.6, which
        // gives 181; over 1 gives the swing 359 and up to 0.5 gives 180. Vertical speed is kept,
        // so a straight fall at 4 also swings. Dividing by the squared length spares the normal
        // from having to be a unit vector.
        const float across = VectorOps::Length(Plus(speed, normal, -VectorOps::Dot(speed, normal) / VectorOps::Dot(normal, normal)));
        action = across > 1.0f ? 359 : across > 0.5f ? 181 : 180;
    }
    const bool swing = action == 359;
    // Must be stored before the transform below, which reads it back from the instance. It puts
    // the body 2.4 under the bar: with the hero upright, a bar at height 10 places him at 7.6.
    S::mv_HangOffset(self) = {0.0f, -0.05f, 2.4f};
    S::i_BehaviourState(self) = kHang;
    // The collision-element flags here and below are the zones' active mask, as the hang's.
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(c.hero, 0, 0x13);
    AI_EvalFunc_COLZoneFlagsSetMask_C(c.hero, kEdgeCatchHangZoneFlag, kEdgeCatchWallZoneFlag);
    MATH_tdst_Vector offset;
    AI_EvalFunc_MATHVecTransform_C(c.hero, &S::mv_HangOffset(self), &offset);
    const MATH_tdst_Vector at = Minus(c.at, offset);
    S::mi_HangMoveRequest(self) = -1;
    S::mb_SwingButton(self) = 1;
    S::mi_LastHangItem(self) = 0;
    S::mi_SwingStep(self) = 0;
    S::mi_SwingState(self) = 0;
    S::mf_WalkBlend(self) = 0.0f;
    AI_EvalFunc_ANIPlayerReset_C(c.hero);
    Vantor_fn_LeaveAction222(c.hero);
    if (swing) {
        S::mb_StickTapped(self) = 0;
        // The swing has its own function, the turned flag set and a final action of 348; the quiet
        // hang names no final action.
        OneStep(c.hero, at, v, 0.1f, action, 1, R_BarSwing, 348);
    } else {
        OneStep(c.hero, at, v, 0.1f, action, 0, R_Hang, C_NoAction);
    }
    // The test is on the action's number and not on how it was reached, so a speed choice that
    // equals the entry end action is set here too.
    if (action == entryEnd) AI_EvalFunc_ACTActionSetEx_C(c.hero, action, 151, 16, 4);
    // Only a swing pole is linked and told how it is held, 1 for a swing and 2 for a hang. For
    // other owners the link is cleared, so that one from an earlier pole does not linger.
    if (EdgeCatchIsModel(c.owner, R_EdgeCatchSwingPole)) {
        S::mo_LinkObject(self) = Ref32::Of(c.owner).ul_Word;
        SwingPole_fn_SetGrabType(c.owner, swing ? 1 : 2);
    } else {
        S::mo_LinkObject(self) = 0;
    }
    VantorAir_Pulse(c.hero, 0.1f, 140.0f);
    if (c.fallen > 3.0f) Vantor_fn_NotifyGlobalActor(c.hero, 354, nullptr);
    S::i_BehaviourMode(self) = kHangClass;
    return 1;
}

int32_t Ledge(EdgeCatchCatch &c) {
    AI_tdst_Instance *self = c.self;
    // The set decides the hang's geometry and actions: 1 holds the body 1.4 below the line and
    // half a unit off it, 2 hangs it 2.4 straight below. A 0x400 line gives set 1, a 0x80000 line
    // set 2.
    const int set = (c.flags & kProbeBetween) ? 1 : 2;
    Vantor_fn_SetHangActions(c.hero, set);
    const uint32_t k = c.flags & kToBalance;
    const float room = EdgeCatchIsModel(c.owner, R_Box) ? 2.0f : 1.5f;
    const float setRoom = set == 2 ? 2.5f : room;
    const MATH_tdst_Vector setOffset = set == 2 ? MATH_tdst_Vector{0.0f, 0.0f, 2.4f} : MATH_tdst_Vector{0.0f, -0.5f, 1.4f};
    const MATH_tdst_Vector reference{0.0f, 0.3f, 0.0f}, none{0.0f, 0.0f, 0.0f};
    // For a line with a kToBalance bit this is simply "facing". For the others a line ahead is a
    // normal catch, and a line behind is one too until 0.4 of fall time has passed; after that it
    // becomes the reverse catch.
    const bool normal = (k == 0 || c.facing) &&
                        (k != 0 || !c.behind || !AI_EvalFunc_TIMEElapsed_C(S::mf_FallStartTime(self), 0.4f));
    int32_t action = 0, state = kHang;
    bool shortTime = false;
    MATH_tdst_Vector offset = setOffset, ref = reference;
    MATH_tdst_Vector v = c.vector;
    // Picks the hands action: set 2 gives 183 low, or 180 or 181 high by kHighHand; set 1 gives
    // 182 low and 179 high. It writes "action" by reference and leaves offset and state alone.
    const auto handsCatch = [&](bool low) {
        if (set == 2)
            action = low ? 183 : 180 + ((c.flags & kHighHand) ? 1 : 0);
        else
            action = low ? 182 : 179;
    };
    if (normal) {
        // From 0.2 above his position the hands take the line. Set 1 lines of the box family go
        // this way at any height, so they skip the chest-high catch below.
        const bool hands = c.dz >= 0.2f || (set == 1 && (c.flags & kBoxFamily));
        if (hands) {
            if (!Room(c.hero, c.at, v, setRoom) || (set == 2 && !c.facing)) return 0;
            handsCatch(c.dz < 1.4f);
        } else {
            int32_t edgeRoom = 0, climbRoom = 0;
            Vantor_fn_bRoomAtEdge(c.hero, &edgeRoom, &c.at, &v);
            if (!edgeRoom || !c.facing) return 0;
            Vantor_fn_bRoomToClimbUp(c.hero, &climbRoom, &c.at);
            // A line this low is taken at chest height only after a fall of up to 3.1, outside
            // action 396 and with room to climb. Failing any of these, he takes it by the hands in
            // the low form, with the fixed step time.
            if (c.fallen > 3.1f || S::i_CurrentAction(self) == 396 || !climbRoom) {
                handsCatch(true);
                shortTime = true;
            } else {
                if (c.behind && k == 0) return 0;
                action = k ? 185 : 184;
                // At chest height the body goes to the line's point itself, so the hang offset and
                // the reference vector are both zero.
                offset = none;
                ref = none;
                state = kChestHigh;
            }
        }
    } else {
        if (VectorOps::Dot(v, c.sight) < 0.0f) v = VectorOps::Scale(v, -1.0f);
        const bool twoSided = (c.flags & kTwoSided) != 0;
        // The reverse catch needs a one-sided line whose vector points the way he looks, or a
        // two-sided line that lies behind him.
        if ((!twoSided && c.facing) || (twoSided && !c.behind)) return 0;
        if (!Room(c.hero, c.at, v, setRoom)) return 0;
        action = set == 2 ? 187 + ((c.flags & kHighHand) ? 1 : 0) : 186;
    }
    // Puts the body 0.15 further from the line for these kinds: a 0x400 line in set 1 goes from
    // -0.5 to -0.65. The set 2 test is for exactly 0x80000, so a further bit on the line turns it
    // off.
    if ((set == 2 && c.flags == 0x80000) || (set == 1 && (c.flags & kLowerOffsetSet1))) offset.y -= 0.15f;
    if (set == 2) AI_EvalFunc_COLZoneActiveMaskSetMask_C(c.hero, 0, 0x12);
    S::mv_HangOffset(self) = offset;
    Vantor_fn_StoreReferenceVectors(c.hero, &ref, 0.5f);

    // This query refills event list 0, so c.line no longer names the caught line from here on.
    // What is still needed of it (owner, flags, point, vector) was copied into c beforehand.
    AI_EvalFunc_COLLineEvtTest_C(c.hero, 0, &c.at, 0.7f);
    int32_t started = 0;
    if (AI_EvalFunc_COLLineEvtCountGet_C(0) > 0 &&
        AI_EvalFunc_COLLineEvtNearestGet_C(0, &c.position, kEdgeCatchSegment, int32_t(kAutoLines)) >= 0)
        Vantor_fn_TryAutoAction(c.hero, &started, 0);
    // The automatic action takes over: the reference vectors stored above are zeroed again, and
    // the catch ends as a success with no attachment, step, mode or state of its own.
    if (started) {
        Vantor_fn_SnapSword(c.hero, 0, 3);
        Vantor_fn_SetWeaponActivation(c.hero, 0, 0);
        Vantor_fn_StoreReferenceVectors(c.hero, &none, 0.5f);
        return 1;
    }
    if (!AI_EvalFunc_OBJFlagsTest_C(c.owner, kNoAttachObject)) Vantor_fn_AttachToGround(c.hero, c.owner);
    AI_EvalFunc_COLZoneFlagsSetMask_C(c.hero, kEdgeCatchHangZoneFlag, kEdgeCatchWallZoneFlag);

    float time = 0.2f;
    if (shortTime) AI_EvalFunc_COLZoneActiveMaskSetMask_C(c.hero, 0, 0x13);
    // The step time depends on the way to go and on twice c.speed, which is at least 4 because of
    // the floor of 2. The short catch and action 268 keep 0.2, and nothing goes below 0.05 here.
    if (!shortTime && S::i_CurrentAction(self) != 268)
        Vantor_fn_fGetTimeToTravelAtSpeed(c.hero, &time, VectorOps::Length(Minus(Plus(c.position, offset), c.at)), 2.0f * c.speed);
    if (time < 0.05f) time = 0.05f;

    const MATH_tdst_Vector below = Plus(Plus(c.at, C_Up, 0.5f), v, -0.1f);
    Vantor_fn_QueryDownward(c.hero, &below, 1);
    Vantor_fn_LandingDust(c.hero, &c.at, c.fallen);
    const MATH_tdst_Vector between = Plus(Plus(c.at, C_Up, -1.0f), v, 0.5f), back = VectorOps::Scale(v, -1.0f);
    Vantor_fn_QueryBetween(c.hero, &between, &back, 1);

    MATH_tdst_Vector at = c.at;
    int32_t turned = 1;
    // Actions 186 to 188 are the reverse catch. v is turned against the sight, so he keeps looking
    // the way he did, and the point moves 0.5 along his sight, or 0.65 with the extra 0.15. The
    // height is not lowered by the offset, and the time is a fixed 0.1.
    if (action >= 186 && action <= 188) {
        if (VectorOps::Dot(v, c.sight) >= 0.0f) v = VectorOps::Scale(v, -1.0f);
        turned = 0;
        at = Plus(at, v, -(action == 186 ? -offset.y : 0.5f - offset.y));
        time = 0.1f;
    } else {
        // The offset's y is negative, so this moves him out along v and then down. A set 1 line at
        // height 10 places him half a unit off it at 8.6; a set 2 line, straight below at 7.6.
        at = Plus(at, v, -offset.y);
        at.z -= offset.z;
    }
    Mark(at);
    Vantor_fn_LeaveAction222(c.hero);
    Vantor_fn_SnapSword(c.hero, 0, 3);
    OneStep(c.hero, at, VectorOps::Scale(v, -1.0f), time, action, turned, R_Hang, C_NoAction);
    VantorAir_Pulse(c.hero, 0.1f, 140.0f);
    Vantor_fn_NotifyGlobalActor(c.hero, 354, nullptr);
    S::mo_LinkObject(self) = 0;
    S::i_PoleValue1136(self) = 0;
    S::i_PoleValue1352(self) = 0;
    S::i_BehaviourMode(self) = kHangClass;
    S::i_BehaviourState(self) = state;
    return 1;
}

int32_t TryCatch(OBJ_tdst_GameObject *hero) {
    AI_tdst_Instance *self = Self();
    // For 0.35 after a hurt fall starts no edge is taken.
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_HurtFallTime(self), 0.35f)) return 0;
    EdgeCatchCatch c{};
    c.hero = hero;
    c.self = self;
    c.position = Position(hero);
    // The box is in the hero's own axes, where ahead is -y: 0.7 ahead, 0.5 behind, 0.3 to each
    // side, and from just under his position to 2.5 above it.
    const MATH_tdst_Vector low{-0.3f, -0.7f, -0.1f}, high{0.3f, 0.5f, 2.5f};
    AI_EvalFunc_COLLineEvtTestBoxLocal_C(hero, 0, &low, &high);
    if (AI_EvalFunc_COLLineEvtCountGet_C(0) == 0) return 0;
    c.line = AI_EvalFunc_COLLineEvtNearestGet_C(0, &c.position, kEdgeCatchSegment, int32_t(kCatchLines));
    if (c.line < 0) return 0;
    c.owner = AI_EvalFunc_COLLineEvtOwnerGet_C(0, c.line);
    c.flags = uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(0, c.line));
    c.fallen = S::b_FallStarted(self) ? S::mf_FallStartHeight(self) - c.position.z : 0.0f;
    AI_EvalFunc_COLLineEvtUpGet_C(0, c.line, &c.vector);
    AI_EvalFunc_OBJSightGet_C(hero, &c.sight);
    const bool twoSided = (c.flags & kTwoSided) != 0;
    c.facing = twoSided || !(VectorOps::Dot(c.vector, c.sight) > 0.0f);
    const MATH_tdst_Vector centre = Plus(c.position, C_Up);
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, c.line, &centre, &c.at);
    Mark(c.at);
    const MATH_tdst_Vector rel = Minus(c.at, c.position);
    const float localY = -VectorOps::Dot(rel, FlatUnit(c.sight, c.sight)); // the sight is the local -y axis
    const float threshold = c.flags == kBar ? 0.1f : -0.2f;
    const int32_t current = S::i_CurrentAction(self);
    // Early in 356 or 357, before frame 3 of the first item, a pure bar is refused.
    if (c.flags == kBar && (current == 356 || current == 357) && AI_EvalFunc_ACTItemGet_C(hero) == 0 &&
        AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) < 3.0f)
        return 0;
    c.behind = localY > threshold;
    // A line behind him is out of reach once it is more than 1.2 above his position.
    if (c.behind && rel.z - 1.0f > 0.2f) return 0;
    if (twoSided) {
        const MATH_tdst_Vector toLine = FlatUnit(rel, c.sight);
        if (VectorOps::Dot(c.vector, toLine) > 0.0f) c.vector = VectorOps::Scale(c.vector, -1.0f);
    }
    MATH_tdst_Vector e0, e1;
    AI_EvalFunc_COLLineEvtPointGet_C(0, c.line, 0, &e0);
    AI_EvalFunc_COLLineEvtPointGet_C(0, c.line, 1, &e1);
    const MATH_tdst_Vector closest = c.at;
    // Keeps the hold half a unit from the ends. The point is copied first because c.at is both the
    // input and the output. The height dz is taken from this moved point, while the behind test
    // used the earlier one.
    AI_EvalFunc_MATHSegClosestPointInset_C(&closest, &e0, &e1, 0.5f, &c.at);
    const MATH_tdst_Vector direction = Minus(e1, e0);
    const float cosine = VectorOps::Dot(direction, c.sight) / (VectorOps::Length(direction) * VectorOps::Length(c.sight));
    // Rounding can push the cosine just past 1, where acos has no result, hence the clamp.
    const float angle = std::acos(cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine);
    c.along = angle < kAlongLow || angle > kAlongHigh;
    S::mv_JumpLineVector(self) = c.vector;
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    c.speed = VectorOps::Length(speed) < 2.0f ? 2.0f : VectorOps::Length(speed);
    c.dz = c.at.z - c.position.z;

    // Comes before the refusals below, so a fall of over 7 ends in the hard landing even for a
    // line they would turn down.
    if (c.fallen > kHardFall) return HardLanding(c);
    // Lines more than 2 up are open only from action 150. The tests that follow drop a low line
    // while he is rising or in the guard action, and a line over 1.2 up for 0.3 after he dropped
    // from a bar.
    if (c.dz > 2.0f && current != 150) return 0;
    if (c.dz < 0.1f && current == S::mi_GuardAction(self)) return 0;
    if (c.dz < 0.2f && speed.z > 0.0f) return 0;
    if (c.dz > 1.2f && !AI_EvalFunc_TIMEElapsed_C(S::mf_BarDropTime(self), 0.3f)) return 0;
    if (c.owner && AI_EvalFunc_OBJFlagsTest_C(c.owner, kNoCatchObject)) return 0;

    const bool noTouch = AI_EvalFunc_ACTActionFlagTest_C(hero, kEdgeCatchNoTouchActions) != 0;
    // A beam that is crossed, or is not yet at his feet, falls through to Ledge: the beam landing
    // needs both the 20 degree test and a height under 0.02.
    if (c.flags & kEdgeCatchBeamLines) {
        if (noTouch) return 0;
        if (c.along && c.dz < 0.02f) return BeamLanding(c);
    }
    // A bar that also carries a kProbeBetween bit is taken as a ledge.
    if (!(c.flags & kProbeBetween) && (c.flags & kBar)) return noTouch ? 0 : BarGrab(c);
    return Ledge(c);
}

} // namespace

void Vantor_fn_bTryCatchEdge(OBJ_tdst_GameObject *hero, int32_t *out) {
    // The scope and the refreshed references must come before TryCatch, which reads both the
    // instance and the cached keys.
    S::Procedure scope(hero);
    g_edgeCatchRefs.Refresh();
    *out = TryCatch(hero);
}
