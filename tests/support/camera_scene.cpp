/*
 * Builds the world that camera tests run in and drives it frame by frame. SetUp binds the camera
 * models' natives to their keys, creates the objects those tracks read, and links manager, camera
 * and hero by reference. A test then adds zones, enemies, balls or a scripted path, sets input,
 * and advances with Walk, Step or Tick. Results are read from the objects' variable blocks and
 * from the functions installed on their tracks. Some state lives in globals (current world, button
 * masks, display, universe, AI globals), so TearDown has to put it back before the world closes.
 */
#include "engine/WORld/WORworld.h"
#include "support/camera_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIref32.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIview.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORrender.h"
#include "engine/WORld/WORview.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/camera/ScriptedPath.h"
#include "ScriptedPathLayout.h"
#include "ai/builtins/AIhierarchy.h"
#include "base/memory/allocator.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEpass.h"
#include "engine/events/EVEstruct.h"
#include "engine/WORld/WORworld.h"
#include "sdk/INOut/INOjoystick.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "VCR_ManagerLayout.h"
#include "tests/engine/action_kits.h"

namespace {

// The hero's actions a test may set: the combat moves the camera watches.
constexpr int kSceneHeroActions = 620;
// Pairs of first and last action, both ends included. The highest, 617, must stay below
// kSceneHeroActions, because SetUp uses these numbers as indexes into a vector of that size.
constexpr int kSceneHeroMoves[][2] = {{565, 568}, {591, 591}, {600, 617}};

// Moves the object as well as sizing it, so a later PlaceAt changes the position and keeps the
// box.
void SetBox(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &at, const MATH_tdst_Vector &min,
            const MATH_tdst_Vector &max) {
    object->pst_Matrices[0].T = at;
    object->pst_Matrices[0].lType |= MATH_Ci_Translation;
    // The corners, then the kept copies the corner built-ins read.
    const float bv[12] = {min.x, min.y, min.z, max.x, max.y, max.z, min.x, min.y, min.z, max.x, max.y, max.z};
    // Copies twelve floats, the six corner values twice over; filling only the first six would
    // leave the second set stale.
    std::memcpy(object->pst_BV, bv, sizeof bv);
}

} // namespace

