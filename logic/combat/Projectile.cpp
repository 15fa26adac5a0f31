// The projectile's flight: its messages choose a straight flight (gravity
// only after a range), a ballistic jump or a curve through a raised control
// point; the launch readies the dynamics, the target and the emitters; each
// flight frame moves a curved shot along its curve, counts the distance,
// hurts the first object met, and ends the flight at its range or on a
// contact with anything but the shooter.
#include "logic/combat/Projectile.h"

#include <cmath>
#include <iterator>

#include "ProjectileLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIsound.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

using namespace VectorOps;

namespace projectile {

using S = SlotsProjectile;

// Carries a shot from the message that launches it to its end, as a chain of tracks that share the
// instance's slots. Init puts the message track on track 0, where it goes on reading while track 2
// changes. A launching message fills the slots and puts the launch track on track 2; that track
// reads them once, prepares the object and hands over to the flight track. The flight gives way to
// a break track when it ends, or to the stopped track on a stop command. Slots therefore have to
// be written before the launch runs.
constexpr int32_t kStraight = 0, kBallistic = 1, kCurved = 2;
// kCommand and kStop are both 7 but are compared with different fields: the first with the
// message's id, the second with its first integer.
constexpr int32_t kEvent = 2, kStart = 110, kCommand = 7, kHurt = 1, kStraightEvent = 500, kBallisticEvent = 501,
                  kCurvedEvent = 502, kRemoveNow = 5, kStop = 7;
// kNoSpread and kMeetEnds are separate bits of the options word, so a value of 3 switches on both.
constexpr int32_t kRemovalKind = 6, kNoSpread = 1, kMeetEnds = 2, kModifierType = 9, kShooterTag1 = 4, kShooterTag2 = 8;
constexpr int32_t kDynamicsFlags = 0x20004, kZoneFlags = 0xC60, kGeneratorStopped = 0x40000, kMostMet = 16;
// kControlAt is a fraction of the way to the target, while kBallisticApex is a divisor of the
// distance.
constexpr float kShortestCurve = 10.0f, kStoppedFor = 15.0f, kControlAt = 0.65f, kBallisticApex = 20.0f;
constexpr uint32_t kSoldierModel = 0x320007af;
constexpr MATH_tdst_Vector kX{1.0f, 0.0f, 0.0f}, kY{0.0f, 1.0f, 0.0f}, kZ{0.0f, 0.0f, 1.0f};

// The order has to match the entries of g_projectileRefs below, since these values index it; kKeys
// stays last because it gives the count.
enum { kKeyMessages, kKeyRemoval, kKeyLaunch, kKeyFlight, kKeyStopped, kKeyBreak, kKeyBreakShake, kKeySoldier,
       kKeyCompanion, kKeys };
RefCache<kKeys> g_projectileRefs({{{'\'', Projectile_C_MessageKey},
                                   {'\'', Projectile_C_RemovalKey},
                                   {'\'', Projectile_C_LaunchKey},
                                   {'\'', Projectile_C_FlightKey},
                                   {'\'', Projectile_C_StoppedKey},
                                   {'\'', BreakableProp_C_BreakKey},
                                   {'\'', BreakableProp_C_BreakShakeKey},
                                   {'*', kSoldierModel},
                                   {'*', Talise_C_ModelKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
float Now() { return AI_EvalFunc_TIMEGet_C(); }

// A direction given in the object's axes, in the world's.
MATH_tdst_Vector ToWorld(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &local) {
    MATH_tdst_Vector out{};
    AI_EvalFunc_MATHVecTransform_C(object, &local, &out);
    return out;
}

// A null object or an unresolved model gives false before the engine call is reached, so a sender
// that no longer exists simply does not match.
bool RunsModel(OBJ_tdst_GameObject *object, int key) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_projectileRefs.Value(key));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model);
}

// The call's last argument is the reverse of the flag: 0 for on, 1 for off. The stop message
// passes 1 too.
void SwitchModifiers(OBJ_tdst_GameObject *me, bool on) {
    AI_EvalFunc_MDFEnable_C(me, kModifierType, 0, on ? 0 : 1);
}

// The stop track the flight ends on: collision elements off, then the track chosen by slot 46.
void EndFlight(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, bool bySlot) {
    AI_EvalFunc_COLCobFlagsSetMask_C(me, 0, -1);
    // Only a contact passes bySlot as true, and then a zero slot picks the plain break. A met
    // object or a spent range passes false and takes the shaking break whatever the slot holds.
    const int key = bySlot && !S::mi_StopTrack(self) ? kKeyBreak : kKeyBreakShake;
    AI_EvalFunc_AITrackChange_C(2, g_projectileRefs.Function(key));
}

void Launch() { AI_EvalFunc_AITrackChange_C(2, g_projectileRefs.Function(kKeyLaunch)); }

// Copies the event's values into the slots that the launch and flight tracks read. The same
// message fields mean different things for each event, so a sender has to fill them for the event
// it names. An unknown event returns early and launches nothing.
void TakeEvent(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, const AI_tdst_Message &m) {
    const MATH_tdst_Vector first{m.af_Vector1[0], m.af_Vector1[1], m.af_Vector1[2]};
    const MATH_tdst_Vector second{m.af_Vector2[0], m.af_Vector2[1], m.af_Vector2[2]};
    switch (m.i_Int1) {
    case kStraightEvent:
        // The first vector is not a direction here: x is the speed, y the gravity and z the
        // distance flown before that gravity applies.
        S::mf_GravityDistance(self) = first.z;
        S::mi_Flight(self) = kStraight;
        S::mf_Speed(self) = first.x;
        S::mf_Gravity(self) = first.y;
        S::mo_Shooter(self) = m.st_Sender.ul_Word;
        S::mi_DestroyWhenStopped(self) = 1;
        break;
    case kBallisticEvent:
        S::mf_Gravity(self) = m.f_Float1;
        // A height of -1 is a request to derive it from the distance, which AimAtTarget does at
        // launch.
        S::mf_ApexHeight(self) = m.f_Float2;
        S::mi_Flight(self) = kBallistic;
        S::mv_TargetPoint(self) = second;
        S::mo_Shooter(self) = m.st_Sender.ul_Word;
        S::mi_DestroyWhenStopped(self) = 1;
        break;
    case kCurvedEvent: {
        S::mf_ApexHeight(self) = m.f_Float2;
        S::mf_Gravity(self) = m.f_Float1;
        S::mi_Flight(self) = kCurved;
        S::mo_Shooter(self) = m.st_Sender.ul_Word;
        OBJ_tdst_GameObject *sender = AIModel_ResolveRef(m.st_Sender.ul_Word);
        // Any other sender leaves 0 here, and the stopped track then never destroys the
        // projectile.
        S::mi_DestroyWhenStopped(self) = RunsModel(sender, kKeySoldier) || RunsModel(sender, kKeyCompanion);
        S::mi_Options(self) = m.i_Int2;
        const MATH_tdst_Vector at = PositionOf(me);
        MATH_tdst_Vector offset = Sub(second, at);
        float distance = Length(offset);
        // A near target is pushed out along the same direction to 10 units, so the shot passes
        // through the aimed spot: an offset of (4, 0, 0) becomes (10, 0, 0). Zero distance is
        // handled apart because dividing by it would give no direction.
        if (distance < kShortestCurve) {
            // A target on the projectile has no direction: it aims along its forward axis (local -y).
            const MATH_tdst_Vector way = distance > 0.0f ? Scale(offset, 1.0f / distance) : ToWorld(me, {0.0f, -1.0f, 0.0f});
            offset = Scale(way, kShortestCurve);
            distance = kShortestCurve;
        }
        S::mv_TargetPoint(self) = Add(at, offset);
        S::mf_TargetDistance(self) = distance;
        // Zero asks for a default height that grows with the root of the distance: 25 units give
        // 0.2 x 5 = 1.
        if (S::mf_ApexHeight(self) == 0.0f) S::mf_ApexHeight(self) = 0.2f * std::sqrt(distance);
        // A zero component means not given, so the slot keeps the range or speed it already had.
        if (first.x != 0.0f) S::mf_MaxDistance(self) = first.x;
        if (first.y != 0.0f) S::mf_CurveSpeed(self) = first.y;
        break;
    }
    default:
        return;
    }
    Launch();
}

int Messages() {
    g_projectileRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        // Taken by value, so the handlers below work on their own copy rather than on the queue's
        // storage.
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(me);
        if (m.i_Id == kEvent) {
            TakeEvent(me, self, m);
        } else if (m.i_Id == kStart) {
            // The flight kind is left as the slot has it. Without a live target the launch still
            // goes ahead, and AimAtTarget then uses the target point already stored.
            S::mo_Target(self) = m.st_Second.ul_Word;
            if (!AIModel_ResolveRef(m.st_Second.ul_Word)) AIModel_Trace("Projectile : no target given");
            Launch();
        } else if (m.i_Id == kCommand && m.i_Int1 == kRemoveNow) {
            // The keyed entry is removed before its callback is run by hand, so that the entry
            // does not stay behind for a removal that has already been done.
            AI_tdst_Function *removal = g_projectileRefs.Function(kKeyRemoval);
            AI_EvalFunc_AIKeyedEntryRemove_C(me, me, kRemovalKind, removal);
            const int result = AI_EvalFunc_AIExecute_C(removal);
            // An unfinished removal ends this run at once, before further messages are read.
            if (result != AIModel_C_TrackDone) return result;
        } else if (m.i_Id == kCommand && m.i_Int1 == kStop) {
            Projectile_fn_ShowBody(me, 0);
            fn_SetObjectsActivation(me, 0);
            if (S::mi_HasModifiers(self)) AI_EvalFunc_MDFEnable_C(me, kModifierType, -1, 1);
            // The stopped track measures its waiting time from this moment, so it is stored before
            // the track changes.
            S::mf_StopTime(self) = Now();
            AI_EvalFunc_AITrackChange_C(2, g_projectileRefs.Function(kKeyStopped));
        }
    }
    return AIModel_C_TrackDone;
}

int Init() {
    g_projectileRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_EvalFunc_AITrackChange_C(0, g_projectileRefs.Function(kKeyMessages));
    // The kind and function given here are the pair the remove command uses to take the entry off
    // again.
    AI_EvalFunc_AIKeyedEntryAdd_C(me, me, kRemovalKind, g_projectileRefs.Function(kKeyRemoval));
    return AIModel_C_TrackDone;
}

int Removal() {
    AI_EvalFunc_OBJHierarchyDetach_C(Me());
    return AIModel_C_TrackDone;
}

// Gives each flight its starting motion. A straight shot gets a speed along its forward axis,
// local -y, and no gravity until Flight adds it; a ballistic one gets its gravity now, before
// AimAtTarget requests the jump; a curved one gets zero gravity because FollowCurve sets its
// position directly.
void ReadyDynamics(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    AI_EvalFunc_DYNFlagsSetMask_C(me, kDynamicsFlags, 0);
    MATH_tdst_Vector gravity{};
    if (S::mi_Flight(self) == kStraight) {
        const MATH_tdst_Vector speed = ToWorld(me, {0.0f, -S::mf_Speed(self), 0.0f});
        AI_EvalFunc_DYNSpeedSet_C(me, &speed);
    } else if (S::mi_Flight(self) == kBallistic) {
        gravity.z = -S::mf_Gravity(self);
    }
    AI_EvalFunc_DYNGravitySet_C(me, &gravity);
}

// Settles the final target point and what each flight derives from it. A live target object takes
// precedence over the point an event stored; otherwise that point is used.
void AimAtTarget(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, const MATH_tdst_Vector &start) {
    if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self)))
        S::mv_TargetPoint(self) = Add(PositionOf(target), S::mv_TargetOffset(self));
    // Each axis draws its own random amount between the two spread slots, so the point shifts
    // within a box. This comes before the jump and the curve are computed, so both head for the
    // shifted point.
    if (!(S::mi_Options(self) & kNoSpread)) {
        MATH_tdst_Vector &t = S::mv_TargetPoint(self);
        for (float *component : {&t.x, &t.y, &t.z})
            *component += AI_EvalFunc_MATHRandFloat_C(S::mf_SpreadMin(self), S::mf_SpreadMax(self));
    }
    const MATH_tdst_Vector target = S::mv_TargetPoint(self);
    if (S::mi_Flight(self) == kBallistic) {
        S::mf_TargetDistance(self) = Distance(start, Add(target, S::mv_TargetOffset(self)));
        // A twentieth of the distance: a target 40 units away gets a height of 2.
        if (S::mf_ApexHeight(self) == -1.0f) S::mf_ApexHeight(self) = Distance(start, target) / kBallisticApex;
        AI_EvalFunc_DYNJumpTo_C(me, &target, S::mf_ApexHeight(self));
    } else if (S::mi_Flight(self) == kCurved) {
        const MATH_tdst_Vector towards = Sub(target, start);
        AI_EvalFunc_MATHVecToLocal_C(me, &towards, &S::mv_LocalTarget(self));
        // Replaces the length stored by the event with the local y part. Forward is local -y, so a
        // target ahead gives a negative number, and FollowCurve takes its magnitude.
        S::mf_TargetDistance(self) = S::mv_LocalTarget(self).y;
        // The control point pulls the curve without lying on it. From (0, 0, 0) to (20, 0, 0) with
        // height 4 it is (13, 0, 4), and the shot itself climbs to 2, half the height, at t = 0.5.
        S::mv_ControlPoint(self) = Add(AddScaled(start, towards, kControlAt), {0.0f, 0.0f, S::mf_ApexHeight(self)});
        S::mf_LaunchTime(self) = Now();
    }
}

