/*
 * Turns a lever about the vertical axis, by an actor's push or by a message, and reports the
 * movement to linked objects and to drive targets. A push goes through three calls: the lever is
 * taken hold of, a step is worked out from the frame time, and the step is applied to the angle,
 * which may cut it short at a stop or limit. The flag word and the last applied step are the state
 * shared by these calls and the tracks; a separate track reads that step to notice when the
 * turning has ceased. The init track has to run first, since it converts the limits to radians,
 * keeps the rest direction and counts the links.
 */
#include "logic/objects/RotatingLever.h"

#include <cmath>
#include <iterator>

#include "IO_RotatingLeverLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/RodPuzzle.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

// Each enumerator is the index of an entry in the table below, so the two orders must stay the
// same.
enum { kRotatingLeverRegistry, kMessageTrack, kStopWatch, kDeactivation, kRotatingLeverGrabNotice, kRotatingLeverKeys };
// The first entry is read as an object and the others as functions. Code that uses the table calls
// Refresh() first, or relies on its caller having done so.
RefCache<kRotatingLeverKeys> g_rotatingLeverRefs({{{'(', AIModel_C_Key_IOListManager},
                         {'\'', IO_RotatingLever_C_MessageKey},
                         {'\'', IO_RotatingLever_C_StopWatchKey},
                         {'\'', IO_RotatingLever_C_DeactivationKey},
                         {'\'', IO_RotatingLever_C_GrabNoticeKey}}});

constexpr const char *kKeyNotSet = "The Owner's Key is not set. The object will not be where it is currently, but will "
                                   "be replace to it's original position";
constexpr int32_t kSlots = 10, kLeverType = 2, kQuarterTurnKind = 1;
constexpr float kQuarterTurn = 1.570796f;
// Speeds are radians per unit of frame time: at 0.5 the steps add up to a quarter turn after about
// 3.14 units.
constexpr float kQuarterSpeed = 0.5f, kFreeSpeed = 0.75f, kGrabDistance = 1.2f;
constexpr int32_t kRotatingLeverPressed = 206, kRotatingLeverReleased = 207, kTurnForward = 239, kTurnBackward = 240, kGrabbed = 260, kRotatingLeverLetGo = 261;
constexpr int32_t kDrive = 213, kRotatingLeverStart = 110, kRotatingLeverStop = 111, kRotatingLeverSave = 7;
// The first two are the kinds carried in i_Int1 of message 213. Tracks 2 and 3 are kept apart from
// the message track, so watching a turn or waiting to send a notice does not displace message
// handling.
constexpr int32_t kDriveFraction = 1, kDriveStep = 3, kStopWatchTrack = 2, kRotatingLeverGrabTrack = 3, kRemovalCallback = 6;
// The six low flag bits; a saved integer with a bit outside them, such as 0x40, is refused on
// loading.
constexpr int32_t kAllFlags = 0x3F;
const MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

OBJ_tdst_GameObject *RotatingLeverMe() { return AI_gpst_CurrentGameObject; }
// Returns a reference into the current instance, so callers set and clear bits through it.
int32_t &RotatingLeverFlags() { return SlotsIO_RotatingLever::mi_LeverFlags(Self()); }
bool RotatingLeverHas(int32_t bits) { return (RotatingLeverFlags() & bits) != 0; }
// Codes 260 and 261 go out only from a linked lever whose data asks for them: a
// linked object that does not know them (the rod puzzle) stops reading its
// messages for the frame at such a code.
bool GrabNoticeOn() {
    return SlotsIO_RotatingLever::mi_GrabNotice(Self()) != 0 && SlotsIO_RotatingLever::mi_LinkCount(Self()) > 0;
}
// Limits of 0 and 0 mean free turning. One nonzero limit switches both on: with forward 0 and
// backward -1.57 the angle is kept between -1.57 and 0.
bool HasLimit() { return SlotsIO_RotatingLever::mf_ForwardLimit(Self()) > 0.0f || SlotsIO_RotatingLever::mf_BackwardLimit(Self()) < 0.0f; }

void RotatingLeverSound(int32_t id) {
    // Id 0 stands for no sound, so a lever can leave out single sounds.
    if (id) AI_EvalFunc_SNDCall_C(RotatingLeverMe(), SlotsIO_RotatingLever::mi_SoundGroup(Self()), uint32_t(id));
}

MATH_tdst_Vector RotatingLeverSightOf(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector v{};
    AI_EvalFunc_OBJSightGet_C(object, &v);
    return v;
}

// The signed angle from u to v about +Z.
float RotatingLeverSignedAngle(const MATH_tdst_Vector &u, const MATH_tdst_Vector &v) {
    return AI_EvalFunc_MATHVecAngle_C(&u, &v, &kUp);
}

