// The hero's push and pull. A grab finds the object in front through the
// object registry, checks the hero's room at the grab point (two rays along
// the grab direction beside him and a sphere at his chest) and walks him in
// with the hold action 277. A box is stopped, registers the grab snap on the
// hero's instance and becomes his child, so it goes where his moves take it;
// a lever goes to the lever hold. While holding, the stick's angle off the
// facing chooses the hold state; the bands between push, side and pull hold
// still. Letting go hands a box back to the floor (its stop sound and
// release), tells other objects (message 103) and puts a pull object back on
// its line.
#include "logic/hero/VantorPushPull.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/objects/IOBox.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/IOObject.h"
#include "logic/objects/PullObject.h"
#include "logic/objects/RotatingLever.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

using namespace Vantor;

namespace {

constexpr int Done = AIModel_C_TrackDone;
constexpr int32_t kBox = 1, kLever = 2, kPullObject = 9, kHeldOnly = 14;
constexpr int32_t kHoldClass = 25, kBoxState = 2501, kPullState = 2502, kLeverState = 2503;
constexpr int32_t kSideA = 2, kSideB = 3, kPushing = 4, kPulling = 5, kStill = 6, kNoPush = -1;
constexpr int32_t kHold = 277, kSnapKind = 2, kHoldButton = 5, kPullMessage = 213, kLetGoMessage = 103;
constexpr int32_t kWallReports = 128;
// The reach serves twice: as the registry's search distance and as the gap between a lever's hold
// point and the spot where the hero stands.
constexpr float kReach = 0.6f, kWalkInTime = 0.25f;
// The stick's angle bands off the facing: ahead, the sides, behind; the
// angles between them hold still. A pull object pulls past 1.57077.
constexpr float kAhead = 0.69812f, kSideFrom = 0.87265f, kSideTo = 2.26889f, kBehind = 2.44342f,
                kPullAngle = 1.57077f;
constexpr float kStrainWait = 0.5f, kEffortFade = 0.05f, kRumble = 85.0f, kRumbleTime = 0.1f;
constexpr uint32_t kGrabLines = 0x100100;
constexpr float kSnapAhead = 0.6f;
constexpr int32_t kSegmentLine = 1;

// These values index the key table below, so a new entry goes into both at the same place;
// R_PushCount stays last because it sizes the table.
enum PushRef { R_Registry, R_PushPull, R_HoldLever, R_BoxSnap, R_Strain, R_PadEvents, R_BoxModel, R_PushCount };
RefCache<R_PushCount> g_pushRefs(std::array<AIModel_tdst_Key, R_PushCount>{{{'(', AIModel_C_Key_IOListManager},
                                                                           {'\'', 0x057cc71e},
                                                                           {'\'', 0xbb00001a},
                                                                           {'\'', 0x0a0007b9},
                                                                           {'/', 0xf00f0018},
                                                                           {'(', 0x320031fa},
                                                                           {'*', 0xb6002471}}});

// A sphere at the hero's position moved along the direction and raised,
// touching no object.
bool Free(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &along, float distance, float raise, float radius) {
    return SphereFree(hero, Plus(Plus(Position(hero), along, distance), C_Up, raise), radius);
}

bool CanMove(OBJ_tdst_GameObject *box, const MATH_tdst_Vector &direction) {
    // Preset to 0, so a box that writes no answer counts as unable to move.
    int32_t out = 0;
    IO_Box_fn_bCanMove(box, &out, &direction);
    return out != 0;
}

int32_t Filter(OBJ_tdst_GameObject *object, int32_t wanted) {
    // The pull object may answer with another state than the wanted one. kStill is both the preset
    // result and the last argument handed over.
    int32_t out = kStill;
    PullObject_fn_iFilterMove(object, &out, wanted, kStill);
    return out;
}

// One frame's input, rebuilt on each call of Vantor_bhv_PushPull. The object may be null; a is the
// stick angle without its sign and m the stick's magnitude. ChooseState overwrites side when a
// side step is asked for, and Animate reads it afterwards.
struct Hold {
    OBJ_tdst_GameObject *hero, *object;
    AI_tdst_Instance *self;
    int32_t kind;
    float a, m;
    MATH_tdst_Vector side;
};

// Step 3: the state the stick asks for and the object allows.
int32_t ChooseState(Hold &h) {
    // Until the action player is idle the stick is ignored and the state is kStill.
    if (!AI_EvalFunc_ACTPlayerIsIdle_C(h.hero)) return kStill;
    if (h.m <= C_StickDeadZone) return kStill;
    // Comes before the bands because it overlaps them: 1.8 rad lies in the side band, yet a pull
    // object is pulled there. Its side moves are left with about 50 to 90 degrees.
    if (h.kind == kPullObject && h.a > kPullAngle) return Filter(h.object, kPulling);
    const MATH_tdst_Vector sight = Sight(h.hero);
    if (h.a > kSideFrom && h.a < kSideTo) {
        // h.a has lost the sign, so left or right is read again from the instance.
        const int32_t side = S::mf_StickAngleFiltered(h.self) > 0.0f ? kSideB : kSideA;
        // Stored even if the step is refused below.
        h.side = VectorOps::Scale(FirstAxis(h.hero), side == kSideB ? -1.0f : 1.0f);
        // A box needs both: its own way clear and room for the hero's body 0.1 to that side. A
        // lost object gives kStill.
        if (h.kind == kBox)
            return h.object && CanMove(h.object, h.side) && Free(h.hero, h.side, 0.1f, 0.7f, 0.48f) ? side : kStill;
        return h.kind == kPullObject ? Filter(h.object, side) : side;
    }
    // Pushing asks only the box about its way; the hero's own room is not probed here, unlike in
    // the side and pull cases.
    if (h.a < kAhead) {
        if (h.kind == kBox) return h.object && CanMove(h.object, sight) ? kPushing : kStill;
        return h.kind == kPullObject ? Filter(h.object, kPushing) : kPushing;
    }
    if (h.a > kBehind) {
        if (h.kind == kBox) {
            const MATH_tdst_Vector back = VectorOps::Scale(sight, -1.0f);
            // The distance of -0.1 along the sight puts the sphere behind the hero, who steps
            // backwards in a pull.
            return h.object && CanMove(h.object, back) && Free(h.hero, sight, -0.1f, 0.7f, 0.48f) ? kPulling : kStill;
        }
        // Kinds other than the box and the pull object take the wanted state unchecked.
        return h.kind == kPullObject ? Filter(h.object, kPulling) : kPulling;
    }
    // Reached in the gaps between the bands: 0.785 rad (45 degrees) is past kAhead at 0.698 but
    // short of kSideFrom at 0.873.
    return kStill;
}

int32_t ActionOf(int32_t state) {
    switch (state) {
    case kSideA: return 281;
    case kSideB: return 282;
    case kPushing: return 278;
    case kPulling: return 279;
    // kStill lands here, so standing still shows the same hold action as the walk-in.
    default: return kHold;
    }
}

// Step 4: a new state's action and sounds; a move started half a second
// after the last change strains the hero.
void ChangeState(const Hold &h, int32_t state) {
    AI_tdst_Instance *self = h.self;
    // The new move starts its blend from nothing instead of inheriting the weight of the last one.
    S::mf_WalkBlend(self) = 0.0f;
    // Makes sure the object follows the hero before the move's action starts. One that is already
    // his child is left alone.
    if (h.kind != kHeldOnly && h.object && AI_EvalFunc_OBJFatherGet_C(h.object) != h.hero)
        AI_EvalFunc_OBJHierarchyAttach_C(h.object, h.hero);
    if (state != kStill)
        Vantor_fn_StartPushSound(h.hero);
    else
        Vantor_fn_StopPushSound(h.hero);
    AI_EvalFunc_ACTActionSet_C(h.hero, ActionOf(state));
    const float now = AI_EvalFunc_TIMEGet_C();
    // Needs the old state and time, so it must stay above the two writes at the end. After coming
    // to rest at 10.0 s, a push at 10.3 brings no strain, while one at 10.6 does.
    if (S::mi_PushState(self) == kStill && now - S::mf_PushStateTime(self) >= kStrainWait) {
        // A busy voice only suppresses the sound; the effort is set to full either way.
        if (AI_EvalFunc_SNDVoiceIdle_C()) AI_EvalFunc_SNDCall_C(h.hero, 2, g_pushRefs.Value(R_Strain));
        S::mf_PushEffort(self) = 1.0f;
    }
    S::mf_PushStateTime(self) = now;
    S::mi_PushState(self) = state;
}

// Step 6: the move's blend and rate, the effort's blend while a side step is blocked.
void Animate(const Hold &h, int32_t state) {
    AI_tdst_Instance *self = h.self;
    // With the stick at rest or channel 1 unused, the player's weights and rate are left as they
    // are.
    if (h.m <= C_StickDeadZone || !AI_EvalFunc_ANIChannelIsUsed_C(h.hero, 1)) {
        S::mf_AnimBlendValue(self) = 0.0f;
        return;
    }
    const float travel = S::mf_BoxTravel(self), dt = AI_EvalFunc_TIMEGetDt_C();
    // Starts equal to travel, so without a box the short-side test below cannot hold: one value is
    // never both under 1.1 and over 2.9.
    float end = travel;
    if (h.kind == kBox && h.object) IO_Box_fn_fGetOtherEnd(h.object, &end, travel);
    // Looks 0.85 to the side, much farther than the 0.1 of ChooseState. A side step can therefore
    // be allowed and still count as blocked here, which shows the effort instead of the walk.
    const bool blocked = (state == kSideA || state == kSideB) && !Free(h.hero, h.side, 0.85f, 0.5f, 0.45f);
    const bool shortSide = travel < 1.1f && end > 2.9f;
    float &walk = S::mf_WalkBlend(self), &effort = S::mf_AnimBlendValue(self);
    if (shortSide) {
        walk = 0.0f;
    } else if (blocked) {
        // Closes a share of the remaining gap that grows with the frame time: 0.05 of it at 1/60
        // s. The cap at 1 keeps a long frame from overshooting.
        walk = AI_EvalFunc_MATHLerp_C(walk, 1.0f, std::fmin(3.0f * dt, 1.0f));
        effort = AI_EvalFunc_MATHLerp_C(effort, 1.0f, std::fmin(3.0f * dt, 1.0f));
    } else {
        // Maps the stick from 0.25..1 to 0..1, so 0.7 gives 0.6, and then caps it at what the
        // blend limit leaves.
        const float wanted = std::fmin(std::fmax((h.m - 0.25f) / 0.75f, 0.0f), 1.0f - S::mf_PushBlendLimit(self));
        walk = AI_EvalFunc_MATHLerp_C(walk, wanted, std::fmin(0.7f * dt, 1.0f));
        effort = 0.0f;
    }
    // Has to precede the weight, flag and rate, which are set on the freshly reset player.
    AI_EvalFunc_ANIPlayerReset_C(h.hero);
    if (blocked)
        SetChannelWeight(h.hero, 2, effort);
    else
        SetChannelWeight(h.hero, 1, walk);
    AI_EvalFunc_ANIPlayerFlagSet_C(h.hero, 1);
    // Stays at 15 for a blocked step; otherwise the walk blend picks a rate from 10 to 50, so a
    // blend of 0.5 gives 30.
    float rate = 15.0f;
    if (h.kind == kBox && shortSide)
        rate = 3.0f;
    else if (!blocked)
        Vantor_fn_fGetCoefNormWithBoundary(h.hero, &rate, walk, 10.0f, 50.0f);
    AI_EvalFunc_ANIPlayerRateSet_C(h.hero, 0, rate);
}

bool RoomFree(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &point, const MATH_tdst_Vector &direction) {
    int32_t out = 0;
    Vantor_fn_bPushPullRoomFree(hero, &out, &point, &direction);
    return out != 0;
}

bool IsBox(OBJ_tdst_GameObject *object) {
    // Goes by the object's model, not by the kind stored at the grab.
    return AI_EvalFunc_AIModelIs_C(object, Mem_WordTo<AI_tdst_Model>(g_pushRefs.Value(R_BoxModel))) != 0;
}

// Step 3 of the grab: a lever held from its grab point, when it is free.
bool GrabLever(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, OBJ_tdst_GameObject *lever,
               OBJ_tdst_GameObject *registry) {
    // The factor does double duty: it is kept for the lever hold, and it is the distance along the
    // lever's sight to the place being held.
    float factor = 1.0f;
    IO_RotatingLever_fn_fGetTypeFactor(lever, &factor);
    S::i_LeverGrabValue(self) = factor;
    MATH_tdst_Vector g;
    IOList_fn_vGetGrabDirection(registry, &g);
    // From the held place the hero stands kReach out along the grab direction. With a factor of 1
    // that is 1 along the lever's sight and then 0.6 along g.
    MATH_tdst_Vector at = Plus(Plus(Position(lever), Sight(lever), factor), g, kReach);
    // The lever's height is replaced by the hero's, so the room test is made at his level.
    at.z = Position(hero).z;
    // The direction is reversed because the test expects the way from the hero towards the object.
    // It runs before the hold is taken, so a refusal for room never leaves the lever taken.
    if (!RoomFree(hero, at, VectorOps::Scale(g, -1.0f))) return false;
    int32_t taken = 0;
    IO_RotatingLever_fn_bTakeHold(lever, &taken);
    if (!taken) return false;
    // Class and state change only once the lever has accepted, so neither refusal above needs to
    // restore them.
    S::i_BehaviourMode(self) = kHoldClass;
    S::i_BehaviourState(self) = kLeverState;
    AI_EvalFunc_AITrackCurChange_C(g_pushRefs.Function(R_HoldLever));
    return true;
}

} // namespace

