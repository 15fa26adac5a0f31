/*
 * Runs a box that can be pushed in short steps, can tip, slide and fall, and marks the navigation
 * grid where it stands. Init restores the position and installs the main track on track 0, which
 * keeps the grid mark up to date and reads messages. Track 2 holds one motion at a time: push,
 * sliding, delayed fall or landing, each handing over to the next. The box state links them and
 * gates the procedures called from outside, while a table of blocked faces, filled during a push,
 * answers whether the box can move. A push does not change the state, which stays at rest until
 * the box tips or falls.
 */
#include "logic/objects/IOBox.h"

#include <cmath>
#include <iterator>

#include "IO_BoxLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/Vantor.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsIO_Box;

enum { kBoxRegistry, kBoxHero, kMain, kPush, kSliding, kBoxLanding, kDelayedFall, kInit, kScript, kDeactivation, kBoxKeys };
// The keys must stay in the order of the enum above, because its values index this cache.
RefCache<kBoxKeys> g_boxRefs({{{'(', AIModel_C_Key_IOListManager},
                         {'(', AIModel_C_Key_Hero},
                         {'\'', IO_Box_C_MainKey},
                         {'\'', IO_Box_C_PushKey},
                         {'\'', IO_Box_C_SlidingKey},
                         {'\'', IO_Box_C_LandingKey},
                         {'\'', IO_Box_C_DelayedFallKey},
                         {'\'', IO_Box_C_InitKey},
                         {'\'', IO_Box_C_ScriptKey},
                         {'\'', IO_Box_C_DeactivationKey}}});

constexpr const char *kBoxKeyNotSet = "IO Box: Object has no mk_owner to use to save it's data";
constexpr const char *kBadLength = "Bad event object length. It does not match the one entered in "
                                   "mf_EventObject_Length_A or mf_EventObject_Length_B.";
constexpr int32_t kBoxType = 1, kPushTrack = 2, kFaces = 6, kBoxTargets = 2, kRemovalCallback = 6;
constexpr int32_t kBoxSave = 7, kRelease = 103, kScriptRow = 105, kFall = 106, kRestart = 107, kEnd = 109, kBoxStop = 111,
                  kBoxReset = 213, kBoxPressed = 206, kDetached = 202, kSmallHit = 20, kHurt = 1;
constexpr int32_t kSlidingFlags = 19, kAllFlags = -1, kGround = 64, kFrontHit = 128, kHitSurface = 512;
constexpr float kStep = 0.3f, kSpeed = 2.0f, kSettle = 2.0f, kAxisCos = 0.707f, kReportCos = 0.7071f;
constexpr float kSmallActor = 1.0f, kMoved = 0.01f, kBoxGridStep = 0.95f, kSquareHalf = 0.75f, kNear = 0.01f;
constexpr uint32_t kIdentityMessages = 0x8000, kLandingSound = 0xf0060047;
constexpr int32_t kLandingSoundGroup = 2;

OBJ_tdst_GameObject *BoxMe() { return AI_gpst_CurrentGameObject; }
// Returned by reference, so the tracks assign the state through it as well as read it.
int32_t &BoxState() { return S::mi_BoxState(Self()); }
bool Physics() { return S::mi_PhysicsBox(Self()) != 0; }

// The faces' axes: U, V and W.
void Axes(MATH_tdst_Vector *u, MATH_tdst_Vector *v, MATH_tdst_Vector *w) {
    AI_EvalFunc_OBJAxisGetC_C(BoxMe(), u);
    AI_EvalFunc_OBJAxisGetB_C(BoxMe(), v);
    AI_EvalFunc_OBJAxisGetA_C(BoxMe(), w);
}

// The first entry of the face pair (0 U, 2 V, 4 W) the direction lies along:
// W first, then U, else V.
int32_t FacePair(const MATH_tdst_Vector &direction, float *along) {
    MATH_tdst_Vector u, v, w;
    Axes(&u, &v, &w);
    // The product is stored inside the test, so on return it belongs to the axis that was chosen.
    // Callers use its sign to pick the face: pair 0 with a negative product means entry 1, the
    // face towards minus U.
    if (std::fabs(*along = VectorOps::Dot(direction, w)) >= kAxisCos) return 4;
    if (std::fabs(*along = VectorOps::Dot(direction, u)) >= kAxisCos) return 0;
    *along = VectorOps::Dot(direction, v);
    // V is the fallback and is not tested, so a slanted direction that reaches 0.707 on no axis
    // also ends here.
    return 2;
}

