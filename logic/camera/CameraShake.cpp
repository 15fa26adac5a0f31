// The camera's shake and look track: it runs every frame beside the
// behaviour track. In a Freecam zone it pulls back a camera the last move
// carried through a wall and keeps the sight on the hero (the combat camera
// takes the sight from here); it plays the shake Camera_fn_StartShake set
// up (a random jitter of the sight and a random roll that fade in and out);
// and it turns the look button into a state request to the camera manager.
//
// The two close-range procedures lift a camera that came within 2.0 of the
// hero's head and turn it towards him; beyond 2.0 they leave it alone.
#include "logic/camera/CameraShake.h"

#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using V = MATH_tdst_Vector;
using namespace VectorOps;

// Row numbers for the table below, which must keep this order. Rows up to kShakeInterface are
// objects; the last three are track functions, compared with what runs on track 2.
enum { kShakeManager, kShakeHero, kShakeGlobalState, kShakeInterface, kShakeFollow, kShakeMode, kShakeCombat, kShakeKeys };
RefCache<kShakeKeys> g_shakeRefs({{{'(', CAM_Manager_C_ObjectKey},
                                   {'(', AIModel_C_Key_Hero},
                                   {'(', AIModel_C_Key_GlobalState},
                                   {'(', AIModel_C_Key_Interface},
                                   {'\'', Camera_C_FollowTrackKey},
                                   {'\'', Camera_C_BehaviourModeTrackKey},
                                   {'\'', Camera_C_CombatTrackKey}}});

constexpr int32_t kLookButton = 12, kLookBlockButton = 7;
constexpr int32_t kStateRequest = 114, kLevelEvent = 2, kLookEvent = 234;
constexpr int32_t kHeroActionHang = 21;
constexpr V kUp{0.0f, 0.0f, 1.0f};

