// The heal sources. The walk-up: the nearest source the object registry
// lists (a power orb, in list 12) within 2 m of the hero, from 0.3 m below
// to 2 m above his feet, whichever way he faces, when its state is 2
// (ready); the hero takes one orientation step of 0.2 s to the point 0.8 m
// before it, facing it, into the ground movement, and the camera is told of
// the walk-in (code 217). The drinking: at a surface of its own kind
// (surface 53, never dry) or at a source line (flags exactly 0x200000) of a
// source object, the hero turns to the source and loops the drinking action
// while button 5 is held, his health is below its maximum and the source
// gives; level events 206 and 207 mark start and end. The surface source's
// events go to the hero's level-event receiver (AI global entry 1) and its
// particles are the drink emitter's (0x2e005825).
#include <algorithm>
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorShared.h"
#include "logic/objects/HealthSource.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr float kSourceReach = 2.0f, kSourceBelow = 0.3f, kSourceAbove = 2.0f;
constexpr int32_t kReady = 2, kPoweredValue = 7, kPoweredWalk = 383, kWalk = 382;
constexpr int32_t kWalkSoundState = 6, kWalkClass = 3, kWalkState = 1031;
constexpr int32_t kCameraWalkIn = 217, kLevelEvent = 2;
constexpr float kStandOff = 0.8f, kTurnTime = 0.2f, kRewindDrain = 4.0f;
constexpr uint32_t kGroundTrack = 0xbb000013;

constexpr int32_t kSurfaceReports = 64, kSourceSurface = 53, kSheathe = 437, kLevelReceiver = 1;
constexpr int32_t kSurfaceStart = 378, kSurfaceLoop = 379, kSurfaceEnd = 380;
constexpr int32_t kLineStart = 375, kLineLoop = 376, kLineEnd = 377;
constexpr int32_t kSourceStarts = 206, kSourceEnds = 207, kDrinkButton = 5, kButtonHeld = 255;
constexpr int32_t kFreeFilter = 2, kFreeCount = 5, kSourceLineType = 1, kEmitterOff = 0x40000;
constexpr uint32_t kSourceLines = 0x200000, kDrinkEmitter = 0x2e005825;
constexpr float kFreeRadius = 0.4f, kFreeLift = 1.0f, kSurfaceTurn = 0.4f, kLineTurn = 0.2f;
constexpr float kNoDistance = 10000.0f, kTie = 0.01f, kLineInset = 0.5f;
// Single bits, asked one by one of the finished action in Vantor_bhv_HealthSource. The order of
// the tests there, not the values here, decides which wins when an action carries several.
enum Flag { F_StartEnded = 1, F_EndAsked = 2, F_LoopEnded = 4, F_EndEnded = 8 };

enum Ref { R_List, R_Rewind, R_Camera, R_Ground, R_Drinking, R_Emitter, R_Count };
// The keys stand in the order of the Ref enum, because every lookup goes by index. Move or insert
// an entry in both places: a key missing at the end still compiles and leaves an empty last entry.
RefCache<R_Count> g_healRefs(std::array<AIModel_tdst_Key, R_Count>{{{'(', AIModel_C_Key_IOListManager},
                                                                     {'(', AIModel_C_Key_RewindManager},
                                                                     {'(', AIModel_C_Key_Camera},
                                                                     {'\'', kGroundTrack},
                                                                     {'\'', Vantor_RowKey(391)},
                                                                     {'(', kDrinkEmitter}}});

// While the sound state is 3, 4 or 5 the walk-up leaves it alone; in any other state
// Vantor_fn_bUseHealSource asks for state 6.
bool MusicHoldsTheState() {
    const int32_t state = AI_EvalFunc_SNDStateGet_C();
    return state == 3 || state == 4 || state == 5;
}