// Dynamics bit 31 and every collision-element flag on while the box moves;
// off (flags 19) once it rests.
void Moving() {
    AI_EvalFunc_DYNHighFlagSet_C(BoxMe());
    AI_EvalFunc_COLInstanceFlags_C(BoxMe(), kAllFlags, 0);
}
void Resting() {
    AI_EvalFunc_DYNHighFlagClear_C(BoxMe());
    AI_EvalFunc_COLInstanceFlags_C(BoxMe(), 0, kSlidingFlags);
}

float Dt() { return AI_EvalFunc_TIMEGetDt_C(); }
bool Unstable() {
    const float dt = Dt();
    // The limits are divided by the frame time: at 0.02 s they are 4 and 85, at 0.04 s they are 2
    // and 42.5. A frame time of 0 must be excluded before the division. A box without physics is
    // never unstable.
    return Physics() && dt > 0.0f && AI_EvalFunc_DYNBodyUnstable_C(BoxMe(), 0.08f / dt, 1.7f / dt);
}

// The box starts sliding: its event, no push, the slide factor 1.
void StartSliding() {
    // The track is left to the caller: Release installs sliding on track 2 from outside, while the
    // push track replaces itself.
    IO_Box_fn_SendEvent(BoxMe());
    S::mi_Pushed(Self()) = 0;
    S::mf_PushSettle(Self()) = 0.0f;
    BoxState() = IO_Box_C_Sliding;
    AI_EvalFunc_DYNSubParamSet_C(BoxMe(), 1.0f);
}

void Release() {
    // A box being pushed still counts as at rest, so this lets a release in the middle of a push
    // through and turns away only sliding, falling and landed boxes.
    if (BoxState() != IO_Box_C_AtRest) return;
    if (Unstable()) {
        StartSliding();
        AI_EvalFunc_AITrackChange_C(kPushTrack, g_boxRefs.Function(kSliding));
        return;
    }
    AI_EvalFunc_AITrackClear_C(kPushTrack);
    IO_Box_StopEffects(BoxMe());
    if (!Physics()) {
        Resting();
        return;
    }
    MATH_tdst_Vector speed{};
    AI_EvalFunc_DYNExtVecGet_C(BoxMe(), &speed);
    // A physics box whose body vector is not zero keeps its moving flags and its blocked faces;
    // both are reset only once it is still.
    if (!VectorOps::IsZero(speed)) return;
    Resting();
    IO_Box_fn_ClearBlocked(BoxMe());
}

bool BoxGrounded() { return AI_EvalFunc_COLReportExists_C(BoxMe(), kGround) != 0; }

bool BodyStill() {
    MATH_tdst_Vector speed{}, body{};
    AI_EvalFunc_DYNSpeedGet_C(BoxMe(), &speed);
    AI_EvalFunc_DYNExtVecGet_C(BoxMe(), &body);
    return VectorOps::IsZero(speed) && VectorOps::IsZero(body);
}

// Guards the list calls: the lists must be switched on and the manager must resolve to an object.
bool Registered() { return IO_ListsEnabled() && g_boxRefs.Object(kBoxRegistry); }

void Unregister() {
    if (!Registered()) return;
    IOListManager::fn_UnregisterObject(g_boxRefs.Object(kBoxRegistry), kBoxType, AIModel_Ref(BoxMe()));
}

} // namespace

// Ends the current step but installs the push track rather than clearing it. With mi_Pushed at 0
// that track no longer advances the box, yet it still watches for tipping, blocked faces and the
// father's distance. The length handed back is the side that matches the line the manager reports.
void IO_Box_fn_StopPush(OBJ_tdst_GameObject *box, float *out) {
    S::Procedure scope(box);
    g_boxRefs.Refresh();
    AI_tdst_Instance *self = Self();
    BoxState() = IO_Box_C_AtRest;
    S::mi_Pushed(self) = 0;
    AI_EvalFunc_AITrackChange_C(kPushTrack, g_boxRefs.Function(kPush));
    float line = 0.0f;
    IOListManager::IOList_fn_GetLineLength(g_boxRefs.Object(kBoxRegistry), &line);
    // With sides of 2 and 3 and a line of 2.995, side B matches within 0.01 and 3 is held. Side A
    // wins if both match; if neither does, the length held before is returned.
    if (AI_EvalFunc_MATHFloatNear_C(S::mf_EventObject_Length_A(self), line, kNear))
        S::mf_HeldLength(self) = S::mf_EventObject_Length_A(self);
    else if (AI_EvalFunc_MATHFloatNear_C(S::mf_EventObject_Length_B(self), line, kNear))
        S::mf_HeldLength(self) = S::mf_EventObject_Length_B(self);
    else
        AIModel_Trace(kBadLength);
    *out = S::mf_HeldLength(self);
}

