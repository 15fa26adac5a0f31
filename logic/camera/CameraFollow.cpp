/*
 * Computes, frame by frame, where a zone-bound camera should stand around its target, then glides
 * it there and aims it. Camera_FollowTrack collects the inputs in a Frame and passes it through
 * helpers that adjust WorkPos, Distance, DistanceShift, the stick values and the transition
 * requests. Forced turns are written into the stick value, so they must come before
 * HorizontalTurn, which applies it. WorkPos then becomes TargetPos with a height correction, and
 * the transition step and the aim finish the frame. The instance slots carry timers and pending
 * requests from one frame to the next.
 */
#include "logic/camera/CameraFollow.h"

#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "ai/builtins/AIworld_builtins.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraPlacement.h"
#include "logic/camera/CameraRequests.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using Z = SlotsCamZone;
using H = SlotsVantor;
using V = MATH_tdst_Vector;

// The order must match g_followRefs below, because the enumerators index it; kFollowKeys is the
// number of entries.
enum { kFollowManager, kFollowHero, kFollowGlobalState, kFollowDispatcher, kFollowBehaviourTrack, kFollowKeys };
RefCache<kFollowKeys> g_followRefs({{{'(', CAM_Manager_C_ObjectKey},
                         {'(', AIModel_C_Key_Hero},
                         {'(', AIModel_C_Key_GlobalState},
                         {'\'', Camera_C_ZoneDispatcherKey},
                         {'\'', Camera_C_BehaviourModeTrackKey}}});

// Distance is normally this base plus the height shift, so a shift of -2 means a distance of 6.
// Several helpers use the sum in reverse to get the shift from a measured distance.
constexpr float kBase = 8.0f;
// A screen coordinate at or above this value is treated as a point with no usable projection.
constexpr float kUnprojectable = 2147399936.0f;
// The same bit is tested in the camera's own Flags and in the surface flags cached for ray 16, the
// line-of-sight ray.
constexpr int32_t kCameraBlocks = 0x400;