void Vantor_fn_bStartPushPull(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    g_pushRefs.Refresh();
    *out = 0;
    OBJ_tdst_GameObject *registry = g_pushRefs.Object(R_Registry), *object = nullptr;
    // A level without the object registry offers nothing to grab.
    if (registry) IOList_fn_FindInReach(registry, &object, hero, kReach);
    if (!object) {
        S::o_LinkedObject(self) = 0;
        return;
    }
    // Linked before the kind is known, so each refusal further down has to clear it again.
    S::o_LinkedObject(self) = AIModel_Ref(object);
    int32_t kind = 0;
    IOList_fn_iGetObjectKind(registry, &kind, object);
    S::i_PushPullType(self) = kind;
    // The lever takes its own way out: no snap entry is registered and no walk-in is started.
    if (kind == kLever) {
        if (GrabLever(hero, self, object, registry))
            *out = 1;
        else
            S::o_LinkedObject(self) = 0;
        return;
    }
    if (kind != kBox && kind != kPullObject && kind != kHeldOnly) {
        S::o_LinkedObject(self) = 0;
        return;
    }
    // A grab refused for room leaves the hero in the class and state he had.
    const int32_t modeBefore = S::i_BehaviourMode(self), stateBefore = S::i_BehaviourState(self);
    S::i_BehaviourMode(self) = kHoldClass;
    if (kind == kBox) {
        // Stopped before it becomes the hero's child, so a slide still running does not work
        // against his moves.
        IO_Box_fn_StopPush(object, &S::i_BoxPushResult(self));
        int32_t value = 0;
        ActorModel_fn_GetValue288(object, &value);
        S::i_PushPullValue(self) = float(value);
        S::i_BehaviourState(self) = kBoxState;
    } else if (kind == kPullObject) {
        AI_tdst_Message message{};
        // The object is named as sender although it also receives the message; the hero travels as
        // the second reference.
        message.st_Sender.ul_Word = AIModel_Ref(object);
        message.st_Second.ul_Word = AIModel_Ref(hero);
        message.i_Int1 = S::i_PadIndex(self);
        message.i_Id = kPullMessage;
        AI_EvalFunc_MSGSend_C(object, &message);
        int32_t value = 0;
        IO_Object_fn_GetValue284(object, &value);
        S::i_PushPullValue(self) = float(value);
        S::i_BehaviourState(self) = kPullState;
    } else {
        // Kind 14 is held without an object: the walk-in still runs.
        S::o_LinkedObject(self) = 0;
        AIModel_Trace("Unknown Pushpull type.");
    }
    S::v_GrabStartPos(self) = Position(hero);
    S::i_MoveValue912(self) = 0.0f;
    S::i_LeverPushDir(self) = kNoPush;
    S::f_LeverHoldFactor(self) = 1.0f;
    // Registered ahead of the room test, so the refusal below has to take it out again.
    if (kind == kBox) AI_EvalFunc_AIKeyedEntryAdd_C(hero, hero, kSnapKind, g_pushRefs.Function(R_BoxSnap));
    MATH_tdst_Vector at, facing;
    IOList_fn_vGetGrabPoint(registry, &at);
    IOList_fn_vGetGrabDirection(registry, &facing);
    if (!RoomFree(hero, at, facing)) {
        // A refused grab leaves no snap entry behind: the next try would add another.
        if (kind == kBox) AI_EvalFunc_AIKeyedEntryRemove_C(hero, hero, kSnapKind, g_pushRefs.Function(R_BoxSnap));
        S::o_LinkedObject(self) = 0;
        S::i_BehaviourMode(self) = modeBefore;
        S::i_BehaviourState(self) = stateBefore;
        return;
    }
    // The number of transitions is set first, then the walk-in is given the grab point and facing,
    // 0.25 s, the hold action and the reference to Vantor_bhv_PushPull.
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &at, &facing, &C_Up, kWalkInTime, kHold, 0,
                                             g_pushRefs.Value(R_PushPull), C_NoAction);
    Vantor_fn_StartOrientToTarget(hero, 1, 1);
    *out = 1;
}