void IO_Box_fn_GetOtherLength(OBJ_tdst_GameObject *box, float *out, float length) {
    S::Procedure scope(box);
    // The comparison is exact, so the caller should pass a length it got from StopPush, not a
    // measured one. With sides 2 and 3, a length of 3 gives 2 and any other length gives 3.
    const float b = S::mf_EventObject_Length_B(Self());
    *out = b == length ? S::mf_EventObject_Length_A(Self()) : b;
}

// A block that is no box's has no such word: 0.
void ActorModel_fn_GetValue288(OBJ_tdst_GameObject *object, int32_t *out) {
    AI_tdst_Instance *instance = object ? AI_InstanceOf(object) : nullptr;
    *out = instance && S::Fits(instance) ? S::mi_Value288(instance) : 0;
}

void IO_Box_fn_bCanMove(OBJ_tdst_GameObject *box, int32_t *out, const MATH_tdst_Vector *direction) {
    S::Procedure scope(box);
    float along = 0.0f;
    // Even entries are the positive faces and odd ones the negative: a push against V has a
    // negative product and reads entry 2 + 1 = 3. The answer is as fresh as the last UpdateBlocked
    // or ClearBlocked.
    const int32_t face = FacePair(*direction, &along) + (along >= 0.0f ? 0 : 1);
    *out = S::mo_Blocked(Self(), face) == 0 ? 1 : 0;
}

void IO_Box_fn_StartPush(OBJ_tdst_GameObject *box, const MATH_tdst_Vector *direction) {
    S::Procedure scope(box);
    g_boxRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // Only the state is checked, not a push in progress, so a call during the settle wait starts
    // the next step at once.
    if (BoxState() != IO_Box_C_AtRest) return;
    S::mi_Pushed(self) = 1;
    S::mf_PushTravelled(self) = 0.0f;
    // One call moves the box 0.3 units, which takes 0.15 s at speed 2; a longer push is a series
    // of calls.
    S::mf_PushDistance(self) = kStep;
    // Normalised in a copy, so the caller's vector stays as it was and the step length does not
    // depend on it.
    MATH_tdst_Vector d = *direction;
    AI_EvalFunc_MATHVecSetNorm_C(&d, 1.0f);
    S::mv_PushDirection(self) = d;
    S::mf_PushSettle(self) = 0.0f;
    AI_EvalFunc_AITrackChange_C(kPushTrack, g_boxRefs.Function(kPush));
}

void IO_Box_fn_bIsGrabbable(OBJ_tdst_GameObject *box, int32_t *out) {
    S::Procedure scope(box);
    *out = Physics() && BoxState() != IO_Box_C_AtRest ? 0 : 1;
}

void IO_Box_fn_GetPushStartSound(OBJ_tdst_GameObject *box, int32_t *out) {
    S::Procedure scope(box);
    *out = S::mi_PushStartSound(Self());
}

void IO_Box_fn_GetPushDragSound(OBJ_tdst_GameObject *box, int32_t *out) {
    S::Procedure scope(box);
    *out = S::mi_PushDragSound(Self());
}

void IO_Box_fn_GetReleaseSound(OBJ_tdst_GameObject *box, int32_t *out) {
    S::Procedure scope(box);
    *out = S::mi_ReleaseSound(Self());
}

void IO_Box_fn_Release(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    g_boxRefs.Refresh();
    Release();
}

void IO_Box_fn_UpdateGridFootprint(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    AI_tdst_Instance *self = Self();
    if (!S::mi_GridMarking(self) || AI_EvalFunc_GRIDCountGet_C() <= 0) return;
    const MATH_tdst_Vector p = VectorOps::PositionOf(box);
    // These are references into the box's own block. The corners written below are what the next
    // call takes off the grid.
    MATH_tdst_Vector &min = S::mv_GridMin(self), &max = S::mv_GridMax(self);
    // Init zeroes both corners to say that nothing is marked yet.
    const bool placed = !VectorOps::IsZero(min) && !VectorOps::IsZero(max);
    if (AIModel_VecEqual(&p, &S::mv_GridPosition(self))) {
        // A box that has not moved renews its mark now and then, in case something else changed
        // the cells. This sets the value instead of adding it, so repeating it does not pile up.
        if (AI_EvalFunc_AIEvery11Frames_C(box) && S::mi_GridValue(self) && placed)
            IO_Box_fn_FillGridRect(box, &min, &max, S::mi_GridValue(self));
        return;
    }
    // The old rectangle must come off before its corners are overwritten, or its cells would stay
    // marked for good.
    if (placed) AI_EvalFunc_GRIDRectAdd_C(&min, &max, -S::mi_GridValue(self));
    if (S::mi_GridShape(self) == 3) {
        // Shape 3 is a fixed square of side 1.5 that ignores the box's size: at x 10 it runs from
        // 9.25 to 10.75.
        min = {p.x - kSquareHalf, p.y - kSquareHalf, p.z};
        max = {p.x + kSquareHalf, p.y + kSquareHalf, p.z};
    } else {
        MATH_tdst_Vector low{}, high{};
        AI_EvalFunc_COLBVMinGet_C(box, &low);
        AI_EvalFunc_COLBVMaxGet_C(box, &high);
        min = {p.x + low.x, p.y + low.y, p.z + low.z};
        max = {p.x + high.x, p.y + high.y, p.z + high.z};
    }
    S::mv_GridPosition(self) = p;
    AI_EvalFunc_GRIDRectAdd_C(&min, &max, S::mi_GridValue(self));
}