void CameraScene::SetUp() {
    ScriptWorld::SetUp();
    WOR_gpst_CurrentWorld = World;
    const std::pair<uint32_t, AI_tdpfn_Native> tracks[] = {
        {CAM_Manager_C_MessageTrackKey, CAM_Manager_MessageTrack},
        {CAM_Manager_C_NormalTrackKey, CAM_Manager_NormalTrack},
        {CAM_Manager_C_IdleTrackKey, CAM_Manager_IdleTrack},
        {CAM_Manager_C_PathTrackKey, CAM_Manager_PathTrack},
        {CAM_Manager_C_StopKey, CAM_Manager_Stop},
        {CAM_Manager_C_PathEndWaitTrackKey, CAM_Manager_PathEndWaitTrack},
        {Camera_C_ZoneDispatcherKey, Camera_ZoneDispatcher},
        {Camera_C_MessageTrackKey, Camera_MessageTrack},
        {Camera_C_RailTrackKey, Camera_RailTrack},
        {Camera_C_FollowTrackKey, Camera_FollowTrack},
        {Camera_C_StateTrackKey, Camera_StateTrack},
        {Camera_C_RecentreViewTrackKey, Camera_RecentreViewTrack},
        {Camera_C_SpecialViewTrackKey, Camera_SpecialViewTrack},
        {Camera_C_TargetTrackKey, Camera_TargetTrack},
        {Camera_C_ZoneTransitionTrackKey, Camera_ZoneTransitionTrack},
        {Camera_C_ScriptedPathTrackKey, Camera_ScriptedPathTrack},
        {Camera_C_State2TrackKey, Camera_State2Track},
        {Camera_C_PadFreeModeTrackKey, Camera_PadFreeModeTrack},
        {Camera_C_CombatTrackKey, Camera_CombatTrack},
        {Camera_C_BehaviourModeTrackKey, Camera_BehaviourModeTrack},
        {Camera_C_FramingTrackKey, Camera_FramingTrack},
        {Camera_C_ShakeTrackKey, Camera_ShakeTrack},
        {CamZone_C_MessageTrackKey, CamZone_MessageTrack},
        {CamZone_C_RegisterKey, CamZone_Register},
        {CamZone_C_StopKey, CamZone_Stop},
    };
    // The bound function is kept beside its key because tracks are later installed and compared by
    // function pointer, which Bound looks up here.
    for (const auto &[key, native] : tracks) m_bound.push_back({key, BindFunction(key, native)});

    globalState = ModelObject<SlotsGlobalState>(AIModel_C_Key_GlobalState);
    SlotsGlobalState::mi_CameraManagerPresent(Vars(globalState)) = 1;
    manager = ModelObject<SlotsCAM_Manager>(AIModel_C_Key_CameraManager, {nullptr, nullptr, nullptr});
    camera = ModelObject<SlotsCamera>(AIModel_C_Key_Camera, {nullptr, nullptr, nullptr, nullptr},
                                      OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
    // A fatal check: it leaves SetUp at once, so view 0 is not touched in a world that has no
    // views.
    ASSERT_GE(World->ul_NbViews, 1u);
    World->pst_View[0].pst_Father = camera;
    hero = ModelObject<SlotsVantor>(AIModel_C_Key_Hero, {}, OBJ_C_IdentityFlag_Anims);
    // One entry for each action number, 0 for absent. The fill turns 565 to 568, 591 and 600 to
    // 617 into 1, which makes 23 actions; the + 1 is there because std::fill stops before its end
    // iterator.
    std::vector<int> items(kSceneHeroActions, 0);
    for (const auto &[first, last] : kSceneHeroMoves) std::fill(items.begin() + first, items.begin() + last + 1, 1);
    ANI_ObjectAnim(hero)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
    SetBox(hero, {0.0f, 0.0f, 0.0f}, {-0.3f, -0.3f, 0.0f}, {0.3f, 0.3f, 1.8f});
    AI_EvalFunc_AIGlobalSet_C(hero, 0);
    global = ModelObject<SlotsGlobal>(AIModel_C_Key_Global);
    actors = ModelObject<SlotsActor_Manager>(0);
    vcr = ModelObject<SlotsVCR_Manager>(0);
    combat = ModelObject<SlotsCombatMgr>(0x08002717u);
    // These two objects were created with key 0, so they are entered in the key table by hand. A
    // full table is reported as a test failure, but the set-up goes on.
    for (auto [key, object] : {std::pair{AIModel_C_Key_RewindManager, vcr}, std::pair{Camera_C_ActorManagerKey, actors}})
        if (!AIModel_BindKey(key, Ref(object))) ADD_FAILURE() << "the key table is full";

    AI_tdst_Instance *m = MgrVars(), *c = CamVars();
    SlotsCAM_Manager::CameraObject(m) = Ref(camera);
    SlotsCAM_Manager::FollowedActor(m) = Ref(hero);
    // Wanted and applied state start equal here and on the camera below, so the first frame does
    // not find a state change waiting.
    SlotsCAM_Manager::State(m) = SlotsCAM_Manager::AppliedState(m) = 1;
    SlotsCamera::FollowedActor(c) = Ref(hero);
    SlotsCamera::RequestedCameraState(c) = SlotsCamera::AppliedCameraState(c) = 1;
    // A track is a function and a node together. Both are written for each object, as Step does
    // when it puts the dispatcher back.
    m->apst_TrackFunction[2] = Bound(CAM_Manager_C_NormalTrackKey);
    m->apst_TrackNode[2] = AI_NativePosition();
    c->apst_TrackFunction[2] = Bound(Camera_C_ZoneDispatcherKey);
    c->apst_TrackNode[2] = AI_NativePosition();
}

void CameraScene::TearDown() {
    // The world's close removes objects in table order, GlobalState first; the
    // stop functions (event 6) of the manager and the zones read it, so they
    // are taken out before (the game's GlobalState outlives the level's zones).
    AI_EvalFunc_AIKeyedEntryRemove_C(manager, manager, 6, Bound(CAM_Manager_C_StopKey));
    // Covers unregistered zones too, since Zone records each one it makes in this list.
    for (OBJ_tdst_GameObject *zone : zones) AI_EvalFunc_AIKeyedEntryRemove_C(zone, zone, 6, Bound(CamZone_C_StopKey));
    // The time factor and the two AI globals are not part of the world object, so values set by
    // one test would otherwise reach the next.
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    AI_EvalFunc_AIGlobalSet_C(nullptr, 0);
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
    // Undoes ShowView. The view lets go of the display before it is destroyed, and the driver is
    // released last because it was installed in that display.
    if (m_display) {
        World->pst_View[0].pst_Display = nullptr;
        Display_Destroy(m_display);
        m_display = nullptr;
        GFX_gpst_CurrentDisplay = m_savedDisplay;
        m_driver.reset();
    }
    INO_ButtonMask = {0, 0};
    AI_EvalFunc_OBJHierarchyDetach_C(camera); // a path may still carry it
    // Only set when JoinUniverse ran. The saved table goes back while the scene's world still
    // exists, so the universe does not keep pointing at a world that is about to close.
    if (m_universe) WOR_gst_Universe = *m_universe;
    m_universe.reset();
    World->pst_View[0].pst_Father = nullptr;
    WOR_gpst_CurrentWorld = nullptr;
    zones.clear();
    m_bound.clear();
    ScriptWorld::TearDown();
}

AI_tdst_Instance *CameraScene::Vars(OBJ_tdst_GameObject *object) { return AI_InstanceOf(object); }

// Builds a path object whose event data holds one track with one event. The natives are bound on
// the first call only; later calls find them through Bound. The object starts with just its
// message track.
OBJ_tdst_GameObject *CameraScene::Path(const MATH_tdst_Vector &at, float seconds) {
    const std::pair<uint32_t, AI_tdpfn_Native> tracks[] = {{ScriptedPath_C_PlayTrackKey, ScriptedPath_PlayTrack},
                                                           {ScriptedPath_C_MessageTrackKey, ScriptedPath_MessageTrack},
                                                           {ScriptedPath_C_StopKey, ScriptedPath_Stop}};
    for (const auto &[key, native] : tracks)
        if (!Bound(key)) m_bound.push_back({key, BindFunction(key, native)});
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0, {ScriptedPath_MessageTrack, nullptr, nullptr});
    PlaceAt(path, at);
    EVE_tdst_Data *data = EVE_CreateObjectData(path);
    // The data arrives with a track list of its own, which is released here because
    // EVE_SetDataList puts the new list in its place below.
    EVE_ListTracks_Release(data->pst_ListTracks);
    EVE_tdst_ListTracks *list = EVE_NewList(1);
    EVE_tdst_Track &track = list->pst_AllTracks[0];
    track.pst_AllEvents = static_cast<EVE_tdst_Event *>(Mem_AllocZeroed(sizeof(EVE_tdst_Event)));
    track.uw_NumEvents = 1;
    track.uw_Flags = EVE_C_TrackFlag_StopAtEnd;
    // Durations count sixtieths of a second in 16 bits: 1.5 seconds become 90, and the longest
    // path is a little over 1092 seconds. Rounding keeps a product such as 89.99999 from being cut
    // to 89.
    track.pst_AllEvents[0].uw_Duration = uint16_t(std::lround(seconds * 60.0f));
    EVE_SetDataList(data, list);
    path->pst_Extended->pst_Events = data;
    return path;
}

