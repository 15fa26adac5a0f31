// The rod puzzle's scripted sequences: the init and reference set-up, the
// introduction (two hand-overs and carrier moves shown by the mechanism
// itself), the solution (the rods rise, the door starts), the success show
// (light beams run between the parts, each beam redrawn every frame), the
// companion's gestures and the skip. Each sequence keeps its step in word
// 38 and waits on the step timer; the gestures keep a timer of their own,
// which the solution borrows for the rods' rise.
#include <algorithm>
#include <array>
#include <iterator>

#include "RodPuzzleShared.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/objects/RodPuzzle.h"
#include "logic/objects/RotatingLever.h"
#include "logic/shared/VectorOps.h"

namespace rod_puzzle {
namespace {

using W = RodPuzzleLayout;

// Entry numbers looked up in the reference object by the init, indexed by rod. The last two are
// not in rising order: rod 2 takes entry 13 and rod 3 takes entry 12.
constexpr int32_t kRodTargets[kRods] = {10, 11, 13, 12};
// Object keys, two for each rod; the references track resolves them in this order into the emitter
// words, so the order must stay in step with whatever indexes those words.
constexpr uint32_t kRodEmitters[2 * kRods] = {0x87005394, 0x87005396, 0x87005398, 0x870098ed,
                                              0x8700538e, 0x87005390, 0x870098eb, 0x870053a2};
constexpr uint32_t kBeamMaterialKey = 0x32002e5d;
constexpr int32_t kBeamKind = 1, kBeamTexture = 0x4c9b8474, kBeaconLayer = 25, kMarkerLayer = 1;
constexpr float kBeamWidth = 0.6f, kBeamSecond = 1.6f, kLightTop = 20.0f, kRelayDrop = 2.25f, kRodRise = 1.9f;
// Growth in units per second. The light needs 20 / 40 = 0.5 seconds to reach its top; kFirstReach
// is the least length a growing group shows on its first frame.
constexpr float kLightRate = 40.0f, kUpperRate = 80.0f, kLowerRate = 100.0f, kFirstReach = 1.6f;
// Beams: 0 the light, 1-4 to the beacon and relays, 5-8 down to the sockets, 9-12 arms to targets.
constexpr int32_t kLight = 0, kUpper = 1, kLower = 5, kArms = 9;
// The references the init asks for, with their traces.
struct Required {
    // Index of the reference word in the puzzle's variables, read through S::ref.
    uint32_t word;
    const char *trace;
};
constexpr Required kRequired[] = {
    {W::mo_Carrier, "RodPuzzle : the carrier is not set"},
    {W::mo_LeverA, "RodPuzzle : lever A is not set"},
    {W::mo_LeverB, "RodPuzzle : lever B is not set"},
    {W::mo_Reference, "RodPuzzle : the reference object is not set"},
    {W::mo_Dial, "RodPuzzle : the dial object is not set"},
    {W::mo_Beacon, "RodPuzzle : the beacon object is not set"},
    {W::mo_Marker, "RodPuzzle : the marker object is not set"},
    {W::mo_Door, "RodPuzzle : the door object is not set"},
};
// Rods 0, 3, 1 and 2 at their solved places (x, y); the height is their target's.
constexpr float kSolvedPlaces[kRods][2] = {
    {46.8571f, 55.8715f}, {46.8409f, 32.1747f}, {23.1621f, 32.1481f}, {23.2077f, 55.8905f}};
const MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

void Act(uint32_t object, int32_t action) {
    if (OBJ_tdst_GameObject *o = Obj(object))
        AI_EvalFunc_ACTActionSet_C(o, action);
}

// A missing object counts as ended, so a sequence waiting for its action moves on instead of
// standing still.
bool ActionEnded(uint32_t object) {
    OBJ_tdst_GameObject *o = Obj(object);
    return !o || AI_EvalFunc_ACTActionFinished_C(o);
}

// With raising and lowering both false the turn pair is meant; starting chooses between its start
// and its stop.
void Feedback(bool starting, bool raising, bool lowering) { RodPuzzle_fn_PlayFeedback(Me(), starting, raising, lowering); }

// Changes step and restarts the step timer together, so a TimerDone in the new step measures from
// here. The solution writes the step word directly and leaves the timer alone.
void Next(int32_t step, float wait = 0.0f) {
    S::mi_Step(Self()) = step;
    StartTimer(wait);
}

void SetPosition(uint32_t object, const MATH_tdst_Vector &at) {
    if (OBJ_tdst_GameObject *o = Obj(object))
        AI_EvalFunc_OBJPosSet_C(o, &at);
}

MATH_tdst_Vector Below(uint32_t object, float drop) {
    MATH_tdst_Vector at = PositionOf(object);
    at.z -= drop;
    return at;
}

// Beam n redrawn from the start towards the end, at most reach long (the whole way when negative).
void Beam(int32_t n, const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float reach = -1.0f) {
    // The key is a reference into the puzzle's effect words: the old effect is destroyed first and
    // the new key lands in the same word, so each beam number owns one effect at most. Key 0 means
    // there is none yet.
    AI_tdst_Instance *self = Self();
    int32_t &key = S::mi_EffectKeys(self, n);
    if (key)
        AI_EvalFunc_GFXEffectDestroy_C(Me(), key);
    MATH_tdst_Vector end = to;
    const float length = VectorOps::Distance(from, to);
    // Shortens the beam along its own line: with a length of 80 and a reach of 20 it ends a
    // quarter of the way. A reach at or past the length leaves the end on the target, so beams of
    // unequal length can share one reach.
    if (reach >= 0.0f && reach < length && length > 0.0f)
        end = VectorOps::AddScaled(from, VectorOps::Sub(to, from), reach / length);
    RodPuzzle_fn_CreateBeam(Me(), &key, &from, &end, kBeamWidth);
}

MATH_tdst_Vector LightTop() { return VectorOps::AddScaled(PositionOf(S::mo_Dial(Self())), kUp, kLightTop); }

// The beams' ends by group: the beacon and the three relays.
uint32_t Upper(int32_t i) { return i == 0 ? S::mo_Beacon(Self()) : S::mo_Relays(Self(), i - 1); }

// The beams of the stages before the one running, at full length.
void DrawFinished(int32_t stage) {
    // The stage is the running step of the success show, and the group that step is growing is
    // left out because GrowBeams draws it. Step 47 gives beams 1-4, steps 48 and 49 add 5-8, and
    // step 50 adds 9-12. The light, beam 0, is not drawn here.
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kRods; ++i) {
        if (stage > 46)
            Beam(kUpper + i, LightTop(), Below(Upper(i), kRelayDrop));
        if (stage > 47)
            Beam(kLower + i, Below(Upper(i), kRelayDrop), PositionOf(S::mo_Sockets(self, i)));
        if (stage > 49)
            Beam(kArms + i, PositionOf(S::mo_Arms(self, i)), PositionOf(S::mo_Targets(self, i)));
    }
}

void LightSockets() {
    for (int32_t i = 0; i < kRods; ++i)
        LightSocket(i, true);
}

// A group of four beams growing at the rate; true once the longest arrived.
bool GrowBeams(int32_t first, float rate, const MATH_tdst_Vector *from, const MATH_tdst_Vector *to) {
    // One reach serves the whole group and lives in the puzzle's variables between frames, so it
    // must be 0 when a group begins: step 44 clears it for the first group, and each finished
    // group clears it for the next.
    float &reach = S::mf_BeamDistance(Self());
    // At rate 80 and a frame of 1/60 second the first growth would be 1.33, so the group starts at
    // 1.6 and has reached about 2.93 a frame later.
    reach = std::max(reach + AI_EvalFunc_TIMEGetDt_C() * rate, kFirstReach);
    float longest = 0.0f;
    for (int32_t i = 0; i < kRods; ++i) {
        Beam(first + i, from[i], to[i], reach);
        longest = std::max(longest, VectorOps::Distance(from[i], to[i]));
    }
    // The longest beam decides. On the arriving frame all four were just drawn at full length, so
    // DrawFinished can take over on the next frame without a gap.
    if (reach < longest)
        return false;
    reach = 0.0f;
    return true;
}

// Step 113: the puzzle enters play at level 0 with every rod in its socket.
void EnterPlay() {
    // Reached at the end of the introduction and also by the skip, which only sets step 113.
    // Whatever play relies on must therefore be set here and not in the earlier steps.
    AI_tdst_Instance *self = Self();
    Drain(1.0f);
    S::mi_State(self) = kPlay;
    S::mi_Level(self) = 0;
    S::mi_RodsOnCarrier(self) = 0;
    // The gestures start from their step 0 once two seconds have passed.
    S::mf_GestureTime(self) = Now();
    S::mf_GestureDuration(self) = 2.0f;
    S::mi_GestureStep(self) = 0;
    Put(kSideTrack, kGesturesRow);
    for (int32_t i = 0; i < kRods; ++i)
        S::mb_InSocket(self, i) = 1;
    // The lift and the turn keep their progress in these words across frames, so the first move of
    // play must find them at 0.
    S::mf_Distance(self) = S::mf_Angle(self) = 0.0f;
    S::mb_CarrierMoving(self) = S::mb_LeverTurned(self) = 0;
    // Every rod is in its socket: each rod's tag objects take their in-socket tags.
    for (int32_t i = 0; i < kRods; ++i) {
        // The result is not needed; the call is made for what it does to the rod's tags.
        int32_t done = 0;
        RodPuzzle_fn_MoveRod(Me(), &done, i, 4);
    }
    for (int32_t i = 0; i < 8; ++i)
        Attach(S::mo_CarrierPieces(self, i), S::mo_Carrier(self));
    LightSocket(3);
    Send(S::mo_Sockets(self, 3), kStart);
    // Takes the introduction off its track. The state has already changed, so the introduction's
    // own state check would refuse a further call as well.
    AI_EvalFunc_AITrackCurClear_C();
    RodPuzzle_fn_SetLeversLocked(Me(), 0);
    if (OBJ_tdst_GameObject *leverA = Obj(S::mo_LeverA(self)))
        IO_RotatingLever_fn_SetRotationLimits(leverA, kQuarterTurn, -1.0f);
}

// Steps 104 and 109: arm i lets go of the carrier and the hand-over starts.
void HandOverStarts(int32_t i) {
    // The arm must leave the carrier before the dip, since the rod move shifts the arm by itself;
    // RodRisen attaches it again.
    AI_tdst_Instance *self = Self();
    Detach(S::mo_Arms(self, i));
    LightSocket(i);
    Sound(S::mi_SoundHandOver(self));
    EmitRod(i);
}

// Steps 105 and 110: the dip and the hand-over into the socket.
bool RodIntoSocket(int32_t i) {
    // On the frame the dip finishes, the move into the socket runs at once, and the value returned
    // is the one that second call leaves in done.
    int32_t done = 0;
    RodPuzzle_fn_MoveRod(Me(), &done, i, 6);
    if (done)
        RodPuzzle_fn_MoveRod(Me(), &done, i, 4);
    return done != 0;
}

bool RodRisen(int32_t i) {
    int32_t done = 0;
    RodPuzzle_fn_MoveRod(Me(), &done, i, 7);
    // The arm goes back on the carrier only once it is fully up, so that the next lift or turn
    // carries it along.
    if (done) {
        Attach(S::mo_Arms(Self(), i), S::mo_Carrier(Self()));
        LightSocket(i);
    }
    return done != 0;
}

bool Lifted(bool up, float distance) {
    int32_t done = 0;
    RodPuzzle_fn_RunLift(Me(), &done, up, distance, 1.0f);
    return done != 0;
}

bool Turned(int32_t direction) {
    int32_t done = 0;
    RodPuzzle_fn_Turn(Me(), &done, direction, kQuarterTurn);
    return done != 0;
}

// The carrier goes down 10, turns, goes down 5 and hands over rod 1, then goes up 5, turns back
// and hands over rod 2, and at last goes down 15. Rod 1 is thus left 15 below the start and rod 2
// 10 below, with the carrier ending 25 below; SkipIntroduction has to reproduce this result. Each
// call handles one step, and most steps repeat until their move or wait is over.
void Introduction() {
    AI_tdst_Instance *self = Self();
    const uint32_t speaker = S::mo_Speaker(self);
    switch (S::mi_Step(self)) {
    case 0:
        Send(S::mo_IntroTrigger(self), kStart);
        Act(speaker, 1);
        Say(0, 2, 0.0f);
        Next(1, 0.5f);
        break;
    case 1:
        // The skip becomes possible only after the first half second.
        if (TimerDone()) {
            Put(kSideTrack, kSkipRow);
            Next(3);
        }
        break;
    case 3:
        if (ActionEnded(speaker))
            Next(6);
        break;
    case 4:
    case 5:
        if (S::mf_StepTime(self) + 2.0f < Now())
            Next(6);
        break;
    case 6:
        Act(speaker, 2);
        Say(1, 2, 0.5f);
        Act(S::mo_IntroActor(self), 2);
        Next(7);
        break;
    case 7:
        if (ActionEnded(speaker))
            Next(8, 0.5f);
        break;
    case 8:
    case 9:
        if (TimerDone())
            Next(100);
        break;
    case 100:
        // Rods 1 and 2 travel on their arms because they are the two shown being handed over; rods
        // 0 and 3 have hung on their socket pieces since the init.
        for (int32_t i : {1, 2})
            Attach(S::mo_Rods(self, i), S::mo_Arms(self, i));
        for (int32_t i = 0; i < kRods; ++i) {
            Attach(S::mo_Arms(self, i), S::mo_Carrier(self));
            Detach(S::mo_SocketPieces(self, i));
        }
        // Clears any leftover progress, so that the first lift and the first turn run their full
        // length.
        S::mf_Distance(self) = S::mf_Angle(self) = 0.0f;
        Feedback(true, false, true);
        Act(speaker, 3);
        Say(2, 2, 0.5f);
        Say(3, 2, 5.0f);
        Say(4, 2, 5.0f);
        Next(101);
        break;
    case 101:
        if (Lifted(false, 10.0f)) {
            // The stop of the finished move comes before the start of the next one, here from
            // lowering to turning; the later steps keep the same order.
            Feedback(false, false, true);
            Feedback(true, false, false);
            Next(102);
        }
        break;
    case 102:
        if (Turned(0)) {
            Feedback(false, false, false);
            Feedback(true, false, true);
            Next(103);
        }
        break;
    case 103:
        if (Lifted(false, 5.0f)) {
            Feedback(false, false, true);
            Next(104);
        }
        break;
    case 104:
        HandOverStarts(1);
        Next(105);
        break;
    case 105:
        if (RodIntoSocket(1))
            Next(106);
        break;
    case 106:
        if (RodRisen(1)) {
            Sound(S::mi_SoundRodMove(self));
            Feedback(true, true, false);
            Next(107);
        }
        break;
    case 107:
        if (Lifted(true, 5.0f)) {
            Feedback(false, true, false);
            Feedback(true, false, false);
            Next(108);
        }
        break;
    case 108:
        // Direction 1 undoes the quarter turn of step 102, so the carrier ends facing as it began.
        // That is why the skip can simply put back the sight saved by the init.
        if (Turned(1)) {
            Feedback(false, false, false);
            Next(109);
        }
        break;
    case 109:
        HandOverStarts(2);
        Next(110);
        break;
    case 110:
        if (RodIntoSocket(2))
            Next(111);
        break;
    case 111:
        if (RodRisen(2)) {
            // Takes the skip off the side track before the last descent; EnterPlay then uses that
            // track for the gestures.
            AI_EvalFunc_AITrackClear_C(kSideTrack);
            Feedback(true, false, true);
            Next(112);
        }
        break;
    case 112:
        if (Lifted(false, 15.0f)) {
            Feedback(false, false, true);
            Next(113);
        }
        break;
    default:
        // Step 113 is entered both from step 112 and from the skip.
        if (S::mi_Step(self) >= 113)
            EnterPlay();
        break;
    }
}

void Solution() {
    AI_tdst_Instance *self = Self();
    switch (S::mi_Step(self)) {
    case 30:
        // The delay counts from the step time already stored when the solution begins; nothing
        // here restarts it.
        if (S::mf_StepTime(self) + S::mf_SolutionDelay(self) < Now())
            S::mi_Step(self) = 31;
        break;
    case 31:
        for (int32_t i = 0; i < kRods; ++i) {
            // The hierarchy is turned round: the arm hung on the carrier with the rod on the arm,
            // and now the arm hangs on the rod. Both old links are cut before the new one is made,
            // so no object becomes its own ancestor, and moving a rod then takes its arm along.
            Detach(S::mo_Arms(self, i));
            Detach(S::mo_Rods(self, i));
            Attach(S::mo_Arms(self, i), S::mo_Rods(self, i));
            S::mf_RodRise(self, i) = 0.0f;
        }
        // For the rise the two gesture words hold the interval between the rods and the common
        // start time, as RaiseRods reads them. A gesture writing them meanwhile would shift the
        // rods' start.
        S::mf_GestureDuration(self) = S::mf_RiseInterval(self);
        S::mf_GestureTime(self) = Now();
        S::mi_Step(self) = 32;
        break;
    case 32: {
        int32_t all = 0;
        RodPuzzle_fn_RaiseRods(Me(), &all);
        if (all) {
            Layer(S::mo_Marker(self), kMarkerLayer, S::mi_MarkerSolved(self));
            S::mi_Step(self) = 33;
        }
        break;
    }
    case 33:
        SendEvent(S::mo_Door(self), kActivated);
        S::mi_Step(self) = 34;
        break;
    case 34:
        Drain(1.0f);
        Say(12, 2, 1.0f);
        // From here each rod belongs to its target, no longer to the carrier.
        for (int32_t i = 0; i < kRods; ++i)
            Attach(S::mo_Rods(self, i), S::mo_Targets(self, i));
        S::mi_State(self) = kSuccess;
        S::mi_Step(self) = 40;
        AI_EvalFunc_AITrackCurClear_C();
        break;
    default: break;
    }
}

void Success() {
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector from[kRods], to[kRods];
    const int32_t step = S::mi_Step(self);
    // From step 45 to step 50 the light and the completed groups are redrawn before the step does
    // its own work. The step was read beforehand, so a change made in the switch counts from the
    // next frame.
    if (step >= 45 && step < 51) {
        Beam(kLight, PositionOf(S::mo_Dial(self)), LightTop());
        DrawFinished(step);
    }
    switch (step) {
    case 40: Next(41, 0.5f); break;
    case 41:
        if (TimerDone()) {
            Put(kSideTrack, kSkipRow);
            Next(42);
        }
        break;
    case 42:
        S::mf_LightHeight(self) = 0.0f;
        Next(43, 2.5f);
        break;
    case 43:
        SendEvent(S::mo_Door(self), kReleased);
        if (TimerDone()) {
            Act(S::mo_Column(self), 1);
            Next(44);
        }
        break;
    case 44: {
        float &height = S::mf_LightHeight(self);
        // The clamp makes the last frame draw the light at exactly 20, the same end LightTop gives
        // to the steps after it.
        height = std::min(height + AI_EvalFunc_TIMEGetDt_C() * kLightRate, kLightTop);
        const MATH_tdst_Vector dial = PositionOf(S::mo_Dial(self));
        Beam(kLight, dial, VectorOps::AddScaled(dial, kUp, height));
        if (height >= kLightTop) {
            if (OBJ_tdst_GameObject *column = Obj(S::mo_Column(self)); column && S::mi_SoundColumn(self))
                AI_EvalFunc_SNDCall_C(column, kSoundGroup, uint32_t(S::mi_SoundColumn(self)));
            Act(S::mo_Column(self), 3);
            // GrowBeams counts on a reach of 0 at step 46.
            S::mf_BeamDistance(self) = 0.0f;
            // The dial value is kept as a float so that fractions add up from frame to frame; only
            // its whole part reaches the layers, so 3.7 shows as 3.
            S::mf_DialValue(self) = float(S::mi_DialStart(self));
            Next(45);
        }
        break;
    }
    case 45: {
        float &value = S::mf_DialValue(self);
        value = std::min(value + AI_EvalFunc_TIMEGetDt_C() * S::mf_DialSpeed(self), S::mf_DialLimit(self));
        RodPuzzle_fn_SetDialLayers(Me(), int32_t(value));
        if (value >= S::mf_DialLimit(self))
            Next(46);
        break;
    }
    case 46:
        for (int32_t i = 0; i < kRods; ++i) {
            // These four beams fan out from one point, the top of the light, to just below the
            // beacon and the relays. The next group starts at those same lower ends, so the path
            // looks unbroken.
            from[i] = LightTop();
            to[i] = Below(Upper(i), kRelayDrop);
        }
        if (GrowBeams(kUpper, kUpperRate, from, to)) {
            Layer(S::mo_Beacon(self), kBeaconLayer, S::mi_BeaconLit(self));
            Next(47);
        }
        break;
    case 47:
        for (int32_t i = 0; i < kRods; ++i) {
            from[i] = Below(Upper(i), kRelayDrop);
            to[i] = PositionOf(S::mo_Sockets(self, i));
        }
        if (GrowBeams(kLower, kLowerRate, from, to))
            Next(48);
        break;
    case 48:
        LightSockets();
        Next(49);
        break;
    case 49:
        for (int32_t i = 0; i < kRods; ++i) {
            from[i] = PositionOf(S::mo_Arms(self, i));
            to[i] = PositionOf(S::mo_Targets(self, i));
        }
        if (GrowBeams(kArms, kLowerRate, from, to))
            Next(50);
        break;
    case 50:
        // The speaker is hidden for the end of the show.
        if (OBJ_tdst_GameObject *speaker = Obj(S::mo_Speaker(self)))
            AI_EvalFunc_OBJHiddenSet_C(speaker, 1);
        Act(S::mo_Column(self), 1);
        Sound(S::mi_SoundSuccess(self));
        Next(51);
        break;
    case 51:
        // BuildFinishedScene sets the step time to 0, so after a skip or a rebuild this wait is
        // over as soon as the clock has passed the final delay.
        if (S::mf_StepTime(self) + S::mf_FinalDelay(self) < Now()) {
            Drain(1.0f);
            Send(S::mo_Exits(self, 0), kStart);
            Send(S::mo_Exits(self, 1), kStart);
            // Removes a skip still waiting on the side track before the state turns to finished.
            AI_EvalFunc_AITrackClear_C(kSideTrack);
            S::mi_State(self) = kFinished;
            AI_EvalFunc_AITrackCurClear_C();
        }
        break;
    default: break;
    }
}

void Gestures() {
    AI_tdst_Instance *self = Self();
    // Nothing happens until the current duration has fully passed, whichever step is next.
    if (!(S::mf_GestureTime(self) + S::mf_GestureDuration(self) < Now()))
        return;
    const uint32_t speaker = S::mo_Speaker(self);
    int32_t &step = S::mi_GestureStep(self);
    // Restarts the gesture timer from now. Steps that do not call it let the following step run on
    // the next call.
    const auto wait = [self](float duration) {
        S::mf_GestureTime(self) = Now();
        S::mf_GestureDuration(self) = duration;
    };
    // The starting step picks the gesture. From 0 it plays action 4, waits for its end and 0.7
    // seconds more, then closes with action 5. From 6 it plays 9 and, ten seconds later, 10. From
    // 8 it plays 11, 12 and 13 with waits of 3 and 10 seconds. Steps 3, 4 and 5 play one action
    // and end.
    switch (step) {
    case 0: Act(speaker, 4); step = 1; break;
    case 1:
        if (ActionEnded(speaker)) {
            wait(0.7f);
            step = 2;
        }
        break;
    case 6: Act(speaker, 9); wait(10.0f); step = 7; break;
    case 8: Act(speaker, 11); wait(3.0f); step = 9; break;
    case 9: Act(speaker, 12); wait(10.0f); step = 10; break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 10: {
        // Indexed by step; the zeros stand at steps that never reach this case. A new closing step
        // needs both a case label and an entry here.
        static const int32_t kClosing[11] = {0, 0, 5, 6, 7, 8, 0, 10, 0, 0, 13};
        Act(speaker, kClosing[step]);
        AI_EvalFunc_AITrackCurClear_C();
        break;
    }
    default: AI_EvalFunc_AITrackCurClear_C(); break;
    }
}

// The request is read from the hero's own variables. No hero, no instance or a layout that does
// not fit means no skip.
bool SkipAsked() {
    OBJ_tdst_GameObject *hero = g_refs.Object(kHero);
    AI_tdst_Instance *vars = hero ? AI_InstanceOf(hero) : nullptr;
    return vars && SlotsVantor::Fits(vars) && SlotsVantor::mb_ControlsEnabled(vars) != 0;
}

// Builds by hand the layout the introduction would have ended with, from whichever step it was
// interrupted in, and leaves the change of state to EnterPlay.
void SkipIntroduction() {
    AI_tdst_Instance *self = Self();
    const uint32_t carrier = S::mo_Carrier(self);
    // The two rods may be hanging on their arms, so they are freed before they are given world
    // positions.
    for (int32_t i : {1, 2})
        Detach(S::mo_Rods(self, i));
    for (int32_t i = 0; i < kRods; ++i)
        Attach(S::mo_Arms(self, i), carrier);
    Attach(S::mo_CarrierRider(self), carrier);
    // Rod 0 already rests in its socket, so its sight serves as the model for rods 1 and 2; the
    // value set here stands in only when rod 0 is missing.
    MATH_tdst_Vector sight{0.0f, 1.0f, 0.0f};
    if (OBJ_tdst_GameObject *rod0 = Obj(S::mo_Rods(self, 0)))
        AI_EvalFunc_OBJSightGet_C(rod0, &sight);
    // Rod 1 lies 5 units below rod 2, matching the extra descent of 5 before the first hand-over.
    const MATH_tdst_Vector places[2] = {{22.2173f, 31.2017f, -56.1425f}, {22.1981f, 31.1841f, -51.1426f}};
    for (int32_t n = 0; n < 2; ++n)
        if (OBJ_tdst_GameObject *rod = Obj(S::mo_Rods(self, n + 1))) {
            AI_EvalFunc_OBJPosSet_C(rod, &places[n]);
            AI_EvalFunc_OBJSightSet_C(rod, &sight);
        }
    SetPosition(carrier, {35.0f, 44.0f, -86.6422f});
    if (OBJ_tdst_GameObject *hero = g_refs.Object(kHero)) {
        MATH_tdst_Vector at = VectorOps::PositionOf(hero);
        // Only the hero's height is changed: about 22.24 above the carrier's new height of
        // -86.6422.
        at.z = -64.3993f;
        AI_EvalFunc_OBJPosSet_C(hero, &at);
    }
    // Attached only after they have been placed, so each link is made with the rod already in its
    // final spot.
    for (int32_t i : {1, 2})
        Attach(S::mo_Rods(self, i), S::mo_SocketPieces(self, i));
    // The introduction stays on its track and goes straight to EnterPlay at its next call.
    S::mi_Step(self) = 113;
    Act(S::mo_Speaker(self), 0);
    if (OBJ_tdst_GameObject *c = Obj(carrier))
        AI_EvalFunc_OBJSightSet_C(c, &S::mv_CarrierSight(self));
    Say(4, 2, 1.0f);
}

} // namespace
} // namespace rod_puzzle