void Vantor_fn_bPushPullRoomFree(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point,
                                 const MATH_tdst_Vector *direction) {
    S::Procedure scope(hero);
    // The direction turned a quarter within the horizontal plane: {1, 0, 0} gives {0, 1, 0}. It
    // has length 1 only for a flat unit direction.
    const MATH_tdst_Vector d = *direction, side{-d.y, d.x, 0.0f}, back = VectorOps::Scale(d, -0.95f);
    const MATH_tdst_Vector base = Plus(Plus(*point, d, 0.64f), C_Up, 0.5f);
    *out = 0;
    // Each ray runs backwards, from 0.64 ahead of the point to 0.31 behind it, 0.4 to one side and
    // 0.5 up. A hit on either leaves the answer at 0.
    if (WorldRayHits(hero, Plus(base, side, 0.4f), back) || WorldRayHits(hero, Plus(base, side, -0.4f), back)) return;
    *out = SphereFree(hero, Plus(Plus(*point, d, 0.1f), C_Up, 0.7f), 0.4f) ? 1 : 0;
}

int Vantor_bhv_PushPull() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_pushRefs.Refresh();
    S::mv_PushPos(self) = Position(hero);
    // The link is resolved anew each frame, so the object can be null even though the hold goes
    // on.
    Hold h{hero, AIModel_ResolveRef(S::mo_LinkObject(self)), self, S::mi_HoldKind(self),
           std::fabs(S::mf_StickAngleFiltered(self)), S::mf_StickMagnitude(self), FirstAxis(hero)};
    // A pull object also ends the hold when the hero has a report of kind 128. Nothing after the
    // reset may run, since it clears the link and starts the change to movement.
    if (!ButtonHeld(hero, kHoldButton) ||
        (h.kind == kPullObject && AI_EvalFunc_COLReportExists_C(hero, kWallReports))) {
        Vantor_fn_ResetLinkedObject(hero);
        return Done;
    }
    // Must come before Animate, which reads the side vector this call stores in h.
    const int32_t state = ChooseState(h);
    // Runs only on a change, so a held move neither restarts its action nor resets the time used
    // for the strain.
    if (state != S::mi_PushState(self)) ChangeState(h, state);
    if (state != kStill) {
        float &effort = S::mf_PushEffort(self);
        if (OBJ_tdst_GameObject *pad = g_pushRefs.Object(R_PadEvents))
            LevelEvent_fn_PushTimedEvent(pad, 1, kRumbleTime, kRumble * effort, kRumble * effort);
        // Fades only while a move is on: full effort lasts 20 s of moving, and after 10 s the
        // rumble is 42.5. Standing still keeps what is left.
        effort = std::fmax(effort - kEffortFade * AI_EvalFunc_TIMEGetDt_C(), 0.0f);
    }
    Animate(h, state);
    return Done;
}