// The rest sight turned by -angle about +Z.
void Orient() {
    // The direction is worked out from the rest sight and not from the present one, so rounding
    // does not build up over many steps. With rest (1, 0, 0) and an angle of 1.5708 the sight
    // becomes (0, -1, 0); z is kept.
    const MATH_tdst_Vector &rest = SlotsIO_RotatingLever::mv_RestSight(Self());
    const float a = SlotsIO_RotatingLever::mf_Angle(Self()), c = std::cos(a), s = std::sin(a);
    const MATH_tdst_Vector sight{rest.x * c + rest.y * s, -rest.x * s + rest.y * c, rest.z};
    AI_EvalFunc_OBJRotationSet_C(RotatingLeverMe(), &sight, &kUp);
}

// Entries resolving to objects from the first, up to the first empty one.
template <typename Slot> int32_t CountLeading(Slot slot) {
    // A gap ends the count: with entries 0, 1 and 3 filled the result is 2, and entry 3 is not
    // used.
    int32_t n = 0;
    while (n < kSlots && AIModel_ResolveRef(slot(Self(), n))) ++n;
    return n;
}

// Sends message 213 to the drive targets, either as a step scaled by the gear ratio or as a place
// between the limits. Rotate calls it last, when the angle and the applied step are final.
void RotatingLeverDrive() {
    AI_tdst_Instance *self = Self();
    AI_tdst_Message message{};
    message.i_Id = kDrive;
    if (SlotsIO_RotatingLever::mi_DriveByStep(self)) {
        message.i_Int1 = kDriveStep;
        message.f_Float1 = SlotsIO_RotatingLever::mf_GearRatio(self) * SlotsIO_RotatingLever::mf_StepApplied(self);
    } else {
        const float span = SlotsIO_RotatingLever::mf_ForwardLimit(self) - SlotsIO_RotatingLever::mf_BackwardLimit(self);
        // Equal limits would divide by zero below, so nothing is sent at all.
        if (span == 0.0f) {
            AIModel_Trace("IO_RotatingLever : no span between the limits, nothing is driven");
            return;
        }
        message.i_Int1 = kDriveFraction;
        // The fraction is 0 at the forward limit and 1 at the backward one. With limits 1.5 and
        // -0.5 and an angle of 1.0 it is 0.5 / 2.0 = 0.25.
        message.f_Float1 = (SlotsIO_RotatingLever::mf_ForwardLimit(self) - SlotsIO_RotatingLever::mf_Angle(self)) / span;
    }
    for (int32_t i = 0; i < SlotsIO_RotatingLever::mi_DriveTargetCount(self); ++i)
        if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsIO_RotatingLever::mo_DriveTargets(self, i))) {
            // Each send gets a fresh copy, so whatever the call writes into it does not reach the
            // next target.
            AI_tdst_Message copy = message;
            AI_EvalFunc_MSGSend_C(target, &copy);
        }
}

// The limit the angle arrived at or left; the step applied reduced by the overshoot.
void Limit(float step, bool at, int32_t bit, float limit, int32_t reachSound, int32_t leaveSound, int32_t type,
           int32_t autoLock) {
    AI_tdst_Instance *self = Self();
    if (at) {
        // The bit is still clear only on arrival, so sound and notice come once, however long the
        // lever is pushed against the limit.
        if (!RotatingLeverHas(bit)) {
            RotatingLeverSound(reachSound);
            IO_RotatingLever_fn_NotifyLinkedObjects(RotatingLeverMe(), type);
        }
        // The angle must still hold the overshoot here. A step of 0.1 from 0.95 against a limit of
        // 1.0 gives 0.1 + (1.0 - 1.05) = 0.05; pushing on from 1.0 gives 0, which the stop watch
        // takes as standing still.
        SlotsIO_RotatingLever::mf_StepApplied(self) = step + (limit - SlotsIO_RotatingLever::mf_Angle(self));
        RotatingLeverFlags() |= bit;
        // An auto-lock setting of 1 locks the lever at the forward limit and 2 at the backward
        // one, as the two calls in Rotate pass these numbers.
        if (SlotsIO_RotatingLever::mi_AutoLock(self) == autoLock) RotatingLeverFlags() |= IO_Lever_C_Locked;
        return;
    }
    if (RotatingLeverHas(bit)) RotatingLeverSound(leaveSound);
    RotatingLeverFlags() &= ~bit;
}

