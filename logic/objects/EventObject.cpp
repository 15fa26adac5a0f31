/*
 * Moves one object between a closed and an open pose by a state machine kept in its instance
 * variables. GeometryTrack works out both poses and hands over to StartUpTrack, which restores the
 * saved flags, installs MessageTrack and may start an opening. MessageTrack turns incoming
 * messages into changes of mi_MoverState, mf_PhaseStart and a few flags; MotionTrack reads these
 * on its next pass, moves the object, plays sounds and answers the switches. The order matters:
 * the poses must exist before a blend, and g_eventObjectRefs is refreshed before a track looks
 * anything up in it.
 */
#include "logic/objects/EventObject.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "EventObjectLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIparticles.h"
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
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

namespace {

// These are indices into the table below, so both must keep the same order; kEventObjectKeys comes
// last and gives the table its size, here 7.
enum { kRegistry, kEventObjectMessageTrack, kMotionTrack, kStartUp, kResync, kOpenerModel, kDust, kEventObjectKeys };
RefCache<kEventObjectKeys> g_eventObjectRefs({{{'(', AIModel_C_Key_IOListManager},
                         {'\'', EventObject_C_MessageKey},
                         {'\'', EventObject_C_MotionKey},
                         {'\'', EventObject_C_StartUpKey},
                         {'\'', EventObject_C_ResyncKey},
                         {'*', 0x08001415},
                         {'(', 0x870053e8}}});

// A full cycle runs 0, 4, 5, 6, 1, 2, 3 and back to 0, so the numbers do not follow the order in
// time. kOpeningStart and kClosing are set-up states that last one motion pass; kOpening and
// kClosingMove are the two that write the pose.
constexpr int32_t kClosed = 0, kClosing = 1, kClosingMove = 2, kClosedAnswer = 3, kOpeningStart = 4, kOpening = 5,
                  kOpen = 6;
// Codes carried in i_Int1 of a kEvent message. 206, 250, 251 and 253 are received and 252 is sent,
// while 207 goes both ways: received it closes an open object, sent it tells the switches that the
// object has closed.
constexpr int32_t kPressed = 206, kReset = 207, kReleased = 250, kAllAnswered = 251, kAnswer = 252, kCloseNow = 253;
// Message ids, compared with i_Id, except kDriveFraction, which is the i_Int1 value a kDrive
// message needs before its f_Float1 is used as a fraction.
constexpr int32_t kEvent = 2, kEventObjectSave = 7, kStart = 110, kStop = 111, kDrive = 213, kDriveFraction = 1;
constexpr int32_t kIdleFlag = 0x4000, kMoverByte = 64, kMotionTrackIndex = 2;
const MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

OBJ_tdst_GameObject *EventObjectMe() { return AI_gpst_CurrentGameObject; }
float EventObjectNow() { return AI_EvalFunc_TIMEGet_C(); }

// A turning object has neither offset.
bool Turns() { return VectorOps::IsZero(SlotsEventObject::mv_WorldOffset(Self())) && VectorOps::IsZero(SlotsEventObject::mv_LocalOffset(Self())); }

// What a pose means depends on Turns(): the sight vector for a turning object, the position for a
// sliding one. The closed and open poses hold the same kind of vector, so poses can be compared
// and blended without further conversion.
MATH_tdst_Vector CurrentPose() {
    MATH_tdst_Vector v{};
    if (Turns())
        AI_EvalFunc_OBJSightGet_C(EventObjectMe(), &v);
    else
        AI_EvalFunc_OBJPosGet_C(EventObjectMe(), &v);
    return v;
}

// The counterpart of CurrentPose: a turning object is rebuilt from its sight with kUp as the up
// vector, and its position is left alone.
void SetPose(const MATH_tdst_Vector &pose) {
    if (Turns())
        AI_EvalFunc_OBJRotationSet_C(EventObjectMe(), &pose, &kUp);
    else
        AI_EvalFunc_OBJPosSet_C(EventObjectMe(), &pose);
}

// Turning objects use the spherical blend because their poses are directions; a straight blend of
// two directions would shorten the vector on the way. With t 0 the pose is from, with t 1 it is
// to.
void EventObjectBlend(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float t) {
    MATH_tdst_Vector pose{};
    if (Turns())
        AI_EvalFunc_MATHVecSlerp_C(&from, &to, t, &pose);
    else
        AI_EvalFunc_MATHVecBlend_C(&from, &to, t, &pose);
    SetPose(pose);
}

// How far the object is from closed towards open, 0..1.
float Covered() {
    // Measured from the real pose, not from the clock, so a movement can be reversed from wherever
    // the object stands.
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector now = CurrentPose(), &closed = SlotsEventObject::mv_ClosedPose(self), &open = SlotsEventObject::mv_OpenPose(self);
    if (Turns()) {
        // With a turn angle of -1.5 and a sight 0.5 radians away from closed this gives 0.5 / 1.5,
        // about 0.33; the sign is dropped because the measured angle has none. An angle of 0 gives
        // 0 instead of a division by zero.
        const float angle = SlotsEventObject::mf_TurnAngle(self);
        return angle != 0.0f ? std::clamp(AI_EvalFunc_MATHVecAngleAbs_C(&closed, &now) / std::fabs(angle), 0.0f, 1.0f)
                             : 0.0f;
    }
    const MATH_tdst_Vector whole{open.x - closed.x, open.y - closed.y, open.z - closed.z};
    const MATH_tdst_Vector done{now.x - closed.x, now.y - closed.y, now.z - closed.z};
    // Compares plain distances from the closed pose: an offset of (3, 0, 4) is 5 long, so an
    // object moved by (0.6, 0, 0.8), which is 1 long, has covered 0.2. Identical poses give 0.
    const float total = Vec3_Length(&whole);
    return total > 0.0f ? std::clamp(Vec3_Length(&done) / total, 0.0f, 1.0f) : 0.0f;
}

// The part of the current phase that has passed, counted from mf_PhaseStart. A phase of 4 seconds
// begun at 10 gives 0.25 at time 11. A duration of 0 or less gives 1, so the movement is at its
// end at once.
float Phase(float seconds) {
    return seconds > 0.0f ? std::clamp((EventObjectNow() - SlotsEventObject::mf_PhaseStart(Self())) / seconds, 0.0f, 1.0f) : 1.0f;
}

// Sound 0 means that none is set; the -1 returned then is the handle value that Silence skips.
int32_t EventObjectPlay(int32_t sound, int32_t group) {
    return sound ? AI_EvalFunc_SNDCall_C(EventObjectMe(), group, uint32_t(sound)) : -1;
}
// Mutes the event by setting its level to 0; the caller's handle variable is not changed.
void Silence(int32_t handle) {
    if (handle != -1) SNDITF_SetEventLevel(handle, 0.0f);
}
void Collision(int32_t on) { EventObject_fn_SetCollision(EventObjectMe(), on); }

// The handles of the six sounds, in the resynchronisation's order.
int32_t *Handles(AI_tdst_Instance *self, int32_t index) {
    // Bit i of the mask in SilenceAllBut stands for index i here, so reordering the cases would
    // also change the masks in ResyncTrack. Index 5 falls to the default.
    switch (index) {
    case 0: return &SlotsEventObject::h_StartSound(self);
    case 1: return &SlotsEventObject::h_OpeningMoveSound(self);
    case 2: return &SlotsEventObject::h_OpenedSound(self);
    case 3: return &SlotsEventObject::h_CloseSound(self);
    case 4: return &SlotsEventObject::h_ClosingMoveSound(self);
    default: return &SlotsEventObject::h_ClosedSound(self);
    }
}

// A set bit spares a sound. A mask of 3 (bits 0 and 1) leaves the start and opening move sounds
// alone and mutes the handles 2 to 5.
void SilenceAllBut(uint32_t keep) {
    for (int32_t i = 0; i < 6; ++i)
        if (!(keep & (1u << i))) Silence(*Handles(Self(), i));
}

// Slots that do not resolve are passed over, so with firstOnly the message goes to the second
// switch when the first slot is empty.
void SendToSwitches(int32_t code, bool firstOnly) {
    for (int32_t i = 0; i < 2; ++i)
        if (OBJ_tdst_GameObject *sw = AIModel_ResolveRef(SlotsEventObject::mo_Switches(Self(), i))) {
            AI_EvalFunc_MSGSendSimple_C(sw, kEvent, code);
            if (firstOnly) return;
        }
}

// Handles a press in three steps: remember the sender as a switch to answer later, note whether it
// is of the opener model, then start the motion track or, if that is already running, ask it to
// open again.
void Press(uint32_t sender) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(sender);
    bool known = false;
    // The references are compared by the object they resolve to, so a switch that presses
    // repeatedly takes up one slot. An empty slot is tested first and never counts as a match.
    for (int32_t i = 0; i < 2; ++i) known = known || (SlotsEventObject::mo_Switches(self, i) && AIModel_ResolveRef(SlotsEventObject::mo_Switches(self, i)) == object);
    if (!known && object) {
        if (!SlotsEventObject::mo_Switches(self, 0))
            SlotsEventObject::mo_Switches(self, 0) = sender;
        else if (!SlotsEventObject::mo_Switches(self, 1))
            SlotsEventObject::mo_Switches(self, 1) = sender;
        else
            AIModel_Trace("EventObject : pressed by a third switch, which is not kept");
    }
    // An object of this model changes how the open state ends: MotionTrack then ignores the hold
    // rule and, once the open time has passed, answers and waits instead of closing by itself.
    const auto *opener = Mem_WordTo<AI_tdst_Model>(g_eventObjectRefs.Value(kOpenerModel));
    if (object && opener && AI_EvalFunc_AIModelIs_C(object, opener)) SlotsEventObject::mi_OpenedByModel(self) = 1;
    // A press that arrives before the closing answer has gone out cancels that answer; the object
    // counts as closed and can open again.
    if (SlotsEventObject::mi_MoverState(self) == kClosedAnswer) SlotsEventObject::mi_MoverState(self) = kClosed;
    // A running motion track is not restarted, since it has to pick up from its present state. It
    // finds mi_Retrigger on its next pass: while closing it turns back to opening, while open it
    // just clears the flag.
    if (self->apst_TrackFunction[kMotionTrackIndex] == g_eventObjectRefs.Function(kMotionTrack))
        SlotsEventObject::mi_Retrigger(self) = 1;
    else
        AI_EvalFunc_AITrackChange_C(kMotionTrackIndex, g_eventObjectRefs.Function(kMotionTrack));
}

