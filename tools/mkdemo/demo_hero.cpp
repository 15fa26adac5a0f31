#include "tools/mkdemo/demo_hero.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "VantorLayout.h"
#include "ai/ai_objects.h"
#include "logic/demo/demo_scripts.h"
#include "logic/hero/VantorRows.h"
#include "tools/datakit/collision_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/material_writer.h"
#include "tools/datakit/nodelist_builder.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/modifier_writer.h"
#include "tools/datakit/skeleton_writer.h"
#include "tools/datakit/wow_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_hero_actions.h"
#include "tools/mkdemo/demo_level_flow.h"
#include "tools/mkdemo/demo_look.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_skeleton.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

namespace {

constexpr uint32_t kHeroShape = 0x3E000411, kHeroGroup = 0x3E000412, kHeroBoneList = 0x3E000413,
                   kHeroZoneList = kDemoHeroZoneListKey, kHeroZoneSet = 0x3E000415, kHeroBody = 0x3E000416,
                   kHeroFirstBone = 0x3E000440;
// His body's box as a collision object, which the soldiers' sight rays meet: an actor's body, as theirs is. It
// stops below his chest: the camera's probes start 1.5 m above him, and from inside the box every probe would
// meet it at once.
constexpr uint32_t kHeroBodyMaterials = 0x3E000454, kHeroBodyCob = 0x3E000455, kHeroBodyColMap = 0x3E000456;
constexpr float kHeroBodyHeight = 1.2f;
constexpr uint32_t kHangLine = 0x1; // a ledge the hero hangs from with the edge set of actions

constexpr uint8_t kActorKind = 0x01; // kind bit: the actors level objects look for (a floor switch's press)

constexpr float kHeroHalfWidth = 0.3f, kHeroHeight = 1.8f;

// The sword: a blade of kDemoHeroBladeLength up its own z axis from its
// grip, drawn in a plain unlit colour (its visual draws textures: the
// colour comes with a white one); its collision map's one box along
// the blade is the cob whose flag 8 arms it (the hero's blade rays pass
// through it: it is no wall they strike); its zone set, of the blade's box
// untested (no one strikes the blade), keeps the matrix of its last frame,
// from which the hero's blade search sweeps it to the current one; its trail (type 9, identifier
// 0, switched off) follows the blade's length from the grip in world
// coordinates, in a brighter unlit colour. The scabbard holds it sheathed:
// an animated object whose one bone (entry 0) the sheathed sword hangs on.
constexpr uint32_t kSwordGeometry = 0x3E000417, kSwordCob = 0x3E000418, kSwordColMap = 0x3E000419,
                   kHeroSwordZoneSet = 0x3E00045D, kHeroSwordZoneList = 0x3E00045E;
constexpr uint32_t kScabbardShape = 0x3E00041A, kScabbardGroup = 0x3E00041B, kScabbardBones = 0x3E00041C,
                   kScabbardBoneKey = 0x3E00041D;
constexpr uint32_t kSwordMaterial = 0x3E00041E, kTrailMaterial = 0x3E00041F, kWhiteTexture = 0x3E00045F;
constexpr uint32_t kSteel = 0xFFB8C0C8, kGlow = 0xFFF0F8FF;
constexpr uint32_t kMaterialColour = 2 << 13; // a layer's colour mode: the material's colour, unlit
constexpr uint32_t kWritesDepth = 0x10;
constexpr float kHeroBladeHalfWidth = 0.03f;
constexpr uint32_t kTrailType = 9, kModifierOff = 0x02000000;
constexpr uint32_t kTrailVersion = 4, kTrailWorld = 0x02, kTrailElements = 1, kTrailAtOrigin = 0, kTrailSideZ = 0;
constexpr float kRayReach = 10.0f; // the ray caster's volume around the hero, far beyond his rays

// The skeleton entries set-up, initialisation and the hero's procedures look
// up, each a bone hung on the hero at a place of a standing body.
constexpr DemoBone kHeroBones[] = {
    {3, {0.0f, 0.0f, kHeroHeight / 2}}, {1, {0.0f, 0.0f, 1.0f}}, {2, {0.15f, 0.1f, 1.0f}},
    {4, {0.0f, 0.0f, 1.65f}},    {5, {0.0f, 0.0f, 0.05f}},    {6, {0.0f, 0.0f, 0.9f}},
    {10, {-0.35f, 0.0f, 0.95f}}, {11, {-0.2f, 0.0f, 1.4f}},   {12, {0.2f, 0.0f, 1.4f}},
    {13, {-0.35f, -0.1f, 0.95f}}, {14, {0.35f, -0.1f, 0.95f}}, {15, {0.0f, 0.0f, 1.5f}},
    {16, {-0.1f, 0.0f, 0.1f}},   {17, {0.1f, 0.0f, 0.1f}},    {18, {0.0f, 0.15f, 1.2f}},
    {19, {0.0f, 0.0f, 1.3f}},    {20, {0.35f, 0.0f, 0.95f}},  {21, {0.0f, 0.0f, 1.55f}},
    {22, {-0.1f, 0.0f, 0.5f}},   {23, {0.1f, 0.0f, 0.5f}},
};
constexpr uint32_t kBoneCount = uint32_t(std::size(kHeroBones));
static_assert(kBoneCount == kDemoHeroBones);
constexpr uint32_t kHeroBodyBone = 0; // entry 3, the body: it carries the drawn body, centred on it

// The keys of the hero's rows, each once, the set-up track's first.
std::vector<uint32_t> HeroFunctions() {
    std::vector<uint32_t> keys = {Vantor_gast_StartTracks[0].ul_Key};
    for (int32_t i = 0; i < Vantor_gi_RowCount; ++i) {
        const uint32_t key = Vantor_gast_Rows[i].ul_Key;
        if (key && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    for (const Vantor_tdst_StartTrack &start : Vantor_gast_StartTracks)
        if (std::find(keys.begin(), keys.end(), start.ul_Key) == keys.end()) keys.push_back(start.ul_Key);
    return keys;
}

// A sword event's function: it sends the object it runs on (the hero) the
// event message of its code and parameter.
datakit::FunctionFile HeroEventFunction(const DEMO_tdst_HeroEvent &event) {
    datakit::NodeListBuilder list;
    list.Int(DEMO_C_HeroEventId).Int(event.i_Code).Int(event.i_Param).Call(kSendInts);
    return {1, list.End(), {}, {}};
}

// His model, under the hero model's own key (the key the combat manager and
// the camera know him by), names his rows and the sword events his actions
// run (loaded with him, so his actions' event tracks find them when they are
// linked). The state restore is his rewind-playback callback: a playback
// brings his words back to the rewound time, and on its last frame the
// restore puts his zones and weapons back in line with them.
void AddHeroModel(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    std::vector<uint32_t> functions = HeroFunctions();
    for (uint32_t function : functions) AddCompiledFunction(archive, function, layout);
    for (const DEMO_tdst_HeroEvent &event : DEMO_C_HeroEvents) {
        archive.AddFile(event.ul_Key,
                        datakit::FunctionFileBytes(HeroEventFunction(event), datakit::ByteOrder::Little, layout));
        functions.push_back(event.ul_Key);
    }
    datakit::VarsFile vars = DefaultVars<VantorLayout, SlotsVantor>(kVantorLayoutRows);
    for (const Vantor_tdst_StartTrack &start : Vantor_gast_StartTracks) vars.tracks.at(start.i_Track) = start.ul_Key;
    SetCallback(vars, AI_C_Callback_Rewind, Vantor_C_RestoreStateKey);
    AddModelFiles(archive, kDemoHeroInstanceKey, functions, std::move(vars), layout, kDemoHeroModelKey);
}

void AddHeroSkeleton(datakit::ArchiveWriter &archive) {
    AddDemoSkeleton(archive,
                    {"Demo hero", kHeroBody, kHeroShape, kHeroGroup, kHeroBoneList, kHeroFirstBone, kHeroBodyBone,
                     kHeroHalfWidth, kHeroHeight, kDemoHeroLook},
                    kHeroBones);
}

// Zone j on slot j; the centres are set-up's. The zones his procedures move
// or resize are his own: the ZDE box (2), sized and placed by his zone modes,
// and the body, head and chest spheres (0, 1, 4) his postures blend.
constexpr uint16_t kHeroOwnZones = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 4;
void AddHeroZones(datakit::ArchiveWriter &archive) {
    AddDemoZoneSet(archive, kHeroZoneList, kHeroZoneSet,
                   {{kCollides | kTested, kZoneSphere, 0, 0, "body", {0.0f, 0.0f, 0.5f, 0.5f}},
                    {kTested, kZoneSphere, 0, 0, "head", {0.0f, -0.1f, 1.6f, 0.3f}},
                    {kTested, kZoneBox, 0, 0, "ZDE", {0.3f, 0.3f, 1.7f, -0.3f, -0.3f, 0.0f}},
                    {0, kZoneSphere, 0, 0, "unused", {0.0f, 0.0f, 0.0f, 0.1f}},
                    {kTested, kZoneSphere, 0, 0, "chest", {0.0f, -0.1f, 1.2f, 0.3f}}},
                   kHeroOwnZones);
}

void AddHeroObject(datakit::ArchiveWriter &archive) {
    datakit::GaoObject gao;
    gao.name = "Demo hero";
    gao.identity =
        kBaseRecord | kExtended | kScript | kAnimated | kDynamics | kZonesA | kZonesB | kSecondPlayer | kEightChannels;
    gao.kindBits = kActorKind;
    gao.extFlags = kDemoRecordActor; // a rewind takes him back with the world
    gao.box = {-kHeroHalfWidth, -kHeroHalfWidth, 0.0f, kHeroHalfWidth, kHeroHalfWidth, kHeroHeight};
    gao.matrix.T = kDemoHeroStart;
    gao.matrix.lType = MATH_Ci_Translation;
    gao.animKeys = {datakit::kNoKey, kHeroShape, kHeroGroup};
    gao.kitKey = kDemoHeroKitKey;
    gao.instanceKey = kDemoHeroInstanceKey;
    gao.zoneSetKey = kHeroZoneSet;
    AddDemoBodyBox(archive,
                   {kHeroBodyMaterials, kHeroBodyCob, kHeroBodyColMap, kDemoActorSurface, kHeroHalfWidth, kHeroBodyHeight});
    gao.identity |= kColMap;
    gao.colMapKey = kHeroBodyColMap;
    archive.AddFile(kDemoHeroKey, datakit::WriteGao(gao));
}

void AddRayCaster(datakit::ArchiveWriter &archive) {
    datakit::GaoObject gao;
    gao.name = "Demo hero ray caster";
    gao.identity = kBaseRecord | kExtended;
    gao.controlFlags = kInBroadPhase | kOverlapList;
    gao.box = {-kRayReach, -kRayReach, -kRayReach, kRayReach, kRayReach, kRayReach};
    gao.matrix.T = kDemoHeroStart;
    gao.matrix.lType = MATH_Ci_Translation;
    archive.AddFile(kDemoRayCasterKey, datakit::WriteGao(gao));
}

// The trail's stored fields: one element along the blade, identifier 0.
std::vector<uint8_t> SwordTrail() {
    datakit::PayloadWriter trail;
    trail.Word(0, true).Word(kTrailVersion).Word(kTrailWorld).Word(kTrailElements);
    trail.Word(kTrailAtOrigin).Float(kDemoHeroBladeLength);
    trail.Key(kTrailMaterial).Word(kTrailSideZ).Float(0.0f).Word(0).Vector({0.0f, 0.0f, 0.0f});
    return datakit::ModifierListBuilder().Add(kTrailType, kModifierOff, trail).Bytes();
}

// A material of one layer drawn unlit in the colour (over a white texture).
void AddPlainMaterial(datakit::ArchiveWriter &archive, uint32_t key, uint32_t colour) {
    datakit::MaterialRecord material;
    material.colour = colour;
    datakit::MaterialLayerRecord layer;
    layer.flags = kWritesDepth | kMaterialColour;
    layer.textureKey = kWhiteTexture;
    material.layers = {layer};
    archive.AddFile(key, datakit::WriteMaterial(6, material));
}

void AddHeroSword(datakit::ArchiveWriter &archive) {
    AddDemoPlainTexture(archive, kWhiteTexture, {0xFF, 0xFF, 0xFF, 0xFF});
    AddPlainMaterial(archive, kSwordMaterial, kSteel);
    AddPlainMaterial(archive, kTrailMaterial, kGlow);
    const MATH_tdst_Vector lo{-kHeroBladeHalfWidth, -kHeroBladeHalfWidth, 0.0f},
        hi{kHeroBladeHalfWidth, kHeroBladeHalfWidth, kDemoHeroBladeLength};
    archive.AddFile(kSwordGeometry, datakit::WriteGeometry(7, DemoBoxGeometry(lo, hi)));
    datakit::CobFile cob;
    cob.type = 1;
    cob.shape = {hi.x, hi.y, hi.z, lo.x, lo.y, lo.z}; // the box's max, then its min
    archive.AddFile(kSwordCob, datakit::WriteCob(cob));
    archive.AddFile(kSwordColMap, datakit::WriteColMap({false, 0xff, 0, 0, {kSwordCob}}));
    AddDemoZoneSet(archive, kHeroSwordZoneList, kHeroSwordZoneSet,
                   {{0, kZoneBox, 0, 0, "blade", {hi.x, hi.y, hi.z, lo.x, lo.y, lo.z}}});
    datakit::GaoObject gao;
    gao.name = "Demo hero sword";
    gao.identity = kBaseRecord | kExtended | kVisual | kColMap | kZonesB;
    gao.box = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    gao.matrix.T = kDemoHeroStart;
    gao.matrix.lType = MATH_Ci_Translation;
    gao.visual.graphicObjectKey = kSwordGeometry;
    gao.visual.materialKey = kSwordMaterial;
    gao.visual.flags = kDemoTextured | kDemoVisible | kDemoSelectLights;
    gao.colMapKey = kSwordColMap;
    gao.zoneSetKey = kHeroSwordZoneSet;
    gao.controlFlags = kCastSkip;
    gao.modifiers = SwordTrail();
    archive.AddFile(kDemoHeroSwordKey, datakit::WriteGao(gao));
}

void AddScabbard(datakit::ArchiveWriter &archive) {
    datakit::GaoObject bone;
    bone.name = "Demo scabbard bone";
    bone.identity = kBaseRecord | kHierarchy;
    archive.AddFile(kScabbardBoneKey, datakit::WriteGao(bone));
    archive.AddFile(kScabbardShape, datakit::WriteShape({{0, 0, kShown}}));
    archive.AddFile(kScabbardGroup, datakit::WriteGroup(kScabbardBones));
    archive.AddFile(kScabbardBones, datakit::WriteObjectList({kScabbardBoneKey}));
    datakit::GaoObject gao;
    gao.name = "Demo scabbard";
    gao.identity = kBaseRecord | kExtended | kAnimated;
    gao.box = {-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f};
    gao.matrix.T = kDemoHeroStart;
    gao.matrix.lType = MATH_Ci_Translation;
    gao.animKeys = {datakit::kNoKey, kScabbardShape, kScabbardGroup};
    archive.AddFile(kDemoHeroScabbardKey, datakit::WriteGao(gao));
}

// A hang line along the edge from a to b, its vector pointing over the drop.
datakit::CobEventLine HangLine(const datakit::Vec3 &a, const datakit::Vec3 &b, const datakit::Vec3 &over) {
    datakit::CobEventLine line;
    line.flags = kHangLine;
    line.a = a;
    line.b = b;
    line.up = over;
    line.length = std::hypot(b[0] - a[0], b[1] - a[1]);
    return line;
}

// One collision object of world coordinates holding the cob.
void AddCollisionObject(datakit::ArchiveWriter &archive, uint32_t key, const char *name, datakit::CobFile cob,
                        const std::array<float, 6> &box) {
    archive.AddFile(key + 1, datakit::WriteCob(cob));
    archive.AddFile(key + 2, datakit::WriteColMap({false, 0xff, 0, 0, {key + 1}}));
    datakit::GaoObject gao;
    gao.name = name;
    gao.identity = kBaseRecord | kExtended | kColMap;
    gao.box = box;
    gao.colMapKey = key + 2;
    DrawDemoGround(archive, key, gao, cob);
    archive.AddFile(key, datakit::WriteGao(gao));
}


// The strip's edge and the gap below it: the near wall facing over the drop,
// the gap's bottom, the far wall and the ledge's top on to the demo floor,
// with the hang lines along both edges (first cob, so line queries see them).
void AddLedge(datakit::ArchiveWriter &archive) {
    const MATH_tdst_Vector &lo = kDemoHeroStripMin, &hi = kDemoHeroStripMax;
    const float top = lo.z, bottom = lo.z - kDemoHeroDrop, edge = lo.y, far = lo.y - kDemoHeroGapWidth,
                beyond = kDemoHeroDemoFloorEdge;
    datakit::CobFile cob;
    cob.type = 5;
    cob.vertices = {{lo.x, edge, bottom}, {hi.x, edge, bottom}, {hi.x, edge, top},   {lo.x, edge, top},
                    {lo.x, far, bottom},  {hi.x, far, bottom},  {hi.x, far, top},    {lo.x, far, top},
                    {lo.x, beyond, top},  {hi.x, beyond, top}};
    cob.normals = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}};
    cob.elements = {{0, 0, {{0, 1, 2}, {0, 2, 3}, {4, 5, 1}, {4, 1, 0}, {5, 4, 7}, {5, 7, 6}, {7, 8, 9}, {7, 9, 6}}}};
    cob.lines = {HangLine({lo.x, edge, top}, {hi.x, edge, top}, {0.0f, -1.0f, 0.0f}),
                 HangLine({hi.x, far, top}, {lo.x, far, top}, {0.0f, 1.0f, 0.0f})};
    AddCollisionObject(archive, kDemoHeroLedgeKey, "Demo hero ledge", std::move(cob),
                       {lo.x, beyond - 0.5f, bottom - 0.5f, hi.x, edge + 0.5f, top + 0.5f});
}

// The yard below the demo floor's far edge: a floor only, the edge above it bare.
void AddYard(datakit::ArchiveWriter &archive) {
    const MATH_tdst_Vector &lo = kDemoHeroStripMin, &hi = kDemoHeroStripMax;
    const float z = kDemoHeroStart.z - kDemoHeroYardDrop, near = kDemoHeroYardEdge, far = near - kDemoHeroYardDepth;
    datakit::CobFile cob;
    cob.type = 5;
    cob.vertices = {{lo.x, far, z}, {hi.x, far, z}, {hi.x, near, z}, {lo.x, near, z}};
    cob.normals = {{0, 0, 1}, {0, 0, 1}};
    cob.elements = {{0, 0, {{0, 1, 2}, {0, 2, 3}}}};
    AddCollisionObject(archive, kDemoHeroYardKey, "Demo hero yard", std::move(cob),
                       {lo.x, far, z - 0.5f, hi.x, near, z + 0.5f});
}

} // namespace