using namespace rod_puzzle;

int RodPuzzle_InitTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_refs.Refresh();
    // A missing reference is only reported; the init goes on, and the helpers skip objects that do
    // not resolve.
    for (const Required &r : kRequired)
        if (!Obj(S::ref(self, r.word)))
            AIModel_Trace(r.trace);
    S::mi_State(self) = kWaiting;
    Act(S::mo_Reference(self), 0);
    OBJ_tdst_GameObject *reference = Obj(S::mo_Reference(self));
    // Without the reference object or the entry, the target word keeps the value it already had.
    for (int32_t i = 0; i < kRods; ++i)
        if (OBJ_tdst_GameObject *target = reference ? AI_EvalFunc_FindEntry_C(reference, kRodTargets[i]) : nullptr)
            S::mo_Targets(self, i) = AIModel_Ref(target);
    Layer(S::mo_Beacon(self), kBeaconLayer, S::mi_BeaconUnlit(self));
    for (int32_t i = 0; i < kRods; ++i)
        LightSocket(i);
    Layer(S::mo_Marker(self), kMarkerLayer, S::mi_MarkerUnlit(self));
    RodPuzzle_fn_SetDialLayers(Me(), S::mi_DialStart(self));
    for (int32_t i : {0, 3})
        Attach(S::mo_Rods(self, i), S::mo_SocketPieces(self, i));
    // Saved while the carrier still has its starting direction; the skip puts it back.
    if (OBJ_tdst_GameObject *carrier = Obj(S::mo_Carrier(self)))
        AI_EvalFunc_OBJSightGet_C(carrier, &S::mv_CarrierSight(self));
    S::mi_RodsOnCarrier(self) = 0;
    Act(S::mo_Column(self), 0);
    // The levers stay locked through the introduction until EnterPlay frees them.
    RodPuzzle_fn_SetLeversLocked(Me(), 1);
    AI_EvalFunc_AITrackCurClear_C();
    // The saved state last, over the first places: a solved puzzle rebuilds its layout and picks its
    // running track, which the clearing above must not take away.
    RodPuzzle_fn_LoadState(Me());
    return AIModel_C_TrackDone;
}

