#include "logic/objects/EventObject.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "EventObjectLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

namespace {

using S = SlotsEventObject;

enum { kRegistry, kMessageTrack, kMotionTrack, kStartUp, kResync, kOpenerModel, kDust, kKeys };
RefCache<kKeys> g_refs({{{'(', AIModel_C_Key_IOListManager},
                         {'\'', EventObject_C_MessageKey},
                         {'\'', EventObject_C_MotionKey},
                         {'\'', EventObject_C_StartUpKey},
                         {'\'', EventObject_C_ResyncKey},
                         {'*', 0x08001415},
                         {'(', 0x870053e8}}});

constexpr int32_t kClosed = 0, kClosing = 1, kClosingMove = 2, kClosedAnswer = 3, kOpeningStart = 4, kOpening = 5,
                  kOpen = 6;
constexpr int32_t kPressed = 206, kReset = 207, kReleased = 250, kAllAnswered = 251, kAnswer = 252, kCloseNow = 253;
constexpr int32_t kEvent = 2, kSave = 7, kStart = 110, kStop = 111, kDrive = 213, kDriveFraction = 1;
constexpr int32_t kIdleFlag = 0x4000, kMoverByte = 64, kMotionTrackIndex = 2;
const MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }
OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
float Now() { return AI_EvalFunc_TIMEGet_C(); }
bool IsZero(const MATH_tdst_Vector &v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A turning object has neither offset.
bool Turns() { return IsZero(S::mv_WorldOffset(Self())) && IsZero(S::mv_LocalOffset(Self())); }

MATH_tdst_Vector CurrentPose() {
    MATH_tdst_Vector v{};
    if (Turns())
        AI_EvalFunc_OBJSightGet_C(Me(), &v);
    else
        AI_EvalFunc_OBJPosGet_C(Me(), &v);
    return v;
}

void SetPose(const MATH_tdst_Vector &pose) {
    if (Turns())
        AI_EvalFunc_OBJRotationSet_C(Me(), &pose, &kUp);
    else
        AI_EvalFunc_OBJPosSet_C(Me(), &pose);
}

void Blend(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float t) {
    MATH_tdst_Vector pose{};
    if (Turns())
        AI_EvalFunc_MATHVecSlerp_C(&from, &to, t, &pose);
    else
        AI_EvalFunc_MATHVecBlend_C(&from, &to, t, &pose);
    SetPose(pose);
}

// How far the object is from closed towards open, 0..1.
float Covered() {
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector now = CurrentPose(), &closed = S::mv_ClosedPose(self), &open = S::mv_OpenPose(self);
    if (Turns()) {
        const float angle = S::mf_TurnAngle(self);
        return angle != 0.0f ? std::clamp(AI_EvalFunc_MATHVecAngleAbs_C(&closed, &now) / std::fabs(angle), 0.0f, 1.0f)
                             : 0.0f;
    }
    const MATH_tdst_Vector whole{open.x - closed.x, open.y - closed.y, open.z - closed.z};
    const MATH_tdst_Vector done{now.x - closed.x, now.y - closed.y, now.z - closed.z};
    const float total = Vec3_Length(&whole);
    return total > 0.0f ? std::clamp(Vec3_Length(&done) / total, 0.0f, 1.0f) : 0.0f;
}

float Phase(float seconds) {
    return seconds > 0.0f ? std::clamp((Now() - S::mf_PhaseStart(Self())) / seconds, 0.0f, 1.0f) : 1.0f;
}

int32_t Play(int32_t sound, int32_t group) {
    return sound ? AI_EvalFunc_SNDCall_C(Me(), group, uint32_t(sound)) : -1;
}
void Silence(int32_t handle) {
    if (handle != -1) SNDITF_SetEventLevel(handle, 0.0f);
}
void Collision(int32_t on) { EventObject_fn_SetCollision(Me(), on); }

// The handles of the six sounds, in the resynchronisation's order.
int32_t *Handles(AI_tdst_Instance *self, int32_t index) {
    switch (index) {
    case 0: return &S::h_StartSound(self);
    case 1: return &S::h_OpeningMoveSound(self);
    case 2: return &S::h_OpenedSound(self);
    case 3: return &S::h_CloseSound(self);
    case 4: return &S::h_ClosingMoveSound(self);
    default: return &S::h_ClosedSound(self);
    }
}

void SilenceAllBut(uint32_t keep) {
    for (int32_t i = 0; i < 6; ++i)
        if (!(keep & (1u << i))) Silence(*Handles(Self(), i));
}

void SendToSwitches(int32_t code, bool firstOnly) {
    for (int32_t i = 0; i < 2; ++i)
        if (OBJ_tdst_GameObject *sw = AIModel_ResolveRef(S::mo_Switches(Self(), i))) {
            AI_EvalFunc_MSGSendSimple_C(sw, kEvent, code);
            if (firstOnly) return;
        }
}

void Press(uint32_t sender) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(sender);
    bool known = false;
    for (int32_t i = 0; i < 2; ++i) known = known || (S::mo_Switches(self, i) && AIModel_ResolveRef(S::mo_Switches(self, i)) == object);
    if (!known && object) {
        if (!S::mo_Switches(self, 0))
            S::mo_Switches(self, 0) = sender;
        else if (!S::mo_Switches(self, 1))
            S::mo_Switches(self, 1) = sender;
        else
            AIModel_Trace("EventObject : pressed by a third switch, which is not kept");
    }
    const auto *opener = Mem_WordTo<AI_tdst_Model>(g_refs.Value(kOpenerModel));
    if (object && opener && AI_EvalFunc_AIModelIs_C(object, opener)) S::mi_OpenedByModel(self) = 1;
    if (S::mi_MoverState(self) == kClosedAnswer) S::mi_MoverState(self) = kClosed;
    if (self->apst_TrackFunction[kMotionTrackIndex] == g_refs.Function(kMotionTrack))
        S::mi_Retrigger(self) = 1;
    else
        AI_EvalFunc_AITrackChange_C(kMotionTrackIndex, g_refs.Function(kMotionTrack));
}

