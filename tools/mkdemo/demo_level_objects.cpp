/*
 * Builds the interactive objects of the demo's level: a recorder manager, a sliding trap, a lever
 * with two doors, two floor switches with a door each, the object registry and a push box. Each
 * builder takes its script variables at the layout defaults, overrides a few by name, writes the
 * model and instance files, then writes the object file that names the instance. The object
 * builders answer keys, which the last function gathers into one list for the caller. Objects
 * refer to one another by key alone, so a door may be written after the variables that point at
 * it. The doors share one set of geometry and collision files, written during the lever's set-up.
 */
#include "tools/mkdemo/demo_level_objects.h"

#include <string>
#include <utility>

#include "EventObjectLayout.h"
#include "FloorSwitchLayout.h"
#include "IOListManagerLayout.h"
#include "IO_BoxLayout.h"
#include "IO_RotatingLeverLayout.h"
#include "IO_TrapsLayout.h"
#include "VCR_ManagerLayout.h"
#include "ai/ai_objects.h"
#include "logic/objects/EventObject.h"
#include "logic/objects/FloorSwitch.h"
#include "logic/objects/IOBox.h"
#include "logic/objects/IOTraps.h"
#include "logic/objects/RotatingLever.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/WellKnown.h"
#include "tools/datakit/action_writer.h"
#include "tools/datakit/collision_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/track_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_look.h"
#include "tools/mkdemo/demo_skeleton.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

