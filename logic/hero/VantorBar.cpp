// The hero on a horizontal bar: the bar swing that keeps his hands on the
// bar line and the swing-bar track. The swing is a cycle of actions stepped
// whenever one ends: 152 hanging, 349 and 350 swinging up, 348 the top of
// the swing, 351 and 352 settling back, 354 turning round, 355 a swing the
// stick pushed. A jump off waits for the swing to reach the item it was asked
// at; the hands letting go keep the body's swing speed.
#include "logic/hero/VantorBar.h"

#include <array>
#include <cmath>

#include "GlobalLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorHang.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorZones.h"
#include "logic/objects/SwingPole.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

using namespace Vantor;

namespace {

// Returned by both track functions below on each of their paths, including the early exit for an
// instance that does not fit.
constexpr int Done = AIModel_C_TrackDone;
constexpr int32_t kBarHang = 152, kSwingTop = 348, kSwingUp = 349, kSwingHigh = 350, kSettle = 351,
                  kSettleLow = 352, kSwingLow = 353, kTurnRound = 354, kStickSwing = 355, kJumpForward = 356,
                  kJumpBack = 357, kLetGoFall = 59;
constexpr int32_t kNoRequest = -1, kForward = 1, kBackward = 2, kBodyEntry = 3;
constexpr int32_t kJumpButton = 0, kSwingButton = 3;
constexpr float kPressAge = 0.3f, kStickPushed = 0.25f;
// Bounds of the stick throw-off and of the side and back turns.
constexpr float kThrowAhead = 0.785385f, kThrowSide = 2.356155f, kSideTurn = 0.785398f, kBackTurn = 2.356194f;
// The let-go speed: the body's last displacement over the frame, scaled as
// the swing was tuned at 30 frames a second (1000 x frame time per unit of
// displacement there), so the same at any rate.
constexpr float kLetGoScale = 1000.0f / 900.0f;

// Indexes into the key array of g_barRefs, so the order here and the order of the keys must change
// together. R_BarCount also gives the cache its size.
enum BarRef { R_BarHangTrack, R_BarGlobal, R_BarHandsMarker, R_BarSwingPole, R_BarCount };
// The second argument list binds variable 0 to the stick norms kept on the R_BarGlobal entry.
// PadStick reads them as Var<float>(0), so another variable put in front would shift that index.
RefCache<R_BarCount, 1> g_barRefs(std::array<AIModel_tdst_Key, R_BarCount>{{{'\'', 0xbb000019},
                                                                           {'(', AIModel_C_Key_Global},
                                                                           {'(', 0xbb0000dd},
                                                                           {'*', 0x33000f88}}},
                                  {{{R_BarGlobal, GlobalLayout::mf_Stick1Norm}}});
// The bits of kFacingLines are all contained in kBarLines. A line carrying one of them can be
// faced from both sides: HoldBar turns its vector against the sight, and JumpOffAction takes it
// whatever its vector.
constexpr uint32_t kBarLines = 0x4ff40f, kFacingLines = 0x4c1400;
constexpr int32_t kBarDropButton = 1, kBarStrikeButton = 2, kBarSwingButton = 5, kHangClass = 7, kHangState = 1073;
constexpr int32_t kHangPoseA = 151, kToHangA = 360, kToHangB = 361;
constexpr float kBackTurnBar = 2.094395f, kCatchReach = 4.0f;

// The two actions during which a jump off may start. Both tracks test the animation item as well,
// so the jump leaves from a fixed point of the swing.
bool SwingAt(int32_t action) { return action == kSwingTop || action == kSettle; }

// The stick deflection of the hero's pad, as the global object keeps it.
float PadStick(AI_tdst_Instance *self) {
    // An unresolved global or a pad index outside the array reads as 0, which the callers take for
    // a stick at rest.
    const float *norms = g_barRefs.Var<float>(0);
    const int32_t pad = S::mi_PadIndex(self);
    return norms && pad >= 0 && pad < Global::C_Max_Pads ? norms[pad] : 0.0f;
}

void Leave(OBJ_tdst_GameObject *hero, int32_t action) { Vantor_fn_SetBehaviour(hero, action, 0, 0, C_NoAction, 0, 0, 0); }

// The next action of the cycle when the current one ends; -1 when the action stays.
int32_t NextInCycle(AI_tdst_Instance *self, int32_t action) {
    // The flag is held by reference because reaching the top consumes it. With it set the cycle
    // climbs 152, 349, 350, 348, and a settling 351 goes straight back up to 350. Without it 348
    // runs down through 351 and 352 to 152. A held button has to set the flag again each frame for
    // the swing to go on.
    int32_t &request = S::mb_SwingButton(self);
    if (request) {
        switch (action) {
        case kBarHang: case kSettleLow: case kSwingLow: return kSwingUp;
        case kSwingUp: case kSettle: return kSwingHigh;
        case kSwingHigh: case kSwingTop: case kStickSwing: request = 0; return kSwingTop;
        default: return -1;
        }
    }
    switch (action) {
    case kSwingTop: return kSettle;
    case kSwingUp: return kSwingHigh;
    case kSettle: return kSettleLow;
    case kSettleLow: case kTurnRound: return kBarHang;
    case kSwingHigh: case kStickSwing: request = 0; return kSwingTop;
    default: return -1;
    }
}

} // namespace