void IO_Box_fn_ClearBlocked(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    for (int32_t i = 0; i < kFaces; ++i) S::mo_Blocked(Self(), i) = 0;
}

void IO_Box_fn_SendEvent(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    // Targets that resolve to no object are skipped; the numbered event is broadcast in either
    // case.
    for (int32_t i = 0; i < kBoxTargets; ++i)
        if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_EventTargets(Self(), i)))
            AI_EvalFunc_MSGSendSimple_C(target, 2, kBoxPressed);
    IO_BroadcastEvent(BoxMe(), S::mi_EventNumber(Self()));
}

void IO_Box_fn_StepPush(OBJ_tdst_GameObject *box, int32_t *out) {
    S::Procedure scope(box);
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (!S::mi_Pushed(self)) return;
    // The wait after a step is handled first, so the box does not move during it. The call that
    // ends the wait clears mi_Pushed and is the one that reports the step as finished.
    if (S::mf_PushSettle(self) > 0.0f) {
        S::mf_PushSettle(self) -= Dt();
        if (S::mf_PushSettle(self) >= 0.0f) return;
        S::mi_Pushed(self) = 0;
        *out = 1;
        return;
    }
    const float before = S::mf_PushTravelled(self);
    float after = before + kSpeed * Dt();
    if (after >= S::mf_PushDistance(self)) {
        // Cutting the last step makes the total exactly the push distance. At 0.04 s a frame the
        // box goes 0.08, 0.16 and 0.24, and then 0.30 instead of 0.32.
        after = S::mf_PushDistance(self);
        S::mf_PushSettle(self) = kSettle;
    }
    S::mf_PushTravelled(self) = after;
    // Set through the position so that a box on a father keeps the move.
    const MATH_tdst_Vector &d = S::mv_PushDirection(self), p = VectorOps::PositionOf(box);
    const float step = after - before;
    const MATH_tdst_Vector moved{p.x + d.x * step, p.y + d.y * step, p.z + d.z * step};
    AI_EvalFunc_OBJPosSet_C(box, &moved);
}

void IO_Box_fn_UpdateBlocked(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    AI_tdst_Instance *self = Self();
    // Compares with the position of the previous run, so the caller must store mv_LastPosition
    // after this call, not before.
    const MATH_tdst_Vector p = VectorOps::PositionOf(box), &last = S::mv_LastPosition(self);
    MATH_tdst_Vector m{p.x - last.x, p.y - last.y, 0.0f};
    const float length = std::sqrt(m.x * m.x + m.y * m.y);
    // Once the box has moved more than 0.01 sideways, what it touched elsewhere is out of date.
    // Moving along V, it keeps entry 2 and clears the other five. Height is left out, and the
    // threshold also keeps the division away from 0.
    if (length > kMoved) {
        m.x /= length;
        m.y /= length;
        float along = 0.0f;
        const int32_t kept = FacePair(m, &along) + (along >= 0.0f ? 0 : 1);
        for (int32_t i = 0; i < kFaces; ++i)
            if (i != kept) S::mo_Blocked(self, i) = 0;
    }
    MATH_tdst_Vector u, v, w;
    Axes(&u, &v, &w);
    const MATH_tdst_Vector faces[kFaces] = {u, {-u.x, -u.y, -u.z}, v, {-v.x, -v.y, -v.z}, w, {-w.x, -w.y, -w.z}};
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(1);
    for (int32_t i = 0; i < kFaces; ++i) {
        uint32_t row = 0;
        OBJ_tdst_GameObject *other = AI_EvalFunc_COLReportOpposingGet_C(box, &faces[i], kReportCos, &row);
        // The hero is left out, since otherwise the one who pushes would block the box. A face
        // with no contact keeps its entry; only a move or an explicit clear removes it.
        if (other && other != hero) S::mo_Blocked(self, i) = AIModel_Ref(other);
    }
    // Looks for an actor caught by the box, in front first and then below.
    int32_t report = AI_EvalFunc_COLReportFindBySurfaceFlags_C(box, kFrontHit, kHitSurface);
    if (report == -1) report = AI_EvalFunc_COLReportFindBySurfaceFlags_C(box, kGround, kHitSurface);
    if (report == -1) return;
    OBJ_tdst_GameObject *actor = AI_EvalFunc_COLReportOtherGet_C(box, report);
    // Actors whose zone 2 has a radius of 1 or more are left alone and go on blocking the box.
    if (!actor || AI_EvalFunc_COLZoneRadiusGet_C(actor, 2) >= kSmallActor) return;
    AI_EvalFunc_MSGSendSimple_C(actor, kHurt, kSmallHit);
    const uint32_t ref = AIModel_Ref(actor);
    // A small actor must not stop the box it is hurt by. This has to follow the loop above, which
    // may just have entered it.
    for (int32_t i = 0; i < kFaces; ++i)
        if (S::mo_Blocked(self, i) == ref) S::mo_Blocked(self, i) = 0;
}