// Adds the projectile to the source's particles and makes its own generators unique. LaunchNow
// calls this before fn_SetObjectsActivation changes those generators' flags.
void ReadyEmitters(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    if (OBJ_tdst_GameObject *source = AIModel_ResolveRef(S::mo_EmitterSource(self))) {
        const MATH_tdst_Vector origin{};
        AI_EvalFunc_GFXParticleAddInstance_C(source, &origin, &kX, &kY, &kZ, me);
    }
    for (int32_t entry : {S::mi_EmitterEntryA(self), S::mi_EmitterEntryB(self)})
        if (entry > 0)
            if (OBJ_tdst_GameObject *channel = AI_EvalFunc_FindEntry_C(me, entry))
                AI_EvalFunc_GFXParticleMakeUnique_C(channel);
}

// Runs once per launch, since its last step puts the flight on track 2 in its place. The target is
// settled before the collision elements go on and the body is shown. If the instance does not fit
// the slots, it returns without starting a flight.
int LaunchNow() {
    g_projectileRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    ReadyDynamics(me, self);
    AI_EvalFunc_OBJHierarchyDetach_C(me);
    AI_EvalFunc_DYNForcesVec2XSet_C(me, 0.0f);
    AI_EvalFunc_COLZoneFlagsSetMask_C(me, kZoneFlags, 0);
    if (S::mi_HasModifiers(self)) SwitchModifiers(me, true);
    const MATH_tdst_Vector start = PositionOf(me);
    // Both points begin at the launch position, so the first frame of flight measures its distance
    // from here and not from an older position.
    S::mv_Start(self) = S::mv_PreviousPosition(self) = start;
    AimAtTarget(me, self, start);
    ReadyEmitters(me, self);
    AI_EvalFunc_COLCobFlagsSetMask_C(me, -1, 0);
    Projectile_fn_ShowBody(me, 1);
    fn_SetObjectsActivation(me, 1);
    if (S::mi_LaunchSound(self)) AI_EvalFunc_SNDCall_C(me, S::mi_SoundGroup(self), uint32_t(S::mi_LaunchSound(self)));
    AI_EvalFunc_AITrackChange_C(2, g_projectileRefs.Function(kKeyFlight));
    return AIModel_C_TrackDone;
}