// Adds the step to the angle, cuts it at the quarter-turn stop and the limits, turns the object,
// announces a new turn and then drives the targets. Returns the step as applied, which may be
// smaller than the one given. The lock is not tested here: it works through the push step and the
// turn test, so message 213 also turns a locked lever.
float Rotate(float step, int32_t drive) {
    g_rotatingLeverRefs.Refresh();
    AI_tdst_Instance *self = Self();
    float &angle = SlotsIO_RotatingLever::mf_Angle(self);
    SlotsIO_RotatingLever::mf_StepApplied(self) = step;
    if (SlotsIO_RotatingLever::mi_LeverKind(self) == kQuarterTurnKind) {
        const float sign = step >= 0.0f ? 1.0f : -1.0f;
        // With Turning clear, this step begins a new turn, and its stop lies a quarter turn from
        // the present angle. From 0 a step of -0.01 sets it to -1.5708. A step of 0 counts as
        // forward.
        if (!RotatingLeverHas(IO_Lever_C_Turning)) {
            RotatingLeverFlags() &= ~IO_Lever_C_AtStop;
            SlotsIO_RotatingLever::mf_StopAngle(self) = angle + sign * kQuarterTurn;
        }
        angle += step;
        const float stop = SlotsIO_RotatingLever::mf_StopAngle(self);
        // Passing the stop puts the angle exactly on it. With a stop of 1.5708, a step of 0.02
        // that reaches 1.58 is applied as 0.02 + (1.5708 - 1.58) = 0.0108.
        if ((sign < 0.0f && angle < stop) || (sign > 0.0f && angle > stop)) {
            RotatingLeverSound(SlotsIO_RotatingLever::mi_SoundStop(self));
            RotatingLeverFlags() |= IO_Lever_C_AtStop;
            SlotsIO_RotatingLever::mf_StepApplied(self) = step + (stop - angle);
            angle = stop;
        }
    } else {
        angle += step;
    }
    if (HasLimit()) {
        const float forward = SlotsIO_RotatingLever::mf_ForwardLimit(self), backward = SlotsIO_RotatingLever::mf_BackwardLimit(self);
        Limit(step, forward >= 0.0f && angle >= forward, IO_Lever_C_AtForward, forward, SlotsIO_RotatingLever::mi_SoundReachForward(self),
              SlotsIO_RotatingLever::mi_SoundLeaveForward(self), 0, 1);
        Limit(step, backward <= 0.0f && angle <= backward, IO_Lever_C_AtBackward, backward,
              SlotsIO_RotatingLever::mi_SoundReachBackward(self), SlotsIO_RotatingLever::mi_SoundLeaveBackward(self), 1, 2);
        // Clamping has to wait until both Limit calls are done, because they measure the overshoot
        // from the unclamped angle.
        if (angle > forward)
            angle = forward;
        else if (angle < backward)
            angle = backward;
    }
    Orient();
    constexpr int32_t kResting = IO_Lever_C_AtStop | IO_Lever_C_AtForward | IO_Lever_C_AtBackward;
    // Runs once at the start of a turn: Turning is set only further down, and it then keeps the
    // sound, the code and the track change from being repeated on later steps. A lever resting at
    // a stop or limit announces nothing.
    if (!RotatingLeverHas(kResting) && !RotatingLeverHas(IO_Lever_C_Turning)) {
        if (step >= 0.0f) {
            RotatingLeverSound(SlotsIO_RotatingLever::mi_SoundStartForward(self));
            IO_RotatingLever_fn_SendTurnValueToLinked(RotatingLeverMe(), kTurnForward);
        } else {
            RotatingLeverSound(SlotsIO_RotatingLever::mi_SoundStartBackward(self));
            IO_RotatingLever_fn_SendTurnValueToLinked(RotatingLeverMe(), kTurnBackward);
        }
        AI_EvalFunc_AITrackChange_C(kStopWatchTrack, g_rotatingLeverRefs.Function(kStopWatch));
    }
    if (!RotatingLeverHas(kResting)) RotatingLeverFlags() |= IO_Lever_C_Turning;
    if (drive && SlotsIO_RotatingLever::mi_DriveTargetCount(self) > 0) RotatingLeverDrive();
    return SlotsIO_RotatingLever::mf_StepApplied(self);
}

// Has DeactivationTrack run on removal of the lever, so that it is unregistered and saved. It does
// not refresh the key table itself; both callers do that first.
void AddRemovalCallback() {
    AI_EvalFunc_AIKeyedEntryAdd_C(RotatingLeverMe(), RotatingLeverMe(), kRemovalCallback, g_rotatingLeverRefs.Function(kDeactivation));
}

} // namespace

