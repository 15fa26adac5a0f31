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
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsIO_RotatingLever;

enum { kRegistry, kMessageTrack, kStopWatch, kDeactivation, kKeys };
RefCache<kKeys> g_refs({{{'(', AIModel_C_Key_IOListManager},
                         {'\'', IO_RotatingLever_C_MessageKey},
                         {'\'', IO_RotatingLever_C_StopWatchKey},
                         {'\'', IO_RotatingLever_C_DeactivationKey}}});

constexpr const char *kKeyNotSet = "The Owner's Key is not set. The object will not be where it is currently, but will "
                                   "be replace to it's original position";
constexpr int32_t kSlots = 10, kLeverType = 2, kQuarterTurnKind = 1;
constexpr float kDegrees = 0.017453f, kQuarterTurn = 1.570796f;
constexpr float kQuarterSpeed = 0.5f, kFreeSpeed = 0.75f, kGrabDistance = 1.2f;
constexpr int32_t kPressed = 206, kReleased = 207, kTurnForward = 239, kTurnBackward = 240, kGrabbed = 260;
constexpr int32_t kDrive = 213, kStart = 110, kStop = 111, kSave = 7;
constexpr int32_t kDriveFraction = 1, kDriveStep = 3, kStopWatchTrack = 2, kRemovalCallback = 6;
constexpr int32_t kAllFlags = 0x3F;
const MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }
OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
int32_t &Flags() { return S::mi_LeverFlags(Self()); }
bool Has(int32_t bits) { return (Flags() & bits) != 0; }
bool HasLimit() { return S::mf_ForwardLimit(Self()) > 0.0f || S::mf_BackwardLimit(Self()) < 0.0f; }

void Sound(int32_t id) {
    if (id) AI_EvalFunc_SNDCall_C(Me(), S::mi_SoundGroup(Self()), uint32_t(id));
}

MATH_tdst_Vector SightOf(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector v{};
    AI_EvalFunc_OBJSightGet_C(object, &v);
    return v;
}

// The signed angle from u to v about +Z.
float SignedAngle(const MATH_tdst_Vector &u, const MATH_tdst_Vector &v) {
    return AI_EvalFunc_MATHVecAngle_C(&u, &v, &kUp);
}

// The rest sight turned by -angle about +Z.
void Orient() {
    const MATH_tdst_Vector &rest = S::mv_RestSight(Self());
    const float a = S::mf_Angle(Self()), c = std::cos(a), s = std::sin(a);
    const MATH_tdst_Vector sight{rest.x * c + rest.y * s, -rest.x * s + rest.y * c, rest.z};
    AI_EvalFunc_OBJRotationSet_C(Me(), &sight, &kUp);
}

// Entries resolving to objects from the first, up to the first empty one.
template <typename Slot> int32_t CountLeading(Slot slot) {
    int32_t n = 0;
    while (n < kSlots && AIModel_ResolveRef(slot(Self(), n))) ++n;
    return n;
}

void SendValue(int32_t code) {
    for (int32_t i = 0; i < S::mi_LinkCount(Self()); ++i)
        if (OBJ_tdst_GameObject *linked = AIModel_ResolveRef(S::mo_Linked(Self(), i)))
            IO_SendEvent(linked, Me(), code, S::mf_LinkDelays(Self(), i));
}

void SendTurnValue(int32_t code) {
    if (S::mi_TurnValuesOn(Self())) SendValue(code);
}

void Notify(int32_t type) {
    AI_tdst_Instance *self = Self();
    int32_t code = 0;
    for (int32_t i = 0; i < S::mi_LinkCount(self); ++i) {
        OBJ_tdst_GameObject *linked = AIModel_ResolveRef(S::mo_Linked(self, i));
        if (!S::mi_LinkByMessage(self)) {
            if (linked) RodPuzzle_fn_OnLeverChanged(linked, Me());
            continue;
        }
        const int32_t value = type == 0   ? S::mi_ForwardValues(self, i)
                              : type == 1 ? S::mi_BackwardValues(self, i)
                                          : S::mi_StopValues(self, i);
        // Another value keeps the previous object's code, as the levels were made with.
        if (value == 1) code = kPressed;
        if (value == 2) code = kReleased;
        IO_SendEvent(linked, Me(), code, S::mf_LinkDelays(self, i), 0, S::mf_Angle(self));
    }
    IO_BroadcastEvent(Me(), type == 2 ? S::mi_StopEventNumber(self) : S::mi_EventNumber(self));
}