// A curved shot follows its curve until t reaches 1, then flies straight on in its own axes.
void FollowCurve(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    const float along = std::fabs(S::mf_TargetDistance(self));
    // t is the elapsed time times the speed, over the forward distance: at speed 10 over 20 units
    // it is 0.5 after one second and 1 after two. With no forward distance it becomes infinite,
    // which avoids the division and goes directly to the straight part.
    const float t = along > 0.0f ? (Now() - S::mf_LaunchTime(self)) * S::mf_CurveSpeed(self) / along : INFINITY;
    if (t < 1.0f) {
        MATH_tdst_Vector point{};
        Projectile_fn_BezierPoint(me, &point, &S::mv_Start(self), &S::mv_ControlPoint(self), &S::mv_TargetPoint(self), t);
        AI_EvalFunc_OBJPosSet_C(me, &point);
        const MATH_tdst_Vector motion = Sub(point, S::mv_PreviousPosition(self));
        // Without movement, as when t is still 0, there is no direction to face, so the rotation
        // is kept.
        if (!IsZero(motion)) {
            const MATH_tdst_Vector sight = Unit(motion), up{0.0f, -1.0f, 0.0f};
            AI_EvalFunc_OBJRotationSet_C(me, &sight, &up);
        }
        return;
    }
    // Past the target the shot keeps the heading of its last rotation and moves along local -y by
    // speed times frame time, until the range or a hit ends the flight.
    MATH_tdst_Vector step{0.0f, -AI_EvalFunc_TIMEGetDt_C() * S::mf_CurveSpeed(self), 0.0f};
    AI_EvalFunc_OBJTranslateLocal_C(me, &step);
}