void IO_Box_fn_FillGridRect(OBJ_tdst_GameObject *box, const MATH_tdst_Vector *min, const MATH_tdst_Vector *max,
                            int32_t value) {
    S::Procedure scope(box);
    const float z = VectorOps::PositionOf(BoxMe()).z;
    // The maximum is exclusive: a side of 1.5 is sampled at 0 and 0.95, which gives four points
    // for a square. The height is the box's, not the corners'.
    for (float x = min->x; x < max->x; x += kBoxGridStep)
        for (float y = min->y; y < max->y; y += kBoxGridStep) {
            const MATH_tdst_Vector point{x, y, z};
            // Points off the grid are passed over, and cells that already hold the value are not
            // written again.
            if (AI_EvalFunc_GRIDPosIsOnGrid_C(&point) && AI_EvalFunc_GRIDCellGet_C(&point) != value)
                AI_EvalFunc_GRIDCellSet_C(&point, value);
        }
}

void IO_Box_fn_SaveState(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    MATH_tdst_Vector p = VectorOps::PositionOf(BoxMe());
    // A physics box may be lying tilted, so its upright position is saved in place of the present
    // one.
    if (Physics()) AI_EvalFunc_DYNUprightPositionGet_C(BoxMe(), &p);
    IO_SaveState(S::mk_owner(Self()), kBoxKeyNotSet, 0, &p);
}

void IO_Box_fn_LoadState(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    const IO_tdst_SavedState saved = IO_RestoreState(S::mk_owner(Self()), kBoxKeyNotSet);
    if (!saved.b_Position) return;
    const MATH_tdst_Vector &p = saved.st_Position;
    // A value that is not finite would spread into every later position calculation, so the box
    // keeps its place instead.
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) {
        AIModel_Trace("IO Box: the saved position is not a position, the box stays where it starts");
        return;
    }
    AI_EvalFunc_OBJPosSet_C(BoxMe(), &p);
    AI_EvalFunc_COLZoneOffsetSet_C(BoxMe(), &p);
}