void TellCamera(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &direction, const MATH_tdst_Vector &point,
                bool powered) {
    OBJ_tdst_GameObject *camera = g_healRefs.Object(R_Camera);
    if (!camera) return;
    AI_tdst_Message message{};
    message.st_Sender = Ref32::Of(hero);
    message.af_Vector1[0] = direction.x, message.af_Vector1[1] = direction.y, message.af_Vector1[2] = direction.z;
    message.af_Vector2[0] = point.x, message.af_Vector2[1] = point.y, message.af_Vector2[2] = point.z;
    message.i_Int1 = kCameraWalkIn;
    message.i_Int2 = powered ? 1 : 0;
    message.i_Id = kLevelEvent;
    AI_EvalFunc_MSGSend_C(camera, &message);
}

// The sender is the object current at the time of the call, not an argument. A null receiver drops
// the event, so callers may pass an unresolved link or an empty global entry. Without facing or
// place those vectors stay zero.
void LevelEvent(OBJ_tdst_GameObject *to, int32_t code, const MATH_tdst_Vector *facing = nullptr,
                const MATH_tdst_Vector *at = nullptr) {
    if (!to) return;
    AI_tdst_Message message{};
    message.st_Sender = Ref32::Of(AI_gpst_CurrentGameObject);
    if (facing) message.af_Vector1[0] = facing->x, message.af_Vector1[1] = facing->y, message.af_Vector1[2] = facing->z;
    if (at) message.af_Vector2[0] = at->x, message.af_Vector2[1] = at->y, message.af_Vector2[2] = at->z;
    message.i_Int1 = code;
    message.i_Id = kLevelEvent;
    AI_EvalFunc_MSGSend_C(to, &message);
}

// The three actions are kept on the instance because the drinking runs over later frames.
// DrinkOnce and EndDrinking read them back and so need not know whether a surface or a line was
// chosen.
void SetActions(AI_tdst_Instance *self, int32_t start, int32_t loop, int32_t end) {
    S::mi_SourceStartAction(self) = start;
    S::mi_SourceLoopAction(self) = loop;
    S::mi_SourceEndAction(self) = end;
}

// The transition count is set and slot 0 filled before the orientation starts. The slot names the
// drinking row as what follows the turn, where the walk-up names the ground movement.
void TurnToSource(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &at, const MATH_tdst_Vector &facing, float time,
                  int32_t action) {
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &at, &facing, &C_Up, time, action, 0,
                                             g_healRefs.Value(R_Drinking), C_NoAction);
    Vantor_fn_StartOrientToTarget(hero, 0, 0);
}

// Gives 0 to pi radians. A vector of no length gives 0, which counts as perfectly aligned. The
// cosine is clamped because rounding can carry it just past 1, where acos returns NaN and every
// comparison in the tie-break would fail.
float AngleToSight(const MATH_tdst_Vector &v, const MATH_tdst_Vector &sight) {
    const float n = VectorOps::Length(v) * VectorOps::Length(sight);
    if (n == 0.0f) return 0.0f;
    const float c = VectorOps::Dot(v, sight) / n;
    return std::acos(c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c);
}

bool StartAtSurface(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // The surface id is only asked for once a report is known to exist. Failing either test
    // changes nothing on the instance, so the caller can go on to the source lines.
    if (!AI_EvalFunc_COLReportExists_C(hero, kSurfaceReports) ||
        AI_EvalFunc_COLReportSurfaceIdGet_C(hero, kSurfaceReports) != kSourceSurface)
        return false;
    SetActions(self, kSurfaceStart, kSurfaceLoop, kSurfaceEnd);
    S::mb_UnlimitedSource(self) = 1;
    Vantor_fn_SheatheSword(hero, kSheathe);
    const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
    // The probe sphere sits 0.4 m ahead and 1 m up with a radius of 0.4 m. It therefore spans from
    // the hero's own axis to 0.8 m ahead, and from 0.6 to 1.4 m above his feet.
    const MATH_tdst_Vector centre = Plus(Plus(at, sight, kFreeRadius), {0.0f, 0.0f, kFreeLift});
    AIModel_LocalArray found(kFreeCount);
    const bool free =
        AI_EvalFunc_COLSphereObjectsGet_C(hero, found.Elements(), &centre, kFreeRadius, -1, 0, 0, kFreeFilter, kFreeCount) == 0;
    // With something in the space ahead the hero turns right round and drinks facing the other
    // way; with none he keeps his sight. The target is his own position, so he turns without
    // walking.
    const MATH_tdst_Vector facing = free ? sight : VectorOps::Negated(sight);
    TurnToSource(hero, at, facing, kSurfaceTurn, kSurfaceStart);
    LevelEvent(AI_EvalFunc_AIGlobalGet_C(kLevelReceiver), kSourceStarts, &facing, &at);
    return true;
}