// Works in order of priority: a jump already asked for, a new jump press, the stick throw-off,
// then the cycle. Each branch that acts returns at once, so at most one action change is made in a
// frame.
int Vantor_trk_SwingBar() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_barRefs.Refresh();
    OBJ_tdst_GameObject *body = AI_EvalFunc_FindEntry_C(hero, kBodyEntry);
    // The let-go speed is measured on body entry 3, which the animation moves; the hero's own
    // position stands in when that entry is not found.
    const MATH_tdst_Vector bodyAt = Position(body ? body : hero);
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero), item = AI_EvalFunc_ACTItemGet_C(hero);
    const float stick = PadStick(self);
    float steer = 0.0f;
    Vantor_fn_fGetSteerAngle(hero, &steer, 0);
    // Only the size of the angle counts from here on, so left and right are treated alike.
    steer = std::fabs(steer);

    int32_t &request = S::mi_HangMoveRequest(self);
    if (request != kNoRequest) {
        // The request value is also the item it waits for: 1 (forward) leaves at item 1, 2
        // (backward) at item 2. It is cleared before leaving so that the next swing starts with
        // none pending.
        if (SwingAt(action) && item == request) {
            const int32_t jump = request == kForward ? kJumpForward : kJumpBack;
            request = kNoRequest;
            Leave(hero, jump);
        } else if (AI_EvalFunc_ACTActionFlagTest_C(hero, 4) && AI_EvalFunc_ACTActionFinished_C(hero)) {
            // The action ended before the wanted item came up, so the top swing 348 is set, in
            // which SwingAt holds and the item can still be met.
            AI_EvalFunc_ACTActionSet_C(hero, kSwingTop);
        }
        // While a jump is pending, the stick and the cycle are left alone; otherwise they could
        // change the swing the request waits on.
        return Done;
    }
    if (ButtonPressedWithin(hero, kJumpButton, kPressAge)) {
        // The flags of the running action decide the jump: 4 asks for forward, 16 for backward,
        // and 4 wins if both are set. Neither jumps here; the request is served on a later frame.
        if (AI_EvalFunc_ACTActionFlagTest_C(hero, 4)) {
            request = kForward;
            return Done;
        }
        if (AI_EvalFunc_ACTActionFlagTest_C(hero, 16)) {
            request = kBackward;
            return Done;
        }
        // Items with flag 32 or 64 refuse the let-go. The press is then ignored and the frame
        // carries on with the stick and the cycle.
        if (!(AI_EvalFunc_ACTItemFlagsGet_C(hero) & 0x60)) {
            const MATH_tdst_Vector moved = Minus(bodyAt, S::mv_BodyPos(self));
            const float dt = AI_EvalFunc_TIMEGetDt_C();
            // Displacement over frame time gives the speed. A body moved 0.1 in 1/30 s yields 0.1
            // x 1.111 x 30 = 3.33, and 0.05 in 1/60 s yields the same. A frame time of zero passes
            // the bare displacement instead of dividing by it.
            const MATH_tdst_Vector speed = dt > 0.0f ? VectorOps::Scale(moved, kLetGoScale / dt) : moved;
            AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
            Leave(hero, kLetGoFall);
            return Done;
        }
    }
    // The stick thrown off at the swing's first item jumps forward, across it at the second backward.
    if (stick > kStickPushed && item != S::mi_LastHangItem(self) && SwingAt(action)) {
        // The item test above lets this through only on the frame the item changes. A stick at 0.5
        // rad on reaching item 1 gives 356, one at 1.2 rad on reaching item 2 gives 357, and one
        // at 3.0 rad does neither.
        if (item == 1 && steer < kThrowAhead) {
            Leave(hero, kJumpForward);
            return Done;
        }
        if (item == 2 && steer > kThrowAhead && steer < kThrowSide) {
            Leave(hero, kJumpBack);
            return Done;
        }
    }
    // Stored after the throw-off test, which needs the item of an earlier frame to notice the
    // change.
    S::mi_LastHangItem(self) = item;
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, 32) && stick > kStickPushed) {
        AI_EvalFunc_ACTActionSet_C(hero, kStickSwing);
        return Done;
    }
    // The flag is only raised here. It outlives the release of the button until NextInCycle clears
    // it, so a short press still carries the swing to the top.
    if (ButtonHeld(hero, kSwingButton)) S::mb_SwingButton(self) = 1;
    // An action with flag 1 must play to its end; one without it can be replaced on any frame.
    if (AI_EvalFunc_ACTActionFinished_C(hero) || !AI_EvalFunc_ACTActionFlagTest_C(hero, 1)) {
        if (stick > kStickPushed && (action == kBarHang || action == kSwingLow)) {
            // From the two low actions, a push between 45 and 135 degrees hands over to the hang
            // track and one beyond 135 turns him round. Under 45 degrees the cycle goes on.
            if (steer > kSideTurn && steer < kBackTurn) {
                Vantor_fn_SetAnimAndTrack(hero, g_barRefs.Value(R_BarHangTrack), kBarHang, 7, 1073);
                S::i_PoleValue1136(self) = 0;
                S::i_PoleValue1352(self) = 0;
                return Done;
            }
            if (steer > kBackTurn) {
                AI_EvalFunc_ACTActionSet_C(hero, kTurnRound);
                return Done;
            }
        }
        if (AI_EvalFunc_ACTActionFlagTest_C(hero, 32)) return Done;
        const int32_t next = NextInCycle(self, action);
        if (next != -1) AI_EvalFunc_ACTActionSet_C(hero, next);
    }
    // Written last, because the let-go above subtracts it from the current body position; stored
    // any earlier, the difference would be zero.
    S::mv_BodyPos(self) = bodyAt;
    return Done;
}