// The first object met that is not the shooter and not tagged 4 or 8 on zone 2 is hurt; with option bit 1
// anything met ends the flight and nobody is hurt. True when the flight ends.
bool MeetObjects(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    AIModel_LocalArray met(kMostMet);
    // Without storage for the list the frame counts as having met nothing, and the flight goes on.
    if (!met.Elements()) return false;
    const int32_t count = AI_EvalFunc_COLBVOverlapList_C(me, met.Elements(), kMostMet, 3, 2, 3, 0, 1);
    if (count <= 0) return false;
    // This comes before the filtering below, so with the option set anything in the list ends the
    // flight, even the shooter.
    if (S::mi_Options(self) & kMeetEnds) return true;
    OBJ_tdst_GameObject *shooter = AIModel_ResolveRef(S::mo_Shooter(self));
    for (int32_t i = 0; i < count; ++i) {
        OBJ_tdst_GameObject *other = AIModel_ResolveRef(met.Elements()[i]);
        if (!other || other == me || other == shooter) continue;
        const int32_t tag = AI_EvalFunc_COLZoneTagGet_C(other, 2);
        if (tag == kShooterTag1 || tag == kShooterTag2) continue;
        AI_tdst_Message hurt{};
        hurt.st_Sender = Ref32::Of(me);
        hurt.i_Id = kHurt;
        hurt.i_Int1 = Projectile_C_HurtWord;
        hurt.f_Float1 = S::mf_Damage(self);
        const MATH_tdst_Vector at = PositionOf(other);
        hurt.af_Vector1[0] = at.x, hurt.af_Vector1[1] = at.y, hurt.af_Vector1[2] = at.z;
        AI_EvalFunc_MSGSend_C(other, &hurt);
        // Returning here limits the damage to one object per flight, because the caller then ends
        // the flight.
        return true;
    }
    return false;
}