void Drive(float fraction) {
    AI_tdst_Instance *self = Self();
    if (!std::isfinite(fraction)) {
        AIModel_Trace("EventObject : a drive value that is not a number is ignored");
        return;
    }
    MATH_tdst_Vector target{};
    if (Turns())
        AI_EvalFunc_MATHVecSlerp_C(&S::mv_ClosedPose(self), &S::mv_OpenPose(self), fraction, &target);
    else
        AI_EvalFunc_MATHVecBlend_C(&S::mv_ClosedPose(self), &S::mv_OpenPose(self), fraction, &target);
    const MATH_tdst_Vector now = CurrentPose();
    if (AIModel_VecEqual(&target, &now)) {
        Silence(S::h_OpeningMoveSound(self));
        Silence(S::h_ClosingMoveSound(self));
    } else if (S::mi_MoverState(self) == kOpen) {
        const bool closing = fraction < Covered();
        if (closing && fraction == 1.0f)
            S::h_CloseSound(self) = Play(S::mi_CloseSound(self), S::mi_CloseSoundGroup(self));
        else if (closing && fraction == 0.0f)
            S::h_ClosedSound(self) = Play(S::mi_ClosedSound(self), S::mi_ClosedSoundGroup(self));
        else if (fraction != 0.0f && fraction != 1.0f && S::h_OpeningMoveSound(self) == -1 && S::mi_OpenedSound(self))
            S::h_OpeningMoveSound(self) = Play(S::mi_MoveSound(self), S::mi_MoveSoundGroup(self));
    }
    SetPose(target);
}

} // namespace

