// The hero's frame upkeep and frame effects tracks, with the highlight fade
// and the idle reactions they drive. The upkeep records the frame for the
// behaviour tracks (action, item, speed, position, stick copies, the moving
// support), restarts a hero who has fallen for 15 s, latches the action
// button, runs the per-frame procedures, switches the ground particles on
// surface 53 and applies the push field; the effects track places feet and
// hands and runs the glow, the follower emitter, dust and drips.
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIsector.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorControl.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// The rows index the key array in Vantor_bhv_FrameUpkeep by position, so a new key has to take the
// same place in both. kUpkeepKeys stays last because it sizes the cache.
enum { kGlobal, kParticlesA, kParticlesB, kGroundTrack, kUpkeepCombatTrack, kUpkeepAirborneTrack, kWallingTrack, kUpkeepKeys };
// Rows of g_upkeepRefs, in the order of its keys.
enum { kHighlightRow, kReactionRow, kFollowerRow, kEffectKeys };
// The objects the procedures and the effects track reach.
RefCache<kEffectKeys> g_upkeepRefs(
    std::array<AIModel_tdst_Key, kEffectKeys>{{{'(', 0x13006dd8}, {'(', 0x330005ec}, {'(', 0x2e005825}}});
// Refreshes the cache on every lookup, so the procedures below do not depend on a track having
// done it first. The result may be 0, which each caller tests.
OBJ_tdst_GameObject *UpkeepKeyed(int row) {
    g_upkeepRefs.Refresh();
    return g_upkeepRefs.Object(row);
}
constexpr float kEndlessFall = 15.0f;
// While the current action is one of these the grounded time stands still, which lets the 15 s run
// out.
constexpr int32_t kFallActions[] = {59, 399};
constexpr int32_t kActionButton = 5, kReactionsOffMode = 17;
constexpr int32_t kGroundFilter = 0x40, kWaterSurface = 53, kParticleOff = 0x40000;
constexpr float kParticleSpeed = 0.5f, kParticleHeight = 0.4f;
constexpr int32_t kCleanedLayers[] = {2, 0, 4, 3};
constexpr float kAnimRatePerStep = 15.0f;
constexpr int32_t kSupportFlag = 1, kPushFixed = 1, kPushModifiers = 2;
constexpr float kFreeSpeedLimit = 2147483648.0f, kAnimatedSpeedLimit = 10.0f;
// Both -1 values are marks compared for exact equality, not times: for the highlight no time
// limit, for a reaction a wait until an action ends.
constexpr float kHighlightRate = 500.0f, kNoDuration = -1.0f, kUntilActionEnds = -1.0f;
constexpr int32_t kFollowedEntry = 4;

// The bit means off, so it goes into the first mask to stop the particles and into the second to
// let them run. A missing object is passed over.
void UpkeepParticles(OBJ_tdst_GameObject *object, bool on) {
    if (object) AI_EvalFunc_GFXParticleFlagsSetMask_C(object, on ? 0 : kParticleOff, on ? kParticleOff : 0);
}

// The ground particles: on surface 53 the running (A) or the standing (B)
// set follows the hero and his marks wash off; elsewhere both are off.
template <typename Refs> void GroundParticles(OBJ_tdst_GameObject *hero, const Refs &refs) {
    OBJ_tdst_GameObject *a = refs.Object(kParticlesA), *b = refs.Object(kParticlesB);
    // The surface is asked for only when a ground contact exists, so a hero in the air is handled
    // like one on another surface.
    if (!AI_EvalFunc_COLReportExists_C(hero, kGroundFilter) ||
        AI_EvalFunc_COLReportSurfaceIdGet_C(hero, kGroundFilter) != kWaterSurface) {
        UpkeepParticles(a, false);
        UpkeepParticles(b, false);
        return;
    }
    const bool running = AI_EvalFunc_DYNSpeedNormGet_C(hero) > kParticleSpeed;
    OBJ_tdst_GameObject *on = running ? a : b;
    const MATH_tdst_Vector at = Plus(Position(hero), {0.0f, 0.0f, kParticleHeight});
    if (on) AI_EvalFunc_OBJPosSet_C(on, &at);
    UpkeepParticles(on, true);
    // The other set goes off in the same frame, so a change between running and standing does not
    // leave both on.
    UpkeepParticles(running ? b : a, false);
    for (int32_t layer : kCleanedLayers) Vantor_fn_LowerLayerLevel(hero, layer, 1.0f);
}