// Puts the object directly at a fraction between closed (0) and open (1) without changing
// mi_MoverState. The pose stays until the next drive or until MotionTrack blends again in kOpening
// or kClosingMove.
void Drive(float fraction) {
    AI_tdst_Instance *self = Self();
    // A NaN or an infinity would pass through the blend into the object's pose, so it is refused
    // before anything is touched.
    if (!std::isfinite(fraction)) {
        AIModel_Trace("EventObject : a drive value that is not a number is ignored");
        return;
    }
    MATH_tdst_Vector target{};
    if (Turns())
        AI_EvalFunc_MATHVecSlerp_C(&SlotsEventObject::mv_ClosedPose(self), &SlotsEventObject::mv_OpenPose(self), fraction, &target);
    else
        AI_EvalFunc_MATHVecBlend_C(&SlotsEventObject::mv_ClosedPose(self), &SlotsEventObject::mv_OpenPose(self), fraction, &target);
    const MATH_tdst_Vector now = CurrentPose();
    // The object already stands where it is being driven, so nothing moves and the move sounds are
    // muted.
    if (AIModel_VecEqual(&target, &now)) {
        Silence(SlotsEventObject::h_OpeningMoveSound(self));
        Silence(SlotsEventObject::h_ClosingMoveSound(self));
    } else if (SlotsEventObject::mi_MoverState(self) == kOpen) {
        // Covered() must be read before SetPose below changes the pose. Driving to exactly 0 plays
        // the closed sound once: a repeat finds the pose equal and takes the branch above. Between
        // the ends the move sound starts only while its handle is -1, so a stream of drive
        // messages does not stack copies of it.
        const bool closing = fraction < Covered();
        if (closing && fraction == 1.0f)
            SlotsEventObject::h_CloseSound(self) = EventObjectPlay(SlotsEventObject::mi_CloseSound(self), SlotsEventObject::mi_CloseSoundGroup(self));
        else if (closing && fraction == 0.0f)
            SlotsEventObject::h_ClosedSound(self) = EventObjectPlay(SlotsEventObject::mi_ClosedSound(self), SlotsEventObject::mi_ClosedSoundGroup(self));
        else if (fraction != 0.0f && fraction != 1.0f && SlotsEventObject::h_OpeningMoveSound(self) == -1 && SlotsEventObject::mi_OpenedSound(self))
            SlotsEventObject::h_OpeningMoveSound(self) = EventObjectPlay(SlotsEventObject::mi_MoveSound(self), SlotsEventObject::mi_MoveSoundGroup(self));
    }
    SetPose(target);
}

} // namespace