// Swaps the global world table for one that holds just this world. A second call must return
// early, since it would save the already swapped table over the real one and TearDown would then
// restore the wrong universe.
void CameraScene::JoinUniverse() {
    if (m_universe) return;
    m_universe = WOR_gst_Universe;
    WOR_gst_Universe = {};
    WOR_Universe_Add(World, true);
}

// Unlike Step, this leaves the camera's track 2 alone, so a mode that the dispatcher handed over
// to keeps running from frame to frame.
void CameraScene::Tick() {
    Frame();
    EVE_PlayWorldTracks(World);
}

uint32_t CameraScene::Ref(OBJ_tdst_GameObject *object) { return AIModel_Ref(object); }

// The zone object stands at the origin, so the corners in the spec can be read as world
// coordinates. The parameters are written before the zone is registered, so the manager receives a
// finished zone.
OBJ_tdst_GameObject *CameraScene::Zone(const ZoneSpec &spec) {
    OBJ_tdst_GameObject *zone = ModelObject<SlotsCamZone>(0, {nullptr, nullptr, nullptr});
    SetBox(zone, {0.0f, 0.0f, 0.0f}, spec.min, spec.max);
    AI_tdst_Instance *z = Vars(zone);
    SlotsCamZone::mi_ZoneType(z) = spec.type;
    SlotsCamZone::mi_Priority(z) = spec.priority;
    SlotsCamZone::mi_VolumeKind(z) = spec.volumeKind;
    SlotsCamZone::mf_MinStayTime(z) = spec.minStay;
    if (spec.registered) CAM_Manager_fn_RegisterZone(manager, Ref(zone));
    // Bound from the first zone only; this works because the zone is added to the list after the
    // test for an empty list.
    if (zones.empty()) BindModel(CamZone_C_ModelKey, z->pst_Model); // the model the camera tests zones by
    zones.push_back(zone);
    return zone;
}