// A contact with anything but the shooter, at a known point, stops the flight on the track slot 46 chooses.
bool Contact(OBJ_tdst_GameObject *me, AI_tdst_Instance *self) {
    // Reports under 64 are looked for first and 128 is the fallback; the value that matched is
    // kept, so the object and the point below are read from the same report.
    int32_t filter = 64;
    if (!AI_EvalFunc_COLReportExists_C(me, filter)) {
        filter = 128;
        if (!AI_EvalFunc_COLReportExists_C(me, filter)) return false;
    }
    OBJ_tdst_GameObject *other = AI_EvalFunc_COLReportOtherGet_C(me, filter);
    if (other && other == AIModel_ResolveRef(S::mo_Shooter(self))) return false;
    MATH_tdst_Vector at{};
    AI_EvalFunc_COLReportContactGet_C(me, filter, &at);
    // Done before the point is checked, so the record is copied even when the point turns out to
    // be zero and the flight continues.
    if (other) AI_EvalFunc_OBJLinkedRecordCopy_C(me, other);
    if (IsZero(at)) return false;
    EndFlight(me, self, true);
    return true;
}

// One frame of flight, in an order that matters: the curve moves the shot first so that the tests
// see its new position, then come met objects, the range and contacts. The first that applies ends
// the flight and skips the rest.
int Flight() {
    g_projectileRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    const int32_t kind = S::mi_Flight(self);
    if (kind == kCurved) FollowCurve(me, self);
    const MATH_tdst_Vector at = PositionOf(me);
    // Adds up the steps between frames, so a curved shot is charged for the length of its path and
    // not for its straight distance from the start.
    S::mf_Travelled(self) += Distance(at, S::mv_PreviousPosition(self));
    if (MeetObjects(me, self)) {
        EndFlight(me, self, false);
        return AIModel_C_TrackDone;
    }
    if (kind == kStraight && S::mf_Travelled(self) > S::mf_GravityDistance(self)) {
        const MATH_tdst_Vector gravity{0.0f, 0.0f, -S::mf_Gravity(self)};
        AI_EvalFunc_DYNGravitySet_C(me, &gravity);
    }
    // Reaching the range exactly ends the flight too, so a range of 0 ends it on the first frame.
    if (S::mf_Travelled(self) >= S::mf_MaxDistance(self)) {
        EndFlight(me, self, false);
        return AIModel_C_TrackDone;
    }
    if (Contact(me, self)) return AIModel_C_TrackDone;
    MATH_tdst_Vector speed{};
    AI_EvalFunc_DYNSpeedGet_C(me, &speed);
    // The shot turns to face its speed only while level or falling; while it rises it keeps its
    // rotation. Curved shots are left out because FollowCurve has already turned them.
    if (kind != kCurved && S::mv_PreviousPosition(self).z >= at.z && !IsZero(speed)) {
        const MATH_tdst_Vector sight = Unit(speed);
        AI_EvalFunc_OBJRotationSet_C(me, &sight, &kZ);
    }
    // Stored last because the curve's heading, the distance and the falling test above all need
    // the previous frame's position.
    S::mv_PreviousPosition(self) = at;
    return AIModel_C_TrackDone;
}