// The source line the hero faces best among those nearest him, or -1.
int32_t ChooseSourceLine(OBJ_tdst_GameObject *hero) {
    const MATH_tdst_Vector low{-0.6f, -1.0f, 0.1f}, high{0.6f, 0.0f, 1.5f};
    // The box is in the hero's own frame: 1.2 m wide, 1 m deep and from 0.1 to 1.5 m high. The
    // test must come first, as the loop reads its results from the same list 0.
    if (!AI_EvalFunc_COLLineEvtTestBoxLocal_C(hero, 0, &low, &high)) return -1;
    const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
    float best = kNoDistance, bestAngle = 0.0f;
    int32_t chosen = -1;
    for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(0); ++i) {
        // The flags are compared whole, not masked: a line with the source bit and one more bit is
        // passed over.
        if (AI_EvalFunc_COLLineEvtTypeGet_C(0, i) != kSourceLineType || Flags(0, i) != kSourceLines) continue;
        MATH_tdst_Vector closest;
        AI_EvalFunc_COLLineEvtClosestPointGet_C(0, i, &at, &closest);
        const float d = VectorOps::Distance(at, closest);
        // The line's vector is negated because the hero faces against it when he drinks, as
        // StartAtLine sets up. An angle of 0 means he already looks that way.
        const float angle = AngleToSight(VectorOps::Negated(LineVector(0, i)), sight);
        // Only a line nearer by more than 1 cm wins on distance alone. With the best at 1.00 m,
        // one at 0.98 m is taken whatever its angle, while one at 0.995 or 1.005 m is a tie and
        // needs the smaller angle.
        if (d < best - kTie) {
            best = d;
            chosen = i;
            bestAngle = angle;
        } else if (chosen >= 0 && d <= best + kTie && angle < bestAngle) {
            chosen = i; // the better-aligned line; the best distance stays the first one's
            bestAngle = angle;
        }
    }
    return chosen;
}