int IO_Box_InitTrack() {
    OBJ_tdst_GameObject *box = BoxMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_boxRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(box);
    AI_EvalFunc_DYNHighFlagClear_C(box);
    BoxState() = IO_Box_C_AtRest;
    IO_Box_fn_ClearBlocked(BoxMe());
    if (Physics()) {
        AI_EvalFunc_DYNFlagsSetMask_C(box, 0x30004, 0);
        AI_EvalFunc_DYNExtFlagsSetMask_C(box, 2, 0);
    } else {
        AI_EvalFunc_DYNFlagsSetMask_C(box, 0x20004, 0);
    }
    if (S::mk_owner(self) == IO_C_OwnerKeyNotSet) AIModel_Trace("IO Box: mk_owner is not set");
    AI_EvalFunc_DYNMassSet_C(box, 1.0f);
    AI_EvalFunc_DYNSubParamSet_C(box, 0.0f);
    const MATH_tdst_Vector gravity{0.0f, 0.0f, -25.0f};
    AI_EvalFunc_DYNGravitySet_C(box, &gravity);
    AI_EvalFunc_COLInstanceFlags_C(box, 0, kSlidingFlags);
    AI_EvalFunc_OBJFlagsSetMask_C(box, 0x80, 0);
    IO_Box_MakeEffectCopy(box);
    // Loaded before the positions below are recorded, so the start position is the restored one
    // and the detach distance is measured from there.
    IO_Box_fn_LoadState(BoxMe());
    AI_EvalFunc_OBJControlFlagsSetMask_C(box, 0x4000, 0);
    AI_EvalFunc_COLBVMaxGet_C(box, &S::mv_BVMax(self));
    S::mv_StartPosition(self) = VectorOps::PositionOf(box);
    S::mv_LastPosition(self) = S::mv_StartPosition(self);
    AI_EvalFunc_OBJSightGet_C(box, &S::mv_StartSight(self));
    AI_EvalFunc_COLZoneTagSet_C(box, 2, 64);
    AI_EvalFunc_COLZoneFlagsSetMask_C(box, 0x3c00, 0);
    if (S::mf_EventObject_Length_A(self) < 1.0f || S::mf_EventObject_Length_B(self) < 1.0f)
        AIModel_Trace("IO Box: a side length is below 1");
    if (Registered()) {
        IOListManager::fn_RegisterObject(g_boxRefs.Object(kBoxRegistry), kBoxType, AIModel_Ref(box));
        IOListManager::fn_SetKeyedValue(g_boxRefs.Object(kBoxRegistry), AIModel_Ref(box), S::mi_EventNumber(self));
    }
    AI_EvalFunc_AIKeyedEntryAdd_C(box, box, kRemovalCallback, g_boxRefs.Function(kDeactivation));
    // Zero corners tell UpdateGridFootprint that there is no earlier mark to take off.
    S::mv_GridMin(self) = S::mv_GridMax(self) = S::mv_GridPosition(self) = MATH_tdst_Vector{};
    AI_EvalFunc_AITrackChange_C(0, g_boxRefs.Function(kMain));
    return AIModel_C_TrackDone;
}

int IO_Box_MainTrack() {
    OBJ_tdst_GameObject *box = BoxMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_boxRefs.Refresh();
    // Done before the messages, so the mark is also refreshed in the run in which the box is
    // stopped.
    IO_Box_fn_UpdateGridFootprint(BoxMe());
    while (AI_EvalFunc_MSGCount_C(box) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(box);
        switch (message.i_Id) {
        case kBoxSave:
            if (message.i_Int1 == 1) IO_Box_fn_SaveState(BoxMe());
            break;
        case kRelease: Release(); break;
        case kScriptRow: AI_EvalFunc_AITrackChange_C(kPushTrack, g_boxRefs.Function(kScript)); break;
        case kRestart: AI_EvalFunc_AITrackChange_C(kPushTrack, g_boxRefs.Function(kInit)); break;
        // The reset drops the push and goes back to the push track, which with mi_Pushed at 0
        // leaves the box where it is.
        case kBoxReset:
            BoxState() = IO_Box_C_AtRest;
            S::mi_Pushed(self) = 0;
            AI_EvalFunc_AITrackChange_C(kPushTrack, g_boxRefs.Function(kPush));
            break;
        case kFall: {
            // Only a physics box can be told to fall; others ignore the message.
            if (!Physics()) break;
            const MATH_tdst_Vector zero{};
            // Speed and tilt from an earlier motion are removed first, so the box drops straight.
            AI_EvalFunc_DYNExtVecSet_C(box, &zero);
            AI_EvalFunc_DYNSpeedSet_C(box, &zero);
            AI_EvalFunc_DYNBodySnapUpright_C(box);
            // Set before any delay begins: during the wait the box already refuses pushes and
            // grabs, and the landing track accepts no state but falling or landed.
            BoxState() = IO_Box_C_Falling;
            IO_Box_fn_ClearBlocked(BoxMe());
            if (S::mf_FallDelay(self) > 0.0f) {
                // The resting flags hold the box in place until the delayed-fall track switches
                // the moving ones on.
                Resting();
                S::mf_FallRequestTime(self) = AI_EvalFunc_TIMEGet_C();
                AI_EvalFunc_AITrackChange_C(kPushTrack, g_boxRefs.Function(kDelayedFall));
            } else {
                Moving();
                AI_EvalFunc_AITrackChange_C(kPushTrack, g_boxRefs.Function(kBoxLanding));
            }
            break;
        }
        case kEnd:
        case kBoxStop:
            // Leaves the lists, clears both tracks and saves. The return skips the messages still
            // queued, since this box no longer runs a main track to read them.
            Unregister();
            AI_EvalFunc_OBJIdentityFlagsSetMask_C(box, 0, kIdentityMessages);
            AI_EvalFunc_AITrackClear_C(kPushTrack);
            AI_EvalFunc_AITrackClear_C(0);
            IO_Box_fn_SaveState(BoxMe());
            return AIModel_C_TrackDone;
        default: break;
        }
    }
    return AIModel_C_TrackDone;
}