namespace {

// What one frame of Vantor_bhv_BarSwing works on. start and item are read before anything changes
// the action, while position is moved by HoldBar, so later steps see the hero where the bar put
// him.
struct BarFrame {
    OBJ_tdst_GameObject *hero;
    AI_tdst_Instance *self;
    int32_t start, item;
    MATH_tdst_Vector position, sight, offset;
};

// Asks the animation afresh at each call, unlike f.item, which keeps the value from the start of
// the frame.
bool ItemFlag(const BarFrame &f, int32_t flag) { return (AI_EvalFunc_ACTItemFlagsGet_C(f.hero) & flag) != 0; }

// A swing pole the hands leave swings on alone.
void ReleasePole(const BarFrame &f) {
    OBJ_tdst_GameObject *pole = AIModel_ResolveRef(S::mo_LinkObject(f.self));
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_barRefs.Value(R_BarSwingPole));
    // The link is cut only when it leads to a swing pole; a link to something else stays. The
    // target offset is zeroed in both cases.
    if (pole && model && AI_EvalFunc_AIModelIs_C(pole, model)) {
        SwingPole_fn_StartSwing(pole);
        S::mo_LinkObject(f.self) = 0;
    }
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    Vantor_fn_SetTargetOffset(f.hero, &none);
}