int Vantor_bhv_BoxGrabSnap() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_pushRefs.Refresh();
    // The entry is registered before the walk-in starts, so it can run too early. It acts only
    // once the hold class is set and track slot 2 holds Vantor_bhv_PushPull.
    if (S::mi_BhvClass(self) != kHoldClass || self->apst_TrackFunction[2] != g_pushRefs.Function(R_PushPull))
        return Done;
    const MATH_tdst_Vector at = Position(hero), offset{0.0f, 0.0f, 0.75f};
    // Stays -1 when the line test fails, so having no line at all and finding no fitting one both
    // let go of the box.
    int32_t best = -1;
    if (AI_EvalFunc_COLLineEvtTestAxes_C(hero, 0, &offset, 1.0f, 0.5f))
        best = AI_EvalFunc_COLLineEvtNearestGet_C(0, &at, kSegmentLine, int32_t(kGrabLines));
    if (best < 0) {
        Vantor_fn_ResetLinkedObject(hero);
        return Done;
    }
    // Must match the set number given to the nearest-line query above, because best is an index
    // into that set.
    const int32_t set = 0;
    // The middle of the line moved 0.6 along its vector: ends {0, 0} and {2, 0} with vector {0,
    // -1} give {1, -0.6}.
    MATH_tdst_Vector target = Plus(VectorOps::Scale(Plus(End(set, best, 0), End(set, best, 1)), 0.5f),
                                   LineVector(set, best), kSnapAhead);
    target.z = at.z;
    OBJ_tdst_GameObject *box = AIModel_ResolveRef(S::mo_LinkObject(self));
    // A child follows its father's moves, so the box is detached while the hero is placed and then
    // attached at the new offset. Without this the gap between them would never close.
    if (box) AI_EvalFunc_OBJHierarchyDetach_C(box);
    AI_EvalFunc_OBJPosSet_C(hero, &target);
    if (box) AI_EvalFunc_OBJHierarchyAttach_C(box, hero);
    return Done;
}