void IO_RotatingLever_fn_SendValueToLinked(OBJ_tdst_GameObject *lever, int32_t code) {
    // The scope must be opened first: from here on Self() and RotatingLeverMe() stand for the
    // given lever and not for the caller. The other functions that take a lever start the same
    // way.
    SlotsIO_RotatingLever::Procedure scope(lever);
    for (int32_t i = 0; i < SlotsIO_RotatingLever::mi_LinkCount(Self()); ++i)
        if (OBJ_tdst_GameObject *linked = AIModel_ResolveRef(SlotsIO_RotatingLever::mo_Linked(Self(), i)))
            IO_SendEvent(linked, RotatingLeverMe(), code, SlotsIO_RotatingLever::mf_LinkDelays(Self(), i));
}

void IO_RotatingLever_fn_SendTurnValueToLinked(OBJ_tdst_GameObject *lever, int32_t code) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    if (SlotsIO_RotatingLever::mi_TurnValuesOn(Self())) IO_RotatingLever_fn_SendValueToLinked(RotatingLeverMe(), code);
}

// Type 0 is arrival at the forward limit, 1 at the backward limit and 2 the end of a turn. Without
// linking by message, the rod puzzle's function is called directly and no values or delays are
// used.
void IO_RotatingLever_fn_NotifyLinkedObjects(OBJ_tdst_GameObject *lever, int32_t type) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    g_rotatingLeverRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // Declared outside the loop because it carries over from one object to the next: values 1, 0,
    // 2 send 206, 206, 207. If the first value is neither 1 nor 2, code 0 goes out.
    int32_t code = 0;
    for (int32_t i = 0; i < SlotsIO_RotatingLever::mi_LinkCount(self); ++i) {
        OBJ_tdst_GameObject *linked = AIModel_ResolveRef(SlotsIO_RotatingLever::mo_Linked(self, i));
        if (!SlotsIO_RotatingLever::mi_LinkByMessage(self)) {
            if (linked) RodPuzzle_fn_OnLeverChanged(linked, RotatingLeverMe());
            continue;
        }
        const int32_t value = type == 0   ? SlotsIO_RotatingLever::mi_ForwardValues(self, i)
                              : type == 1 ? SlotsIO_RotatingLever::mi_BackwardValues(self, i)
                                          : SlotsIO_RotatingLever::mi_StopValues(self, i);
        // Another value keeps the previous object's code, as the levels were made with.
        if (value == 1) code = kRotatingLeverPressed;
        if (value == 2) code = kRotatingLeverReleased;
        IO_SendEvent(linked, RotatingLeverMe(), code, SlotsIO_RotatingLever::mf_LinkDelays(self, i), 0, SlotsIO_RotatingLever::mf_Angle(self));
    }
    // The broadcast goes out once per call, after the linked objects, and also when there are
    // none.
    IO_BroadcastEvent(RotatingLeverMe(), type == 2 ? SlotsIO_RotatingLever::mi_StopEventNumber(self) : SlotsIO_RotatingLever::mi_EventNumber(self));
}

void IO_RotatingLever_fn_SaveState(OBJ_tdst_GameObject *lever) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    AI_tdst_Instance *self = Self();
    // The position of the saved record carries the two angles in x and y, and LoadState reads them
    // back in that order. The limits are not part of the record.
    const MATH_tdst_Vector kept{SlotsIO_RotatingLever::mf_Angle(self), SlotsIO_RotatingLever::mf_StopAngle(self), 0.0f};
    IO_SaveState(SlotsIO_RotatingLever::mi_OwnerKey(self), kKeyNotSet, RotatingLeverFlags(), &kept);
}

void IO_RotatingLever_fn_LoadState(OBJ_tdst_GameObject *lever) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(SlotsIO_RotatingLever::mi_OwnerKey(self), kKeyNotSet);
    // Both parts are checked before either is written, so a refused record leaves the lever's
    // state untouched. An angle that is not a number would fail every limit comparison and spoil
    // the direction.
    const bool badFlags = saved.b_Integer && (saved.i_Integer & ~kAllFlags);
    const bool badAngles =
        saved.b_Position && !(std::isfinite(saved.st_Position.x) && std::isfinite(saved.st_Position.y));
    if (badFlags || badAngles) {
        AIModel_Trace("IO_RotatingLever : the saved state is not a lever's, the lever starts afresh");
        return;
    }
    // Flags and angles are restored separately, each only if the record holds it.
    if (saved.b_Integer) RotatingLeverFlags() = saved.i_Integer;
    if (saved.b_Position) {
        SlotsIO_RotatingLever::mf_Angle(self) = saved.st_Position.x;
        SlotsIO_RotatingLever::mf_StopAngle(self) = saved.st_Position.y;
    }
}