int EventObject_GeometryTrack() {
    OBJ_tdst_GameObject *object = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    AI_EvalFunc_AIByteSet_C(object, kMoverByte);
    AI_EvalFunc_MSGEnable_C(object);
    AI_EvalFunc_OBJFlagsSetMask_C(object, 1, 0);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(object, 0x1000)) AIModel_Trace("EventObject : the object lacks the extended flag 0x1000");
    if (S::mi_OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace("EventObject : the owner key is not set");
    S::mi_Disabled(self) = S::mi_Released(self) = S::mi_Retrigger(self) = 0;
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(object, &at);
    S::mv_ClosedPose(self) = at;
    if (!IsZero(S::mv_WorldOffset(self))) {
        const MATH_tdst_Vector &d = S::mv_WorldOffset(self);
        S::mv_OpenPose(self) = {at.x + d.x, at.y + d.y, at.z + d.z};
        if (!AI_EvalFunc_OBJIdentityFlagsTest_C(object, 0x100)) AIModel_Trace("EventObject : a sliding object without collision");
    } else if (IsZero(S::mv_LocalOffset(self))) {
        MATH_tdst_Vector sight{}, axis{};
        AI_EvalFunc_OBJSightGet_C(object, &sight);
        S::mv_ClosedPose(self) = sight;
        AI_EvalFunc_MATHVecTransform_C(object, &S::mv_TurnAxis(self), &axis);
        const float a = S::mf_TurnAngle(self);
        MATH_tdst_Vector unit = axis;
        AI_EvalFunc_MATHVecSetNorm_C(&unit, 1.0f);
        // Rodrigues' turn of the sight about the axis.
        const float c = std::cos(a), s = std::sin(a);
        const float dot = unit.x * sight.x + unit.y * sight.y + unit.z * sight.z;
        const MATH_tdst_Vector cross{unit.y * sight.z - unit.z * sight.y, unit.z * sight.x - unit.x * sight.z,
                                     unit.x * sight.y - unit.y * sight.x};
        S::mv_OpenPose(self) = {sight.x * c + cross.x * s + unit.x * dot * (1.0f - c),
                                sight.y * c + cross.y * s + unit.y * dot * (1.0f - c),
                                sight.z * c + cross.z * s + unit.z * dot * (1.0f - c)};
        if (!AI_EvalFunc_OBJIdentityFlagsTest_C(object, 0x200)) AIModel_Trace("EventObject : a turning object without its flag");
    } else {
        MATH_tdst_Vector offset{};
        AI_EvalFunc_MATHVecTransform_C(object, &S::mv_LocalOffset(self), &offset);
        S::mv_OpenPose(self) = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
    }
    if (S::mi_FootprintKind(self)) {
        AI_EvalFunc_COLBVMinGet_C(object, &S::mv_RectMin(self));
        AI_EvalFunc_COLBVMaxGet_C(object, &S::mv_RectMax(self));
    }
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kStartUp));
    return AIModel_C_TrackDone;
}

int EventObject_StartUpTrack() {
    OBJ_tdst_GameObject *object = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    EventObject_fn_LoadFlags(object);
    AI_EvalFunc_AITrackChange_C(0, g_refs.Function(kMessageTrack));
    Collision(S::mi_CollisionClosed(self));
    if (AI_tdst_Function *resync = g_refs.Function(kResync)) {
        const int result = AI_EvalFunc_AIExecute_C(resync);
        if (result != AIModel_C_TrackDone) return result;
    }
    EventObject_fn_ClearGrid(object);
    if (!S::mi_Active(self)) {
        AI_EvalFunc_OBJFlagsSetMask_C(object, kIdleFlag, 0);
        return AIModel_C_TrackDone;
    }
    if (IO_ListsEnabled())
        IOListManager::fn_SetKeyedValue(g_refs.Object(kRegistry), AIModel_Ref(object), S::mi_EventNumber(self));
    if (S::mi_StartOpen(self)) {
        S::mi_MoverState(self) = kOpeningStart;
        AI_EvalFunc_AITrackChange_C(kMotionTrackIndex, g_refs.Function(kMotionTrack));
    } else {
        AI_EvalFunc_OBJFlagsSetMask_C(object, kIdleFlag, 0);
    }
    return AIModel_C_TrackDone;
}