// Exact comparison on purpose of its callers: it tells a camera that did not move at all from one
// that moved slightly, with no tolerance.
bool Same(const V &a, const V &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The null test keeps an unresolved function from matching an empty track 2.
bool Track2Runs(AI_tdst_Instance *self, int row) {
    AI_tdst_Function *function = g_shakeRefs.Function(row);
    return function && self->apst_TrackFunction[2] == function;
}

int32_t ZoneKind(OBJ_tdst_GameObject *zone) {
    int32_t kind = 0;
    if (zone) fni_GetCameraParamB(zone, &kind);
    return kind;
}

// Gives 0 without a manager, which fails each state test made on it here: 1 for aiming, 1 or 4 for
// the shake, 1 to 3 for the look button.
int32_t ManagerState() {
    int32_t state = 0;
    if (OBJ_tdst_GameObject *manager = g_shakeRefs.Object(kShakeManager)) CAM_Manager_fn_GetState(manager, &state);
    return state;
}

// The scripted path the manager plays, when it lets the shake play (its word 71).
AI_tdst_Instance *ShakingPath() {
    AI_tdst_Instance *manager = AI_InstanceOf(g_shakeRefs.Object(kShakeManager));
    AI_tdst_Instance *path = manager ? AIModel_GetRefInstance(SlotsCAM_Manager::ScriptedPath(manager)) : nullptr;
    return path && SlotsScriptedPath::Fits(path) && SlotsScriptedPath::mi_AllowShake(path) ? path : nullptr;
}

// Corrects position and sight in a Freecam zone, in a fixed order: first undo a move through a
// wall, then lift the camera off the actor, then work out the sight from where it now stands.
// Later steps read the position again because the earlier ones may have moved the camera.
void Aim(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *active = AIModel_ResolveRef(S::ActiveZone(self));
    OBJ_tdst_GameObject *previous = AIModel_ResolveRef(S::PreviousZone(self));
    // While a zone change is pending, a previous Freecam zone still governs, so the aim does not
    // drop out in the middle of the change.
    OBJ_tdst_GameObject *zone = S::ZoneChanged(self) && previous && ZoneKind(previous) == CamZone_C_TypeFreecam ? previous : active;
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(S::FollowedActor(self));
    if (!actor || ZoneKind(zone) != CamZone_C_TypeFreecam) return;
    if (S::InsertKind(self) == 0) {
        int32_t through = 0;
        Camera_fn_bWentThroughWall(camera, &through);
        // Camera_fn_bWentThroughWall latches its answer, so the camera is put back to CameraPos on
        // each pass until ForceOcclusion is cleared elsewhere.
        if (through) fn_SetPositionAndUpdate(camera, &S::CameraPos(self));
    }
    const bool follow = Track2Runs(self, kShakeFollow), combat = Track2Runs(self, kShakeCombat);
    // Either track must be running with its own placement settled: PlacePending for the follow
    // track, CombatParamsChanged for the combat track. A zero LookAtPoint counts as no point at
    // all.
    if (!((follow && S::PlacePending(self) == 0) || (combat && S::CombatParamsChanged(self) == 0)) ||
        S::InsertKind(self) != 0 || (S::ZoneChanged(self) && !previous) || IsZero(S::LookAtPoint(self)))
        return;
    int32_t done = 0;
    Camera_fn_KeepAboveActor(camera, &done);
    // A camera that has not moved since LastPos needs no new sight; only the close-range turn is
    // still applied.
    if (Same(PositionOf(camera), S::LastPos(self))) {
        Camera_fn_LookAtActorWhenClose(camera, &done);
        return;
    }
    V l, off;
    fnv_GetLookAtPoint(camera, &l, &S::DefaultLookAt(self));
    fnv_GetCameraOffset(zone, &off);
    if (AI_tdst_Instance *zoneVars = AI_InstanceOf(active); zoneVars && SlotsCamZone::mi_TurnWithActor(zoneVars)) {
        // The transform writes into off, so its input is copied first.
        const V local = off;
        AI_EvalFunc_MATHVecTransform_C(actor, &local, &off);
    }
    // Shifts the look point by the zone's offset less the default look-at. A point of (10, 0, 2),
    // a default of (0, 0, 0.5) and an offset of (0, 0, 1) give (10, 0, 2.5).
    V a = Add(Sub(S::LookAtPoint(self), l), off);
    AI_tdst_Instance *hero = AI_InstanceOf(g_shakeRefs.Object(kShakeHero));
    const int32_t heroMode = hero ? SlotsVantor::mi_BhvClass(hero) : 0;
    // AimLift counts only beside the follow track, since Camera_ShakeTrack zeroes it whenever
    // another function runs on track 2.
    if (heroMode == 4 || heroMode == 5) a.z += S::AimLift(self);
    if (a.x == 0.0f) return;
    const V at = PositionOf(camera);
    V sight;
    if (!combat) {
        float lift = 0.0f;
        if (active) fnf_GetCameraBlend(active, &lift, -1.0f, 1);
        sight = Unit(Add(Sub(a, at), {0.0f, 0.0f, lift}));
    } else {
        float lift = 0.0f;
        const V origin{0.0f, 0.0f, 0.0f};
        Camera_fn_GetCombatBlend(camera, &lift, &origin);
        // The combat sight starts from the raw LookAtPoint less the combat offset; the
        // zone-shifted point serves only the stick's distance below.
        sight = Unit(Add(Sub(Sub(S::LookAtPoint(self), at), S::mv_CombatOffset(self)), {0.0f, 0.0f, lift}));
    }
    if (S::CombatCameraActive(self)) {
        // A zero direction cannot orient the camera, so the last valid Sight stays in use.
        if (!IsZero(sight)) S::Sight(self) = sight;
        AI_EvalFunc_OBJRotationSet_C(camera, &S::Sight(self), &kUp);
        // Comes after the rotation is set, because within 2.0 it reads that sight and blends it
        // towards the actor.
        Camera_fn_LookAtActorWhenClose(camera, &done);
    }
    V stick = CameraModel_Stick(1, S::PlayerIndex(self));
    // While the camera's collision report has 0x80, an upward stick value is ignored and no longer
    // counts as a deflection.
    if (AI_EvalFunc_COLReportExists_C(camera, 0x80) && stick.y > 0.0f) stick.y = 0.0f;
    if (CameraModel_Deflected(stick.x) || CameraModel_Deflected(stick.y)) {
        // The camera's normal distance is 8.0 plus the shift, so this is the shift matching where
        // it really stands. At a flat distance of 6.5 it is -1.5, and a shift of 0 drops to -1.5;
        // a larger value never raises it.
        const float s = FlatDistance(at, a) - 8.0f;
        if (s < S::DistanceShift(self)) S::DistanceShift(self) = s;
    }
}

// Advances the running shake and draws one frame of it over the current Sight. Time passes before
// the manager's state is checked, so a shake started in state 1 also runs out during states in
// which it is not drawn.
void Shake(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self) {
    float dt = 0.0f;
    fnf_GetTimeScale(camera, &dt);
    S::ShakeElapsed(self) += dt;
    const float e = S::ShakeElapsed(self), duration = S::ShakeDuration(self);
    if (e >= duration) {
        S::ShakeActive(self) = 0;
        // Cleared at the end so that a later shake on a scripted path does not start with this
        // one's up vector.
        S::ShakeUp(self) = {0.0f, 0.0f, 0.0f};
        return;
    }
    const int32_t state = ManagerState();
    AI_tdst_Instance *path = state == 4 ? ShakingPath() : nullptr;
    if (state != 1 && !path) return;
    float k = 1.0f;
    const float in = S::ShakeFadeIn(self), out = S::ShakeFadeOut(self);
    // With duration 2.0 and both fades 0.5, elapsed 0.25 gives 0.5, the middle gives 1.0 and
    // elapsed 1.75 gives 0.5 again. A fade of zero never reaches its division, as elapsed is then
    // neither below 0 nor past the duration. Where the fades overlap, the fade-in wins.
    if (e < in) k = e / in;
    else if (e > duration - out) k = 1.0f - ((e - duration) + out) / out;
    S::ShakeRollCurrent(self) = k * S::ShakeRollAmplitude(self);
    S::ShakeSightCurrent(self) = k * S::ShakeSightAmplitude(self);
    const V jitter{AI_EvalFunc_MATHRandFloat_C(-0.01f, 0.01f), AI_EvalFunc_MATHRandFloat_C(-0.01f, 0.01f),
                   AI_EvalFunc_MATHRandFloat_C(-0.01f, 0.01f)};
    // The jitter goes into a local copy and S::Sight stays untouched, so the random offsets do not
    // add up from frame to frame. At a full amplitude of 2.0 an axis moves by at most 0.02.
    const V sight = AddScaled(S::Sight(self), jitter, S::ShakeSightCurrent(self));
    const V up = path && !IsZero(S::ShakeUp(self)) ? S::ShakeUp(self) : kUp;
    AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
    // The roll is applied to the orientation just set; done earlier, OBJRotationSet would wipe it
    // out.
    AI_EvalFunc_OBJRotateLocalY_C(camera, AI_EvalFunc_MATHRandFloat_C(-0.01f, 0.01f) * S::ShakeRollCurrent(self));
}

// The look button asks the manager for the next of the states 1, 2 and 3 and tells the hero.
void LookButton(OBJ_tdst_GameObject *camera) {
    AI_tdst_Instance *state = AI_InstanceOf(g_shakeRefs.Object(kShakeGlobalState));
    int32_t blocked = 0;
    // Any nonzero kind blocks the button; without the interface object, blocked stays 0.
    if (OBJ_tdst_GameObject *interface = g_shakeRefs.Object(kShakeInterface)) CamZone_fn_GetVolumeKind(interface, &blocked);
    if (!state || !SlotsGlobalState::mi_LookButtonOn(state) || !AI_EvalFunc_INOButtonPressed_C(0, kLookButton) ||
        AI_EvalFunc_INOButtonDown_C(0, kLookBlockButton) || blocked)
        return;
    static constexpr int32_t kNext[][2] = {{0, 0}, {2, 1}, {3, 0}, {1, 1}}; // by state: the request and its flag
    const int32_t present = ManagerState();
    // Keeps the index inside the table. It also ensures that a manager exists, since without one
    // the state is 0.
    if (present < 1 || present > 3) return;
    OBJ_tdst_GameObject *manager = g_shakeRefs.Object(kShakeManager);
    AI_tdst_Message message{};
    message.i_Id = kStateRequest;
    // The manager itself is entered as sender and the camera goes in the second reference.
    message.st_Sender.ul_Word = AIModel_Ref(manager);
    message.st_Second.ul_Word = AIModel_Ref(camera);
    message.i_Int1 = kNext[present][0];
    AI_EvalFunc_MSGSend_C(manager, &message);
    if (OBJ_tdst_GameObject *hero = AI_EvalFunc_AIGlobalGet_C(0))
        AI_EvalFunc_MSGSendInts_C(hero, kLevelEvent, kLookEvent, kNext[present][1]);
}

} // namespace