void BackToHang(const BarFrame &f, int32_t action) {
    Vantor_fn_StartHandIkBlend(f.hero, 1, 10.0f);
    // Changes the track as well as the action, so Vantor_bhv_BarSwing is left by this call. The
    // ready flag and the shimmy direction are cleared so the hang does not start with old values.
    Vantor_fn_SetAnimAndTrack(f.hero, g_barRefs.Value(R_BarHangTrack), action, kHangClass, kHangState);
    S::mb_HangReady(f.self) = 0;
    S::mi_ShimmyDir(f.self) = 0;
}

// Steps 3 to 5: the hands on the bar line; false when no line is there (the hero let go).
bool HoldBar(BarFrame &f) {
    // Fills line set 0, which the reads below use. JumpOffAction fills the same set again, so line
    // indices from here must not be kept past it.
    AI_EvalFunc_COLLineEvtTestLocal_C(f.hero, 0, &S::mv_HangOffset(f.self), 1.3f);
    const MATH_tdst_Vector hands = Plus(f.position, f.offset);
    const int32_t k = AI_EvalFunc_COLLineEvtCountGet_C(0) ? AI_EvalFunc_COLLineEvtNearestGet_C(0, &hands, 1, int32_t(kBarLines)) : -1;
    if (k < 0) {
        Vantor_fn_DropFromHang(f.hero, C_NoAction);
        return false;
    }
    MATH_tdst_Vector v = LineVector(0, k);
    const uint32_t flags = Flags(0, k);
    S::mi_HangLineFlags(f.self) = int32_t(flags);
    // Turned against the sight, the vector of such a line makes the hero face the bar from the
    // side he is already on.
    if ((flags & kFacingLines) && VectorOps::Dot(v, f.sight) > 0.0f) v = VectorOps::Scale(v, -1.0f);
    const MATH_tdst_Vector e0 = End(0, k, 0), e1 = End(0, k, 1);
    MATH_tdst_Vector normal;
    const MATH_tdst_Vector along = Minus(e1, e0);
    // Normal of the plane holding both the line and its vector. Its sign does not matter, since it
    // is divided out again through rise.
    AI_EvalFunc_MATHVecCross_C(&along, &v, &normal);
    const float vv = VectorOps::Dot(v, v), rise = VectorOps::Dot(C_Up, normal);
    SNDITF_SetSoundParamValue(f.hero, AI_EvalFunc_COLLineEvtValueGet_C(0, k));
    // A line without a vector or a vertical plane of no normal keeps the last placement.
    if (vv == 0.0f || rise == 0.0f) return true;
    // Two moves bring the hands to the line: along v until level with e0, then straight up or down
    // onto the plane. With the line from (0,2,3) to (1,2,3), v = (0,-1,0) and hands at
    // (0.4,1.8,2.9), the first gives (0.4,2,2.9) and the second (0.4,2,3). The position along the
    // bar is kept.
    MATH_tdst_Vector q = Plus(hands, v, VectorOps::Dot(Minus(e0, hands), v) / vv);
    q = Plus(q, C_Up, VectorOps::Dot(Minus(e0, q), normal) / rise);
    const MATH_tdst_Vector body = Minus(q, f.offset);
    if (OBJ_tdst_GameObject *marker = g_barRefs.Object(R_BarHandsMarker)) AI_EvalFunc_OBJPosSet_C(marker, &body);
    // Items with flag 8 take just the height from the bar; the horizontal place and the facing
    // stay as they are.
    if (ItemFlag(f, 8)) {
        f.position.z = q.z - f.offset.z;
        AI_EvalFunc_OBJPosSet_C(f.hero, &f.position);
        return true;
    }
    f.position = body;
    AI_EvalFunc_OBJPosSet_C(f.hero, &f.position);
    // At the start of the stick swing 355 the hero is placed but not turned.
    if (S::mi_CurrentAction(f.self) == kStickSwing && f.item <= 0) return true;
    const MATH_tdst_Vector away = VectorOps::Scale(VectorOps::Flat(v), -1.0f);
    MATH_tdst_Vector facing;
    // A tenth of a second's worth of turning per unit: at 1/30 s a third of the way is blended
    // each frame, and the cap at 1 stops a long frame from overshooting.
    AI_EvalFunc_MATHVecBlend_C(&f.sight, &away, std::fmin(10.0f * AI_EvalFunc_TIMEGetDt_C(), 1.0f), &facing);
    facing = VectorOps::Flat(facing);
    // Two opposed directions can cancel to nothing, which cannot be normalized; the old rotation
    // then stays.
    if (!AI_EvalFunc_MATHVecIsNull_C(&facing)) {
        AI_EvalFunc_MATHVecHorizNormalize_C(&facing);
        AI_EvalFunc_OBJRotationSet_C(f.hero, &facing, &C_Up);
    }
    return true;
}