int EventObject_MotionTrack() {
    OBJ_tdst_GameObject *object = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    if (S::mi_Disabled(self)) {
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    int32_t &state = S::mi_MoverState(self);
    if (S::mi_Retrigger(self) && state != kOpeningStart && state != kOpening) {
        if (state != kOpen) {
            S::mf_PhaseStart(self) = Now() - Covered() * S::mf_OpeningTime(self);
            state = kOpening;
        }
        S::mi_Retrigger(self) = 0;
    }
    switch (state) {
    case kClosed:
        S::h_StartSound(self) = Play(S::mi_StartSound(self), S::mi_StartSoundGroup(self));
        Collision(S::mi_CollisionOpening(self));
        state = kOpeningStart;
        break;
    case kOpeningStart:
        S::mf_PhaseStart(self) = Now();
        EventObject_fn_MarkGrid(object);
        S::h_OpeningMoveSound(self) = Play(S::mi_MoveSound(self), S::mi_MoveSoundGroup(self));
        state = kOpening;
        break;
    case kOpening:
        Blend(S::mv_ClosedPose(self), S::mv_OpenPose(self), Phase(S::mf_OpeningTime(self)));
        if (!AI_EvalFunc_TIMEElapsed_C(S::mf_PhaseStart(self), S::mf_OpeningTime(self))) break;
        S::mf_PhaseStart(self) = Now();
        S::h_OpenedSound(self) = Play(S::mi_OpenedSound(self), S::mi_OpenedSoundGroup(self));
        IO_BroadcastEvent(object, S::mi_EventNumber(self));
        Collision(S::mi_CollisionOpen(self));
        state = kOpen;
        break;
    case kOpen:
        if (S::mi_HoldWhilePressed(self) && !S::mi_Released(self) && !S::mi_OpenedByModel(self)) {
            S::mf_PhaseStart(self) = Now();
            break;
        }
        if (!AI_EvalFunc_TIMEElapsed_C(S::mf_PhaseStart(self), S::mf_OpenTime(self))) break;
        if (S::mi_WaitForSwitch(self) || S::mi_OpenedByModel(self)) {
            if (!S::mi_Answered(self)) SendToSwitches(kAnswer, true);
            S::mi_Answered(self) = 1;
            break;
        }
        state = kClosing;
        break;
    case kClosing:
        S::mi_Answered(self) = 0;
        S::mf_PhaseStart(self) = Now();
        EventObject_fn_ClearGrid(object);
        Collision(S::mi_CollisionClosing(self));
        S::h_ClosingMoveSound(self) = Play(S::mi_MoveSound(self), S::mi_MoveSoundGroup(self));
        S::h_CloseSound(self) = Play(S::mi_CloseSound(self), S::mi_CloseSoundGroup(self));
        state = kClosingMove;
        break;
    case kClosingMove: {
        Blend(S::mv_OpenPose(self), S::mv_ClosedPose(self), Phase(S::mf_CloseTime(self)));
        if (!AI_EvalFunc_TIMEElapsed_C(S::mf_PhaseStart(self), S::mf_CloseTime(self))) break;
        S::h_ClosedSound(self) = Play(S::mi_ClosedSound(self), S::mi_ClosedSoundGroup(self));
        if (S::mi_ClosedDust(self))
            if (OBJ_tdst_GameObject *dust = g_refs.Object(kDust)) {
                MATH_tdst_Vector at{}, sight{};
                AI_EvalFunc_OBJPosGet_C(object, &at);
                AI_EvalFunc_OBJSightGet_C(object, &sight);
                const MATH_tdst_Vector puff{at.x + 0.1f * sight.x, at.y + 0.1f * sight.y, at.z + 0.1f * sight.z};
                const MATH_tdst_Vector a{1.0f, 0.0f, 0.0f}, b{0.0f, 0.0f, 1.0f}, c{0.0f, 1.0f, 0.0f};
                AI_EvalFunc_GFXParticleAddInstance_C(dust, &puff, &a, &b, &c);
            }
        state = kClosedAnswer;
        break;
    }
    case kClosedAnswer:
        SendToSwitches(kReset, false);
        Collision(S::mi_CollisionClosed(self));
        S::mi_Released(self) = S::mi_Retrigger(self) = S::mi_Answered(self) = 0;
        state = kClosed;
        AI_EvalFunc_OBJFlagsSetMask_C(object, kIdleFlag, 0);
        AI_EvalFunc_AITrackCurClear_C();
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int EventObject_MessageTrack() {
    OBJ_tdst_GameObject *object = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    int32_t &state = S::mi_MoverState(self);
    const bool hold = S::mi_HoldWhilePressed(self) != 0;
    while (AI_EvalFunc_MSGCount_C(object) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(object);
        if (message.i_Id == kEvent) {
            switch (message.i_Int1) {
            case kPressed: Press(message.st_Sender.ul_Word); break;
            case kReset:
            case kAllAnswered:
                if (state == kOpen) state = kClosing;
                break;
            case kReleased: S::mi_Released(self) = 1; break;
            case kCloseNow: state = kClosedAnswer; break;
            default: break;
            }
        } else if (message.i_Id == kSave && message.i_Int1 == 1) {
            EventObject_fn_SaveFlags(object);
        } else if (message.i_Id == kStart) {
            if (state == kClosing) {
                if (hold) S::mi_Released(self) = 0;
                S::mf_PhaseStart(self) += S::mf_OpenTime(self);
                Silence(S::h_OpenedSound(self));
                Silence(S::h_CloseSound(self));
                state = kOpen;
            } else if (state == kClosingMove) {
                if (Turns())
                    AIModel_Trace("EventObject : a turning object does not reverse");
                else
                    S::mf_PhaseStart(self) = Now() - Covered() * S::mf_OpeningTime(self);
                if (hold) S::mi_Released(self) = 0;
                state = kOpening;
            }
        } else if (message.i_Id == kStop) {
            if (state == kClosed) {
                S::mi_Disabled(self) = 1;
            } else if (state == kOpeningStart) {
                S::mf_PhaseStart(self) = Now();
                Silence(S::h_OpeningMoveSound(self));
                Silence(S::h_OpenedSound(self));
                if (hold) S::mi_Released(self) = 1;
                state = kClosedAnswer;
            } else if (state == kOpening) {
                if (Turns())
                    AIModel_Trace("EventObject : a turning object does not reverse");
                else
                    S::mf_PhaseStart(self) = Now() - (1.0f - Covered()) * S::mf_CloseTime(self);
                if (hold) S::mi_Released(self) = 1;
                state = kClosingMove;
            } else {
                S::mi_Released(self) = 1;
            }
        } else if (message.i_Id == kDrive && message.i_Int1 == kDriveFraction) {
            Drive(message.f_Float1);
        }
    }
    return AIModel_C_TrackDone;
}

int EventObject_ResyncTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // Per state: the handles kept playing (bits in the handle order) and the collision variable.
    switch (S::mi_MoverState(self)) {
    case kClosed: SilenceAllBut(0), Collision(S::mi_CollisionClosed(self)); break;
    case kOpeningStart: SilenceAllBut(1u << 0), Collision(S::mi_CollisionOpening(self)); break;
    case kOpening: SilenceAllBut(1u << 0 | 1u << 1), Collision(S::mi_CollisionOpening(self)); break;
    case kOpen: SilenceAllBut(0), Collision(S::mi_CollisionOpen(self)); break;
    case kClosing: SilenceAllBut(1u << 0 | 1u << 3 | 1u << 4), Collision(S::mi_CollisionClosing(self)); break;
    case kClosingMove: SilenceAllBut(1u << 0 | 1u << 1 | 1u << 3 | 1u << 4), Collision(S::mi_CollisionClosing(self)); break;
    case kClosedAnswer: SilenceAllBut(1u << 5), Collision(S::mi_CollisionClosed(self)); break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int EventObject_DeactivationTrack() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_refs.Refresh();
    EventObject_fn_SaveFlags(Me());
    if (IO_ListsEnabled()) IOListManager::fn_ClearKeyedValue(g_refs.Object(kRegistry), AIModel_Ref(Me()));
    return AIModel_C_TrackDone;
}

int EventObject_SaveRow() {
    if (S::Fits(Self())) EventObject_fn_SaveFlags(Me());
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {
    {EventObject_C_MessageKey, EventObject_MessageTrack},   {EventObject_C_MotionKey, EventObject_MotionTrack},
    {EventObject_C_GeometryKey, EventObject_GeometryTrack}, {EventObject_C_StartUpKey, EventObject_StartUpTrack},
    {EventObject_C_ResyncKey, EventObject_ResyncTrack},     {EventObject_C_DeactivationKey, EventObject_DeactivationTrack},
    {EventObject_C_SaveRowKey, EventObject_SaveRow},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr};

} // namespace

void EventObject_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