// Takes the pose the object has on entry as closed and derives the open one from it. A world
// offset takes precedence over a local offset, and with neither the object turns; Turns() applies
// the same test later, so the offsets must not change after this.
int EventObject_GeometryTrack() {
    OBJ_tdst_GameObject *object = EventObjectMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsEventObject::Fits(self)) return AIModel_C_TrackDone;
    g_eventObjectRefs.Refresh();
    AI_EvalFunc_AIByteSet_C(object, kMoverByte);
    AI_EvalFunc_MSGEnable_C(object);
    AI_EvalFunc_OBJFlagsSetMask_C(object, 1, 0);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(object, 0x1000)) AIModel_Trace("EventObject : the object lacks the extended flag 0x1000");
    if (SlotsEventObject::mi_OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace("EventObject : the owner key is not set");
    // Cleared before StartUpTrack calls EventObject_fn_LoadFlags, which sets saved booleans but
    // does not clear them; a stale 1 would otherwise survive the load.
    SlotsEventObject::mi_Disabled(self) = SlotsEventObject::mi_Released(self) = SlotsEventObject::mi_Retrigger(self) = 0;
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(object, &at);
    // Holds for both sliding cases; the turning branch below replaces it with the sight.
    SlotsEventObject::mv_ClosedPose(self) = at;
    if (!VectorOps::IsZero(SlotsEventObject::mv_WorldOffset(self))) {
        const MATH_tdst_Vector &d = SlotsEventObject::mv_WorldOffset(self);
        SlotsEventObject::mv_OpenPose(self) = {at.x + d.x, at.y + d.y, at.z + d.z};
        if (!AI_EvalFunc_OBJIdentityFlagsTest_C(object, 0x100)) AIModel_Trace("EventObject : a sliding object without collision");
    } else if (VectorOps::IsZero(SlotsEventObject::mv_LocalOffset(self))) {
        MATH_tdst_Vector sight{}, axis{};
        AI_EvalFunc_OBJSightGet_C(object, &sight);
        SlotsEventObject::mv_ClosedPose(self) = sight;
        // The axis is given relative to the object and is transformed by it, so the turn follows
        // the way the object was placed. The length is then set to 1, because the turn formula
        // holds only for a unit axis.
        AI_EvalFunc_MATHVecTransform_C(object, &SlotsEventObject::mv_TurnAxis(self), &axis);
        const float a = SlotsEventObject::mf_TurnAngle(self);
        MATH_tdst_Vector unit = axis;
        AI_EvalFunc_MATHVecSetNorm_C(&unit, 1.0f);
        // Rodrigues' turn of the sight about the axis.
        const float c = std::cos(a), s = std::sin(a);
        // For example, the axis (0, 0, 1), the sight (1, 0, 0) and a quarter turn give dot 0,
        // cross (0, 1, 0), c 0 and s 1, so the open sight is (0, 1, 0). A positive angle thus
        // turns from x towards y.
        const float dot = unit.x * sight.x + unit.y * sight.y + unit.z * sight.z;
        const MATH_tdst_Vector cross{unit.y * sight.z - unit.z * sight.y, unit.z * sight.x - unit.x * sight.z,
                                     unit.x * sight.y - unit.y * sight.x};
        SlotsEventObject::mv_OpenPose(self) = {sight.x * c + cross.x * s + unit.x * dot * (1.0f - c),
                                sight.y * c + cross.y * s + unit.y * dot * (1.0f - c),
                                sight.z * c + cross.z * s + unit.z * dot * (1.0f - c)};
        if (!AI_EvalFunc_OBJIdentityFlagsTest_C(object, 0x200)) AIModel_Trace("EventObject : a turning object without its flag");
    } else {
        // A local offset is transformed by the object first, so the same value slides differently
        // placed objects in different world directions.
        MATH_tdst_Vector offset{};
        AI_EvalFunc_MATHVecTransform_C(object, &SlotsEventObject::mv_LocalOffset(self), &offset);
        SlotsEventObject::mv_OpenPose(self) = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
    }
    // The box is read while the object stands in its closed pose, and is not read at all for
    // footprint kind 0.
    if (SlotsEventObject::mi_FootprintKind(self)) {
        AI_EvalFunc_COLBVMinGet_C(object, &SlotsEventObject::mv_RectMin(self));
        AI_EvalFunc_COLBVMaxGet_C(object, &SlotsEventObject::mv_RectMax(self));
    }
    // Comes last because the start-up, which can set the object moving, needs the poses stored
    // above.
    AI_EvalFunc_AITrackCurChange_C(g_eventObjectRefs.Function(kStartUp));
    return AIModel_C_TrackDone;
}