// Adds the push, times a scale, to the hero's speed. It acts only with a mode set, the controls
// enabled and track 2 on the walling, ground, combat or airborne track; otherwise speed and limit
// stay untouched.
template <typename Refs> void PushField(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const Refs &refs) {
    const int32_t mode = S::i_PushFieldMode(self);
    if (mode == 0 || !S::b_ControlsEnabled(self)) return;
    const bool walling = AI_EvalFunc_AITrackIs_C(2, refs.Function(kWallingTrack));
    if (!walling && !AI_EvalFunc_AITrackIs_C(2, refs.Function(kGroundTrack)) &&
        !AI_EvalFunc_AITrackIs_C(2, refs.Function(kUpkeepCombatTrack)) &&
        !AI_EvalFunc_AITrackIs_C(2, refs.Function(kUpkeepAirborneTrack)))
        return;
    // A mode other than 1 or 2 leaves the push at zero, so the speed does not change, though the
    // limit below is still set.
    MATH_tdst_Vector push{0.0f, 0.0f, 0.0f};
    if (mode == kPushFixed)
        push = S::v_PushFieldVector(self);
    else if (mode == kPushModifiers)
        AI_EvalFunc_MDFType27VectorGet_C(hero, &push);
    // On the walling track only the part of the push along the hero's sight is kept. With a sight
    // of (1, 0, 0), a push of (3, 4, 0) gives along = 3 and becomes (3, 0, 0). The result is exact
    // only for a sight of length one.
    if (walling) {
        MATH_tdst_Vector sight;
        AI_EvalFunc_OBJSightGet_C(hero, &sight);
        const float along = push.x * sight.x + push.y * sight.y + push.z * sight.z;
        push = {sight.x * along, sight.y * along, sight.z * along};
    }
    float scale = S::f_PushFieldStrength(self);
    // In player mode 0 the full strength is added in each frame under the very high limit. In
    // other modes the limit is 10 and the strength is taken per second: 10 at a frame time of 0.02
    // s adds 0.2 times the push.
    if (AI_EvalFunc_ANIPlayerModeGet_C(hero, 0) == 0) {
        AI_EvalFunc_DYNParam2Set_C(hero, kFreeSpeedLimit);
    } else {
        AI_EvalFunc_DYNParam2Set_C(hero, kAnimatedSpeedLimit);
        scale *= AI_EvalFunc_TIMEGetDt_C();
    }
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    speed = Plus(speed, push, scale);
    AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
}

// Until the reaction object's action ends (-1), else until the seconds since the reaction.
bool ReactionWaitOver(AI_tdst_Instance *self, float value) {
    // Without the reaction object there is no action to wait for, so the wait counts as over
    // instead of blocking later reactions.
    if (value == kUntilActionEnds) {
        OBJ_tdst_GameObject *reaction = UpkeepKeyed(kReactionRow);
        return !reaction || AI_EvalFunc_ACTActionFinished_C(reaction);
    }
    return AI_EvalFunc_TIMEElapsed_C(S::f_ReactionTime(self), value) != 0;
}

} // namespace

// Steps the highlight through its states: 0 off, 1 rising, 2 holding at 255, 3 falling. The value
// is kept in the instance and moves even when the highlight object is missing, so the state still
// returns to 0.
void Vantor_fn_UpdateHighlight(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    int32_t &state = S::i_HighlightState(self);
    if (state == 0) return;
    // When the time runs out the fall starts from the value reached so far, even in the middle of
    // a rise. Setting the duration back to -1 keeps this test from firing again during the fall.
    if (S::f_HighlightDuration(self) != kNoDuration &&
        AI_EvalFunc_TIMEElapsed_C(S::f_HighlightTime(self), S::f_HighlightDuration(self))) {
        state = 3;
        S::f_HighlightDuration(self) = kNoDuration;
    }
    int32_t &value = S::i_HighlightValue(self);
    // The step is cut to a whole number: a frame of 0.02 s gives 10, so a rise from 0 takes 26
    // frames, the last one clamped to 255.
    const int32_t step = int32_t(kHighlightRate * AI_EvalFunc_TIMEGetDt_C());
    if (state == 1) {
        value = value + step >= 255 ? 255 : value + step;
        if (value == 255) state = 2;
    } else if (state == 3) {
        value = value - step <= 0 ? 0 : value - step;
    }
    OBJ_tdst_GameObject *highlight = UpkeepKeyed(kHighlightRow);
    if (highlight) AI_EvalFunc_MATLayerBitsSet_C(highlight, 0, 0, value);
    // The layer gets its zero value above before it is deactivated; with the state at 0, later
    // frames return at the top.
    if (value == 0) {
        if (highlight) AI_EvalFunc_MATLayerActiveSet_C(highlight, 0, 0, 0);
        state = 0;
    }
}

// Plays the next idle reaction once the pending wait is over. f_ReactionValue goes first and is
// used once; while it is still waiting, the timed value is not looked at. Both waits count from
// f_ReactionTime, and 0 means that no wait is set. Either way the new reaction gets a random value
// from 1 to 5.
void Vantor_fn_UpdateReactions(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    float &value = S::f_ReactionValue(self);
    if (value != 0.0f) {
        if (!ReactionWaitOver(self, value)) return;
        value = 0.0f;
    } else if (S::f_TimedReactionValue(self) == 0.0f || !ReactionWaitOver(self, S::f_TimedReactionValue(self))) {
        return;
    }
    Vantor_fn_PlayRandomReactionTimed(hero, S::i_TimedReactionRow(self), 1, AI_EvalFunc_MATHRandFloat_C(1.0f, 5.0f));
}