// Writes one direction only. For two zones that know each other, call it again with the zones
// exchanged.
void CameraScene::Relate(OBJ_tdst_GameObject *zone, int i, OBJ_tdst_GameObject *other, int32_t relation) {
    SlotsCamZone::ao_Neighbours(Vars(zone), i) = Ref(other);
    SlotsCamZone::ai_Relations(Vars(zone), i) = relation;
}

void CameraScene::PlaceHero(const MATH_tdst_Vector &at) { PlaceAt(hero, at); }

void CameraScene::PlaceAt(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &at) {
    object->pst_Matrices[0].T = at;
    object->pst_Matrices[0].lType |= MATH_Ci_Translation;
}

// Starts from where the hero stands and moves straight towards each point. With step 0.5, going
// from x = 0 to x = 1.2 takes three frames, at 0.5, 1.0 and 1.2. The step must be above zero, or a
// distant point is never reached.
void CameraScene::Walk(const std::vector<MATH_tdst_Vector> &points, float step) {
    MATH_tdst_Vector at = hero->pst_Matrices[0].T;
    for (const MATH_tdst_Vector &to : points) {
        for (;;) {
            MATH_tdst_Vector d{to.x - at.x, to.y - at.y, to.z - at.z};
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // The last stretch lands exactly on the point, so no rounding error is carried into
            // the next leg. A point where the hero already stands has length 0 and still costs one
            // frame.
            if (length <= step) {
                at = to;
            } else {
                at = {at.x + d.x * step / length, at.y + d.y * step / length, at.z + d.z * step / length};
            }
            PlaceHero(at);
            Step();
            if (length <= step) break;
        }
    }
}

// The node is rewritten only when another function has taken the track; a dispatcher that is still
// installed continues with its node untouched.
void CameraScene::Step() {
    AI_tdst_Instance *c = CamVars();
    if (c->apst_TrackFunction[2] != Bound(Camera_C_ZoneDispatcherKey)) {
        c->apst_TrackFunction[2] = Bound(Camera_C_ZoneDispatcherKey);
        c->apst_TrackNode[2] = AI_NativePosition();
    }
    Frame();
}

// The vectors are stored as given, without a change of sign, so the caller passes them already
// negated.
void CameraScene::Sticks(int pad, const MATH_tdst_Vector &move, const MATH_tdst_Vector &cameraStick) {
    SlotsGlobal::mv_Stick1(Vars(global), pad) = move;
    SlotsGlobal::mv_Stick2(Vars(global), pad) = cameraStick;
}

// The pair describes an edge: now 4 with before 0 is a button just pressed, 4 with 4 one held
// down. Pad 0 lives in a global that TearDown clears; any other number goes to pad 1.
void CameraScene::Buttons(int pad, uint32_t now, uint32_t before) {
    if (pad == 0) {
        INO_ButtonMask = {now, before};
        return;
    }
    Pads.st_Pad1 = {now, before};
}

OBJ_tdst_GameObject *CameraScene::Enemy(const MATH_tdst_Vector &at) {
    OBJ_tdst_GameObject *enemy = NativeObject({});
    PlaceAt(enemy, at);
    // A reference into the actor manager's block, so the increment below also updates the stored
    // count. The first enemy goes to index 0 and leaves the count at 1.
    int32_t &count = SlotsActor_Manager::mi_ActiveCount(Vars(actors), 1);
    SlotsActor_Manager::mo_ActiveActors(Vars(actors), count++, 1) = Ref(enemy);
    return enemy;
}