namespace {

// Instances (model +1, variables +2) and shared files.
constexpr uint32_t kRewindManagerInstance = 0x3E000910, kTrapInstance = 0x3E000904, kLeverInstance = 0x3E000924,
                   kLinkedDoorInstance = 0x3E000934, kDrivenDoorInstance = 0x3E000944;
// One set of files serves all four doors, the lever's two and the floor switches' two, so a change
// of the door's shape reaches each of them.
constexpr uint32_t kDoorGeometry = 0x3E000950, kDoorCob = 0x3E000951, kDoorMap = 0x3E000952,
                   kLeverGeometry = 0x3E000953;
// The trap's action kit: action 0, one still item (its rest pose, which its
// initialisation plays and which gives it the animation player its rate
// procedures set).
constexpr uint32_t kTrapKit = 0x3E000908, kTrapRestAction = 0x3E000909, kTrapRestList = 0x3E00090A,
                   kTrapBody = 0x3E00090B;
constexpr uint32_t kPlateInstance = 0x3E000974, kPlateDoorInstance = 0x3E000984;
// The plate's instance, model and variables take 0x3E000974 to 0x3E000976, so 0x3E000977 is the
// next free key. Both floor switches draw this geometry, but each has a zone list and zone set of
// its own.
constexpr uint32_t kPlateGeometry = 0x3E000977, kPlateZones = 0x3E000978, kPlateZoneSet = 0x3E000979;
// The object's key lies one below its instance's, as with the front-end trigger and page.
constexpr uint32_t kLeverPusherKey = DEMO_C_LeverPusherInstanceKey - 1;
constexpr uint32_t kBoxPlateInstance = 0x3E0009A4, kBoxPlateDoorInstance = 0x3E0009B4;
constexpr uint32_t kBoxPlateZones = 0x3E0009A8, kBoxPlateZoneSet = 0x3E0009A9;
// The push box's instance (variables +2) under the box model's own key, which
// the hero and the registry know boxes by; its files.
constexpr uint32_t kPushBoxInstance = 0x3E000994, kPushBoxModel = 0xb6002471;
// kPushBoxCobs is the first of three keys in a row, 0x3E000998 to 0x3E00099A, which is why the map
// starts at 0x3E00099B. A fourth shape would run into the map's key.
constexpr uint32_t kPushBoxGeometry = 0x3E000997, kPushBoxCobs = 0x3E000998, kPushBoxMap = 0x3E00099B,
                   kPushBoxZones = 0x3E00099C, kPushBoxZoneSet = 0x3E00099D;
constexpr uint32_t kRegistryInstance = 0x3E0009C0;

// The owner keys their saved states are filed under.
constexpr int32_t kTrapOwner = 5201, kLeverOwner = 5202, kLinkedDoorOwner = 5203, kDrivenDoorOwner = 5204,
                  kPlateOwner = 5205, kPlateDoorOwner = 5206, kPushBoxOwner = 5207, kBoxPlateOwner = 5208,
                  kBoxPlateDoorOwner = 5209;

// A door: 2 wide, 0.2 thick and 2.5 high, standing on its origin.
constexpr MATH_tdst_Vector kDoorMin{-1.0f, -0.1f, 0.0f}, kDoorMax{1.0f, 0.1f, 2.5f};
// The plate: 1.5 square, its top at its origin.
constexpr MATH_tdst_Vector kPlateMin{-0.75f, -0.75f, -0.15f}, kPlateMax{0.75f, 0.75f, 0.0f};
// The lever's bar: 2.4 long along its sight, at hand height.
constexpr MATH_tdst_Vector kBarMin{-0.1f, -1.2f, 0.9f}, kBarMax{0.1f, 1.2f, 1.1f};

// What AddPlaced needs to write one object. The callers fill it by position, so a new field
// belongs at the end, with a default, or the existing lists shift. A key of datakit::kNoKey leaves
// that part out of the object.
struct Placed {
    uint32_t key;
    const char *name;
    uint32_t instanceKey;
    MATH_tdst_Vector at;
    uint16_t extFlags;
    uint32_t geometryKey; // drawn with materialKey when given
    // Corners of the object's own box, relative to its position. They do not shape the geometry,
    // zones or collision, which are written apart, so callers pass the same corners to both.
    MATH_tdst_Vector min, max;
    uint32_t colMapKey;
    uint32_t kitKey = datakit::kNoKey;     // animated, with this action kit
    uint32_t zoneSetKey = datakit::kNoKey; // zones tested against other objects'
    uint32_t materialKey = kDemoCubeMaterialKey;
    uint8_t kindBits = 0;
};

// Turns a Placed into an object file. The identity bits say which parts the object has, so each
// optional key is stored together with its bit.
void AddPlaced(datakit::ArchiveWriter &archive, const Placed &p) {
    datakit::GaoObject gao;
    gao.name = p.name;
    // The script bit is set only with an instance: the trap's effect object has none and stays a
    // plain record.
    gao.identity = kBaseRecord | kExtended | (p.instanceKey != datakit::kNoKey ? kScript : 0);
    gao.extFlags = p.extFlags;
    gao.kindBits = p.kindBits;
    // Minimum first here, while the collision and zone boxes below put the maximum first. Take
    // care when copying corners from one to the other.
    gao.box = {p.min.x, p.min.y, p.min.z, p.max.x, p.max.y, p.max.z};
    gao.matrix.T = p.at;
    // The matrix type declares a pure translation: objects placed here are neither turned nor
    // scaled.
    gao.matrix.lType = MATH_Ci_Translation;
    gao.instanceKey = p.instanceKey;
    // Without geometry the object has no visual at all and its materialKey is ignored, as for the
    // rewind manager and the trap.
    if (p.geometryKey != datakit::kNoKey) {
        gao.identity |= kVisual;
        gao.visual.graphicObjectKey = p.geometryKey;
        gao.visual.materialKey = p.materialKey;
        gao.visual.flags = kDemoTextured | kDemoVisible | kDemoSelectLights;
    }
    if (p.colMapKey != datakit::kNoKey) {
        gao.identity |= kColMap;
        gao.colMapKey = p.colMapKey;
    }
    if (p.zoneSetKey != datakit::kNoKey) {
        gao.identity |= kZonesB;
        gao.zoneSetKey = p.zoneSetKey;
    }
    // The kit is what makes an object animated. Only the trap passes one, and it passes no
    // geometry along with it.
    if (p.kitKey != datakit::kNoKey) {
        gao.identity |= kAnimated;
        gao.kitKey = p.kitKey;
    }
    archive.AddFile(p.key, datakit::WriteGao(gao));
}

// Left out of playbacks, as the rewind object: its playback track runs while the recorder plays back.
uint32_t AddRewindManager(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // Only the start function is put on a track. The other three are listed so that the model
    // names them and their function files exist.
    AddTrackedModel(archive, kRewindManagerInstance,
                    {VCR_Manager_C_StartTrackKey, VCR_Manager_C_LockOutTrackKey, VCR_Manager_C_MessageTrackKey,
                     VCR_Manager_C_PlaybackTrackKey},
                    DefaultVars<VCR_ManagerLayout, SlotsVCR_Manager>(kVCR_ManagerLayoutRows),
                    {{0, VCR_Manager_C_StartTrackKey}}, layout);
    // It has no place in the scene that matters: it stands at the origin with a unit box, without
    // visual, collision map or zones.
    AddPlaced(archive, {AIModel_C_Key_RewindManager, "Rewind manager", kRewindManagerInstance, {}, kDemoRecordExcluded,
                        datakit::kNoKey, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, datakit::kNoKey});
    return AIModel_C_Key_RewindManager;
}

// Writes the trap in three objects: the scripted, animated one that moves, a cube hung on it to be
// seen, and the effect object below. The script finds its slide in the variables set here, so
// distance and speed are tuned through the two kDemoTrapSlide constants.
std::vector<uint32_t> AddTrap(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<IO_TrapsLayout, SlotsIO_Traps>(kIO_TrapsLayoutRows);
    SetVar(vars, "OwnerKey", {uint32_t(kTrapOwner)});
    SetVar(vars, "mi_TrapType", {9});
    SetVar(vars, "mi_AutoStart", {1});
    // Variable words are raw 32-bit values, so floats go through FloatBits. A plain float in the
    // list would not keep its bit pattern.
    SetVar(vars, "mf_SlideLength", {FloatBits(kDemoTrapSlide)});
    SetVar(vars, "mf_SlideSpeed", {FloatBits(kDemoTrapSlideSpeed)});
    // Three functions start on tracks of their own: initialisation on 0, follow on 3 and set-up on
    // 4. The others are in the model but on no track at the start.
    AddTrackedModel(archive, kTrapInstance,
                    {IO_Traps_C_InitRow, IO_Traps_C_StartRow, IO_Traps_C_MessageRow, IO_Traps_C_SetUpRow,
                     IO_Traps_C_WarmUpRow, IO_Traps_C_AttackRow, IO_Traps_C_ResetRow, IO_Traps_C_CleanUpRow,
                     IO_Traps_C_FollowRow, IO_Traps_C_SaveRow},
                    std::move(vars), {{0, IO_Traps_C_InitRow}, {3, IO_Traps_C_FollowRow}, {4, IO_Traps_C_SetUpRow}},
                    layout);
    // The kit is built from the inside out: an empty track list, an item that names it in its
    // first slot, an action of that one item, and a kit whose entry 0 is the action. The links are
    // keys, so each must match the file written under it.
    archive.AddFile(kTrapRestList, datakit::WriteTrackList({}));
    datakit::ActionItemFile item;
    item.lists[0] = kTrapRestList;
    datakit::ActionFile rest;
    rest.items = {item};
    archive.AddFile(kTrapRestAction, datakit::WriteAction(rest));
    archive.AddFile(kTrapKit, datakit::WriteActionKit({kTrapRestAction}));
    constexpr float h = 0.75f; // the cube's half side
    // No geometry, collision map or zone set is given; the box and the kit are all the trap has
    // besides its script.
    AddPlaced(archive, {kDemoTrapKey, "Demo trap", kTrapInstance, kDemoTrapStart, kExtLevelObject | kExtTrap,
                        datakit::kNoKey, {-h, -h, -h}, {h, h, h}, datakit::kNoKey, kTrapKit});
    // An animated object draws no visual of its own: the cube hung on it shows it.
    datakit::GaoObject body;
    body.name = "Demo trap body";
    body.identity = kBaseRecord | kVisual | kHierarchy;
    // The father key ties the cube to the trap, so it follows the slide without a script of its
    // own.
    body.fatherKey = kDemoTrapKey;
    body.localMatrix.lType = MATH_Ci_Translation;
    // The world matrix starts at the trap's own position, so that child and father agree before
    // anything has moved.
    body.matrix.T = kDemoTrapStart;
    body.matrix.lType = MATH_Ci_Translation;
    body.box = {-h, -h, -h, h, h, h};
    // This is the demo's shared cube, whose size is set elsewhere. Changing h here alters the
    // boxes of trap and body but not the cube that is drawn.
    body.visual.graphicObjectKey = kDemoCubeGeometryKey;
    body.visual.materialKey = kDemoTrapLook;
    body.visual.flags = kDemoTextured | kDemoVisible | kDemoSelectLights;
    archive.AddFile(kTrapBody, datakit::WriteGao(body));
    // The generator's stand-in, under the trap's floor.
    const MATH_tdst_Vector below{kDemoTrapStart.x, kDemoTrapStart.y, kDemoTrapStart.z - 5.0f};
    // With neither instance nor geometry, this is only a position with a box, 5 units below the
    // trap's start.
    AddPlaced(archive, {kDemoTrapEffectKey, "Demo trap effect generator", datakit::kNoKey, below, 0, datakit::kNoKey,
                        {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, datakit::kNoKey});
    return {kDemoTrapEffectKey, kDemoTrapKey, kTrapBody};
}

// Writes the geometry, the collision box and the map that names it. AddDoor refers to these keys
// without writing them, so this has to be called once for the whole set of doors, not once per
// door.
void AddDoorFiles(datakit::ArchiveWriter &archive) {
    archive.AddFile(kDoorGeometry, datakit::WriteGeometry(7, DemoBoxGeometry(kDoorMin, kDoorMax)));
    datakit::CobFile cob;
    cob.type = 1;
    cob.shape = {kDoorMax.x, kDoorMax.y, kDoorMax.z, kDoorMin.x, kDoorMin.y, kDoorMin.z}; // maximum, then minimum
    archive.AddFile(kDoorCob, datakit::WriteCob(cob));
    archive.AddFile(kDoorMap, datakit::WriteColMap({false, 0xff, 0, 0, {kDoorCob}}));
}

// A sliding door rising by kDemoDoorRise when open.
void AddDoor(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout, uint32_t key, const char *name,
             uint32_t instanceKey, const MATH_tdst_Vector &at, int32_t owner, bool waitForSwitch) {
    // Each door gets its own variables, instance and owner key; only the compiled functions and
    // the shape files are common. A repeated owner key would file two doors' states under one
    // number.
    datakit::VarsFile vars = DefaultVars<EventObjectLayout, SlotsEventObject>(kEventObjectLayoutRows);
    SetVar(vars, "mi_OwnerKey", {uint32_t(owner)});
    // The offset is along z alone, in world axes: a door at height 0 ends with its foot at
    // kDemoDoorRise.
    SetVar(vars, "mv_WorldOffset", {FloatBits(0.0f), FloatBits(0.0f), FloatBits(kDemoDoorRise)});
    // True for the lever's linked door and both floor switch doors, false for the door the lever
    // drives.
    SetVar(vars, "mi_WaitForSwitch", {waitForSwitch ? 1u : 0u});
    // Removed from its world, the door saves its flags and leaves the registry's keyed table.
    SetCallback(vars, AI_C_Callback_Remove, EventObject_C_DeactivationKey);
    // The deactivation function is listed as well as named as the callback, because
    // AddTrackedModel writes function files only for the functions in this list. Repeated calls
    // write the same empty function files under the same keys.
    AddTrackedModel(archive, instanceKey,
                    {EventObject_C_GeometryKey, EventObject_C_StartUpKey, EventObject_C_MessageKey,
                     EventObject_C_MotionKey, EventObject_C_ResyncKey, EventObject_C_DeactivationKey,
                     EventObject_C_SaveRowKey},
                    std::move(vars), {{0, EventObject_C_GeometryKey}}, layout);
    // The two kNoKey values before the look are the kit and the zone set: a door is solid through
    // its map but is neither animated nor tested by zones.
    AddPlaced(archive, {key, name, instanceKey, at, kExtLevelObject, kDoorGeometry, kDoorMin, kDoorMax, kDoorMap,
                        datakit::kNoKey, datakit::kNoKey, kDemoDoorLook});
}

// Writes the lever, its two doors and the object that pushes it. The lever's variables name the
// doors by key: one as its linked object, the other as a drive target.
std::vector<uint32_t> AddLever(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    datakit::VarsFile vars = DefaultVars<IO_RotatingLeverLayout, SlotsIO_RotatingLever>(kIO_RotatingLeverLayoutRows);
    SetVar(vars, "mi_OwnerKey", {uint32_t(kLeverOwner)});
    SetVar(vars, "mf_BackwardLimit", {FloatBits(kDemoLeverLimit)});
    // SetVarObject changes the variable's type to an object reference before it stores the key.
    // Set with SetVar, the key would stay a plain integer that the loader does not resolve.
    SetVarObject(vars, "mo_Linked", kDemoLinkedDoorKey);
    SetVar(vars, "mi_BackwardValues", {1}); // code 206 at the backward limit
    SetVarObject(vars, "mo_DriveTargets", kDemoDrivenDoorKey);
    // Initialisation and registration start side by side on tracks 0 and 1.
    AddTrackedModel(archive, kLeverInstance,
                    {IO_RotatingLever_C_InitKey, IO_RotatingLever_C_RegistrationKey, IO_RotatingLever_C_MessageKey,
                     IO_RotatingLever_C_DeactivationKey, IO_RotatingLever_C_StopWatchKey,
                     IO_RotatingLever_C_GrabNoticeKey},
                    std::move(vars), {{0, IO_RotatingLever_C_InitKey}, {1, IO_RotatingLever_C_RegistrationKey}},
                    layout);
    archive.AddFile(kLeverGeometry, datakit::WriteGeometry(7, DemoBoxGeometry(kBarMin, kBarMax)));
    // The bar has a visual but no collision map and no zones.
    AddPlaced(archive, {kDemoLeverKey, "Demo lever", kLeverInstance, kDemoLeverAt, kExtLevelObject, kLeverGeometry,
                        kBarMin, kBarMax, datakit::kNoKey, datakit::kNoKey, datakit::kNoKey, kDemoLeverLook});
    // This also serves the floor switches' doors, which AddFloorSwitches adds without writing the
    // files again. If the lever is ever left out, this call must move, or those doors name
    // geometry and a map that do not exist.
    AddDoorFiles(archive);
    AddDoor(archive, layout, kDemoLinkedDoorKey, "Demo lever's linked door", kLinkedDoorInstance, kDemoLinkedDoorAt,
            kLinkedDoorOwner, true);
    AddDoor(archive, layout, kDemoDrivenDoorKey, "Demo lever's driven door", kDrivenDoorInstance, kDemoDrivenDoorAt,
            kDrivenDoorOwner, false);
    // The pusher's function is compiled only (its file holds no nodes); its
    // one variable keeps the seconds it has run.
    AddTrackedModel(archive, DEMO_C_LeverPusherInstanceKey, {DEMO_C_LeverPusherTrackKey}, OneInt("elapsed"),
                    {{0, DEMO_C_LeverPusherTrackKey}}, layout);
    // The pusher is a bare script object: it is not placed through AddPlaced and has no visual
    // here.
    AddScriptObject(archive, kLeverPusherKey, "Demo lever pusher", DEMO_C_LeverPusherInstanceKey);
    return {kDemoLinkedDoorKey, kDemoDrivenDoorKey, kDemoLeverKey, kLeverPusherKey};
}

// Zones 0 and 1 unused spheres, 2 the tested box the switch places and sizes.
void AddPlateZones(datakit::ArchiveWriter &archive, uint32_t listKey, uint32_t setKey) {
    // The two spheres carry no flags and only hold places 0 and 1, so that the box keeps number 2.
    // Its numbers are maximum, then minimum: 1.5 square like the plate, and from the plate's top
    // at 0 up to 0.3, where something standing on it is found.
    AddDemoZoneSet(archive, listKey, setKey,
                   {
                       {0, kZoneSphere, 0, 0, "unused", {0.0f, 0.0f, 0.0f, 0.1f}},
                       {0, kZoneSphere, 0, 0, "unused", {0.0f, 0.0f, 0.0f, 0.1f}},
                       {kTested, kZoneBox, 0, 0, "plate", {0.75f, 0.75f, 0.3f, -0.75f, -0.75f, 0.0f}},
                   });
}

// A floor switch and the door it opens; the plate's geometry is shared.
struct FloorSwitchPlace {
    // The plate's own keys. Its zones are not shared, since each switch places and sizes its own
    // box.
    uint32_t key, instance, zones, zoneSet;
    const char *name;
    MATH_tdst_Vector at;
    int32_t owner;
    // The door's object key goes into the switch's targets as well as to AddDoor, which is what
    // ties the two together.
    uint32_t doorKey, doorInstance;
    const char *doorName;
    MATH_tdst_Vector doorAt;
    int32_t doorOwner;
};

// Adds one plate and its door and answers both keys. The shared plate geometry must be written by
// the caller, and the door's files by AddDoorFiles.
std::vector<uint32_t> AddFloorSwitch(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout,
                                     const FloorSwitchPlace &p) {
    datakit::VarsFile vars = DefaultVars<FloorSwitchLayout, SlotsFloorSwitch>(kFloorSwitchLayoutRows);
    SetVar(vars, "mi_OwnerKey", {uint32_t(p.owner)});
    SetVar(vars, "mi_Active", {1});
    // Fills only the first words of the targets, so each switch here opens a single door.
    SetVarObject(vars, "mo_Targets", p.doorKey);
    // Removed from its world, the plate saves its state and leaves the registry's keyed table.
    SetCallback(vars, AI_C_Callback_Remove, FloorSwitch_C_DeactivationKey);
    // Initialisation goes on track 2 here, not on track 0 as for the doors and the lever.
    AddTrackedModel(archive, p.instance,
                    {FloorSwitch_C_InitKey, FloorSwitch_C_MessageKey, FloorSwitch_C_PlateKey,
                     FloorSwitch_C_DeactivationKey, FloorSwitch_C_SaveRowKey},
                    std::move(vars), {{2, FloorSwitch_C_InitKey}}, layout);
    AddPlateZones(archive, p.zones, p.zoneSet);
    // The plate gets no collision map, so its zone box is the only contact shape it has.
    AddPlaced(archive, {p.key, p.name, p.instance, p.at, uint16_t(kExtLevelObject | kExtPlate), kPlateGeometry,
                        kPlateMin, kPlateMax, datakit::kNoKey, datakit::kNoKey, p.zoneSet, kDemoSwitchLook});
    // The door is told to wait for a switch, as it is this plate that opens it.
    AddDoor(archive, layout, p.doorKey, p.doorName, p.doorInstance, p.doorAt, p.doorOwner, true);
    return {p.key, p.doorKey};
}

std::vector<uint32_t> AddFloorSwitches(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // Written once, ahead of the two switches that both draw it.
    archive.AddFile(kPlateGeometry, datakit::WriteGeometry(7, DemoBoxGeometry(kPlateMin, kPlateMax)));
    std::vector<uint32_t> keys =
        AddFloorSwitch(archive, layout,
                       {kDemoPlateKey, kPlateInstance, kPlateZones, kPlateZoneSet, "Demo floor switch", kDemoPlateAt,
                        kPlateOwner, kDemoPlateDoorKey, kPlateDoorInstance, "Demo floor switch's door",
                        kDemoPlateDoorAt, kPlateDoorOwner});
    // The second set, for the push box, differs from the first in keys, owners, names and places
    // only.
    for (uint32_t key : AddFloorSwitch(archive, layout,
                                       {kDemoBoxPlateKey, kBoxPlateInstance, kBoxPlateZones, kBoxPlateZoneSet,
                                        "Demo box's floor switch", kDemoBoxPlateAt, kBoxPlateOwner,
                                        kDemoBoxPlateDoorKey, kBoxPlateDoorInstance, "Demo box's floor switch's door",
                                        kDemoBoxPlateDoorAt, kBoxPlateDoorOwner}))
        keys.push_back(key);
    return keys;
}

// The registry's words at their defaults: nothing listed until the level objects' set-ups list themselves.
uint32_t AddRegistry(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // The model has no functions at all: the registry is a block of variables that other scripts
    // read and write, so there is nothing to put on a track.
    AddModelFiles(archive, kRegistryInstance, {},
                  DefaultVars<IOListManagerLayout, SlotsIOListManager>(kIOListManagerLayoutRows), layout);
    AddScriptObject(archive, AIModel_C_Key_IOListManager, "Object registry", kRegistryInstance);
    return AIModel_C_Key_IOListManager;
}

// A grab line along the top edge of the box's face whose outward vector is out.
datakit::CobEventLine GrabLine(const datakit::Vec3 &a, const datakit::Vec3 &b, const datakit::Vec3 &out) {
    constexpr uint32_t kGrabLineFlags = 0x100100;
    datakit::CobEventLine line;
    line.flags = kGrabLineFlags;
    line.a = a;
    line.b = b;
    // Despite its name, the field takes the face's outward vector, which is horizontal for all
    // four lines.
    line.up = out;
    // The length is not measured from a and b. It is right because each line runs from -h to h,
    // twice half the side; a shorter line would need its own value.
    line.length = kDemoPushBoxSide;
    return line;
}

// Writes the push box with its script, geometry, three collision shapes and zones. Its origin is
// the middle of its underside, so its position is the point where it rests on the floor.
uint32_t AddPushBox(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    const float h = kDemoPushBoxSide / 2.0f, top = kDemoPushBoxSide;
    const MATH_tdst_Vector min{-h, -h, 0.0f}, max{h, h, top};
    // The lines stand a little out from the faces: the grab's clearance rays
    // start 0.64 in from the stand point, 0.04 past a line, and must start
    // outside the box.
    constexpr float kLineOut = 0.1f;
    const float l = h + kLineOut;
    datakit::VarsFile vars = DefaultVars<IO_BoxLayout, SlotsIO_Box>(kIO_BoxLayoutRows);
    SetVar(vars, "mk_owner", {uint32_t(kPushBoxOwner)});
    // Both lengths are the one side, as the box is square. They have to follow kDemoPushBoxSide
    // together with the geometry.
    SetVar(vars, "mf_EventObject_Length_A", {FloatBits(kDemoPushBoxSide)});
    SetVar(vars, "mf_EventObject_Length_B", {FloatBits(kDemoPushBoxSide)});
    const std::vector<uint32_t> functions = {IO_Box_C_InitKey,        IO_Box_C_MainKey,       IO_Box_C_PushKey,
                                             IO_Box_C_SlidingKey,     IO_Box_C_LandingKey,    IO_Box_C_UprightKey,
                                             IO_Box_C_DelayedFallKey, IO_Box_C_DeactivationKey, IO_Box_C_SaveRowKey};
    // AddTrackedModel is not used because it offers no way to choose the model's key. This loop
    // does the part of its work that writes the function files.
    for (uint32_t function : functions) AddCompiledFunction(archive, function, layout);
    // The last argument puts the model under kPushBoxModel instead of the key after the
    // instance's.
    AddModelFiles(archive, kPushBoxInstance, functions, std::move(vars), layout, kPushBoxModel);
    archive.AddFile(kPushBoxGeometry, datakit::WriteGeometry(7, DemoBoxGeometry(min, max)));
    datakit::CobFile cob;
    cob.type = 1;
    cob.shape = {max.x, max.y, max.z, min.x, min.y, min.z}; // maximum, then minimum
    datakit::CobFile withLines = cob;
    // One line for each side: +x, -x, +y, -y. They run counter-clockwise seen from above, so the
    // outward vector lies on the same side of each line's direction; swapping a and b on one of
    // them would break that.
    withLines.lines = {GrabLine({l, -h, top}, {l, h, top}, {1.0f, 0.0f, 0.0f}),
                       GrabLine({-l, h, top}, {-l, -h, top}, {-1.0f, 0.0f, 0.0f}),
                       GrabLine({h, l, top}, {-h, l, top}, {0.0f, 1.0f, 0.0f}),
                       GrabLine({-h, -l, top}, {h, -l, top}, {0.0f, -1.0f, 0.0f})};
    // The first and third shapes carry the grab lines and the middle one is the bare box. The map
    // below lists them in this order, so their places count as well as their keys.
    archive.AddFile(kPushBoxCobs, datakit::WriteCob(withLines));
    archive.AddFile(kPushBoxCobs + 1, datakit::WriteCob(cob));
    archive.AddFile(kPushBoxCobs + 2, datakit::WriteCob(withLines));
    archive.AddFile(kPushBoxMap,
                    datakit::WriteColMap({false, 0xff, 0, 0, {kPushBoxCobs, kPushBoxCobs + 1, kPushBoxCobs + 2}}));
    // As with the plates, the tested box is number 2 behind two placeholders. It covers exactly
    // the box's own extent, standing on the origin.
    AddDemoZoneSet(archive, kPushBoxZones, kPushBoxZoneSet,
                   {
                       {0, kZoneSphere, 0, 0, "unused", {0.0f, 0.0f, 0.0f, 0.1f}},
                       {0, kZoneSphere, 0, 0, "unused", {0.0f, 0.0f, 0.0f, 0.1f}},
                       {kTested, kZoneBox, 0, 0, "box", {max.x, max.y, max.z, min.x, min.y, min.z}},
                   });
    constexpr uint8_t kActorKind = 0x01; // the kind bit a floor switch counts
    // Kept in a variable so that kindBits can be set by name; the material in front of it stays at
    // its default, the demo's cube material.
    Placed box{kDemoPushBoxKey, "Demo push box", kPushBoxInstance, kDemoPushBoxAt, kExtLevelObject, kPushBoxGeometry,
               min, max, kPushBoxMap, datakit::kNoKey, kPushBoxZoneSet};
    // Without this bit the box would not weigh on the floor switch meant for it.
    box.kindBits = kActorKind;
    AddPlaced(archive, box);
    return kDemoPushBoxKey;
}

} // namespace

// Adds everything and answers the keys in the order of adding, with each group's own order kept.
// An object whose key is left out here still has its file in the archive, but the caller does not
// learn of it.
std::vector<uint32_t> AddDemoLevelObjects(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    std::vector<uint32_t> keys = {AddRewindManager(archive, layout)};
    for (uint32_t key : AddTrap(archive, layout)) keys.push_back(key);
    // Must stay in the set as long as the floor switches do, since their doors use the files
    // written here.
    for (uint32_t key : AddLever(archive, layout)) keys.push_back(key);
    for (uint32_t key : AddFloorSwitches(archive, layout)) keys.push_back(key);
    // Its place after the objects that list themselves is only the order of the keys; the
    // registry's words are written at their defaults whatever was added before.
    keys.push_back(AddRegistry(archive, layout));
    keys.push_back(AddPushBox(archive, layout));
    return keys;
}

} // namespace mkdemo