void IO_RotatingLever_fn_ApplyRotation(OBJ_tdst_GameObject *lever, float *out, float step, int32_t drive) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    *out = Rotate(step, drive);
}

// Gives the masked flag bit itself, so callers should test for nonzero and not for 1. Only levers
// of the quarter-turn kind get this flag from Rotate.
void IO_RotatingLever_fn_bIsAtStop(OBJ_tdst_GameObject *lever, int32_t *out) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    *out = RotatingLeverFlags() & IO_Lever_C_AtStop;
}

void IO_RotatingLever_fn_fGetPushStep(OBJ_tdst_GameObject *lever, float *out, OBJ_tdst_GameObject *actor,
                                      int32_t direction) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    *out = 0.0f;
    // A missing actor is only reported; the step is then worked out as for an actor on the
    // positive side.
    if (!actor) AIModel_Trace("IO_RotatingLever : Invalid Actor");
    if (RotatingLeverHas(IO_Lever_C_Locked)) return;
    // Scaling by the frame time keeps the turning speed independent of the frame rate: with a
    // frame time of 0.02 a quarter-turn lever moves 0.01 radians.
    const float speed =
        AI_EvalFunc_TIMEGetDt_C() * (SlotsIO_RotatingLever::mi_LeverKind(Self()) == kQuarterTurnKind ? kQuarterSpeed : kFreeSpeed);
    // The sign follows which way the actor faces relative to the lever, so the same push turns it
    // the other way from the opposite side. For direction 1 and a speed of 0.01 the step is -0.01
    // on the positive side and 0.01 on the negative one.
    const float sign = actor && RotatingLeverSignedAngle(RotatingLeverSightOf(lever), RotatingLeverSightOf(actor)) < 0.0f ? -1.0f : 1.0f;
    *out = direction == 1 ? -speed * sign : speed * sign;
}

// Types 0 to 2 give 1.2; another type, such as 3, gives 1.0 and a trace. The exact comparison
// below works because it tests against the very constant assigned.
void IO_RotatingLever_fn_fGetTypeFactor(OBJ_tdst_GameObject *lever, float *out) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    const int32_t type = SlotsIO_RotatingLever::mi_LeverType(Self());
    *out = type >= 0 && type <= 2 ? kGrabDistance : 1.0f;
    if (*out != kGrabDistance) AIModel_Trace("Invalid lever type");
}

void IO_RotatingLever_fn_bCanTurn(OBJ_tdst_GameObject *lever, int32_t *out, const MATH_tdst_Vector *direction) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    *out = 0;
    if (RotatingLeverHas(IO_Lever_C_Locked)) return;
    // A positive angle is refused at the forward limit and a negative one at the backward limit,
    // so a lever at one limit can still be turned back. An angle of exactly 0 is allowed.
    const float angle = RotatingLeverSignedAngle(*direction, RotatingLeverSightOf(lever));
    if ((angle > 0.0f && RotatingLeverHas(IO_Lever_C_AtForward)) || (angle < 0.0f && RotatingLeverHas(IO_Lever_C_AtBackward))) return;
    *out = 1;
}

// Moves and turns the actor itself; nothing is returned. The actor is projected onto the line
// through the lever along its sight, then placed at the given distance along that line and the
// standoff away from it, facing the line. With the lever at the origin, sight (1, 0, 0), actor at
// (2, -1, 0), distance 1.2 and standoff 0.5, the foot is (2, 0, 0) and the actor ends at (1.2,
// -0.5, 0).
void IO_RotatingLever_fn_GetGrabPoint(OBJ_tdst_GameObject *lever, OBJ_tdst_GameObject *actor, float distance,
                                      float standoff) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    if (!actor) return;
    MATH_tdst_Vector p{}, a{};
    AI_EvalFunc_OBJPosGet_C(lever, &p);
    AI_EvalFunc_OBJPosGet_C(actor, &a);
    // Taking the actor's height keeps a level difference between the two objects out of the
    // projection; with a horizontal sight the actor stays at its own height.
    p.z = a.z;
    const MATH_tdst_Vector s = RotatingLeverSightOf(lever);
    const float ss = s.x * s.x + s.y * s.y + s.z * s.z;
    // A zero sight would divide by zero, so the foot then falls on the lever's own position. A
    // negative result means the actor is behind the lever, and it is kept on that arm.
    const float t = ss > 0.0f ? ((a.x - p.x) * s.x + (a.y - p.y) * s.y + (a.z - p.z) * s.z) / ss : 0.0f;
    const MATH_tdst_Vector q{p.x + s.x * t, p.y + s.y * t, p.z + s.z * t};
    MATH_tdst_Vector along{q.x - p.x, q.y - p.y, q.z - p.z}, across{q.x - a.x, q.y - a.y, q.z - a.z};
    AI_EvalFunc_MATHVecSetNorm_C(&along, distance);
    AI_EvalFunc_MATHVecSetNorm_C(&across, standoff);
    const MATH_tdst_Vector at{p.x + along.x - across.x, p.y + along.y - across.y, p.z + along.z - across.z};
    AI_EvalFunc_OBJPosSet_C(actor, &at);
    AI_EvalFunc_OBJRotationSet_C(actor, &across, &kUp);
}