// Needs a view that projects, so call ShowView first, and AimView again if the camera has moved
// since. The result is an ordinary Enemy, listed with the actor manager.
OBJ_tdst_GameObject *CameraScene::EnemyOnScreen(float x, float y, float depth) {
    // The unprojection's scale differs from the projection's: each axis's
    // offset from the centre is measured back through the projection and
    // scaled to land on the point (both are linear at a fixed depth).
    auto unproject = [&](float sx, float sy) {
        const MATH_tdst_Vector screen{sx, sy, depth};
        MATH_tdst_Vector at{};
        AI_EvalFunc_VIEWScreenToPos_C(0, &screen, &at);
        return at;
    };
    const MATH_tdst_Vector centre = unproject(0.5f, 0.5f);
    MATH_tdst_Vector at = centre;
    for (int axis = 0; axis < 2; ++axis) {
        const float want = axis == 0 ? x : y;
        // A centred axis needs no offset, and its probe would give a division by zero below.
        if (want == 0.5f) continue;
        const MATH_tdst_Vector probe = axis == 0 ? unproject(x, 0.5f) : unproject(0.5f, y);
        MATH_tdst_Vector got{};
        AI_EvalFunc_VIEWPosToScreen_C(0, &probe, &got);
        // If x = 0.75 is wanted and the probe projects to 0.70, the scale is 0.25 / 0.20 = 1.25,
        // so the probe's offset from the centre is lengthened by a quarter. The offsets of both
        // axes add up on the centre point.
        const float scale = (want - 0.5f) / ((axis == 0 ? got.x : got.y) - 0.5f);
        at = {at.x + (probe.x - centre.x) * scale, at.y + (probe.y - centre.y) * scale,
              at.z + (probe.z - centre.z) * scale};
    }
    return Enemy(at);
}

// Only x and y of the direction count, and it should have length 1 for the distance to be 3.0. The
// ball's radius of 1 puts its nearest side 2.0 away.
OBJ_tdst_GameObject *CameraScene::Wall(const MATH_tdst_Vector &direction) {
    const MATH_tdst_Vector h = hero->pst_Matrices[0].T;
    return Ball({h.x + 3.0f * direction.x, h.y + 3.0f * direction.y, h.z + 2.0f});
}

void CameraScene::HeroAction(int32_t action) { AI_EvalFunc_ACTActionSet_C(hero, action); }

OBJ_tdst_GameObject *CameraScene::Ball(const MATH_tdst_Vector &at, uint32_t surface) {
    OBJ_tdst_GameObject *o = NativeObject({}, nullptr, OBJ_C_IdentityFlag_ColMap);
    PlaceAt(o, at);
    const float bv[6] = {-1, -1, -1, 1, 1, 1};
    std::memcpy(o->pst_BV, bv, sizeof bv);
    const MATH_tdst_Vector centre{0, 0, 0};
    COL_CobAdd(o, 2, nullptr, nullptr, &centre);
    // Must follow COL_CobAdd, because SetSurface writes to the object's first collision body.
    SetSurface(o, surface);
    return o;
}

// Each call makes a new record and points the body at it; earlier records stay until the fixture
// is gone.
void CameraScene::SetSurface(OBJ_tdst_GameObject *o, uint32_t surface) {
    // Held through a unique_ptr so its address stays the same when the vector grows; the list
    // points into the record itself.
    Surface &s = *m_surfaces.emplace_back(std::make_unique<Surface>());
    s.record.ul_Flags = surface;
    s.list = {1, &s.id, &s.record, 2};
    COL_tdst_Cob *cob = o->pst_Extended->pst_Collision->pst_CobMap->dpst_Cob[0];
    // The shape's material id has to equal the id in the list for the two to match.
    static_cast<COL_tdst_Shape *>(cob->p_Geometry)->ul_MaterialId = s.id;
    cob->pst_MaterialList = &s.list;
}

// Meant for one call in a test, since there is one slot for the display and one for the display
// that was current before. That one is saved first, so TearDown can give it back.
void CameraScene::ShowView() {
    m_savedDisplay = GFX_gpst_CurrentDisplay;
    m_display = Display_Create();
    m_driver.emplace().Install(m_display);
    m_display->l_Width = 800;
    m_display->l_Height = 600;
    World->pst_View[0].pst_Display = m_display;
    AimView();
}

// Takes a snapshot: after the camera object moves, call it again before relying on projected
// points.
void CameraScene::AimView() {
    WOR_tdst_View *view = &World->pst_View[0];
    WOR_View_FollowObject(view);
    WOR_SetViewCamera(view);
}

AI_tdst_Function *CameraScene::TrackOf(OBJ_tdst_GameObject *object, int track) {
    return Vars(object)->apst_TrackFunction[track];
}

// Returns null for a key that was never bound, which Path uses to decide whether to bind its
// natives.
AI_tdst_Function *CameraScene::Bound(uint32_t key) const {
    for (const auto &[k, function] : m_bound)
        if (k == key) return function;
    return nullptr;
}