void Drive() {
    AI_tdst_Instance *self = Self();
    AI_tdst_Message message{};
    message.i_Id = kDrive;
    if (S::mi_DriveByStep(self)) {
        message.i_Int1 = kDriveStep;
        message.f_Float1 = S::mf_GearRatio(self) * S::mf_StepApplied(self);
    } else {
        const float span = S::mf_ForwardLimit(self) - S::mf_BackwardLimit(self);
        if (span == 0.0f) {
            AIModel_Trace("IO_RotatingLever : no span between the limits, nothing is driven");
            return;
        }
        message.i_Int1 = kDriveFraction;
        message.f_Float1 = (S::mf_ForwardLimit(self) - S::mf_Angle(self)) / span;
    }
    for (int32_t i = 0; i < S::mi_DriveTargetCount(self); ++i)
        if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_DriveTargets(self, i))) {
            AI_tdst_Message copy = message;
            AI_EvalFunc_MSGSend_C(target, &copy);
        }
}

// The limit the angle arrived at or left; the step applied reduced by the overshoot.
void Limit(float step, bool at, int32_t bit, float limit, int32_t reachSound, int32_t leaveSound, int32_t type,
           int32_t autoLock) {
    AI_tdst_Instance *self = Self();
    if (at) {
        if (!Has(bit)) {
            Sound(reachSound);
            Notify(type);
        }
        S::mf_StepApplied(self) = step + (limit - S::mf_Angle(self));
        Flags() |= bit;
        if (S::mi_AutoLock(self) == autoLock) Flags() |= IO_Lever_C_Locked;
        return;
    }
    if (Has(bit)) Sound(leaveSound);
    Flags() &= ~bit;
}

float Rotate(float step, int32_t drive) {
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    float &angle = S::mf_Angle(self);
    S::mf_StepApplied(self) = step;
    if (S::mi_LeverKind(self) == kQuarterTurnKind) {
        const float sign = step >= 0.0f ? 1.0f : -1.0f;
        if (!Has(IO_Lever_C_Turning)) {
            Flags() &= ~IO_Lever_C_AtStop;
            S::mf_StopAngle(self) = angle + sign * kQuarterTurn;
        }
        angle += step;
        const float stop = S::mf_StopAngle(self);
        if ((sign < 0.0f && angle < stop) || (sign > 0.0f && angle > stop)) {
            Sound(S::mi_SoundStop(self));
            Flags() |= IO_Lever_C_AtStop;
            S::mf_StepApplied(self) = step + (stop - angle);
            angle = stop;
        }
    } else {
        angle += step;
    }
    if (HasLimit()) {
        const float forward = S::mf_ForwardLimit(self), backward = S::mf_BackwardLimit(self);
        Limit(step, forward >= 0.0f && angle >= forward, IO_Lever_C_AtForward, forward, S::mi_SoundReachForward(self),
              S::mi_SoundLeaveForward(self), 0, 1);
        Limit(step, backward <= 0.0f && angle <= backward, IO_Lever_C_AtBackward, backward,
              S::mi_SoundReachBackward(self), S::mi_SoundLeaveBackward(self), 1, 2);
        if (angle > forward)
            angle = forward;
        else if (angle < backward)
            angle = backward;
    }
    Orient();
    constexpr int32_t kResting = IO_Lever_C_AtStop | IO_Lever_C_AtForward | IO_Lever_C_AtBackward;
    if (!Has(kResting) && !Has(IO_Lever_C_Turning)) {
        if (step >= 0.0f) {
            Sound(S::mi_SoundStartForward(self));
            SendTurnValue(kTurnForward);
        } else {
            Sound(S::mi_SoundStartBackward(self));
            SendTurnValue(kTurnBackward);
        }
        AI_EvalFunc_AITrackChange_C(kStopWatchTrack, g_refs.Function(kStopWatch));
    }
    if (!Has(kResting)) Flags() |= IO_Lever_C_Turning;
    if (drive && S::mi_DriveTargetCount(self) > 0) Drive();
    return S::mf_StepApplied(self);
}

void Save() {
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector kept{S::mf_Angle(self), S::mf_StopAngle(self), 0.0f};
    IO_SaveState(S::mi_OwnerKey(self), kKeyNotSet, Flags(), &kept);
}

void Load() {
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(S::mi_OwnerKey(self), kKeyNotSet);
    const bool badFlags = saved.b_Integer && (saved.i_Integer & ~kAllFlags);
    const bool badAngles =
        saved.b_Position && !(std::isfinite(saved.st_Position.x) && std::isfinite(saved.st_Position.y));
    if (badFlags || badAngles) {
        AIModel_Trace("IO_RotatingLever : the saved state is not a lever's, the lever starts afresh");
        return;
    }
    if (saved.b_Integer) Flags() = saved.i_Integer;
    if (saved.b_Position) {
        S::mf_Angle(self) = saved.st_Position.x;
        S::mf_StopAngle(self) = saved.st_Position.y;
    }
}

void AddRemovalCallback() {
    AI_EvalFunc_AIKeyedEntryAdd_C(Me(), Me(), kRemovalCallback, g_refs.Function(kDeactivation));
}

} // namespace