int RodPuzzle_ReferencesTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    S::mf_MoveConstant(self) = 0.0636620f;
    for (int32_t i = 0; i < kRods; ++i)
        Send(S::mo_Sockets(self, i), kStop);
    for (int32_t e = 0; e < 2 * kRods; ++e)
        S::mo_Emitters(self, e) = AIModel_ResolveKey('(', kRodEmitters[e]);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

// Called again frame after frame: the return value ends only this call, and the row stays on its
// track until AITrackCurClear takes it off. The solution and success tracks work the same way,
// each guarded by its own state.
int RodPuzzle_IntroductionTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self) || S::mi_State(self) != kIntroduction)
        return AIModel_C_TrackDone;
    g_refs.Refresh();
    Introduction();
    return AIModel_C_TrackDone;
}

int RodPuzzle_SolutionTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self) || S::mi_State(self) != kSolution)
        return AIModel_C_TrackDone;
    g_refs.Refresh();
    Solution();
    return AIModel_C_TrackDone;
}

int RodPuzzle_SuccessTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self) || S::mi_State(self) != kSuccess)
        return AIModel_C_TrackDone;
    g_refs.Refresh();
    Success();
    return AIModel_C_TrackDone;
}

int RodPuzzle_GesturesTrack() {
    if (!S::Fits(Self()))
        return AIModel_C_TrackDone;
    Gestures();
    return AIModel_C_TrackDone;
}