void AddLevelSquare(datakit::ArchiveWriter &archive, uint32_t key, const char *name, const MATH_tdst_Vector &lo,
                    const MATH_tdst_Vector &hi) {
    datakit::CobFile cob;
    cob.type = 5;
    cob.vertices = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
    cob.normals = {{0, 0, 1}, {0, 0, 1}};
    cob.elements = {{0, 0, {{0, 1, 2}, {0, 2, 3}}}};
    AddCollisionObject(archive, key, name, std::move(cob), {lo.x, lo.y, lo.z - 0.5f, hi.x, hi.y, lo.z + 0.5f});
}

std::vector<uint32_t> AddDemoHero(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddHeroModel(archive, layout);
    AddDemoHeroKit(archive);
    AddHeroSkeleton(archive);
    AddHeroZones(archive);
    AddHeroObject(archive);
    AddRayCaster(archive);
    AddLevelSquare(archive, kDemoHeroStripKey, "Demo hero strip", kDemoHeroStripMin, kDemoHeroStripMax);
    AddLedge(archive);
    AddYard(archive);
    AddHeroSword(archive);
    AddScabbard(archive);
    return {kDemoHeroStripKey, kDemoHeroLedgeKey, kDemoHeroYardKey, kDemoRayCasterKey, kDemoHeroSwordKey,
            kDemoHeroScabbardKey, kDemoHeroKey};
}

} // namespace mkdemo