int Vantor_bhv_FrameUpkeep() {
    static RefCache<kUpkeepKeys> refs(std::array<AIModel_tdst_Key, kUpkeepKeys>{{{'(', AIModel_C_Key_Global},
                                                                               {'(', 0x2e005b8b},
                                                                               {'(', 0x2e005b8d},
                                                                               {'\'', 0xbb000013},
                                                                               {'\'', 0x057ccb4d},
                                                                               {'\'', 0xbb000016},
                                                                               {'\'', 0xbb00001c}}});
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    refs.Refresh();
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;

    S::i_CurrentItem(self) = AI_EvalFunc_ACTItemGet_C(hero);
    // The old action has to be copied before the next line overwrites it.
    S::i_PrevAction(self) = S::i_CurrentAction(self);
    S::i_CurrentAction(self) = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    S::i_PadValue3664(self) = S::f_StickAmount(self);
    S::v_PadVector1284(self) = S::v_PadVector2472(self);
    S::i_PadValue96(self) = AIModel_FloatSwitch(S::i_PadValue3264(self));
    // Taken before the push field at the end of this track, so the recorded speed does not contain
    // this frame's push.
    AI_EvalFunc_DYNSpeedGet_C(hero, &S::v_LastSpeed(self));
    S::v_LastPos(self) = Position(hero);
    S::i_Var388(self) = 0;

    OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(hero);
    // A father without the flag counts as no support, and both positions are cleared. In the first
    // frame on a support after that the previous position is still zero, so the difference of the
    // two is a movement only from the second frame on.
    if (father && AI_EvalFunc_OBJFlagsTest_C(father, kSupportFlag)) {
        S::v_SupportPosPrev(self) = S::v_SupportPos(self);
        S::v_SupportPos(self) = Position(father);
    } else {
        S::v_SupportPosPrev(self) = S::v_SupportPos(self) = {0.0f, 0.0f, 0.0f};
    }

    bool falling = false;
    for (int32_t action : kFallActions) falling = falling || S::i_CurrentAction(self) == action;
    // Renewed in every frame outside a fall, so the test below measures one unbroken fall.
    if (!falling) S::f_LastGroundedTime(self) = AI_EvalFunc_TIMEGet_C();
    // The time is not renewed here, so the call repeats in each frame in which the hero is still
    // falling, and the rest of the upkeep is skipped.
    if (AI_EvalFunc_TIMEElapsed_C(S::f_LastGroundedTime(self), kEndlessFall)) {
        Global::fn_KillOutOfWorld(refs.Object(kGlobal));
        return AIModel_C_TrackDone;
    }

    Vantor_fn_UpdateWeaponHits(hero);
    Vantor_fn_UpdateHighlight(hero);
    Vantor_fn_UpdateLayerPulse(hero);
    Vantor_fn_UpdateFadeLevel(hero);
    Vantor_fn_UpdateZoneBlend(hero);
    Vantor_fn_Regenerate(hero);
    // Mode 17 only holds the reactions back. Their waits are measured from a stored time and go on
    // running.
    if (S::i_BehaviourMode(self) != kReactionsOffMode) Vantor_fn_UpdateReactions(hero);

    int32_t button = 0;
    // A press sets the latch, and only a later frame that reads the button's value as 0 clears it,
    // so a held button counts as one press.
    if (!S::b_ActionButtonLatch(self)) {
        Vantor_fn_bJoyButton(hero, &button, S::mi_PadIndex(self), kActionButton);
        if (button) S::b_ActionButtonLatch(self) = 1;
    } else {
        Vantor_fn_iJoyButtonValue(hero, &button, S::mi_PadIndex(self), kActionButton);
        if (!button) S::b_ActionButtonLatch(self) = 0;
    }

    GroundParticles(hero, refs);
    // Steps of 0 and 1 leave the rate alone; 2 gives 30 and 3 gives 45.
    if (S::i_AnimRateSteps(self) > 1)
        AI_EvalFunc_ANIPlayerRateSet_C(hero, 0, kAnimRatePerStep * float(S::i_AnimRateSteps(self)));
    PushField(hero, self, refs);
    return AIModel_C_TrackDone;
}

int Vantor_trk_FrameEffects() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    if (S::b_ModeBlendEnabled(self)) Vantor_fn_AdaptFeetToGround(hero);
    if (S::b_HandBlendEnabled(self)) Vantor_fn_PlaceHands(hero);
    Vantor_fn_UpdateGlow(hero);
    // The follower is moved only while its off bit is clear; this track does not switch it on or
    // off itself.
    OBJ_tdst_GameObject *follower = UpkeepKeyed(kFollowerRow);
    if (follower && !(AI_EvalFunc_GFXParticleFlagsGet_C(follower) & kParticleOff))
        if (OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(hero, kFollowedEntry)) {
            const MATH_tdst_Vector at = Position(entry);
            AI_EvalFunc_OBJPosSet_C(follower, &at);
        }
    Vantor_fn_EmitDustParticles(hero);
    Vantor_fn_EmitWaterParticles(hero);
    return AIModel_C_TrackDone;
}
