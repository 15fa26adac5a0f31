/*
 * Writes the archive files of the camera manager, the main camera and the Freecam zones: for each,
 * variables that start from a compiled layout's defaults, an instance, and an object record that
 * names that instance. The manager and the camera go through AddTrackedModel, one model each.
 * Zones take another path, because they share a model: AddZoneModel writes the functions and the
 * model once, and AddDemoCameraZone adds a zone's own variables, instance and object. A further
 * zone therefore needs AddDemoCamera run on the same archive, or its instance names a model that
 * was never written.
 */
#include "tools/mkdemo/demo_camera.h"

#include <string>
#include <utility>
#include <vector>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "ai/AIref32.h"
#include "ai/ai_objects.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCinematic.h"
#include "logic/camera/CameraMessages.h"
#include "logic/shared/WellKnown.h"
#include "tools/datakit/gao_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_hero.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

namespace {

constexpr uint32_t kCameraManagerInstance = 0x3E000480, kCameraInstance = 0x3E000490; // model +1, variables +2
// A zone's instance is its key + 1, its variables + 3; the model + 2 of the first zone's key.
constexpr uint32_t kZoneModel = kDemoCameraZoneKey + 2;
// For the strip's zone, 0x3E0004A0, the instance is 0x3E0004A1, the shared model 0x3E0004A2 and
// the variables 0x3E0004A3. Later zones keep the same offsets, so their key + 2 goes unused here,
// and zone keys must lie at least four apart.
constexpr uint32_t ZoneVarsKey(uint32_t zone) { return zone + 3; }
// The AI priorities the models' initialisations give: manager, zone, camera in that order.
constexpr uint8_t kManagerPriority = 30, kZonePriority = 32, kCameraPriority = 35;
// Both are measured from lo.z: over a floor at height 0 the box runs from -1 to 5, one unit above
// the zone's range top of 4.
constexpr float kZoneBelow = 1.0f, kZoneAbove = 5.0f; // the zone's reach under and over the strip

// The record carries a script and a place, but no visual, dynamics or collision. min and max are
// relative to at, not world positions; the instance itself must be written separately under
// instanceKey.
void AddCameraObject(datakit::ArchiveWriter &archive, uint32_t key, const char *name, uint32_t instanceKey,
                     uint8_t priority, const MATH_tdst_Vector &at, const MATH_tdst_Vector &min,
                     const MATH_tdst_Vector &max) {
    datakit::GaoObject gao;
    gao.name = name;
    gao.identity = kBaseRecord | kExtended | kScript;
    gao.aiPriority = priority;
    gao.box = {min.x, min.y, min.z, max.x, max.y, max.z};
    gao.matrix.T = at;
    gao.matrix.lType = MATH_Ci_Translation;
    gao.instanceKey = instanceKey;
    archive.AddFile(key, datakit::WriteGao(gao));
}

void AddCameraManager(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // Every variable not set below keeps its layout default. The names are looked up as strings,
    // so a renamed variable is not caught by the compiler here.
    datakit::VarsFile vars = DefaultVars<CAM_ManagerLayout, SlotsCAM_Manager>(kCAM_ManagerLayoutRows);
    SetVar(vars, "State", {1});
    SetVar(vars, "FollowedActor", {AI_C_Ref_MainActor0});
    SetVarObject(vars, "CameraObject", AIModel_C_Key_Camera);
    // The key list holds every function a track may be handed to later, such as the message and
    // idle tracks; the pairs at the end name only what the tracks hold at load.
    AddTrackedModel(archive, kCameraManagerInstance,
             {CAM_Manager_C_InitKey, CAM_Manager_C_StartKey, CAM_Manager_C_MessageTrackKey,
              CAM_Manager_C_WatchTrackKey, CAM_Manager_C_NormalTrackKey, CAM_Manager_C_IdleTrackKey,
              CAM_Manager_C_PathTrackKey, CAM_Manager_C_StopKey, CAM_Manager_C_PathEndWaitTrackKey},
             std::move(vars), {{0, CAM_Manager_C_InitKey}, {2, CAM_Manager_C_StartKey}}, layout);
    AddCameraObject(archive, AIModel_C_Key_CameraManager, "Camera manager", kCameraManagerInstance, kManagerPriority,
                    {}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
}

// Its cinematic track is an empty script: while a scripted path carries the
// camera (demo_cinematic.h), nothing else moves it.
void AddCamera(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<CameraLayout, SlotsCamera>(kCameraLayoutRows);
    SetVar(vars, "RequestedCameraState", {1});
    SetVar(vars, "FollowedActor", {AI_C_Ref_MainActor0});
    // SetVar takes 32-bit words, so -1 goes in as 0xFFFFFFFF and reads back as -1 from a signed
    // variable.
    SetVar(vars, "Mode", {uint32_t(-1)}); // no behaviour-mode transition runs
    // The world's activation pass makes it view 0's object and the sound listener.
    vars.hasCallbacks = true;
    // The table is made just long enough to reach the activation slot, with zeros before it. It
    // has to be sized first, as indexing past the end of a vector is undefined.
    vars.callbacks.assign(AI_C_Callback_Activate + 1, 0);
    vars.callbacks[AI_C_Callback_Activate] = Camera_C_ActivateKey;
    // vars is moved away here, so variables and callbacks must all be set before this call. The
    // activation function is also in the key list, since the callback table holds only its key.
    AddTrackedModel(archive, kCameraInstance,
             {Camera_C_InitKey, Camera_C_StateTrackKey, Camera_C_ZoneDispatcherKey, Camera_C_MessageTrackKey,
              Camera_C_RailTrackKey, Camera_C_FollowTrackKey, Camera_C_TargetTrackKey,
              Camera_C_ZoneTransitionTrackKey, Camera_C_ScriptedPathTrackKey, Camera_C_State2TrackKey,
              Camera_C_CombatTrackKey, Camera_C_BehaviourModeTrackKey, Camera_C_FramingTrackKey,
              Camera_C_SpecialViewTrackKey, Camera_C_HoldTrackKey, Camera_C_RecentreViewTrackKey,
              Camera_C_PadFreeModeTrackKey, Camera_C_CinematicTrackKey, Camera_C_ShakeTrackKey,
              Camera_C_ActivateKey, Camera_C_DeactivateKey},
             std::move(vars),
             {{0, Camera_C_InitKey},
              {1, Camera_C_StateTrackKey},
              {2, Camera_C_ZoneDispatcherKey},
              {4, Camera_C_ShakeTrackKey}},
             layout);
    // The hero stands at y 30 facing -y, so a start at y 39 puts the camera 39 - 30 = 9 units
    // behind him, 3 up.
    AddCameraObject(archive, AIModel_C_Key_Camera, "Camera", kCameraInstance, kCameraPriority, kDemoCameraStart,
                    {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
}

// The zone model's functions; every Freecam zone's instance names the model,
// whose file names the first zone's variables.
const std::vector<uint32_t> kZoneFunctions = {CamZone_C_RegisterKey,     CamZone_C_SetupBoxKey, CamZone_C_InitKey,
                                              CamZone_C_MessageTrackKey, CamZone_C_StopKey,     CamZone_C_UnregisterKey};

// Done by hand because the model outlives a single zone: each function is added to the archive and
// entered in the model under the same key, and the variables entry closes the list.
void AddZoneModel(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    std::vector<std::pair<uint32_t, std::string>> entries;
    for (uint32_t function : kZoneFunctions) {
        AddCompiledFunction(archive, function, layout);
        entries.push_back({function, ".ofc"});
    }
    entries.push_back({ZoneVarsKey(kDemoCameraZoneKey), ".ova"});
    archive.AddFile(kZoneModel, datakit::ModelFile(entries, datakit::ByteOrder::Little));
}

} // namespace

void AddDemoCameraZone(datakit::ArchiveWriter &archive, uint32_t key, const MATH_tdst_Vector &lo,
                       const MATH_tdst_Vector &hi, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<CamZoneLayout, SlotsCamZone>(kCamZoneLayoutRows);
    SetVar(vars, "mi_ZoneType", {uint32_t(CamZone_C_TypeFreecam)});
    SetVar(vars, "mi_Priority", {1});
    // Floats are stored by their bit pattern: -2.0 goes in as 0xC0000000, where a plain conversion
    // to an integer word would give another value altogether.
    SetVar(vars, "mf_RangeBottom", {FloatBits(kDemoCameraZoneMin)});
    SetVar(vars, "mf_RangeTop", {FloatBits(kDemoCameraZoneMax)});
    SetVar(vars, "mv_LookAtOffset", {FloatBits(0.0f), FloatBits(0.0f), FloatBits(1.5f)});
    // The tracks are filled in directly, since no AddTrackedModel call does it for a zone. These
    // values belong to the zone's own variables, not to the shared model.
    vars.tracks[0] = CamZone_C_RegisterKey;
    vars.tracks[1] = CamZone_C_SetupBoxKey;
    vars.tracks[2] = CamZone_C_InitKey;
    const auto order = datakit::ByteOrder::Little;
    archive.AddFile(ZoneVarsKey(key), datakit::VarsFileBytes(vars, order, layout));
    archive.AddFile(key + 1, datakit::InstanceFile(kZoneModel, ZoneVarsKey(key), order));
    // Its box: the floor given, from below the feet to over the camera's highest place.
    const MATH_tdst_Vector centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, lo.z};
    // The box is centred in x and y but hangs from lo.z: lo (-6, 10, 0) and hi (6, 20, 0) give the
    // centre (0, 15, 0) and a box from (-6, -5, -1) to (6, 5, 5). hi.z is not read, and lo must be
    // below hi in x and y or the box turns inside out.
    AddCameraObject(archive, key, "Demo camera zone", key + 1, kZonePriority, centre,
                    {lo.x - centre.x, lo.y - centre.y, -kZoneBelow},
                    {hi.x - centre.x, hi.y - centre.y, kZoneAbove});
}

std::vector<uint32_t> AddDemoCamera(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddCameraManager(archive, layout);
    AddCamera(archive, layout);
    AddZoneModel(archive, layout);
    AddDemoCameraZone(archive, kDemoCameraZoneKey, kDemoHeroStripMin, kDemoHeroStripMax, layout);
    // The keys stand in the order of the AI priorities 30, 32 and 35. Zones added later are not
    // among them, so their caller has to list those keys itself.
    return {AIModel_C_Key_CameraManager, kDemoCameraZoneKey, AIModel_C_Key_Camera};
}

} // namespace mkdemo