// Step 8's jump: 357 towards a line to catch facing the hero within 4 m ahead, else 356.
int32_t JumpOffAction(const BarFrame &f) {
    // Searches an upright rectangle starting 1 ahead and 1 above the hero, reaching 6 forward and
    // 5 up.
    const MATH_tdst_Vector origin = Plus(Plus(f.position, f.sight, 1.0f), C_Up, 1.0f);
    const MATH_tdst_Vector ahead = VectorOps::Scale(f.sight, 6.0f), up{0.0f, 0.0f, 5.0f};
    AI_EvalFunc_COLLineEvtTestRect_C(f.hero, 0, &origin, &ahead, &up);
    if (AI_EvalFunc_COLLineEvtCountGet_C(0) == 0) return kJumpForward;
    const MATH_tdst_Vector above = Plus(f.position, C_Up, 2.0f);
    const int32_t k = AI_EvalFunc_COLLineEvtNearestGet_C(0, &above, 1, int32_t(kBarLines));
    if (k < 0) return kJumpForward;
    const bool faces = (Flags(0, k) & kFacingLines) || VectorOps::Dot(LineVector(0, k), f.sight) < 0.0f;
    MATH_tdst_Vector closest;
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, k, &f.position, &closest);
    // Height is left out of the distance: offsets of 3 and 2 give 3.61 and a catch, 3 and 3 give
    // 4.24 and the plain jump 356.
    const float distance = std::hypot(closest.x - f.position.x, closest.y - f.position.y);
    return faces && distance < kCatchReach ? kJumpBack : kJumpForward;
}

} // namespace