// Brings the object into line with its saved state. The flags are loaded first because the
// resynchronisation, the active test and the start-open test all come after them.
int EventObject_StartUpTrack() {
    OBJ_tdst_GameObject *object = EventObjectMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsEventObject::Fits(self)) return AIModel_C_TrackDone;
    g_eventObjectRefs.Refresh();
    EventObject_fn_LoadFlags(object);
    AI_EvalFunc_AITrackChange_C(0, g_eventObjectRefs.Function(kEventObjectMessageTrack));
    // The closed setting is a default; the resynchronisation that follows replaces it with the
    // setting of the loaded state, and leaves it in place for a state it does not know.
    Collision(SlotsEventObject::mi_CollisionClosed(self));
    if (AI_tdst_Function *resync = g_eventObjectRefs.Function(kResync)) {
        // A result other than done is passed straight on, and the steps below are then not run in
        // this call.
        const int result = AI_EvalFunc_AIExecute_C(resync);
        if (result != AIModel_C_TrackDone) return result;
    }
    EventObject_fn_ClearGrid(object);
    // An inactive object stops here: it is not entered in the registry and does not open by
    // itself, though its message track is already installed.
    if (!SlotsEventObject::mi_Active(self)) {
        AI_EvalFunc_OBJFlagsSetMask_C(object, kIdleFlag, 0);
        return AIModel_C_TrackDone;
    }
    if (IO_ListsEnabled())
        IOListManager::fn_SetKeyedValue(g_eventObjectRefs.Object(kRegistry), AIModel_Ref(object), SlotsEventObject::mi_EventNumber(self));
    // Enters the cycle at kOpeningStart and so passes over kClosed with its start sound. The
    // object still travels to the open pose over its opening time and broadcasts its event on
    // arrival, as after a press.
    if (SlotsEventObject::mi_StartOpen(self)) {
        SlotsEventObject::mi_MoverState(self) = kOpeningStart;
        AI_EvalFunc_AITrackChange_C(kMotionTrackIndex, g_eventObjectRefs.Function(kMotionTrack));
    } else {
        AI_EvalFunc_OBJFlagsSetMask_C(object, kIdleFlag, 0);
    }
    return AIModel_C_TrackDone;
}