int Stopped() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // Straight and ballistic launches set the word to 1; a curved one does so only for two kinds
    // of sender. Otherwise the projectile stays, stopped.
    if (S::mi_DestroyWhenStopped(self) == 1 && AI_EvalFunc_TIMEElapsed_C(S::mf_StopTime(self), kStoppedFor))
        return OBJ_Destroy_C(Me());
    return AIModel_C_TrackDone;
}

int Body() {
    g_projectileRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    // The state is worked out from the function now on track 2, so body, emitters and collision
    // elements are brought back in line with the flight whatever they were before.
    const bool flying = AI_EvalFunc_AITrackGet_C(2) == g_projectileRefs.Function(kKeyFlight);
    Projectile_fn_ShowBody(me, flying);
    fn_SetObjectsActivation(me, flying);
    AI_EvalFunc_COLCobFlagsSetMask_C(me, flying ? -1 : 0, flying ? 0 : -1);
    return AIModel_C_TrackDone;
}

} // namespace projectile

void Projectile_fn_ShowBody(OBJ_tdst_GameObject *projectile, int32_t flag) {
    SlotsProjectile::Procedure scope(projectile);
    AI_tdst_Instance *self = Self();
    bool any = false;
    for (int32_t entry : {SlotsProjectile::mi_BodyEntryA(self), SlotsProjectile::mi_BodyEntryB(self)}) {
        if (!entry) continue;
        // Set for any non-zero number, even one whose entry is not found; the projectile itself is
        // switched only when both numbers are zero.
        any = true;
        if (OBJ_tdst_GameObject *channel = AI_EvalFunc_FindEntry_C(projectile, entry))
            AI_EvalFunc_OBJHiddenSet_C(channel, flag ? 0 : 1);
    }
    if (!any) AI_EvalFunc_OBJHiddenSet_C(projectile, flag ? 0 : 1);
}