void IO_RotatingLever_fn_ApplyRotation(OBJ_tdst_GameObject *lever, float *out, float step, int32_t drive) {
    S::Procedure scope(lever);
    *out = Rotate(step, drive);
}

void IO_RotatingLever_fn_bIsAtStop(OBJ_tdst_GameObject *lever, int32_t *out) {
    S::Procedure scope(lever);
    *out = Flags() & IO_Lever_C_AtStop;
}

void IO_RotatingLever_fn_fGetPushStep(OBJ_tdst_GameObject *lever, float *out, OBJ_tdst_GameObject *actor,
                                      int32_t direction) {
    S::Procedure scope(lever);
    *out = 0.0f;
    if (!actor) AIModel_Trace("IO_RotatingLever : Invalid Actor");
    if (Has(IO_Lever_C_Locked)) return;
    const float speed =
        AI_EvalFunc_TIMEGetDt_C() * (S::mi_LeverKind(Self()) == kQuarterTurnKind ? kQuarterSpeed : kFreeSpeed);
    const float sign = actor && SignedAngle(SightOf(lever), SightOf(actor)) < 0.0f ? -1.0f : 1.0f;
    *out = direction == 1 ? -speed * sign : speed * sign;
}

void IO_RotatingLever_fn_fGetTypeFactor(OBJ_tdst_GameObject *lever, float *out) {
    S::Procedure scope(lever);
    const int32_t type = S::mi_LeverType(Self());
    *out = type >= 0 && type <= 2 ? kGrabDistance : 1.0f;
    if (*out != kGrabDistance) AIModel_Trace("Invalid lever type");
}

void IO_RotatingLever_fn_bCanTurn(OBJ_tdst_GameObject *lever, int32_t *out, const MATH_tdst_Vector *direction) {
    S::Procedure scope(lever);
    *out = 0;
    if (Has(IO_Lever_C_Locked)) return;
    const float angle = SignedAngle(*direction, SightOf(lever));
    if ((angle > 0.0f && Has(IO_Lever_C_AtForward)) || (angle < 0.0f && Has(IO_Lever_C_AtBackward))) return;
    *out = 1;
}

void IO_RotatingLever_fn_GetGrabPoint(OBJ_tdst_GameObject *lever, OBJ_tdst_GameObject *actor, float distance,
                                      float standoff) {
    S::Procedure scope(lever);
    if (!actor) return;
    MATH_tdst_Vector p{}, a{};
    AI_EvalFunc_OBJPosGet_C(lever, &p);
    AI_EvalFunc_OBJPosGet_C(actor, &a);
    p.z = a.z;
    const MATH_tdst_Vector s = SightOf(lever);
    const float ss = s.x * s.x + s.y * s.y + s.z * s.z;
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
    S::Procedure scope(lever);
    if (locked)
        Flags() |= IO_Lever_C_Locked;
    else
        Flags() &= ~IO_Lever_C_Locked;
}

void IO_RotatingLever_fn_SetRotationLimits(OBJ_tdst_GameObject *lever, float forward, float backward) {
    S::Procedure scope(lever);
    AI_tdst_Instance *self = Self();
    const float angle = S::mf_Angle(self);
    S::mf_ForwardLimit(self) = forward < 0.0f ? angle : forward == 0.0f ? 0.0f : angle + forward;
    Flags() = forward < 0.0f ? Flags() | IO_Lever_C_AtForward : Flags() & ~IO_Lever_C_AtForward;
    S::mf_BackwardLimit(self) = backward < 0.0f ? angle : backward == 0.0f ? 0.0f : angle - backward;
    Flags() = backward < 0.0f ? Flags() | IO_Lever_C_AtBackward : Flags() & ~IO_Lever_C_AtBackward;
}

void IO_RotatingLever_fn_NotifyLinkedObjects(OBJ_tdst_GameObject *lever, int32_t type) {
    S::Procedure scope(lever);
    g_refs.Refresh();
    Notify(type);
}

void IO_RotatingLever_fn_SendValueToLinked(OBJ_tdst_GameObject *lever, int32_t code) {
    S::Procedure scope(lever);
    SendValue(code);
}

void IO_RotatingLever_fn_SendTurnValueToLinked(OBJ_tdst_GameObject *lever, int32_t code) {
    S::Procedure scope(lever);
    SendTurnValue(code);
}

void IO_RotatingLever_fn_SaveState(OBJ_tdst_GameObject *lever) {
    S::Procedure scope(lever);
    Save();
}

void IO_RotatingLever_fn_LoadState(OBJ_tdst_GameObject *lever) {
    S::Procedure scope(lever);
    Load();
}