// Places the hands first and gives up the frame if that fails. Then come drop, jump, stick swing
// and release to the hang, and last the cycle itself. Several exits change the track, so each
// returns directly afterwards.
int Vantor_bhv_BarSwing() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_barRefs.Refresh();
    BarFrame f{hero, self, AI_EvalFunc_ACTCurrentActionGet_C(hero), AI_EvalFunc_ACTItemGet_C(hero), Position(hero),
               Sight(hero), {}};
    AI_EvalFunc_MATHVecTransform_C(hero, &S::mv_HangOffset(self), &f.offset);
    const float steer = std::fabs(S::mf_StickAngle(self));
    const bool pushed = S::mf_StickRawMagnitude(self) > C_StickDeadZone;
    FollowSwingPole(hero, self);
    if (!HoldBar(f)) return Done;
    int32_t &step = S::mi_SwingStep(self);
    // Step 1 remembers a jump press made in an item with flag 4 until item 1 is reached. It is
    // lost as soon as an item has flag 128, or has neither 4 nor 128.
    if (step == 0 && ButtonPressedWithin(f.hero, kJumpButton, kPressAge) && ItemFlag(f, 4)) step = 1;
    if (ItemFlag(f, 128)) step = 0;
    // mb_SwingButton still holds last frame's reading here, as it is refreshed further down. A
    // swing being held thus blocks the drop.
    if (!S::mb_SwingButton(self) && ButtonHeld(f.hero, kBarDropButton) && f.start != kStickSwing) {
        int32_t drop = 0;
        Vantor_fn_iGetDropAction(hero, &drop);
        S::mf_BarDropTime(self) = AI_EvalFunc_TIMEGet_C();
        ReleasePole(f);
        Leave(hero, drop);
        Vantor_fn_StartHandIkBlend(hero, 0, 5.0f);
        return Done;
    }
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    if (step == 1 && f.item == 1 && f.item != S::mi_LastHangItem(self) && SwingAt(action)) {
        const int32_t jump = JumpOffAction(f);
        // The pole must be let go before the action changes, while the link to it is still
        // followed by this track.
        ReleasePole(f);
        S::mv_Sight(self) = f.sight;
        fn_vScanForNearbyAutoOrientObject(hero, &S::mv_WantedDir(self), &f.sight, 3.0f, 6.0f, 0.523599f, 0x250);
        S::mf_HangPhaseTime(self) = AI_EvalFunc_TIMEGet_C();
        Vantor_fn_ResetStandingZde(hero);
        Leave(hero, jump);
        return Done;
    }
    if (!ItemFlag(f, 0x84)) step = 0;
    if (ItemFlag(f, 32) && pushed && steer > kBackTurnBar) {
        S::mb_StickTapped(self) = 0;
        S::mi_SwingState(self) = 0;
        AI_EvalFunc_ACTActionSet_C(hero, kStickSwing);
        return Done;
    }
    // Read anew every frame, so letting go of the button ends the climb at the next change of
    // action.
    S::mb_SwingButton(self) = ButtonHeld(f.hero, kBarSwingButton) ? 1 : 0;
    if (f.start == kSwingTop && !S::mb_SwingButton(self) && f.item == 2) {
        // Item 2 of the top swing with the button up leads into the hang: through 360 on the frame
        // the item is reached, through 361 if it was already current. Class and state are written
        // by hand because the call that follows is given the track alone.
        if (f.item != S::mi_LastHangItem(self)) AI_EvalFunc_ACTActionSetEx_C(hero, kSettleLow, kToHangA, 16, 0);
        else AI_EvalFunc_ACTActionSetEx_C(hero, kSettleLow, kToHangB, 16, 4);
        S::mi_BhvClass(self) = kHangClass;
        S::mi_BhvId(self) = kHangState;
        S::mb_HangReady(self) = 0;
        S::mi_ShimmyDir(self) = 0;
        AI_EvalFunc_AITrackCurChange_C(g_barRefs.Function(R_BarHangTrack));
        return Done;
    }
    S::mi_LastHangItem(self) = f.item;
    if (AI_EvalFunc_ACTActionFinished_C(hero) || !ItemFlag(f, 1)) {
        if (pushed && (f.start == kHangPoseA || f.start == kBarHang || f.start == kSwingLow)) {
            // From a low pose a sideways push goes to the hang; every other pushed angle, straight
            // ahead included, turns him round.
            if (steer > kSideTurn && steer < kBackTurn) BackToHang(f, kBarHang);
            else AI_EvalFunc_ACTActionSet_C(hero, kTurnRound);
            return Done;
        }
        if (ItemFlag(f, 32)) return Done;
        // With the button up, 349 settles through 352 and the higher actions through 351, both on
        // the hang track.
        if (!S::mb_SwingButton(self)) {
            if (f.start == kSwingUp) {
                BackToHang(f, kSettleLow);
                return Done;
            }
            if (f.start == kSwingTop || f.start == kSwingHigh || f.start == kStickSwing) {
                BackToHang(f, kSettle);
                return Done;
            }
        } else if (f.start == kHangPoseA || f.start == kBarHang || f.start == kSettleLow || f.start == kSwingLow) {
            AI_EvalFunc_ACTActionSet_C(hero, kSwingUp);
        } else if (f.start == kSwingUp || f.start == kSettle) {
            AI_EvalFunc_ACTActionSet_C(hero, kSwingHigh);
        } else if (f.start == kSwingHigh) {
            AI_EvalFunc_ACTActionSet_C(hero, kSwingTop);
        } else if (f.start == kSwingTop || f.start == kStickSwing) {
            // Counts the top swings repeated while the button is held; starting a stick swing from
            // flag 32 sets it back to 0.
            ++S::mi_SwingState(self);
            AI_EvalFunc_ACTActionSet_C(hero, kSwingTop);
        }
    }
    // The action is read again, so a climb begun just above (152 to 349) is not undone by a recent
    // strike press.
    if (ButtonPressedWithin(f.hero, kBarStrikeButton, 0.5f) && AI_EvalFunc_ACTCurrentActionGet_C(hero) == kBarHang) {
        BackToHang(f, kBarHang);
        S::mb_SwingButton(self) = 0;
    }
    OBJ_tdst_GameObject *body = AIModel_ResolveRef(S::mo_Body(self));
    S::mv_BodyPos(self) = body ? Position(body) : Position(hero);
    return Done;
}
