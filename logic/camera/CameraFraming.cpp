// The camera's framing track: the zone-target view (ViewMode 2) of the
// alternative zone Z that the active zone names in its word 42. The camera
// glides to Z's own position when Z asks (word 112), frames Z's look point,
// lets the camera stick's vertical axis zoom the field of view between 0.1
// and Z's, and turns the sight from the framed view to the hero as the view
// narrows towards FovLimit. TargetViewTimer counts the idle pad seconds
// that end the view (the behaviour-mode track reads it).
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/camera/CameraTargetRail.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using Z = SlotsCamZone;
using V = MATH_tdst_Vector;
using namespace VectorOps;

enum { kFramingManager, kFramingHero, kFramingDispatcher, kFramingKeys };
RefCache<kFramingKeys> g_framingRefs({{{'(', CAM_Manager_C_ObjectKey},
                                       {'(', AIModel_C_Key_Hero},
                                       {'\'', Camera_C_ZoneDispatcherKey}}});

constexpr float kHeadAbove = 1.85f, kScreenEdge = 0.05f, kNarrowest = 0.1f;
constexpr V kUp{0.0f, 0.0f, 1.0f};

float ScreenY(const V &point) {
    V screen{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_VIEWPosToScreen_C(0, &point, &screen);
    return screen.y;
}

// A positive sy adds (sy - 0.3) x dt to the field of view, so sy = 0.8 and dt = 0.02 give +0.01. A
// negative one narrows it only while a point 1.85 above ReferencePos projects to a screen y over
// 0.05, so zooming in stops there.
void Zoom(AI_tdst_Instance *self, OBJ_tdst_GameObject *z, float sy, float dt) {
    if (!CameraModel_Deflected(sy)) return;
    float f = AI_EvalFunc_VIEWFovGet_C(0);
    if (sy > 0.0f) f += (sy - 0.3f) * dt;
    else if (ScreenY(Add(S::ReferencePos(self), {0.0f, 0.0f, kHeadAbove})) > kScreenEdge) f += (sy + 0.3f) * dt;
    float widest = 0.0f;
    fnf_GetCameraParamA(z, &widest);
    if (f > widest) f = widest;
    else if (f < kNarrowest) f = kNarrowest;
    AI_EvalFunc_VIEWFovSet_C(0, f);
}

// Sets both the place and the sight. The sight is taken from PlacementPoint, the destination of
// the glide, and not from where the camera is now, so the travel itself does not turn the view.
void PlaceFramed(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self, OBJ_tdst_GameObject *z) {
    AI_tdst_Instance *zone = AI_InstanceOf(z);
    S::PlacementPoint(self) = PositionOf(z);
    V placed;
    Camera_fn_GlideTo(camera, &placed, &S::PlacementPoint(self));
    V off;
    fnv_GetCameraOffset(z, &off);
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(S::FollowedActor(self));
    if (Z::mi_TurnWithActor(zone) && actor) {
        // The transform writes to off, so it reads from a copy; passing off for both could let it
        // overwrite its own input. The zone's offset thereby turns with the followed actor.
        const V local = off;
        AI_EvalFunc_MATHVecTransform_C(actor, &local, &off);
    }
    V l;
    if (OBJ_tdst_GameObject *lookAt = AIModel_ResolveRef(Z::mo_Target(zone))) {
        V offset;
        CamZone_fn_GetLookAtOffset(z, &offset);
        l = Add(Add(PositionOf(lookAt), offset), off);
    } else {
        V point;
        fnv_GetLookAtPoint(camera, &point, &S::DefaultLookAt(self));
        l = Add(Add(S::ReferencePos(self), point), off);
    }
    const V d = Unit(Sub(l, S::PlacementPoint(self)));
    S::DestSight(self) = S::Sight(self) = d;
    // A look point that coincides with the camera's place gives no direction. The rotation and
    // FramingSight then keep their last values, so TurnToHero still starts from the last real
    // view.
    if (IsZero(d)) return;
    AI_EvalFunc_OBJRotationSet_C(camera, &S::Sight(self), &kUp);
    S::FramingSight(self) = S::Sight(self);
}

// The sight turned from the framed view to the hero as the view narrows from FramingWideFov to FovLimit.
void TurnToHero(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self, bool lookAtActor) {
    // FramingSight is read but not written here, so each frame blends afresh from the framed view
    // and the turn does not pile up.
    const float f = AI_EvalFunc_VIEWFovGet_C(0), wide = S::FramingWideFov(self), limit = S::FovLimit(self);
    AI_tdst_Instance *hero = AI_InstanceOf(g_framingRefs.Object(kFramingHero));
    const float height = hero && SlotsVantor::mi_BhvClass(hero) == 7 ? 1.0f : 1.45f;
    const V a = Unit(Sub(Add(S::ReferencePos(self), {0.0f, 0.0f, height}), PositionOf(camera)));
    // With wide = 1.0 and limit = 0.6, f = 0.8 gives t = 1 - 0.2 / 0.4 = 0.5, half way to the
    // hero; the blend call clamps it to 0..1. Equal bounds would divide by zero, so they count as
    // a full turn.
    const float t = lookAtActor || wide == limit ? 1.0f : 1.0f - (f - limit) / (wide - limit);
    V sight;
    AI_EvalFunc_MATHVecBlend_C(&S::FramingSight(self), &a, std::fmin(std::fmax(t, 0.0f), 1.0f), &sight);
    if (!IsZero(sight)) AI_EvalFunc_OBJRotationSet_C(camera, &sight, &kUp);
}

} // namespace