void IO_RotatingLever_fn_SetLocked(OBJ_tdst_GameObject *lever, int32_t locked) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    if (locked)
        RotatingLeverFlags() |= IO_Lever_C_Locked;
    else
        RotatingLeverFlags() &= ~IO_Lever_C_Locked;
}

// Both arguments are distances from the present angle in radians, the backward one also given as
// positive. A negative value puts the limit at the present angle, and 0 sets the limit itself to
// 0. At angle 0.5, forward 1.0 and backward -1.0 give limits of 1.5 and 0.5.
void IO_RotatingLever_fn_SetRotationLimits(OBJ_tdst_GameObject *lever, float forward, float backward) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    AI_tdst_Instance *self = Self();
    const float angle = SlotsIO_RotatingLever::mf_Angle(self);
    SlotsIO_RotatingLever::mf_ForwardLimit(self) = forward < 0.0f ? angle : forward == 0.0f ? 0.0f : angle + forward;
    // Setting the bit here means the next step against this limit finds it already reached, so no
    // arrival sound or notice follows.
    RotatingLeverFlags() = forward < 0.0f ? RotatingLeverFlags() | IO_Lever_C_AtForward : RotatingLeverFlags() & ~IO_Lever_C_AtForward;
    SlotsIO_RotatingLever::mf_BackwardLimit(self) = backward < 0.0f ? angle : backward == 0.0f ? 0.0f : angle - backward;
    RotatingLeverFlags() = backward < 0.0f ? RotatingLeverFlags() | IO_Lever_C_AtBackward : RotatingLeverFlags() & ~IO_Lever_C_AtBackward;
}

void IO_RotatingLever_fn_bTakeHold(OBJ_tdst_GameObject *lever, int32_t *out) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    g_rotatingLeverRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    // A lever already held refuses a second hold and leaves the result at 0.
    if (RotatingLeverHas(IO_Lever_C_Held)) return;
    // Clearing Turning makes the next step open a new turn, with its start sound and, for the
    // quarter-turn kind, a new stop.
    RotatingLeverFlags() = (RotatingLeverFlags() & ~IO_Lever_C_Turning) | IO_Lever_C_Held;
    if (GrabNoticeOn()) {
        // With a delay, the notice is left to track 3, which measures from the time noted here.
        if (SlotsIO_RotatingLever::mf_GrabNoticeDelay(self) <= 0.0f) {
            IO_RotatingLever_fn_SendValueToLinked(RotatingLeverMe(), kGrabbed);
        } else {
            SlotsIO_RotatingLever::mf_GrabTime(self) = AI_EvalFunc_TIMEGet_C();
            AI_EvalFunc_AITrackChange_C(kRotatingLeverGrabTrack, g_rotatingLeverRefs.Function(kRotatingLeverGrabNotice));
        }
    }
    *out = 1;
}

void IO_RotatingLever_fn_LetGo(OBJ_tdst_GameObject *lever, int32_t *out) {
    SlotsIO_RotatingLever::Procedure scope(lever);
    g_rotatingLeverRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (RotatingLeverHas(IO_Lever_C_Turning)) {
        RotatingLeverSound(SlotsIO_RotatingLever::mi_SoundStop(self));
        IO_RotatingLever_fn_NotifyLinkedObjects(RotatingLeverMe(), 2);
    }
    RotatingLeverFlags() &= ~(IO_Lever_C_Held | IO_Lever_C_Turning);
    if (GrabNoticeOn()) {
        // A function still on the track means code 260 has not gone out yet. Clearing it drops
        // both codes, so a hold shorter than the delay goes unnoticed by the linked objects.
        if (self->apst_TrackFunction[kRotatingLeverGrabTrack])
            AI_EvalFunc_AITrackClear_C(kRotatingLeverGrabTrack);
        else
            IO_RotatingLever_fn_SendValueToLinked(RotatingLeverMe(), kRotatingLeverLetGo);
    }
    *out = 1;
}