void Vantor_fn_ResetLinkedObject(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    g_pushRefs.Refresh();
    S::i_LeverPushDir(self) = kNoPush;
    // Without an object only this block is skipped; the link, the snap entry and the change to
    // movement are still dealt with.
    if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(S::o_LinkedObject(self))) {
        // Comes before the object is put back or released, so that it no longer hangs on the hero.
        AI_EvalFunc_OBJHierarchyDetach_C(object);
        if (!IsBox(object)) {
            AI_tdst_Message message{};
            message.st_Sender.ul_Word = AIModel_Ref(object);
            message.st_Second.ul_Word = AIModel_Ref(hero);
            message.i_Id = kLetGoMessage;
            AI_EvalFunc_MSGSend_C(object, &message);
            if (S::i_PushPullType(self) == kPullObject) {
                // Back on its line: where the line along its sight meets the
                // plane through its first place across that sight.
                MATH_tdst_Vector start, at = Position(object);
                const MATH_tdst_Vector s = Sight(object);
                AI_EvalFunc_OBJInitPosGet_C(object, &start);
                const float ss = VectorOps::Dot(s, s);
                // Only the offset along the sight is corrected: with sight {1, 0, 0}, start {0, 0,
                // 0} and the object at {3, 1, 0}, t is -3 and it goes to {0, 1, 0}. A zero sight
                // gives t = 0 instead of a division by zero.
                const float t = ss > 0.0f ? VectorOps::Dot(Minus(start, at), s) / ss : 0.0f;
                at = Plus(at, s, t);
                // The height comes from the first place, whatever the slide along the sight made
                // of it.
                at.z = start.z;
                AI_EvalFunc_OBJPosSet_C(object, &at);
            }
        } else {
            Vantor_fn_PlayBoxStopSound(hero);
            IO_Box_fn_Release(object);
        }
    }
    // Cleared only now, as the block above still needed the link to find the object.
    S::o_LinkedObject(self) = 0;
    // Undoes the entry added when a box was grabbed; left in place, the snap would stay registered
    // after the hold. It runs for other kinds too, which never added one.
    AI_EvalFunc_AIKeyedEntryRemove_C(hero, hero, kSnapKind, g_pushRefs.Function(R_BoxSnap));
    Vantor_fn_TransitionToMovement(hero, 0, C_NoAction, 0, 0);
}

// The lever held (state 2503) is let go as the lever hold lets go of it.
void Vantor_fn_DropLinkedObject(OBJ_tdst_GameObject *hero) { Vantor_fn_ReleaseLever(hero); }