V FollowAdd(const V &a, const V &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V FollowSub(const V &a, const V &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Flat(V v) {
    v.z = 0.0f;
    return v;
}
V Scaled(const V &v, float length) {
    V out;
    Vec3_SetLength(&out, &v, length);
    return out;
}
// v within lo..hi; lo wins when the range is empty.
float Clamp(float v, float lo, float hi) { return v > hi ? (hi < lo ? lo : hi) : (v < lo ? lo : v); }
bool Idle(float v) { return !CameraModel_Deflected(v); }

// The callers treat 0.1 as near the top of the view and 0.9 as near the bottom, so the value grows
// downward.
float ScreenY(const V &point) {
    V screen{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_VIEWPosToScreen_C(0, &point, &screen);
    return screen.y;
}

V LocalAxis(OBJ_tdst_GameObject *object, const V &axis) {
    V out = axis;
    AI_EvalFunc_MATHVecTransform_C(object, &axis, &out);
    return out;
}

// One frame's inputs and requests.
struct Frame {
    OBJ_tdst_GameObject *camera, *zoneObject, *heroObject;
    AI_tdst_Instance *self, *zone, *hero;
    // top lies 0.2 below max and is the upper limit for the stick and the default height; max
    // itself serves for the middle of the range. dt is the frame time from fnf_GetTimeScale.
    float min, max, top, dt;
    // t is the point the camera circles: the actor's reference position plus the look-at offset o.
    V t, o;
    // a, b and c are the zone's switches: use its direction, keep its direction, and take the
    // height only. The hero values stay 0 when there is no hero, so tests for particular states
    // simply fail.
    int32_t a, b, c, heroMode, heroState, heroAction;
    bool invert;
    // sx and sy start as the camera stick but are overwritten by helpers. A helper that tests for
    // an idle stick therefore also sees turns forced earlier in the frame.
    float sx = 0.0f, sy = 0.0f, mx = 0.0f, my = 0.0f;
    bool contact, contact40, contact100000;
    // transition asks for a new glide at the end of the frame, and fromRest makes that glide start
    // with a blend time of 0. heightForced keeps PendingPlacement from replacing a height already
    // chosen with the middle of the range.
    bool transition = false, fromRest = false, heightForced = false, cameraStickMoved = false;
    bool verticalMoved = false;

    bool Hanging45() const { return heroMode == 4 || heroMode == 5; }
    bool CameraStickIdle() const { return Idle(sx) && Idle(sy); }
    bool MoveStickIdle() const { return Idle(mx) && Idle(my); }
    // A turn the track forces: the final step mirrors the stick under the invert option, so it is mirrored here too.
    float Forced(float v) const { return invert ? -v : v; }
    // vector is an offset from origin, not an end point. entry selects the cache entry, so a
    // result that is read back later, as with entry 16, needs an entry of its own.
    int32_t Ray(const V &origin, const V &vector, int32_t entry, int32_t flags) const {
        int32_t hit = 0;
        Camera_fn_RayTestCached(camera, &hit, entry, &origin, &vector, -1, 0, 0, flags);
        return hit;
    }
    V CameraAt() const { return CameraModel_Position(camera); }
    V ZoneDirection(float h) const { return CameraModel_ZoneDirection(zoneObject, h); }
    // With a range of -4 to 2, top is 1.8, so a zone value of 5 becomes 1.8 and one of -6 becomes
    // -4.
    float DefaultHeight() const { return Clamp(Z::mf_FixedDistance(zone), min, top); }
};

// Returns a reference into the instance, so assigning to the result changes the stored shift.
float &FollowShift(Frame &f) { return S::DistanceShift(f.self); }

void RescaleHorizontal(Frame &f) {
    V &work = S::WorkPos(f.self);
    const V h = Flat(FollowSub(work, f.t));
    // With WorkPos straight above the target there is no direction to scale, so the place is left
    // as it is.
    if (VectorOps::IsZero(h)) return;
    const V scaled = Scaled(h, S::Distance(f.self));
    work = {f.t.x + scaled.x, f.t.y + scaled.y, work.z};
}

// Keeps the camera's present horizontal direction at the distance of the height.
void KeepDirection(Frame &f) {
    // Differs from RescaleHorizontal in measuring the direction from the camera's actual position
    // and in resetting the height to that of the target.
    S::Distance(f.self) = kBase + FollowShift(f);
    V &work = S::WorkPos(f.self);
    const V d = Scaled(Flat(FollowSub(f.CameraAt(), f.t)), S::Distance(f.self));
    work = {f.t.x + d.x, f.t.y + d.y, f.t.z};
}

void ClearPlacePending(Frame &f) {
    if (S::PlacePending(f.self) == 1) S::PlacePending(f.self) = 0;
}

// Mode is stored before the behaviour track is set, and the blocked timer is cleared so that a
// later return to following starts its delay afresh. The follow track is not left here; the rest
// of the frame still runs.
void HandOver(Frame &f, int32_t mode) {
    S::Mode(f.self) = mode;
    S::ModeChanged(f.self) = 1;
    ClearPlacePending(f);
    CameraModel_SetTrack(2, g_followRefs.Function(kFollowBehaviourTrack));
    S::BlockedSince(f.self) = 0.0f;
}

void FirstFrameInZone(Frame &f) {
    fn_ResetCameraModel(f.camera);
    V p;
    // Without a zone direction, or with a zone that gives the height only, a free direction has to
    // be probed for. Otherwise the zone dictates the place directly.
    if (f.a == 0 || f.c != 0) {
        // The middle uses max, not top: the next frame's clamp lowers it.
        FollowShift(f) = f.a == 0 ? (f.min + f.max) / 2.0f : f.DefaultHeight();
        int32_t free = 0;
        for (int32_t slot = 0; slot < Camera_C_ProbeDirections && !free; ++slot)
            Camera_fn_ProbeDirection(f.camera, &free, slot, 0, 1);
        p = S::WorkPos(f.self);
    } else {
        FollowShift(f) = f.DefaultHeight();
        p = FollowAdd(f.t, f.ZoneDirection(FollowShift(f)));
        S::WorkPos(f.self) = p;
    }
    float z = 0.0f;
    fnf_ComputeZShift(f.camera, &z, p.z, 0);
    p.z += z;
    const V v = FollowSub(p, f.t);
    // The ray starts 0.1 out from the target along the line to the camera, not at the target point
    // itself.
    if (f.Ray(FollowAdd(f.t, Scaled(v, 0.1f)), v, 14, 0x42)) {
        V hit;
        AI_EvalFunc_COLRayHitPointGet_C(f.camera, &hit);
        // Measured from the target: a hit 5 away with a radius of 0.4 places the camera 4.6 out.
        p = FollowAdd(f.t, Scaled(v, Vec3_Distance(&f.t, &hit) - S::CollisionRadius(f.self)));
    }
    fn_SetPositionAndUpdate(f.camera, &p);
    S::Distance(f.self) = VectorOps::FlatDistance(p, f.t);
    // A look-at x of 0 marks the point as unset, so DecideReanchor takes the target afresh later
    // in this same frame.
    S::LookAtPoint(f.self) = {0.0f, 0.0f, 0.0f};
    S::TransitionPending(f.self) = 0;
    S::SteadyTime(f.self) = 0.0f;
    // Cleared here so that PendingPlacement, which runs directly afterwards, returns without
    // moving the camera again.
    S::PlacePending(f.self) = 0;
    S::ReplaceRequest(f.self) = 0;
}

// Carries out a placement requested earlier, with a glide rather than a jump. Depending on the
// zone switches, it keeps the camera's present direction or takes the zone's. In the
// zone-direction case the request can stay pending over several frames.
void PendingPlacement(Frame &f) {
    AI_tdst_Instance *self = f.self;
    if (f.heroMode == 7 && S::TargetRayDone(self)) S::PlacePending(self) = 0;
    if (S::PlacePending(self) != 1) return;
    S::TransitionPending(self) = 0;
    // An explicit request resets the model, forces a re-anchor and starts the glide from rest.
    // Clearing PlacePending here makes it act once.
    if (S::ReplaceRequest(self)) {
        fn_ResetCameraModel(f.camera);
        f.heightForced = true;
        S::Reanchor(self) = 1;
        S::TransitionPending(self) = 1;
        f.fromRest = true;
        S::PlacePending(self) = 0;
    }
    if (f.a == 0) {
        if (!f.heightForced) FollowShift(f) = (f.min + f.max) / 2.0f;
        KeepDirection(f);
        S::PlacePending(self) = 0;
    } else if (f.c != 0 && (S::ReplaceRequest(self) == 0 || f.b != 0)) {
        FollowShift(f) = f.DefaultHeight();
        S::TransitionPending(self) = 1;
        S::Reanchor(self) = 1;
        KeepDirection(f);
        S::PlacePending(self) = 0;
    } else {
        // This branch leaves PlacePending as it is, so the place is recomputed around a moving
        // target until the finish step finds the camera within 0.01 of it.
        FollowShift(f) = f.DefaultHeight();
        S::WorkPos(self) = FollowAdd(f.t, f.ZoneDirection(FollowShift(f)));
        S::Distance(self) = VectorOps::FlatDistance(S::WorkPos(self), f.t);
        S::TransitionPending(self) = 1;
        S::Reanchor(self) = 1;
    }
    S::LookAtPoint(self) = {0.0f, 0.0f, 0.0f};
    S::SteadyTime(self) = 0.0f;
}

// Decides whether the look-at height should catch up with the target this frame. The result is
// left in Reanchor and TransitionPending for ApplyReanchor, so the two must run in this order.
void DecideReanchor(Frame &f) {
    AI_tdst_Instance *self = f.self;
    V &look = S::LookAtPoint(self);
    // After this assignment the height difference in ApplyReanchor is 0, so a fresh placement is
    // not shifted a second time.
    if (look.x == 0.0f) {
        look = f.t;
        return;
    }
    const bool always = Z::FollowHeightAlways(f.zone) != 0;
    // In this hanging case the height is held. The pending transition stays stored until a later
    // frame does re-anchor.
    if (f.heroMode == 5 && f.hero && H::mb_WallCheckAbove(f.hero) && !always) {
        S::Reanchor(self) = 0;
        S::TransitionPending(self) = 1;
        return;
    }
    const V &ref = S::ReferencePos(self);
    // Two points on the actor are tested, one low and one high. The low one past 0.9 or the high
    // one under 0.1 means the actor is leaving the view at the bottom or the top.
    const float y1 = ScreenY(FollowAdd(ref, {0.0f, 0.0f, 0.75f}));
    const float y2 = ScreenY(FollowAdd(ref, {0.0f, 0.0f, f.Hanging45() ? 1.0f : 1.5f}));
    if (f.Hanging45()) S::TransitionPending(self) = 1;
    const bool down = f.Ray(f.CameraAt(), LocalAxis(f.camera, {0.0f, 0.0f, -1.0f}), 15, 0x6f) != 0;
    const int32_t action = f.heroAction;
    // Any one of these is enough. A height gap above 3.75 counts only when not hanging: a target
    // at 7 against a look-at height of 3 re-anchors, while one at 6 does not by this test.
    if (y1 > 0.9f || (!f.Hanging45() && y2 < 0.1f) || (!f.Hanging45() && std::fabs(f.t.z - look.z) > 3.75f) ||
        !f.CameraStickIdle() || action == 97 || action == 98 || action == 128 || action == 362 || down ||
        f.heroMode == 9 || f.heroMode == 7 || (Z::FollowHeight(f.zone) && !f.Hanging45()) || always)
        S::Reanchor(self) = 1;
    if (action == 1 && f.CameraStickIdle() && !always) {
        S::Reanchor(self) = 1;
        S::TransitionPending(self) = 1;
        f.fromRest = true;
    }
    if (action >= 367 && action <= 373 && S::IdleTime(self) < S::IdleDelay(self)) S::TransitionPending(self) = 1;
    int32_t slowMotion = 0;
    Camera_fn_bIsSlowMotionRunning(f.camera, &slowMotion);
    // Sets the Frame flags directly instead of TransitionPending, so the glide is requested even
    // when no re-anchor follows.
    if (f.heroState == 1042 && action != 21 && !slowMotion) f.transition = f.fromRest = true;
}

void ApplyReanchor(Frame &f) {
    AI_tdst_Instance *self = f.self;
    // The steady timer runs while the height is held and wraps to 0 on reaching 2.
    if (S::SteadyTime(self) >= 2.0f) S::SteadyTime(self) = 0.0f;
    V &look = S::LookAtPoint(self);
    if (!S::Reanchor(self)) {
        S::SteadyTime(self) += f.dt;
        // Without a re-anchor only x and y follow, so small changes in the target's height do not
        // move the view up and down.
        look.x = f.t.x;
        look.y = f.t.y;
        return;
    }
    S::SteadyTime(self) = 0.0f;
    if (S::TransitionPending(self)) {
        f.transition = true;
        S::TransitionPending(self) = 0;
    }
    // Has to come before the look-at point is overwritten. With an old look height of 3 and a
    // target at 4.5, the working place rises by the same 1.5.
    S::WorkPos(self).z += f.t.z - look.z;
    look = f.t;
    S::Reanchor(self) = 0;
}

// Handles a camera closer than the zone's minimum. While the move stick is used, the measured
// distance is accepted, so 5 becomes a shift of -3. Otherwise the camera backs off by 0.15 a frame
// if it has no contact and the way behind is free.
void BelowMinimum(Frame &f) {
    AI_tdst_Instance *self = f.self;
    if (FollowShift(f) >= f.min) return;
    if (!f.MoveStickIdle()) {
        S::Distance(self) = VectorOps::FlatDistance(f.t, f.CameraAt());
        FollowShift(f) = S::Distance(self) - kBase;
        return;
    }
    if (f.contact || f.contact40) return;
    V back{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSightGet_C(f.camera, &back);
    back = Flat({-back.x, -back.y, -back.z});
    if (VectorOps::IsZero(back)) return;
    // The ray covers the whole missing range plus the collision radius, not just this frame's
    // step, so backing off starts only where the minimum can be reached.
    if (f.Ray(f.CameraAt(), Scaled(back, (f.min - FollowShift(f)) + S::CollisionRadius(self)), -1, 0x40)) return;
    S::Distance(self) += 0.15f;
    FollowShift(f) = S::Distance(self) - kBase;
}

// The held low stick swings the camera 0.3 rad around the target; nonzero: the behaviour track's result to return.
int WallBump(Frame &f) {
    AI_tdst_Instance *self = f.self;
    // If the timer keeps running without being re-armed, it has to climb from -1.5 to 0.75, a
    // total of 2.25, before the next swing. Re-arming sets it to 0 instead.
    S::WallBumpTimer(self) = -1.5f;
    S::WallBumpPending(self) = 0;
    const V v = CameraModel_TurnZ(Flat(FollowSub(S::WorkPos(self), f.t)), f.sx > 0.0f ? 0.3f : -0.3f);
    const V to = FollowAdd(f.t, v);
    // Both the line from the target to the new place and the camera's path to it must be free.
    // Otherwise the swing is dropped and the frame goes on.
    if (f.Ray(f.t, v, -1, 0x63) || f.Ray(f.CameraAt(), FollowSub(to, f.CameraAt()), -1, 0x63)) return 0;
    S::PlacementPoint(self) = to;
    S::Mode(self) = 8;
    S::ModeChanged(self) = 1;
    S::FollowDone(self) = 1;
    S::WorkPos(self) = to;
    ClearPlacePending(f);
    // The change takes effect at once, so the new track's result has to be passed up. A result of
    // AIModel_C_TrackDone becomes 0, which lets the follow track finish its frame.
    const int result = AI_EvalFunc_AITrackCurChangeNow_C(g_followRefs.Function(kFollowBehaviourTrack));
    return result == AIModel_C_TrackDone ? 0 : result;
}

int VerticalStick(Frame &f) {
    AI_tdst_Instance *self = f.self;
    // The stored value moves only on a change of at least 0.1, so slow drift adds up: from 0.50, a
    // reading of 0.55 is ignored but 0.61 counts as movement.
    if (std::fabs(f.sy - S::LastStickY(self)) >= 0.1f) {
        S::LastStickY(self) = f.sy;
        f.verticalMoved = true;
    }
    if (!Idle(f.sy) && f.sy > 0.0f) {
        V back{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJSightGet_C(f.camera, &back);
        // Raising the camera also moves it outward, so an obstacle within 0.5 behind it cancels
        // the upward input.
        if (f.Ray(f.CameraAt(), Scaled({-back.x, -back.y, -back.z}, 0.5f), 5, 0x40)) f.sy = 0.0f;
    }
    if (Idle(f.sy) || S::VerticalStickLocked(self)) {
        S::WallBumpArmed(self) = 0;
        if (f.heroMode == 5 && f.hero && H::mb_WallCheckAbove(f.hero)) {
            if (!f.contact && !f.contact40 && !f.contact100000) {
                float mid = f.min + (f.top - f.min) * 0.5f;
                // The middle of the range is raised to -3 where the range allows it: from -8 to 0
                // the middle is -4, so -3 is used.
                if (mid < -3.0f) mid = Clamp(-3.0f, f.min, f.top);
                if (FollowShift(f) < mid) {
                    FollowShift(f) = mid;
                    f.transition = true;
                }
            } else {
                // Touching something rules out lifting the camera here, so the behaviour track
                // takes over in mode 7.
                HandOver(f, 7);
            }
        }
        S::Distance(self) = kBase + FollowShift(f);
        return 0;
    }
    const float step = f.dt * 5.0f * CameraModel_Response(f.sy);
    FollowShift(f) += step;
    // The distance grows or shrinks with the shift strictly inside the range; at the ends it is
    // set from the bound below.
    if (f.min < FollowShift(f) && FollowShift(f) < f.top) S::Distance(self) += step;
    FollowShift(f) = Clamp(FollowShift(f), f.min, f.top);
    // The exact comparison works because Clamp returns the bound itself.
    if (FollowShift(f) != f.min) {
        S::WallBumpArmed(self) = 0;
        if (FollowShift(f) == f.top) S::Distance(self) = kBase + f.max - 0.2f;
        return 0;
    }
    S::Distance(self) = kBase + f.min;
    if (f.verticalMoved) S::WallBumpPending(self) = 1;
    // The swing needs the stick held at the lowest height with little sideways input, no movement
    // and a vertical stick change noted earlier. When a condition fails, the count is disarmed and
    // starts over.
    if (!(std::fabs(f.sx) < 0.4f && f.MoveStickIdle() && f.heroAction != 21 && S::WallBumpPending(self))) {
        S::WallBumpArmed(self) = 0;
        return 0;
    }
    // The first qualifying frame only arms the timer. The swing follows once the frame times add
    // up to 0.75.
    if (!S::WallBumpArmed(self)) {
        S::WallBumpArmed(self) = 1;
        S::WallBumpTimer(self) = 0.0f;
        return 0;
    }
    S::WallBumpTimer(self) += f.dt;
    return S::WallBumpTimer(self) >= 0.75f ? WallBump(f) : 0;
}

void HorizontalFollow(Frame &f) {
    AI_tdst_Instance *self = f.self;
    const bool carry = Z::CarryWithTarget(f.zone) != 0;
    const V motion = Flat(FollowSub(f.t, S::LastTarget(self)));
    // Here the zone does not hold a direction, so the camera keeps its own bearing and just
    // restores the distance. When the zone carries the camera along, the target's motion is added
    // first.
    if (f.a == 0 || f.b == 0) {
        if (carry) S::WorkPos(self) = FollowAdd(S::WorkPos(self), motion);
        const float d = VectorOps::FlatDistance(S::WorkPos(self), f.t);
        if (!carry || std::fabs(d - S::Distance(self)) >= 0.0001f) RescaleHorizontal(f);
        if (!f.CameraStickIdle()) f.cameraStickMoved = true;
        return;
    }
    if (!f.MoveStickIdle() && f.CameraStickIdle()) {
        // A shift under the minimum is left to BelowMinimum; pulling it to the default height here
        // would undo that slow return.
        if (FollowShift(f) >= f.min) {
            const float height = f.DefaultHeight();
            if (std::fabs(height - FollowShift(f)) >= 0.01f) f.transition = true;
            FollowShift(f) = height;
        }
        if (f.c == 0) {
            const V p = FollowAdd(f.t, f.ZoneDirection(FollowShift(f)));
            V &work = S::WorkPos(self);
            work.x = p.x;
            work.y = p.y;
            // While hanging, the working height stays as it is, and only the horizontal place
            // moves to the zone's direction.
            if (!f.Hanging45()) work.z = p.z;
            S::Distance(self) = VectorOps::FlatDistance(work, f.t);
        } else {
            S::Distance(self) = kBase + FollowShift(f);
            if (carry) S::WorkPos(self) = FollowAdd(S::WorkPos(self), motion);
            RescaleHorizontal(f);
        }
        return;
    }
    RescaleHorizontal(f);
    if (!f.CameraStickIdle()) f.cameraStickMoved = true;
}

// Reacts to a blocked line of sight in stages. It first tries to steer or lower the camera and, if
// the blockage lasts, hands over to the behaviour track. Once the idle delay is reached it does
// nothing, which leaves the view to IdleRecentre.
void OcclusionResponse(Frame &f, bool blocked) {
    AI_tdst_Instance *self = f.self;
    if (!blocked || S::IdleTime(self) >= S::IdleDelay(self)) {
        S::BlockedSince(self) = 0.0f;
        return;
    }
    if (S::BlockedSince(self) == 0.0f) S::BlockedSince(self) = AI_EvalFunc_TIMEGet_C();
    const float since = S::BlockedSince(self);
    int32_t mode = 0;
    if (f.heroMode == 7) {
        if (S::TargetRayDone(self) && AI_EvalFunc_TIMEElapsed_C(since, 0.15f) && f.CameraStickIdle()) mode = 16;
    } else if (!(S::Flags(self) & kCameraBlocks)) {
        int32_t cached = 0;
        Camera_fn_GetRayCacheFlags(f.camera, &cached, 16);
        // Hero state 1042 switches at once. Otherwise the blockage must last 0.75 with the camera
        // stick idle.
        if (f.heroState == 1042 || (AI_EvalFunc_TIMEElapsed_C(since, 0.75f) && f.CameraStickIdle())) {
            mode = 7;
        } else if (Idle(f.sx) && (!(cached & kCameraBlocks) || f.MoveStickIdle())) {
            const V from = FollowAdd(f.t, {0.0f, 0.0f, 0.5f});
            // Lowering is tried while there is height left and the level line to the camera is
            // clear. Otherwise the camera has to turn.
            if (FollowShift(f) - 0.1f <= f.min || f.Ray(from, Flat(FollowSub(f.CameraAt(), f.t)), 18, 0x63)) {
                // A trial step is stored just long enough to compute where a turn would lead, and
                // is then set back to 0. If that place is blocked too, the turn goes the other
                // way.
                S::OrbitStep(self) = f.dt * S::OrbitSpeed(self) * 2.0f;
                V turned;
                Camera_fn_ComputeDesiredPosition(f.camera, &turned);
                const bool hit = f.Ray(from, FollowSub(turned, from), 17, 0x61) != 0;
                S::OrbitStep(self) = 0.0f;
                f.sx = f.Forced(hit ? -1.0f : 1.0f);
            } else {
                f.transition = true;
                // Height and distance shrink together by 0.1 a frame, so a shift of -1 becomes
                // -1.1. At the minimum both are set from the bound.
                FollowShift(f) -= 0.1f;
                if (FollowShift(f) > f.min) S::Distance(self) -= 0.1f;
                FollowShift(f) = Clamp(FollowShift(f), f.min, f.top);
                if (FollowShift(f) == f.min) S::Distance(self) = kBase + f.min;
            }
        }
    } else if (AI_EvalFunc_TIMEElapsed_C(since, 0.75f) && f.CameraStickIdle() && f.MoveStickIdle()) {
        mode = 7;
    }
    if (!mode) return;
    const int32_t action = S::ActorAction(self);
    // These actions and states replace whichever mode was chosen, but only when a hand-over is
    // already due.
    if ((action >= 149 && action <= 177) || (f.heroState >= 1093 && f.heroState <= 1095)) mode = 16;
    HandOver(f, mode);
}

void KeepCompanionInView(Frame &f) {
    AI_tdst_Instance *self = f.self;
    if (S::FrameCompanion(self)) {
        V screen;
        Camera_fn_GetCompanionScreenPos(f.camera, &screen);
        // Camera_fn_GetCompanionScreenPos returns zero once the companion is well inside the view,
        // so the framing request ends then. At x 0.1 the camera is still turned; at 0.5 the
        // request is cleared.
        if (screen.x < kUnprojectable && !VectorOps::IsZero(screen)) {
            if (screen.x < 0.15f) f.sx = f.Forced(-1.0f);
            else if (screen.x > 0.85f) f.sx = f.Forced(1.0f);
        } else {
            S::FrameCompanion(self) = 0;
        }
    }
    OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(1);
    if (!companion || S::IdleTime(self) >= S::IdleDelay(self)) return;
    const V at = f.CameraAt(), head = FollowAdd(CameraModel_Position(companion), {0.0f, 0.0f, 1.8f});
    // From here on the camera is almost touching the companion's head, so it is raised and turned
    // to get clear.
    if (Vec3_Distance(&at, &head) >= 0.8f) return;
    if (Idle(f.sy)) FollowShift(f) += 0.5f;
    S::Distance(self) = kBase + FollowShift(f);
    V sight{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSightGet_C(f.camera, &sight);
    if (CameraModel_AngleZ(FollowSub(head, at), sight) < 0.0f)
        f.sx = f.sx >= 0.3f ? 0.0f : f.Forced(-1.0f);
    else
        f.sx = f.sx > 0.3f ? f.Forced(1.0f) : 0.0f;
}

// Turns the camera along a wall it touches. The nudge lasts until 0.05 has elapsed; if contact
// remains, ForceOcclusion is set instead. The turn goes into sx for HorizontalTurn to apply.
void WallContact(Frame &f) {
    AI_tdst_Instance *self = f.self;
    bool nudged = false;
    OBJ_tdst_GameObject *other = f.contact ? AI_EvalFunc_COLReportOtherGet_C(f.camera, 0x80) : nullptr;
    if (f.contact &&
        ((AI_EvalFunc_COLReportSurfaceFlagsGet_C(f.camera, 0x80) & 0x20e) ||
         (other && (AI_EvalFunc_COLFirstCobFlagsGet_C(other) & 2))) &&
        f.CameraStickIdle() && FollowShift(f) >= f.min) {
        const float since = S::NudgeTime(self);
        if (since == 0.0f || !AI_EvalFunc_TIMEElapsed_C(since, 0.05f)) {
            // The report's normal as the camera sees it (away from the wall), not the contact point.
            V away{0.0f, 0.0f, 0.0f}, sight{0.0f, 0.0f, 0.0f};
            AI_EvalFunc_COLReportFacingNormalGet_C(f.camera, 0x80, &away);
            AI_EvalFunc_OBJSightGet_C(f.camera, &sight);
            f.sx = f.Forced(CameraModel_AngleZ(Flat(away), Flat(sight)) >= 0.0f ? -1.0f : 1.0f);
            // Zero means no nudge is running, so the start time is stored once and kept through
            // the following nudged frames.
            if (since == 0.0f) S::NudgeTime(self) = AI_EvalFunc_TIMEGet_C();
            nudged = true;
        } else {
            S::ForceOcclusion(self) = 1;
        }
    }
    // Any frame without a nudge clears the start time, so a later contact gets its full time
    // again.
    if (!nudged) S::NudgeTime(self) = 0.0f;
}

float SideDistance(Frame &f, const V &direction) {
    const V at = f.CameraAt();
    // An open side counts as 100, so two open sides compare equal and cause no turn.
    if (!f.Ray(at, Scaled(direction, 100.0f), -1, 0x61)) return 100.0f;
    V hit;
    AI_EvalFunc_COLRayHitPointGet_C(f.camera, &hit);
    return Vec3_Distance(&at, &hit);
}

void FacingCheck(Frame &f) {
    if (!f.CameraStickIdle() || !f.hero || H::mf_MoveInput(f.hero) == 0.0f) return;
    AI_tdst_Instance *self = f.self;
    const bool behind = f.Ray(f.CameraAt(), LocalAxis(f.camera, {0.0f, 1.0f, 0.0f}), 19, 0x40) != 0;
    V sight{0.0f, 0.0f, 0.0f}, heroSight{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSightGet_C(f.camera, &sight);
    AI_EvalFunc_OBJSightGet_C(f.heroObject, &heroSight);
    // About half of pi: the hero must face more than a quarter turn away from the camera's sight,
    // so he is coming towards the camera while the ray reports an obstacle.
    if (!behind || std::fabs(CameraModel_AngleZ(sight, heroSight)) <= 1.570796f) return;
    f.transition = true;
    // A zone of no range counts as not above the middle.
    const float range = f.max - f.min;
    // In the upper half of the range the camera drops by 0.5 instead of turning. With a range of
    // -4 to 2 and a shift of 0, the fraction is 0.67, so the shift becomes -0.5 and the distance
    // 7.5.
    if (range != 0.0f && (FollowShift(f) - f.min) / range > 0.5f) {
        FollowShift(f) -= 0.5f;
        S::Distance(self) = kBase + FollowShift(f);
        return;
    }
    const float right = SideDistance(f, LocalAxis(f.camera, {1.0f, 0.0f, 0.0f}));
    const float left = SideDistance(f, LocalAxis(f.camera, {-1.0f, 0.0f, 0.0f}));
    // Turns according to the roomier side. A difference under 0.1 gives no turn, so the camera
    // does not flick between two nearly equal sides.
    if (std::fabs(right - left) >= 0.1f) f.sx = f.Forced(left < right ? 1.0f : -1.0f);
}

// After the idle delay, lowers the camera and lets it drift slowly around the target. Each probe
// direction has to be free first; one blocked direction restarts the wait.
void IdleRecentre(Frame &f) {
    AI_tdst_Instance *self = f.self;
    if (S::IdleTime(self) < S::IdleDelay(self)) return;
    if (f.heroMode == 7) {
        S::IdleTime(self) = 0.0f;
        return;
    }
    for (int32_t slot = 0; slot < Camera_C_ProbeDirections; ++slot) {
        int32_t free = 0;
        Camera_fn_ProbeDirection(f.camera, &free, slot, 0, 0);
        if (!free) {
            S::IdleTime(self) = 0.0f;
            return;
        }
    }
    // Contact reverses the drift. The toggle is stored, so the camera keeps the new direction
    // after leaving the wall.
    if (f.contact) S::OcclusionToggle(self) ^= 1;
    f.sx = S::OcclusionToggle(self) == 1 ? 0.4f : -0.4f;
    // Held 1 above the delay, so the drift goes on until pad input or one of the resets above sets
    // the time back to 0.
    S::IdleTime(self) = S::IdleDelay(self) + 1.0f;
    if (FollowShift(f) == f.min) {
        // Already at the lowest height, so no new glide is started; otherwise the transition would
        // begin again in every frame of the drift.
        f.transition = false;
        return;
    }
    FollowShift(f) = f.min;
    f.transition = true;
}

void HorizontalTurn(Frame &f) {
    AI_tdst_Instance *self = f.self;
    if (Idle(f.sx)) {
        S::OrbitStep(self) = 0.0f;
        return;
    }
    // Undoes the mirroring applied by Frame::Forced, so a forced turn goes the intended way
    // whatever the invert option says.
    float sx = f.invert ? -f.sx : f.sx;
    const bool slow = f.contact || FollowShift(f) < f.min;
    // In contact, or under the minimum height, the input becomes a full deflection at half speed,
    // so even a light push turns the camera steadily.
    if (slow) sx = sx < 0.0f ? -1.0f : 1.0f;
    float step = 2.0f * f.dt * S::OrbitSpeed(self) * CameraModel_Response(sx);
    if (slow) step *= 0.5f;
    S::OrbitStep(self) = step;
    S::WorkPos(self) = FollowAdd(f.t, CameraModel_TurnZ(FollowSub(S::WorkPos(self), f.t), -step));
}

} // namespace

void Camera_fn_bAnyPadInput(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    *out = 0;
    // Button 7 does not count as input. The search stops at the first hit, and the two sticks are
    // read only when no button is down.
    for (int32_t button = 0; button < 16 && !*out; ++button)
        if (button != 7) *out = AI_EvalFunc_INOButtonPressed_C(0, button) != 0;
    const int32_t player = S::PlayerIndex(Self());
    for (int32_t stick = 0; stick < 2 && !*out; ++stick) {
        const V v = CameraModel_Stick(stick, player);
        *out = CameraModel_Deflected(v.x) || CameraModel_Deflected(v.y);
    }
}

// Reports a position only when the companion is near a side edge, off the screen or not
// projectable. A zero vector means either that there is no companion or that it is well within the
// view.
void Camera_fn_GetCompanionScreenPos(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out) {
    S::Procedure scope(camera);
    *out = {0.0f, 0.0f, 0.0f};
    OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(1);
    if (!companion) return;
    const V head = FollowAdd(CameraModel_Position(companion), {0.0f, 0.0f, 1.5f});
    V screen{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_VIEWPosToScreen_C(0, &head, &screen);
    if (screen.x >= kUnprojectable || screen.x < 0.15f || screen.x > 0.85f) *out = screen;
}

void Camera_fn_AimAt(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector *point) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    // The direction is measured from TargetPos, where the camera is heading, not from its present
    // place, so the sight does not swing with the glide.
    const V direction = CameraModel_Unit(FollowSub(*point, S::TargetPos(self)));
    AI_EvalFunc_MATHVecBlend_C(&S::GlideStartSight(self), &direction, S::SightBlend(self), &S::Sight(self));
    const V &sight = S::Sight(self);
    // A zero sight gives no orientation, so the present rotation is kept.
    if (std::fabs(sight.x) == 0.0f && std::fabs(sight.y) == 0.0f && std::fabs(sight.z) == 0.0f) return;
    const V up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
}

void Camera_fn_Aim(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    g_followRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(self));
    AI_tdst_Instance *zoneVars = AI_InstanceOf(zone), *hero = AI_InstanceOf(g_followRefs.Object(kFollowHero));
    if (!zone || !zoneVars) return;
    V look, offset;
    // look is the same look-at offset that the track added to the target. Subtracting it below
    // leaves the actor's reference with the held height, and the zone's own offset is then added.
    fnv_GetLookAtPoint(camera, &look, &S::DefaultLookAt(self));
    fnv_GetCameraOffset(zone, &offset);
    // Such a zone gives its offset in the actor's space, so it is turned with the actor. The copy
    // keeps input and output of the transform apart.
    if (Z::mi_TurnWithActor(zoneVars)) {
        const V local = offset;
        AI_EvalFunc_MATHVecTransform_C(AIModel_ResolveRef(S::FollowedActor(self)), &local, &offset);
    }
    V point = FollowAdd(FollowSub(S::LookAtPoint(self), look), offset);
    const int32_t mode = hero ? H::mi_BhvClass(hero) : 0;
    float &lift = S::AimLift(self);
    if ((mode == 4 || mode == 5) && !S::ZoneEntry(self)) {
        float dt = 0.0f;
        fnf_GetTimeScale(camera, &dt);
        const float y = ScreenY(FollowAdd(S::ReferencePos(self), {0.0f, 0.0f, 1.5f}));
        // A point over the actor above the top edge raises the aim in proportion to how far out it
        // is: with dt 0.02 and y -0.1, the lift grows by 0.1. Once the point is back, the lift
        // shrinks again, since it is kept between frames.
        if (y < 0.0f)
            lift += dt * 50.0f * std::fabs(y);
        else if (lift > 0.0f)
            lift -= dt * 50.0f * std::fabs(y);
        else
            lift = 0.0f;
    } else {
        lift = 0.0f;
    }
    point.z += lift;
    float blend = 0.0f;
    fnf_GetCameraBlend(zone, &blend, -1.0f, 0);
    point.z += blend;
    Camera_fn_AimAt(camera, &point);
}

// Fits the collision zone to the vertical shift: the normal radius below the low mark, a blend
// between the marks and the high radius above them. With marks at 1 and 3, a shift of 2 uses a
// blend factor of 0.5.
void Camera_fn_SetRadiusFromShift(OBJ_tdst_GameObject *camera, float *out, float shift) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const float low = S::RadiusLowShift(self), high = S::RadiusHighShift(self);
    if (shift < low) {
        Camera_fn_UpdateCollisionRadius(camera);
        *out = S::CollisionRadius(self);
        return;
    }
    // An empty band between the two shifts counts as above it.
    const float radius = shift <= high && high > low
                             ? AI_EvalFunc_MATHLerp_C(S::RadiusLow(self), S::RadiusHigh(self), (shift - low) / (high - low))
                             : S::RadiusHigh(self);
    // Stored as well as applied, because the back-off ray and the wall pull-in read
    // CollisionRadius.
    S::CollisionRadius(self) = radius;
    const V size{radius, radius, radius};
    AI_EvalFunc_COLZoneSizeSet_C(camera, 0, &size);
    *out = radius;
}

// An index outside the cache returns the flags of the last ray instead, so such a result is valid
// only until another ray is cast.
void Camera_fn_GetRayCacheFlags(OBJ_tdst_GameObject *camera, int32_t *out, int32_t index) {
    S::Procedure scope(camera);
    *out = index >= 0 && index < Camera_C_RayCacheEntries ? S::ai_RaySurfaceFlags(Self(), index)
                                                           : S::mi_LastSurfaceFlags(Self());
}

// The frame's steps depend on their order: guards and inputs, placement, height, horizontal follow
// and sight check, forced turns, then the glide and the aim. An early return from the guards
// leaves the stored requests and zone flags for a later frame.
int Camera_FollowTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_followRefs.Refresh();

    // 1. Guards.
    int32_t slotted = 0;
    fni_HasActiveZone(camera, &slotted);
    if (slotted) CameraModel_SetTrack(3, g_followRefs.Function(kFollowDispatcher));
    Frame f{};
    f.camera = camera;
    f.self = self;
    f.zoneObject = AIModel_ResolveRef(S::ActiveZone(self));
    f.zone = AI_InstanceOf(f.zoneObject);
    AI_tdst_Instance *manager = AI_InstanceOf(g_followRefs.Object(kFollowManager));
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(S::FollowedActor(self));
    // The zone test comes first, because later steps read the zone without checking it again. The
    // track also waits unless the followed actor is the one in global 0.
    if (!f.zone || AI_EvalFunc_CAMCurrentParamGet_C() != 0.0f || (manager && SlotsCAM_Manager::State(manager) == 4) ||
        !actor || actor != AI_EvalFunc_AIGlobalGet_C(0))
        return AIModel_C_TrackDone;

    f.heroObject = g_followRefs.Object(kFollowHero);
    f.hero = AI_InstanceOf(f.heroObject);
    f.heroMode = f.hero ? H::mi_BhvClass(f.hero) : 0;
    f.heroState = f.hero ? H::mi_BhvId(f.hero) : 0;
    f.heroAction = f.heroObject ? AI_EvalFunc_ACTCurrentActionGet_C(f.heroObject) : 0;
    AI_tdst_Instance *state = AI_InstanceOf(g_followRefs.Object(kFollowGlobalState));
    f.invert = state && SlotsGlobalState::mi_InvertCameraX(state) != 0;
    f.min = Z::HeightMin(f.zone);
    f.max = Z::HeightMax(f.zone);
    f.top = f.max - 0.2f;
    fnf_GetTimeScale(camera, &f.dt);
    V r;
    fnv_GetReferencePosition(camera, &r, S::FollowedActor(self));
    fnv_GetLookAtPoint(camera, &f.o, &S::DefaultLookAt(self));
    f.t = FollowAdd(r, f.o);
    // The contact reports are read once, before the camera moves, so all helpers in the frame work
    // from the same contacts.
    f.contact = AI_EvalFunc_COLReportExists_C(camera, 0x80) != 0;
    f.contact40 = AI_EvalFunc_COLReportExists_C(camera, 0x40) != 0;
    f.contact100000 = AI_EvalFunc_COLReportExists_C(camera, 0x100000) != 0;

    // 2. Field of view.
    if (S::ZoneEntry(self) == 1) {
        float fov = 0.0f;
        fnf_GetCameraParamA(f.zoneObject, &fov);
        AI_EvalFunc_VIEWFovSet_C(0, fov);
    } else {
        Camera_fn_UpdateFov(camera);
    }

    // 3. A changed look-at offset glides.
    const V &lastOffset = S::LookAtOffset(self);
    if (f.o.x != lastOffset.x || f.o.y != lastOffset.y || f.o.z != lastOffset.z) {
        S::LookAtOffset(self) = f.o;
        f.transition = true;
        // The time is stored only if none is set, so repeated offset changes keep the time of the
        // first.
        if (S::LookAtChangeTime(self) == 0.0f) S::LookAtChangeTime(self) = AI_EvalFunc_TIMEGet_C();
    }

    // 4, 5. The zone's switches and the height after a zone change.
    f.a = AIModel_FloatSwitch(Z::UseZoneDirection(f.zone));
    f.b = AIModel_FloatSwitch(Z::KeepZoneDirection(f.zone));
    f.c = AIModel_FloatSwitch(Z::HeightOnly(f.zone));
    OBJ_tdst_GameObject *previous = AIModel_ResolveRef(S::PreviousZone(self));
    int32_t previousType = 0;
    if (previous) fni_GetCameraParamB(previous, &previousType);
    if (previous && S::ZoneChanged(self) && previousType == CamZone_C_TypeFreecam &&
        (FollowShift(f) > f.top || FollowShift(f) < f.min)) {
        // Coming from a freecam zone, the height can lie outside this zone's range. The nearest
        // bound is taken, and heightForced keeps the placement from swapping it for the middle.
        FollowShift(f) = FollowShift(f) > f.top ? f.top : f.min;
        S::PlacePending(self) = 1;
        f.heightForced = true;
    }
    int32_t clamped = 0;
    Camera_fn_ClampDistanceShift(camera, &clamped, f.min, f.top);

    // 6, 7. Placement on entry or on request.
    if (S::ZoneEntry(self) == 1) FirstFrameInZone(f);
    PendingPlacement(f);

    // 8, 9. Sticks and idle time.
    const V cameraStick = CameraModel_Stick(1, S::PlayerIndex(self)), moveStick = CameraModel_Stick(0, S::PlayerIndex(self));
    f.sx = cameraStick.x;
    f.sy = cameraStick.y;
    f.mx = moveStick.x;
    f.my = moveStick.y;
    // Vertical input is dropped while BelowMinimum is restoring the height, so the two do not work
    // against each other. Upward input is also ignored on contact.
    if (f.heroMode == 5 || (f.contact && f.sy > 0.0f) || FollowShift(f) < f.min) f.sy = 0.0f;
    if (!S::IdleRecentreOn(self)) {
        S::IdleTime(self) = 0.0f;
    } else {
        int32_t input = 0;
        Camera_fn_bAnyPadInput(camera, &input);
        S::IdleTime(self) = input ? 0.0f : S::IdleTime(self) + f.dt;
    }

    // 10..13. Height.
    DecideReanchor(f);
    ApplyReanchor(f);
    BelowMinimum(f);
    // A nonzero result means the behaviour track has already run in this frame, so the remaining
    // follow steps must not move the camera again.
    if (const int result = VerticalStick(f)) return result;

    // 14..16. Horizontal follow, line of sight and the blocked view.
    HorizontalFollow(f);
    bool blocked = false;
    if (f.heroMode == 7) {
        if (f.CameraStickIdle() && Z::NoHeroRayInMode7(f.zone) == 0) {
            blocked = f.Ray(S::ReferencePos(self), FollowSub(f.CameraAt(), S::ReferencePos(self)), -1, 0x61) != 0;
            f.transition = f.fromRest = true;
        } else {
            S::TargetRayDone(self) = 0;
        }
    } else {
        // Uses cache entry 16, whose surface flags OcclusionResponse reads back; another entry
        // here would break that lookup.
        blocked = f.Ray(FollowAdd(f.t, {0.0f, 0.0f, 0.5f}), FollowSub(f.CameraAt(), f.t), 16, 0x23) != 0;
        S::TargetRayDone(self) = 1;
    }
    // A zone that fixes both direction and place keeps its view even when blocked.
    if (f.a == 0 || f.b == 0 || f.c != 0) OcclusionResponse(f, blocked);

    // 17..22. Forced turns, idle re-centring and the turn.
    KeepCompanionInView(f);
    WallContact(f);
    FacingCheck(f);
    IdleRecentre(f);
    HorizontalTurn(f);

    // 23. Vertical shift and collision radius.
    S::TargetPos(self) = S::WorkPos(self);
    float z = 0.0f, radius = 0.0f;
    fnf_ComputeZShift(camera, &z, S::WorkPos(self).z, 0);
    S::TargetPos(self).z += z;
    Camera_fn_SetRadiusFromShift(camera, &radius, z);

    // 24..26. Transitions.
    if (f.cameraStickMoved) {
        const float last = S::LastTargetZ(self);
        // With the camera stick in use, a target height change of 0.1 or more since the last such
        // frame starts a glide. A stored 0 means there is nothing to compare with yet.
        if (last != 0.0f && std::fabs(last - f.t.z) >= 0.1f && Z::FollowHeightAlways(f.zone) == 0) f.transition = true;
        S::LastTargetZ(self) = f.t.z;
    }
    const int32_t action = S::ActorAction(self);
    if (action == 295 || action == 296 || action == 292) {
        S::TransitionActive(self) = 0;
        f.transition = true;
    }
    // In contact or under the minimum, the model is reset instead of starting a glide, and this
    // takes precedence over any transition asked for above.
    if (f.contact || FollowShift(f) < f.min) {
        fn_ResetCameraModel(camera);
    } else if (f.transition && S::ZoneEntry(self) == 0) {
        float blendTime = 0.0f;
        // A transition from rest keeps a blend time of 0; the others take the zone's.
        if (!f.fromRest) CamZone_fn_GetBlendTime(f.zoneObject, &blendTime);
        fn_StoreInitialPosition(camera, blendTime);
    }

    // 27. Finish.
    S::FollowDone(self) = 1;
    // The zone's speeds are loaded before the step below, so a new zone's values already apply in
    // this frame.
    CamZone_fn_GetFollowSpeeds(f.zoneObject, &S::AxisSpeeds(self));
    int32_t arrived = 0;
    Camera_fn_StepTransition(camera, &arrived);
    Camera_fn_Aim(camera);
    S::ReplaceRequest(self) = 0;
    S::ZoneEntry(self) = 0;
    const V at = f.CameraAt();
    // Ends a zone-direction placement once the camera has arrived; until then PendingPlacement
    // repeats it each frame.
    if (S::PlacePending(self) == 1 && AI_EvalFunc_MATHVecNear_C(&at, &S::TargetPos(self), 0.01f))
        S::PlacePending(self) = 0;
    fn_UpdateCameraState(camera, 2);
    S::ZoneChanged(self) = 0;
    S::LastPos(self) = f.CameraAt();
    // Stored last, because HorizontalFollow needs the previous frame's target to work out its
    // motion.
    S::LastTarget(self) = f.t;
    return AIModel_C_TrackDone;
}