// Prepares the lever and then hands its own track over to the message track. The order matters:
// limits and rest sight must be ready before the saved angle is loaded and shown.
int IO_RotatingLever_InitTrack() {
    OBJ_tdst_GameObject *lever = RotatingLeverMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_RotatingLever::Fits(self)) return AIModel_C_TrackDone;
    g_rotatingLeverRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(lever);
    if (SlotsIO_RotatingLever::mf_ForwardLimit(self) < 0.0f) AIModel_Trace("IO_RotatingLever : the forward limit is negative");
    if (SlotsIO_RotatingLever::mf_BackwardLimit(self) > 0.0f) AIModel_Trace("IO_RotatingLever : the backward limit is positive");
    if (!SlotsIO_RotatingLever::mi_DriveByStep(self) && !HasLimit())
        AIModel_Trace("IO_RotatingLever : a lever without limits drives no fraction");
    // The limits are converted in place, 30 degrees becoming about 0.5236, so this must happen
    // only once for an instance.
    SlotsIO_RotatingLever::mf_ForwardLimit(self) *= VectorOps::kOneDegree;
    SlotsIO_RotatingLever::mf_BackwardLimit(self) *= VectorOps::kOneDegree;
    // Must be read before Orient turns the object, because later directions are derived from it.
    SlotsIO_RotatingLever::mv_RestSight(self) = RotatingLeverSightOf(lever);
    SlotsIO_RotatingLever::mi_DriveTargetCount(self) = CountLeading(SlotsIO_RotatingLever::mo_DriveTargets);
    SlotsIO_RotatingLever::mi_LinkCount(self) = CountLeading(SlotsIO_RotatingLever::mo_Linked);
    IO_RotatingLever_fn_LoadState(RotatingLeverMe());
    if (HasLimit()) {
        // Exact comparison is enough, since Rotate puts the angle on the limit's own value when it
        // clamps. A lever at angle 0 with a forward limit of 0 and a backward one of -90 degrees
        // starts with the forward bit set.
        if (SlotsIO_RotatingLever::mf_ForwardLimit(self) == SlotsIO_RotatingLever::mf_Angle(self)) RotatingLeverFlags() |= IO_Lever_C_AtForward;
        if (SlotsIO_RotatingLever::mf_Angle(self) == SlotsIO_RotatingLever::mf_BackwardLimit(self)) RotatingLeverFlags() |= IO_Lever_C_AtBackward;
    }
    Orient();
    AddRemovalCallback();
    AI_EvalFunc_AITrackCurChange_C(g_rotatingLeverRefs.Function(kMessageTrack));
    return AIModel_C_TrackDone;
}

int IO_RotatingLever_RegistrationTrack() {
    OBJ_tdst_GameObject *lever = RotatingLeverMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_RotatingLever::Fits(self)) return AIModel_C_TrackDone;
    g_rotatingLeverRefs.Refresh();
    // DeactivationTrack tests the same two conditions, so a change here needs the same change
    // there.
    if (SlotsIO_RotatingLever::mi_Registered(self) && IO_ListsEnabled()) {
        IOListManager::fn_RegisterObject(g_rotatingLeverRefs.Object(kRotatingLeverRegistry), kLeverType, AIModel_Ref(lever));
        IOListManager::fn_SetKeyedValue(g_rotatingLeverRefs.Object(kRotatingLeverRegistry), AIModel_Ref(lever), SlotsIO_RotatingLever::mi_EventNumber(self));
    }
    AddRemovalCallback();
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int IO_RotatingLever_MessageTrack() {
    OBJ_tdst_GameObject *lever = RotatingLeverMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_RotatingLever::Fits(self)) return AIModel_C_TrackDone;
    g_rotatingLeverRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(lever) > 0) {
        // Copied by value, so whatever the handlers do to the queue cannot alter the message being
        // handled.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(lever);
        switch (message.i_Id) {
        case kDrive: {
            float step = 0.0f;
            if (message.i_Int1 == kDriveStep)
                step = message.f_Float1;
            else if (message.i_Int1 == kDriveFraction)
                step = SlotsIO_RotatingLever::mf_BackwardLimit(self) +
                       (SlotsIO_RotatingLever::mf_ForwardLimit(self) - SlotsIO_RotatingLever::mf_BackwardLimit(self)) * message.f_Float1;
            else
                AIModel_Trace("IO_RotatingLever : unknown drive kind");
            // The 0 keeps a driven lever from driving its own targets, so two levers that drive
            // each other do not send messages back and forth without end.
            Rotate(step, 0);
            break;
        }
        case kRotatingLeverStart: RotatingLeverFlags() &= ~IO_Lever_C_Locked; break;
        case kRotatingLeverStop: RotatingLeverFlags() |= IO_Lever_C_Locked; break;
        case kRotatingLeverSave:
            if (message.i_Int1 == 1) IO_RotatingLever_fn_SaveState(RotatingLeverMe());
            // Value 1 saves and carries on, while 5 also unregisters the lever. The removal
            // callback is taken off first, so the deactivation is not run a second time when the
            // object goes away.
            if (message.i_Int1 == 5) {
                AIModel_Trace("IO_RotatingLever : final save");
                AI_EvalFunc_AIKeyedEntryRemove_C(lever, lever, kRemovalCallback, g_rotatingLeverRefs.Function(kDeactivation));
                const int result = AI_EvalFunc_AIExecute_C(g_rotatingLeverRefs.Function(kDeactivation));
                // A result other than done is handed straight back, which leaves the remaining
                // messages for a later run.
                if (result != AIModel_C_TrackDone) return result;
            }
            break;
        default: break;
        }
    }
    return AIModel_C_TrackDone;
}