int32_t StartAtLine(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    const int32_t line = ChooseSourceLine(hero);
    if (line < 0) return 0;
    OBJ_tdst_GameObject *owner = AI_EvalFunc_COLLineEvtOwnerGet_C(0, line);
    // The link is set before the source is known to give anything, so the refusal below has to
    // clear it again. When drinking starts it stays, for the closing event in
    // Vantor_bhv_HealthSource.
    S::mo_LinkObject(self) = AIModel_Ref(owner);
    int32_t unlimited = 0;
    HealthSource_fn_iIsUnlimited(owner, &unlimited);
    S::mb_UnlimitedSource(self) = unlimited;
    float reserve = 0.0f;
    HealthSource_fn_fGetReserve(owner, &reserve);
    // Only a limited source can be refused as dry, and only at exactly 0. An unlimited one is
    // accepted whatever reserve it reports.
    if (unlimited == 0 && reserve == 0.0f) {
        S::mo_LinkObject(self) = 0;
        return 0;
    }
    const MATH_tdst_Vector at = Position(hero), a = End(0, line, 0), b = End(0, line, 1), vector = LineVector(0, line);
    MATH_tdst_Vector closest;
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, line, &at, &closest);
    const MATH_tdst_Vector along = VectorOps::Sub(b, a);
    const float length = VectorOps::Length(along);
    float u = length > 0.0f ? VectorOps::Dot(VectorOps::Sub(closest, a), along) / length : 0.0f;
    // Keeps the hero half a metre from either end of the line. On a 3 m line a closest point at
    // 0.2 m moves to 0.5 m; on a 0.6 m line the inset shrinks to 0.3 m and he stands in the
    // middle. Without the halving, the lower limit could pass the upper, which std::clamp does not
    // allow.
    const float inset = std::min(kLineInset, length / 2.0f);
    u = std::clamp(u, inset, length - inset);
    // A line of no length would divide by zero, so its first end is taken instead.
    MATH_tdst_Vector target = length > 0.0f ? Plus(a, along, u / length) : a;
    // The line may run above or below the feet, so its height is replaced by the hero's own before
    // he is moved off it along its vector.
    target.z = at.z;
    target = Plus(target, vector, 0.5f);
    const MATH_tdst_Vector facing = VectorOps::Negated(vector);
    SetActions(self, kLineStart, kLineLoop, kLineEnd);
    LevelEvent(owner, kSourceStarts);
    Vantor_fn_SheatheSword(hero, kSheathe);
    TurnToSource(hero, target, facing, kLineTurn, kLineStart);
    return 1;
}

// Starts the end action but does not leave the behaviour. That happens once the end action has
// finished and Vantor_bhv_HealthSource finds F_EndEnded.
void EndDrinking(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    if (OBJ_tdst_GameObject *emitter = g_healRefs.Object(R_Emitter))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kEmitterOff, 0);
    AI_EvalFunc_ACTActionSet_C(hero, S::mi_SourceEndAction(self));
    LevelEvent(AI_EvalFunc_AIGlobalGet_C(kLevelReceiver), kSourceEnds);
}

// Called once after the start action and again after each loop. The draw comes before the tests,
// so a round already played still counts when the button has been let go meanwhile.
void DrinkOnce(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    int32_t empty = 0;
    Vantor_fn_AdvanceHealthDraw(hero, &empty);
    int32_t held = 0;
    Vantor_fn_iJoyButtonValue(hero, &held, S::mi_PadIndex(self), kDrinkButton);
    // All three must hold for another loop. The button must read its full 255; a lower value ends
    // the drinking like a release.
    if (!empty && S::mi_Health(self) < S::mi_MaxHealth(self) && held == kButtonHeld)
        AI_EvalFunc_ACTActionSet_C(hero, S::mi_SourceLoopAction(self));
    else
        EndDrinking(hero, self);
}

} // namespace

// A surface goes before a line, and the lines are not searched once a surface has started the
// drinking. A null hero gives 0.
void Vantor_fn_bStartHealthSource(OBJ_tdst_GameObject *hero, int32_t *out) {
    *out = 0;
    if (!hero) return;
    // Self() takes no hero, so the scope is opened before it is called.
    S::Procedure scope(hero);
    g_healRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = StartAtSurface(hero, self) ? 1 : StartAtLine(hero, self);
}

int Vantor_bhv_HealthSource() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_healRefs.Refresh();
    // Nothing is decided in the middle of an action: letting go of the button takes effect only
    // when the running start or loop action has finished.
    if (!AI_EvalFunc_ACTActionFinished_C(hero)) return AIModel_C_TrackDone;
    if (AI_EvalFunc_ACTActionFlagTest_C(hero, F_StartEnded)) {
        DrinkOnce(hero, self);
    } else if (AI_EvalFunc_ACTActionFlagTest_C(hero, F_EndAsked)) {
        EndDrinking(hero, self);
    } else if (AI_EvalFunc_ACTActionFlagTest_C(hero, F_LoopEnded)) {
        DrinkOnce(hero, self);
    } else if (AI_EvalFunc_ACTActionFlagTest_C(hero, F_EndEnded)) {
        // The line's owner is told of the end here, after the end action, while EndDrinking has
        // already told the level's receiver. The event must go out before the link is cleared,
        // since the link names its receiver.
        LevelEvent(AIModel_ResolveRef(S::mo_LinkObject(self)), kSourceEnds);
        S::mo_LinkObject(self) = 0;
        Vantor_fn_TransitionToMovement(hero, 0, C_NoAction, 0, 0);
    }
    return AIModel_C_TrackDone;
}