void fn_SetObjectsActivation(OBJ_tdst_GameObject *projectile, int32_t flag) {
    SlotsProjectile::Procedure scope(projectile);
    AI_tdst_Instance *self = Self();
    // Only positive numbers are looked up here, while Projectile_fn_ShowBody also tries negative
    // ones.
    for (int32_t entry : {SlotsProjectile::mi_EmitterEntryA(self), SlotsProjectile::mi_EmitterEntryB(self)})
        if (entry > 0)
            if (OBJ_tdst_GameObject *channel = AI_EvalFunc_FindEntry_C(projectile, entry))
                AI_EvalFunc_GFXParticleFlagsSetMask_C(channel, flag ? 0 : projectile::kGeneratorStopped,
                                                      flag ? projectile::kGeneratorStopped : 0);
}

void Projectile_fn_BezierPoint(OBJ_tdst_GameObject *, MATH_tdst_Vector *out, const MATH_tdst_Vector *p0,
                               const MATH_tdst_Vector *p1, const MATH_tdst_Vector *p2, float t) {
    // At t = 0 the sum is p0 and at t = 1 it reduces to p2, so the curve touches both ends but is
    // only drawn towards p1. With x values 0, 13 and 20, t = 0.5 gives 13 - 1.5 = 11.5.
    const MATH_tdst_Vector bend = Add(Sub(*p0, Scale(*p1, 2.0f)), *p2);
    *out = Add(AddScaled(*p0, Sub(*p1, *p0), 2.0f * t), Scale(bend, t * t));
}

int Projectile_InitTrack() { return projectile::Init(); }
int Projectile_RemovalTrack() { return projectile::Removal(); }
int Projectile_LaunchTrack() { return projectile::LaunchNow(); }
int Projectile_MessageTrack() { return projectile::Messages(); }
int Projectile_FlightTrack() { return projectile::Flight(); }
int Projectile_StoppedTrack() { return projectile::Stopped(); }
int Projectile_BodyTrack() { return projectile::Body(); }

namespace {

// The projectile and the breakable prop share this list, and with it the single word count taken
// from SlotsProjectile.
const AI_tdst_CompiledRow kProjectileRows[] = {
    {Projectile_C_InitKey, Projectile_InitTrack},         {Projectile_C_RemovalKey, Projectile_RemovalTrack},
    {Projectile_C_LaunchKey, Projectile_LaunchTrack},     {Projectile_C_MessageKey, Projectile_MessageTrack},
    {Projectile_C_FlightKey, Projectile_FlightTrack},     {Projectile_C_StoppedKey, Projectile_StoppedTrack},
    {Projectile_C_BodyKey, Projectile_BodyTrack},         {BreakableProp_C_InitKey, BreakableProp_Init},
    {BreakableProp_C_BreakKey, BreakableProp_Break},      {BreakableProp_C_BreakShakeKey, BreakableProp_BreakShake},
    {BreakableProp_C_RegisterKey, BreakableProp_Register}};
AI_tdst_CompiledList g_projectileList{kProjectileRows, int32_t(std::size(kProjectileRows)), nullptr,
                                      SlotsProjectile::Info().ul_Words};

} // namespace

void Projectile_RegisterTracks() { AI_RegisterCompiledList(&g_projectileList); }