int RodPuzzle_SkipTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self))
        return AIModel_C_TrackDone;
    g_refs.Refresh();
    if (!SkipAsked())
        return AIModel_C_TrackDone;
    // In any other state a skip changes nothing in the scene. The row then removes itself, so one
    // request is used once.
    if (S::mi_State(self) == kIntroduction)
        SkipIntroduction();
    else if (S::mi_State(self) == kSuccess)
        RodPuzzle_fn_BuildFinishedScene(Me());
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

void RodPuzzle_fn_CreateBeam(OBJ_tdst_GameObject *puzzle, int32_t *effect, const MATH_tdst_Vector *from,
                             const MATH_tdst_Vector *to, float width) {
    // Makes the given puzzle the current one for the length of the call, so Self and Me refer to
    // it.
    S::Procedure scope(puzzle);
    const int32_t key = AI_EvalFunc_GFXEffectCreateAutoHigh_C(puzzle, kBeamKind);
    AI_EvalFunc_GFXEffectStateBitSet_C(puzzle, key, 0, 1);
    AI_EvalFunc_GFXEffectStateBitSet_C(puzzle, key, 2, 1);
    AI_EvalFunc_GFXEffectVectorSet_C(puzzle, key, 1200, from);
    AI_EvalFunc_GFXEffectVectorSet_C(puzzle, key, 1201, to);
    AI_EvalFunc_GFXEffectFloatSet_C(puzzle, key, 1000, width);
    AI_EvalFunc_GFXEffectFloatSet_C(puzzle, key, 1001, kBeamSecond);
    AI_EvalFunc_GFXEffectIntSet_C(puzzle, key, 1100, kBeamTexture);
    // Without the material's source object the beam is still created and its key still returned.
    if (OBJ_tdst_GameObject *source = AIModel_ResolveRef(AIModel_ResolveKey('(', kBeamMaterialKey)))
        AI_EvalFunc_GFXEffectMaterialSet_C(puzzle, key, source, -1);
    *effect = key;
}