// Casts from the saved CameraPos to the present position and reports a hit between them. Once
// found, the result is held in ForceOcclusion and returned without another cast; nothing in this
// procedure clears it.
void Camera_fn_bWentThroughWall(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    g_shakeRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (S::ForceOcclusion(self)) {
        *out = 1;
        return;
    }
    OBJ_tdst_GameObject *hero = g_shakeRefs.Object(kShakeHero);
    if ((hero && AI_EvalFunc_ACTCurrentActionGet_C(hero) == kHeroActionHang) || S::InsertKind(self) != 0) return;
    const V at = PositionOf(camera), last = S::CameraPos(self);
    // No movement means no ray to cast, and so no wall crossed.
    if (Same(at, last)) return;
    const V along = Sub(at, last);
    int32_t hit = 0;
    // Index -1 bypasses the cache. The flags read on the next line have to belong to this very
    // ray, and a cached answer would leave those of an older one.
    Camera_fn_RayTestCached(camera, &hit, -1, &last, &along, -1, 0, 0, 0x43);
    // Hits with element flag 0x10 or surface flag 4 may be passed through and do not latch.
    if (!hit || (S::mi_LastElementFlags(self) & 0x10) || (S::mi_LastSurfaceFlags(self) & 4)) return;
    S::ForceOcclusion(self) = 1;
    *out = 1;
}