void Vantor_fn_bUseHealSource(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    g_healRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    OBJ_tdst_GameObject *list = g_healRefs.Object(R_List);
    if (!list) return;
    const MATH_tdst_Vector at = Position(hero);
    const uint32_t found = Vantor_FindHealSource(hero, list, kSourceReach, kSourceBelow, kSourceAbove);
    // Stored even when nothing was found, so a link from an earlier search does not linger.
    // Vantor_fn_Heal later draws from this object.
    S::o_LinkedObject(self) = found;
    OBJ_tdst_GameObject *source = AIModel_ResolveRef(found);
    if (!source) return;
    float state = 0.0f;
    IO_HealSource_fn_fGetState(source, &state);
    // The word keeps the source's state rounded to an integer, not just yes or no. Vantor_fn_Heal
    // draws from the linked source only when it is 0; at the ready value 2 the hero gains the full
    // 30 with no draw.
    S::b_HealNoSource(self) = int32_t(std::lround(state));
    // A source that is not ready loses the link, but its state stays in the word.
    if (S::b_HealNoSource(self) != kReady) {
        S::o_LinkedObject(self) = 0;
        return;
    }
    int32_t flag = 0;
    IO_HealSource_fn_iGetFlag(source, &flag);
    if (flag == 0) IO_HealSource_fn_SetFlag(source, 1);

    const MATH_tdst_Vector there = Position(source);
    // Only the ground plane counts, so a source higher or lower does not tilt the hero. If he
    // stands exactly at its position the direction stays zero and the point falls on the source
    // itself.
    MATH_tdst_Vector direction{there.x - at.x, there.y - at.y, 0.0f};
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length > 0.0f) direction = {direction.x / length, direction.y / length, 0.0f};
    // With the source at x = 5 and the hero at x = 3.5 the point is x = 4.2. From x = 4.6 it is
    // still 4.2, so a hero who is too close is moved back.
    const MATH_tdst_Vector point{there.x - kStandOff * direction.x, there.y - kStandOff * direction.y, at.z};
    const bool powered = S::i_PowerValue2220(self) == kPoweredValue;
    const int32_t walk = powered ? kPoweredWalk : kWalk;
    if (!MusicHoldsTheState()) AI_EvalFunc_SNDStateRequest_C(kWalkSoundState);
    S::i_OrientStep(self) = 0;
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &point, &direction, &C_Up, kTurnTime, walk, 0,
                                             g_healRefs.Value(R_Ground), C_NoAction);
    Vantor_fn_StartOrientToTarget(hero, 0, 0);
    S::i_LandingMove(self) = 0;
    S::i_MoveItem(self) = C_NoAction;
    // The blend starts from the same direction the orientation step turns him to.
    S::v_BlendStartSight(self) = direction;
    S::i_MoveValue912(self) = 0.0f;
    // These words describe the hero to the queries in VantorHealth.cpp: mode 3 leaves him
    // hittable, and state 1031 has no row in kStateCodes, so his state code B reads 0.
    S::i_BehaviourMode(self) = kWalkClass;
    S::i_BehaviourState(self) = kWalkState;
    VCR_Manager_fn_DrainRewindBudget(g_healRefs.Object(R_Rewind), kRewindDrain);
    TellCamera(hero, direction, point, powered);
    *out = 1;
}