// Each rod starts one interval after the one before: with an interval of 0.5 they start at 0, 0.5,
// 1.0 and 1.5 seconds, and each rises for about 1.9. Rods already up are counted again on each
// call, so the result is 1 only when all four have arrived.
void RodPuzzle_fn_RaiseRods(OBJ_tdst_GameObject *puzzle, int32_t *allDone) {
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    int32_t up = 0;
    for (int32_t i = 0; i < kRods; ++i) {
        float &risen = S::mf_RodRise(self, i);
        if (risen >= kRodRise) {
            ++up;
            continue;
        }
        if (!(S::mf_GestureTime(self) + float(i) * S::mf_GestureDuration(self) < Now()))
            continue;
        OBJ_tdst_GameObject *rod = Obj(S::mo_Rods(self, i));
        // Exactly 0 means the rod has not moved yet, which gives one emission at the start;
        // another follows on arrival. Step 31 must therefore reset the rise to 0.
        if (risen == 0.0f)
            EmitRod(i);
        // The last step is cut to what remains, so a long frame cannot carry the rod past its
        // height.
        const float step = std::min(AI_EvalFunc_TIMEGetDt_C(), kRodRise - risen);
        risen += step;
        if (rod) {
            MATH_tdst_Vector sight{};
            AI_EvalFunc_OBJSightGet_C(rod, &sight);
            // The rod moves backwards along its own sight, not along the world's up. A missing rod
            // still gains its rise above, so the solution can finish without it.
            const MATH_tdst_Vector at = VectorOps::AddScaled(VectorOps::PositionOf(rod), sight, -step);
            AI_EvalFunc_OBJPosSet_C(rod, &at);
        }
        if (risen >= kRodRise) {
            EmitRod(i);
            ++up;
        }
    }
    *allDone = up == kRods ? 1 : 0;
}