int IO_Box_PushTrack() {
    OBJ_tdst_GameObject *box = BoxMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_boxRefs.Refresh();
    Moving();
    int32_t finished = 0;
    IO_Box_fn_StepPush(box, &finished);
    // The order matters: StepPush moves the box, UpdateBlocked measures that move against the old
    // mv_LastPosition, and only then is the position replaced.
    IO_Box_fn_UpdateBlocked(BoxMe());
    IO_Box_fn_UpdateDust(box);
    S::mv_LastPosition(self) = VectorOps::PositionOf(box);
    OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(box);
    // Tipping overrides the push, even in the frame that finishes a step. The hero's link to the
    // box is reset too, because a sliding box can no longer be held.
    if (Unstable()) {
        if (father) IO_Box_StopEffects(box);
        IO_Box_fn_ClearBlocked(BoxMe());
        StartSliding();
        Vantor_fn_ResetLinkedObject(g_boxRefs.Object(kBoxHero));
        AI_EvalFunc_AITrackCurChange_C(g_boxRefs.Function(kSliding));
        return AIModel_C_TrackDone;
    }
    // A box on a father keeps this track after a finished step, because the distance checks below
    // have to go on.
    if (finished && !father) {
        Resting();
        BoxState() = IO_Box_C_AtRest;
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    if (!father) return AIModel_C_TrackDone;
    const MATH_tdst_Vector p = VectorOps::PositionOf(box), &start = S::mv_StartPosition(self);
    const MATH_tdst_Vector fromStart{p.x - start.x, p.y - start.y, p.z - start.z};
    // Beyond the detach distance from its start position the box leaves its father. The father is
    // told before the link is cut, while it is still known to be the father.
    if (S::mi_DetachOnMove(self) && Vec3_Length(&fromStart) >= S::mf_DetachDistance(self)) {
        AI_tdst_Message message{};
        message.i_Id = 2;
        message.i_Int1 = kDetached;
        message.st_Sender = Ref32::Of(father);
        AI_EvalFunc_MSGSend_C(father, &message);
        AI_EvalFunc_OBJHierarchyDetach_C(box);
        IO_Box_fn_ClearBlocked(BoxMe());
        IO_Box_fn_SendEvent(BoxMe());
        AI_EvalFunc_AITrackCurClear_C();
    }
    if (OBJ_tdst_GameObject *watched = AIModel_ResolveRef(S::mo_ProximityObject(self))) {
        const MATH_tdst_Vector w = VectorOps::PositionOf(watched);
        const MATH_tdst_Vector gap{w.x - p.x, w.y - p.y, w.z - p.z};
        const float d = Vec3_Length(&gap), limit = S::mf_ProximityDistance(self);
        // The flag turns the test round: with a limit of 5, the far form fires at 6 and the near
        // form at 4. Clearing the reference afterwards makes it fire once.
        if (S::mi_ProximityFar(self) ? d > limit : d < limit) {
            IO_Box_fn_SendEvent(BoxMe());
            S::mo_ProximityObject(self) = 0;
        }
    }
    return AIModel_C_TrackDone;
}

int IO_Box_SlidingTrack() {
    OBJ_tdst_GameObject *box = BoxMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_boxRefs.Refresh();
    Moving();
    if (BoxState() == IO_Box_C_Sliding) {
        // Without ground the slide becomes a fall, and the slide factor set by StartSliding is
        // taken back to 0.
        if (!BoxGrounded()) {
            AI_EvalFunc_DYNSubParamSet_C(box, 0.0f);
            BoxState() = IO_Box_C_Falling;
        } else if (BodyStill() && !Unstable()) {
            BoxState() = IO_Box_C_AtRest;
            AI_EvalFunc_AITrackCurClear_C();
        }
    } else if (BoxState() == IO_Box_C_Falling) {
        // The fall goes on until something is reported below. An unstable box then slides again,
        // an object with flag 2 has the box push actors away, and other ground leads to the
        // landing track.
        OBJ_tdst_GameObject *under = AI_EvalFunc_COLReportOtherGet_C(box, kGround);
        if (!under) return AIModel_C_TrackDone;
        if (Unstable()) {
            BoxState() = IO_Box_C_Sliding;
        } else if (AI_EvalFunc_OBJFlagsTest_C(under, 2)) {
            IO_Box_RepulseActors(box);
        } else {
            AI_EvalFunc_DYNBodySettle_C(box);
            // The state is still falling at this point, which the landing track needs in order to
            // play its effects.
            AI_EvalFunc_AITrackCurChange_C(g_boxRefs.Function(kBoxLanding));
        }
    } else {
        AIModel_Trace("IO Box: the sliding track runs in a state that is neither sliding nor falling");
    }
    return AIModel_C_TrackDone;
}

int IO_Box_LandingTrack() {
    OBJ_tdst_GameObject *box = BoxMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_boxRefs.Refresh();
    // Refuses a box that still hangs on a father, as well as any state but falling or landed.
    if ((BoxState() != IO_Box_C_Falling && BoxState() != IO_Box_C_Landed) || AI_EvalFunc_OBJFatherGet_C(box)) {
        AIModel_Trace("IO Box: the landing track runs on a box that is not falling");
        return AIModel_C_TrackDone;
    }
    Moving();
    AI_EvalFunc_DYNBodySettle_C(box);
    if (!BoxGrounded()) return AIModel_C_TrackDone;
    // The first run on the ground is still in the falling state, so effects and sound come once;
    // the state set below keeps later runs silent.
    if (BoxState() == IO_Box_C_Falling) {
        IO_Box_LandingEffects(box);
        AI_EvalFunc_SNDCall_C(box, kLandingSoundGroup, kLandingSound);
    }
    BoxState() = IO_Box_C_Landed;
    // Touching the ground is not enough to finish: the moving flags stay on until the body itself
    // has come to rest.
    if (AI_EvalFunc_DYNBodyAtRest_C(box)) {
        Resting();
        BoxState() = IO_Box_C_AtRest;
        AI_EvalFunc_AITrackCurClear_C();
    }
    return AIModel_C_TrackDone;
}

int IO_Box_DelayedFallTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_boxRefs.Refresh();
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_FallRequestTime(self), S::mf_FallDelay(self))) return AIModel_C_TrackDone;
    Moving();
    // The main track has already set the falling state, so the landing track can take over
    // directly.
    AI_EvalFunc_AITrackCurChange_C(g_boxRefs.Function(kBoxLanding));
    return AIModel_C_TrackDone;
}