int IO_RotatingLever_StopWatchTrack() {
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_RotatingLever::Fits(self)) return AIModel_C_TrackDone;
    g_rotatingLeverRefs.Refresh();
    // Rotate writes the applied step and this track sets it back to 0 after each look, so finding
    // 0 means nothing moved in between. After a step of 0.01 the first run sees 0.01 and the next,
    // without a push, sees 0 and ends the turn. Reaching the quarter-turn stop ends it at once.
    if (SlotsIO_RotatingLever::mf_StepApplied(self) == 0.0f || RotatingLeverHas(IO_Lever_C_AtStop)) {
        // LetGo clears Turning after playing the stop sound, so this test keeps the sound from
        // being heard twice.
        if (RotatingLeverHas(IO_Lever_C_Turning)) RotatingLeverSound(SlotsIO_RotatingLever::mi_SoundStop(self));
        IO_RotatingLever_fn_NotifyLinkedObjects(RotatingLeverMe(), 2);
        RotatingLeverFlags() &= ~IO_Lever_C_Turning;
        AI_EvalFunc_AITrackCurClear_C();
    }
    // The reset must come after the test above, or each run would take the lever for stopped.
    SlotsIO_RotatingLever::mf_StepApplied(self) = 0.0f;
    return AIModel_C_TrackDone;
}

int IO_RotatingLever_GrabNoticeTrack() {
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_RotatingLever::Fits(self)) return AIModel_C_TrackDone;
    if (!AI_EvalFunc_TIMEElapsed_C(SlotsIO_RotatingLever::mf_GrabTime(self), SlotsIO_RotatingLever::mf_GrabNoticeDelay(self))) return AIModel_C_TrackDone;
    IO_RotatingLever_fn_SendValueToLinked(RotatingLeverMe(), kGrabbed);
    // Emptying the track also tells LetGo that code 260 has been sent and that 261 is now due.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int IO_RotatingLever_DeactivationTrack() {
    OBJ_tdst_GameObject *lever = RotatingLeverMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsIO_RotatingLever::Fits(self)) return AIModel_C_TrackDone;
    g_rotatingLeverRefs.Refresh();
    if (IO_ListsEnabled() && SlotsIO_RotatingLever::mi_Registered(self)) {
        IOListManager::fn_UnregisterObject(g_rotatingLeverRefs.Object(kRotatingLeverRegistry), kLeverType, AIModel_Ref(lever));
        IOListManager::fn_ClearKeyedValue(g_rotatingLeverRefs.Object(kRotatingLeverRegistry), AIModel_Ref(lever));
    }
    // Saving stands outside the condition, so a lever that is not registered is saved too.
    IO_RotatingLever_fn_SaveState(RotatingLeverMe());
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRotatingLeverRows[] = {
    {IO_RotatingLever_C_InitKey, IO_RotatingLever_InitTrack},
    {IO_RotatingLever_C_MessageKey, IO_RotatingLever_MessageTrack},
    {IO_RotatingLever_C_RegistrationKey, IO_RotatingLever_RegistrationTrack},
    {IO_RotatingLever_C_DeactivationKey, IO_RotatingLever_DeactivationTrack},
    {IO_RotatingLever_C_StopWatchKey, IO_RotatingLever_StopWatchTrack},
    {IO_RotatingLever_C_GrabNoticeKey, IO_RotatingLever_GrabNoticeTrack},
};
// The list is registered by its address and therefore has static storage; the row count follows
// the table by itself.
AI_tdst_CompiledList g_rotatingLeverList{kRotatingLeverRows, int32_t(std::size(kRotatingLeverRows)), nullptr, SlotsIO_RotatingLever::Info().ul_Words};

} // namespace

void IO_RotatingLever_RegisterTracks() { AI_RegisterCompiledList(&g_rotatingLeverList); }