void RodPuzzle_fn_PlaceParts(OBJ_tdst_GameObject *puzzle) {
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kRods; ++i) {
        OBJ_tdst_GameObject *rod = Obj(S::mo_Rods(self, i));
        if (!rod)
            continue;
        Detach(S::mo_Rods(self, i));
        const MATH_tdst_Vector at{kSolvedPlaces[i][0], kSolvedPlaces[i][1], PositionOf(S::mo_Targets(self, i)).z};
        AI_EvalFunc_OBJPosSet_C(rod, &at);
        // Rod 0 alone is turned round. Each call reverses it again, so the parts should be placed
        // once on a freshly loaded layout.
        if (i == 0) {
            MATH_tdst_Vector sight{};
            AI_EvalFunc_OBJSightGet_C(rod, &sight);
            const MATH_tdst_Vector reversed = VectorOps::Negated(sight);
            AI_EvalFunc_OBJSightSet_C(rod, &reversed);
        }
        Attach(S::mo_Rods(self, i), S::mo_Targets(self, i));
    }
}

void RodPuzzle_fn_BuildFinishedScene(OBJ_tdst_GameObject *puzzle) {
    S::Procedure scope(puzzle);
    AI_tdst_Instance *self = Self();
    // Serves both the skip of the success show and a loaded finished state, so it sets the lit
    // layers outright instead of relying on steps that may not have run.
    S::mb_SceneBuilt(self) = 1;
    SendEvent(S::mo_Door(self), kReleased);
    // Stage 50 passes all three tests in DrawFinished, giving the twelve beams from 1 to 12 at
    // full length.
    DrawFinished(50);
    LightSockets();
    Layer(S::mo_Beacon(self), kBeaconLayer, S::mi_BeaconLit(self));
    Layer(S::mo_Marker(self), kMarkerLayer, S::mi_MarkerSolved(self));
    Act(S::mo_Column(self), 0);
    S::mi_Step(self) = 51;
    S::mf_StepTime(self) = 0.0f;
}

namespace rod_puzzle {
namespace {

// Pairs each row key with the function that runs it; a key must match the one used when the row is
// put on a track.
const AI_tdst_CompiledRow kRows[] = {
    {RodPuzzle_C_InitKey, ::RodPuzzle_InitTrack},
    {RodPuzzle_C_MessageKey, ::RodPuzzle_MessageTrack},
    {RodPuzzle_C_IntroductionKey, ::RodPuzzle_IntroductionTrack},
    {RodPuzzle_C_SolutionKey, ::RodPuzzle_SolutionTrack},
    {RodPuzzle_C_SuccessKey, ::RodPuzzle_SuccessTrack},
    {RodPuzzle_C_MovesKey, ::RodPuzzle_MovesTrack},
    {RodPuzzle_C_GesturesKey, ::RodPuzzle_GesturesTrack},
    {RodPuzzle_C_ReferencesKey, ::RodPuzzle_ReferencesTrack},
    {RodPuzzle_C_SkipKey, ::RodPuzzle_SkipTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace
} // namespace rod_puzzle

void RodPuzzle_RegisterScenes() { AI_RegisterCompiledList(&rod_puzzle::g_list); }