int IO_RotatingLever_InitTrack() {
    OBJ_tdst_GameObject *lever = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    AI_EvalFunc_MSGEnable_C(lever);
    if (S::mf_ForwardLimit(self) < 0.0f) AIModel_Trace("IO_RotatingLever : the forward limit is negative");
    if (S::mf_BackwardLimit(self) > 0.0f) AIModel_Trace("IO_RotatingLever : the backward limit is positive");
    if (!S::mi_DriveByStep(self) && !HasLimit())
        AIModel_Trace("IO_RotatingLever : a lever without limits drives no fraction");
    S::mf_ForwardLimit(self) *= kDegrees;
    S::mf_BackwardLimit(self) *= kDegrees;
    S::mv_RestSight(self) = SightOf(lever);
    S::mi_DriveTargetCount(self) = CountLeading(S::mo_DriveTargets);
    S::mi_LinkCount(self) = CountLeading(S::mo_Linked);
    Load();
    if (HasLimit()) {
        if (S::mf_ForwardLimit(self) == S::mf_Angle(self)) Flags() |= IO_Lever_C_AtForward;
        if (S::mf_Angle(self) == S::mf_BackwardLimit(self)) Flags() |= IO_Lever_C_AtBackward;
    }
    Orient();
    AddRemovalCallback();
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kMessageTrack));
    return AIModel_C_TrackDone;
}

int IO_RotatingLever_RegistrationTrack() {
    OBJ_tdst_GameObject *lever = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    if (S::mi_Registered(self) && IO_ListsEnabled()) {
        IOListManager::fn_RegisterObject(g_refs.Object(kRegistry), kLeverType, AIModel_Ref(lever));
        IOListManager::fn_SetKeyedValue(g_refs.Object(kRegistry), AIModel_Ref(lever), S::mi_EventNumber(self));
    }
    AddRemovalCallback();
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int IO_RotatingLever_MessageTrack() {
    OBJ_tdst_GameObject *lever = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    while (AI_EvalFunc_MSGCount_C(lever) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(lever);
        switch (message.i_Id) {
        case kDrive: {
            float step = 0.0f;
            if (message.i_Int1 == kDriveStep)
                step = message.f_Float1;
            else if (message.i_Int1 == kDriveFraction)
                step = S::mf_BackwardLimit(self) +
                       (S::mf_ForwardLimit(self) - S::mf_BackwardLimit(self)) * message.f_Float1;
            else
                AIModel_Trace("IO_RotatingLever : unknown drive kind");
            Rotate(step, 0);
            break;
        }
        case kStart: Flags() &= ~IO_Lever_C_Locked; break;
        case kStop: Flags() |= IO_Lever_C_Locked; break;
        case kSave:
            if (message.i_Int1 == 1) Save();
            if (message.i_Int1 == 5) {
                AIModel_Trace("IO_RotatingLever : final save");
                AI_EvalFunc_AIKeyedEntryRemove_C(lever, lever, kRemovalCallback, g_refs.Function(kDeactivation));
                const int result = AI_EvalFunc_AIExecute_C(g_refs.Function(kDeactivation));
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
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    if (S::mf_StepApplied(self) == 0.0f || Has(IO_Lever_C_AtStop)) {
        if (Has(IO_Lever_C_Turning)) Sound(S::mi_SoundStop(self));
        Notify(2);
        Flags() &= ~IO_Lever_C_Turning;
        AI_EvalFunc_AITrackCurClear_C();
    }
    S::mf_StepApplied(self) = 0.0f;
    return AIModel_C_TrackDone;
}

int IO_RotatingLever_GrabNoticeTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_GrabTime(self), S::mf_GrabNoticeDelay(self))) return AIModel_C_TrackDone;
    SendValue(kGrabbed);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int IO_RotatingLever_DeactivationTrack() {
    OBJ_tdst_GameObject *lever = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    if (IO_ListsEnabled() && S::mi_Registered(self)) {
        IOListManager::fn_UnregisterObject(g_refs.Object(kRegistry), kLeverType, AIModel_Ref(lever));
        IOListManager::fn_ClearKeyedValue(g_refs.Object(kRegistry), AIModel_Ref(lever));
    }
    Save();
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {
    {IO_RotatingLever_C_InitKey, IO_RotatingLever_InitTrack},
    {IO_RotatingLever_C_MessageKey, IO_RotatingLever_MessageTrack},
    {IO_RotatingLever_C_RegistrationKey, IO_RotatingLever_RegistrationTrack},
    {IO_RotatingLever_C_DeactivationKey, IO_RotatingLever_DeactivationTrack},
    {IO_RotatingLever_C_StopWatchKey, IO_RotatingLever_StopWatchTrack},
    {IO_RotatingLever_C_GrabNoticeKey, IO_RotatingLever_GrabNoticeTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr};

} // namespace

void IO_RotatingLever_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