int Camera_FramingTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_framingRefs.Refresh();
    int32_t slotted = 0;
    fni_HasActiveZone(camera, &slotted);
    if (slotted) CameraModel_SetTrack(3, g_framingRefs.Function(kFramingDispatcher));

    float dt = 0.0f;
    fnf_GetTimeScale(camera, &dt);
    const V stick = CameraModel_Stick(1, S::PlayerIndex(self)), move = CameraModel_Stick(0, S::PlayerIndex(self));
    int32_t combat = 0;
    Camera_fn_HasCombatInput(camera, &combat);
    const bool idle = std::fabs(stick.x) < 0.3f && std::fabs(stick.y) < 0.3f && std::fabs(move.x) < 0.3f &&
                      std::fabs(move.y) < 0.3f && !combat;
    S::TargetViewTimer(self) = idle ? S::TargetViewTimer(self) + dt : 0.0f;

    AI_tdst_Instance *active = AIModel_GetRefInstance(S::ActiveZone(self));
    OBJ_tdst_GameObject *z = active ? AIModel_ResolveRef(Z::mo_AlternativeZone(active)) : nullptr;
    AI_tdst_Instance *zone = AI_InstanceOf(z);
    // The alternative zone is looked up afresh each frame; once it is gone or does not fit, the
    // track restarts and nothing below runs with a null zone.
    if (!zone || !Z::Fits(zone)) {
        CameraModel_RestartTrack();
        return AIModel_C_TrackDone;
    }
    // The order matters: Zoom sets the field of view that the test below and TurnToHero read, and
    // PlaceFramed stores the FramingSight that TurnToHero blends from before replacing the
    // rotation.
    Zoom(self, z, stick.y, dt);
    if (Z::mi_FixedPoint(zone)) PlaceFramed(camera, self, z);

    AI_tdst_Instance *manager = AI_InstanceOf(g_framingRefs.Object(kFramingManager));
    const bool onPath = manager && SlotsCAM_Manager::State(manager) == 4;
    int32_t lookAtActor = 0;
    CamZone_fn_bLookAtActor(z, &lookAtActor);
    // A FovLimit of -1 switches the turn off, and it waits until the transition has finished. A
    // zone that looks at the actor skips the width test, and t is then 1.
    if (!onPath && S::FovLimit(self) != -1.0f && S::TransitionProgress(self) >= 1.0f &&
        (AI_EvalFunc_VIEWFovGet_C(0) <= S::FramingWideFov(self) || lookAtActor))
        TurnToHero(camera, self, lookAtActor);
    return AIModel_C_TrackDone;
}