// Does one step of the cycle per call and returns. The state is held by reference into the
// instance, so MessageTrack can redirect the movement between two passes. The track clears itself
// when the object is disabled or has finished closing.
int EventObject_MotionTrack() {
    OBJ_tdst_GameObject *object = EventObjectMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsEventObject::Fits(self)) return AIModel_C_TrackDone;
    g_eventObjectRefs.Refresh();
    if (SlotsEventObject::mi_Disabled(self)) {
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    int32_t &state = SlotsEventObject::mi_MoverState(self);
    // A press during an opening stays pending until the object is open and is dropped there,
    // without lengthening the open time.
    if (SlotsEventObject::mi_Retrigger(self) && state != kOpeningStart && state != kOpening) {
        if (state != kOpen) {
            // Back-dates the phase so that the opening continues from the present pose. With 0.25
            // covered and an opening time of 2 seconds the start lies 0.5 seconds in the past, and
            // Phase gives 0.25 at once.
            SlotsEventObject::mf_PhaseStart(self) = EventObjectNow() - Covered() * SlotsEventObject::mf_OpeningTime(self);
            state = kOpening;
        }
        SlotsEventObject::mi_Retrigger(self) = 0;
    }
    switch (state) {
    case kClosed:
        SlotsEventObject::h_StartSound(self) = EventObjectPlay(SlotsEventObject::mi_StartSound(self), SlotsEventObject::mi_StartSoundGroup(self));
        Collision(SlotsEventObject::mi_CollisionOpening(self));
        state = kOpeningStart;
        break;
    case kOpeningStart:
        SlotsEventObject::mf_PhaseStart(self) = EventObjectNow();
        EventObject_fn_MarkGrid(object);
        SlotsEventObject::h_OpeningMoveSound(self) = EventObjectPlay(SlotsEventObject::mi_MoveSound(self), SlotsEventObject::mi_MoveSoundGroup(self));
        state = kOpening;
        break;
    case kOpening:
        // The blend comes before the time test so that the last pass still sets the final pose. A
        // 2 second opening begun at 10 and next run at 12.1 gives 1.05, clamped to 1, which is
        // exactly the open pose.
        EventObjectBlend(SlotsEventObject::mv_ClosedPose(self), SlotsEventObject::mv_OpenPose(self), Phase(SlotsEventObject::mf_OpeningTime(self)));
        if (!AI_EvalFunc_TIMEElapsed_C(SlotsEventObject::mf_PhaseStart(self), SlotsEventObject::mf_OpeningTime(self))) break;
        // From here mf_PhaseStart counts the open time instead of the opening.
        SlotsEventObject::mf_PhaseStart(self) = EventObjectNow();
        SlotsEventObject::h_OpenedSound(self) = EventObjectPlay(SlotsEventObject::mi_OpenedSound(self), SlotsEventObject::mi_OpenedSoundGroup(self));
        IO_BroadcastEvent(object, SlotsEventObject::mi_EventNumber(self));
        Collision(SlotsEventObject::mi_CollisionOpen(self));
        state = kOpen;
        break;
    case kOpen:
        // While a switch holds the object, the phase start moves along with the clock, so the full
        // open time begins at the release and not at the opening.
        if (SlotsEventObject::mi_HoldWhilePressed(self) && !SlotsEventObject::mi_Released(self) && !SlotsEventObject::mi_OpenedByModel(self)) {
            SlotsEventObject::mf_PhaseStart(self) = EventObjectNow();
            break;
        }
        if (!AI_EvalFunc_TIMEElapsed_C(SlotsEventObject::mf_PhaseStart(self), SlotsEventObject::mf_OpenTime(self))) break;
        // These objects do not close by themselves. The first switch that resolves is told once,
        // with mi_Answered preventing a repeat on later passes, and the state stays open until a
        // message such as kReset or kAllAnswered changes it.
        if (SlotsEventObject::mi_WaitForSwitch(self) || SlotsEventObject::mi_OpenedByModel(self)) {
            if (!SlotsEventObject::mi_Answered(self)) SendToSwitches(kAnswer, true);
            SlotsEventObject::mi_Answered(self) = 1;
            break;
        }
        state = kClosing;
        break;
    case kClosing:
        // Cleared so that the next opening can send its answer again.
        SlotsEventObject::mi_Answered(self) = 0;
        SlotsEventObject::mf_PhaseStart(self) = EventObjectNow();
        EventObject_fn_ClearGrid(object);
        Collision(SlotsEventObject::mi_CollisionClosing(self));
        SlotsEventObject::h_ClosingMoveSound(self) = EventObjectPlay(SlotsEventObject::mi_MoveSound(self), SlotsEventObject::mi_MoveSoundGroup(self));
        SlotsEventObject::h_CloseSound(self) = EventObjectPlay(SlotsEventObject::mi_CloseSound(self), SlotsEventObject::mi_CloseSoundGroup(self));
        state = kClosingMove;
        break;
    case kClosingMove: {
        // The same blend with the poses swapped: 0 is open and 1 is closed.
        EventObjectBlend(SlotsEventObject::mv_OpenPose(self), SlotsEventObject::mv_ClosedPose(self), Phase(SlotsEventObject::mf_CloseTime(self)));
        if (!AI_EvalFunc_TIMEElapsed_C(SlotsEventObject::mf_PhaseStart(self), SlotsEventObject::mf_CloseTime(self))) break;
        SlotsEventObject::h_ClosedSound(self) = EventObjectPlay(SlotsEventObject::mi_ClosedSound(self), SlotsEventObject::mi_ClosedSoundGroup(self));
        if (SlotsEventObject::mi_ClosedDust(self))
            if (OBJ_tdst_GameObject *dust = g_eventObjectRefs.Object(kDust)) {
                MATH_tdst_Vector at{}, sight{};
                AI_EvalFunc_OBJPosGet_C(object, &at);
                AI_EvalFunc_OBJSightGet_C(object, &sight);
                // The dust appears 0.1 in front of the object along its sight: at (2, 0, 1) facing
                // (1, 0, 0) that is (2.1, 0, 1).
                const MATH_tdst_Vector puff{at.x + 0.1f * sight.x, at.y + 0.1f * sight.y, at.z + 0.1f * sight.z};
                const MATH_tdst_Vector a{1.0f, 0.0f, 0.0f}, b{0.0f, 0.0f, 1.0f}, c{0.0f, 1.0f, 0.0f};
                AI_EvalFunc_GFXParticleAddInstance_C(dust, &puff, &a, &b, &c, nullptr);
            }
        state = kClosedAnswer;
        break;
    }
    case kClosedAnswer:
        // Unlike the answer at the end of the open time, this goes to both switches, so each can
        // be used again.
        SendToSwitches(kReset, false);
        Collision(SlotsEventObject::mi_CollisionClosed(self));
        // Requests left from this cycle would otherwise act on the next one; a leftover
        // mi_Released, for instance, would cancel the hold.
        SlotsEventObject::mi_Released(self) = SlotsEventObject::mi_Retrigger(self) = SlotsEventObject::mi_Answered(self) = 0;
        state = kClosed;
        AI_EvalFunc_OBJFlagsSetMask_C(object, kIdleFlag, 0);
        // With the motion track gone, the next Press starts it afresh at kClosed, including the
        // start sound.
        AI_EvalFunc_AITrackCurClear_C();
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

// Empties the queue in one call and mostly changes state for MotionTrack to act on; presses,
// drives and saves are carried out here at once.
int EventObject_MessageTrack() {
    OBJ_tdst_GameObject *object = EventObjectMe();
    AI_tdst_Instance *self = Self();
    if (!SlotsEventObject::Fits(self)) return AIModel_C_TrackDone;
    g_eventObjectRefs.Refresh();
    int32_t &state = SlotsEventObject::mi_MoverState(self);
    const bool hold = SlotsEventObject::mi_HoldWhilePressed(self) != 0;
    while (AI_EvalFunc_MSGCount_C(object) > 0) {
        // Copied, so the handlers below do not depend on the queue entry staying in place while
        // they work.
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(object);
        if (message.i_Id == kEvent) {
            switch (message.i_Int1) {
            case kPressed: Press(message.st_Sender.ul_Word); break;
            case kReset:
            case kAllAnswered:
                // Closes an open object only; in the other states the request has no effect and is
                // not kept.
                if (state == kOpen) state = kClosing;
                break;
            case kReleased: SlotsEventObject::mi_Released(self) = 1; break;
            case kCloseNow: state = kClosedAnswer; break;
            default: break;
            }
        } else if (message.i_Id == kEventObjectSave && message.i_Int1 == 1) {
            EventObject_fn_SaveFlags(object);
        } else if (message.i_Id == kStart) {
            // kClosing has not moved the object yet, so a start simply returns it to open. Adding
            // the open time grants one more period: opened at 10 with an open time of 3, the phase
            // start becomes 13 and the time runs out at 16.
            if (state == kClosing) {
                // Clearing the release lets the hold rule keep the object open again until a new
                // release arrives.
                if (hold) SlotsEventObject::mi_Released(self) = 0;
                SlotsEventObject::mf_PhaseStart(self) += SlotsEventObject::mf_OpenTime(self);
                Silence(SlotsEventObject::h_OpenedSound(self));
                Silence(SlotsEventObject::h_CloseSound(self));
                state = kOpen;
            } else if (state == kClosingMove) {
                // A sliding object reverses from where it is: the covered part of the opening time
                // is counted as already spent, as for a press while closing.
                if (Turns())
                    AIModel_Trace("EventObject : a turning object does not reverse");
                else
                    SlotsEventObject::mf_PhaseStart(self) = EventObjectNow() - Covered() * SlotsEventObject::mf_OpeningTime(self);
                if (hold) SlotsEventObject::mi_Released(self) = 0;
                state = kOpening;
            }
        } else if (message.i_Id == kStop) {
            // A stop on a closed object disables it: the motion track, when a later press starts
            // it, clears itself before doing anything.
            if (state == kClosed) {
                SlotsEventObject::mi_Disabled(self) = 1;
            } else if (state == kOpeningStart) {
                // Nothing has moved in this state, so the object goes straight to the closing
                // answer without a closing movement.
                SlotsEventObject::mf_PhaseStart(self) = EventObjectNow();
                Silence(SlotsEventObject::h_OpeningMoveSound(self));
                Silence(SlotsEventObject::h_OpenedSound(self));
                if (hold) SlotsEventObject::mi_Released(self) = 1;
                state = kClosedAnswer;
            } else if (state == kOpening) {
                // For a sliding object the part still to open counts as closing already done. With
                // 0.25 covered and a close time of 4 seconds the start is set 3 seconds back, so
                // the blend from open to closed begins at 0.75, the present pose.
                if (Turns())
                    AIModel_Trace("EventObject : a turning object does not reverse");
                else
                    SlotsEventObject::mf_PhaseStart(self) = EventObjectNow() - (1.0f - Covered()) * SlotsEventObject::mf_CloseTime(self);
                if (hold) SlotsEventObject::mi_Released(self) = 1;
                state = kClosingMove;
            } else {
                // While open, this ends the hold, and the object closes after its open time unless
                // it has to wait for its switch.
                SlotsEventObject::mi_Released(self) = 1;
            }
        } else if (message.i_Id == kDrive && message.i_Int1 == kDriveFraction) {
            Drive(message.f_Float1);
        }
    }
    return AIModel_C_TrackDone;
}

// Matches sound and collision to the state without moving the object or starting a sound. A state
// outside the seven changes nothing.
int EventObject_ResyncTrack() {
    AI_tdst_Instance *self = Self();
    if (!SlotsEventObject::Fits(self)) return AIModel_C_TrackDone;
    // Per state: the handles kept playing (bits in the handle order) and the collision variable.
    switch (SlotsEventObject::mi_MoverState(self)) {
    case kClosed: SilenceAllBut(0), Collision(SlotsEventObject::mi_CollisionClosed(self)); break;
    case kOpeningStart: SilenceAllBut(1u << 0), Collision(SlotsEventObject::mi_CollisionOpening(self)); break;
    case kOpening: SilenceAllBut(1u << 0 | 1u << 1), Collision(SlotsEventObject::mi_CollisionOpening(self)); break;
    case kOpen: SilenceAllBut(0), Collision(SlotsEventObject::mi_CollisionOpen(self)); break;
    case kClosing: SilenceAllBut(1u << 0 | 1u << 3 | 1u << 4), Collision(SlotsEventObject::mi_CollisionClosing(self)); break;
    case kClosingMove: SilenceAllBut(1u << 0 | 1u << 1 | 1u << 3 | 1u << 4), Collision(SlotsEventObject::mi_CollisionClosing(self)); break;
    case kClosedAnswer: SilenceAllBut(1u << 5), Collision(SlotsEventObject::mi_CollisionClosed(self)); break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

// Undoes the registration made by StartUpTrack, using the same object reference as the key, after
// the flags have been saved.
int EventObject_DeactivationTrack() {
    if (!SlotsEventObject::Fits(Self())) return AIModel_C_TrackDone;
    g_eventObjectRefs.Refresh();
    EventObject_fn_SaveFlags(EventObjectMe());
    if (IO_ListsEnabled()) IOListManager::fn_ClearKeyedValue(g_eventObjectRefs.Object(kRegistry), AIModel_Ref(EventObjectMe()));
    return AIModel_C_TrackDone;
}

// Saves the flags and leaves the registry alone, so the object carries on as before.
int EventObject_SaveRow() {
    if (SlotsEventObject::Fits(Self())) EventObject_fn_SaveFlags(EventObjectMe());
    return AIModel_C_TrackDone;
}

namespace {

// The message, motion, start-up and resynchronisation keys also appear in g_eventObjectRefs,
// through which the tracks find one another; a key changed in one place only would break that
// hand-over.
const AI_tdst_CompiledRow kEventObjectRows[] = {
    {EventObject_C_MessageKey, EventObject_MessageTrack},   {EventObject_C_MotionKey, EventObject_MotionTrack},
    {EventObject_C_GeometryKey, EventObject_GeometryTrack}, {EventObject_C_StartUpKey, EventObject_StartUpTrack},
    {EventObject_C_ResyncKey, EventObject_ResyncTrack},     {EventObject_C_DeactivationKey, EventObject_DeactivationTrack},
    {EventObject_C_SaveRowKey, EventObject_SaveRow},
};
// The row count is taken from the array, so a new row needs no other change. The list is
// registered by address and therefore has static storage.
AI_tdst_CompiledList g_eventObjectList{kEventObjectRows, int32_t(std::size(kEventObjectRows)), nullptr, SlotsEventObject::Info().ul_Words};

} // namespace

void EventObject_RegisterTracks() { AI_RegisterCompiledList(&g_eventObjectList); }