int IO_Box_UprightTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    MATH_tdst_Vector body{};
    AI_EvalFunc_DYNExtVecGet_C(BoxMe(), &body);
    // Only a body that has stopped is set upright, so a box in motion is not snapped.
    if (Physics() && VectorOps::IsZero(body)) AI_EvalFunc_DYNBodySnapUpright_C(BoxMe());
    return AIModel_C_TrackDone;
}

int IO_Box_DeactivationTrack() {
    OBJ_tdst_GameObject *box = BoxMe();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_boxRefs.Refresh();
    if (Registered()) {
        IOListManager::fn_UnregisterObject(g_boxRefs.Object(kBoxRegistry), kBoxType, AIModel_Ref(box));
        IOListManager::fn_ClearKeyedValue(g_boxRefs.Object(kBoxRegistry), AIModel_Ref(box));
    }
    if (OBJ_tdst_GameObject *copy = AIModel_ResolveRef(S::mo_EffectCopy(self))) {
        const int result = OBJ_Destroy_C(copy);
        // A result other than done is passed on before the reference is cleared and the state
        // saved, so the copy is not forgotten while it still exists.
        if (result != AIModel_C_TrackDone) return result;
        S::mo_EffectCopy(self) = 0;
    }
    IO_Box_fn_SaveState(BoxMe());
    return AIModel_C_TrackDone;
}

int IO_Box_SaveRow() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    IO_Box_fn_SaveState(BoxMe());
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kBoxRows[] = {
    {IO_Box_C_InitKey, IO_Box_InitTrack},
    {IO_Box_C_MainKey, IO_Box_MainTrack},
    {IO_Box_C_PushKey, IO_Box_PushTrack},
    {IO_Box_C_SlidingKey, IO_Box_SlidingTrack},
    {IO_Box_C_LandingKey, IO_Box_LandingTrack},
    {IO_Box_C_DelayedFallKey, IO_Box_DelayedFallTrack},
    {IO_Box_C_UprightKey, IO_Box_UprightTrack},
    {IO_Box_C_DeactivationKey, IO_Box_DeactivationTrack},
    {IO_Box_C_SaveRowKey, IO_Box_SaveRow},
};
// Registration passes on this list's address, so the list and its rows are kept in static storage.
AI_tdst_CompiledList g_boxList{kBoxRows, int32_t(std::size(kBoxRows)), nullptr, SlotsIO_Box::Info().ul_Words};

} // namespace

void IO_Box_RegisterTracks() { AI_RegisterCompiledList(&g_boxList); }