void Camera_fn_KeepAboveActor(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const int32_t action = S::ActorAction(self);
    const V r = S::ReferencePos(self);
    // The reference height depends on the actor's action: 2.5 for 149 to 177, 2.0 for 120 to 147,
    // and 1.5 for the rest, 148 included.
    const float h = r.z + (action >= 149 && action <= 177 ? 2.5f : action >= 120 && action <= 147 ? 2.0f : 1.5f);
    const V at = PositionOf(camera);
    V c = at;
    // The distance is measured from the raised point, so a camera below the reference height is
    // judged by its sideways distance alone.
    if (c.z < h) c.z = h;
    const float d = Distance(c, {r.x, r.y, h});
    *out = 0;
    if (d > 2.0f) return;
    // Within 1.0 the height grows by what is missing to 1.0: at 0.4 it rises by 0.6. Further out,
    // a camera below the reference height is drawn towards it, fully at 1.0 and not at all at 2.0,
    // so there is no jump on entering the range. At 1.5 aside, with z 1.0 and h 1.5, it ends at
    // 1.25.
    if (d <= 1.0f) c.z += 1.0f - d;
    else c.z = AI_EvalFunc_MATHLerp_C(at.z, h, 2.0f - d);
    AI_EvalFunc_OBJPosSet_C(camera, &c);
    *out = 1;
}

void Camera_fn_LookAtActorWhenClose(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const V a = Add(S::ReferencePos(self), {0.0f, 0.0f, 1.5f}), at = PositionOf(camera);
    const float d = Distance(at, a);
    *out = 0;
    if (d > 2.0f) return;
    V v = Sub(a, at);
    // Between 1.0 and 2.0 the present sight is mixed with the direction to the actor by 2.0 - d,
    // so 1.25 gives a weight of 0.75. Nearer than 1.0 the camera faces him outright.
    if (d >= 1.0f) {
        V sight;
        AI_EvalFunc_OBJSightGet_C(camera, &sight);
        const V towards = v;
        AI_EvalFunc_MATHVecBlend_C(&sight, &towards, 2.0f - d, &v);
    }
    // A camera exactly at the target point has no direction to turn to and keeps its rotation,
    // though out still becomes 1.
    if (!IsZero(v)) AI_EvalFunc_OBJRotationSet_C(camera, &v, &kUp);
    *out = 1;
}

int Camera_ShakeTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_shakeRefs.Refresh();
    // During playback the view starts each frame from the stored CameraPos, before aiming or
    // shaking uses the position.
    if (AI_EvalFunc_RECIsPlayingBack_C()) fn_SetPositionAndUpdate(camera, &S::CameraPos(self));
    const float fov = AI_EvalFunc_VIEWFovGet_C(0);
    // Target and held value both take the current field of view with a full blend, so the hold
    // words follow the view.
    S::HoldFovTarget(self) = S::HoldFov(self) = fov;
    S::HoldFovBlend(self) = 1.0f;
    if (!Track2Runs(self, kShakeFollow)) S::AimLift(self) = 0.0f;
    // Aiming needs manager state 1, while the shake below also accepts state 4, so a shake on a
    // scripted path plays without the aim.
    if (S::ViewMode(self) != 1 && AIModel_ResolveRef(S::ActiveZone(self)) && ManagerState() == 1 &&
        !Track2Runs(self, kShakeMode) && S::SpecialViewActive(self) == 0)
        Aim(camera, self);
    // Has to follow Aim: the shake jitters the Sight that Aim may just have written, and in the
    // reverse order Aim's rotation would replace the shaken one.
    if (S::ShakeActive(self) && S::ViewMode(self) != 2 && S::SpecialViewActive(self) == 0 && S::ShakeSuppressed(self) == 0)
        Shake(camera, self);
    LookButton(camera);
    return AIModel_C_TrackDone;
}
