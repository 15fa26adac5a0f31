/*
 * Writes the floor and the box from the bottom up: collision shape, collision map, drawn geometry,
 * then the object record that names them by key. The box adds a zone list, a zone set and a small
 * script built node by node. Neither object is complete on its own: the floor uses the cube's
 * texture and the box the cube's material, so the cube's files must be in the same archive.
 */
#include "tools/mkdemo/demo_collision.h"

#include "tools/datakit/collision_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/nodelist_builder.h"
#include "tools/datakit/script_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_script.h"

namespace mkdemo {

namespace {

constexpr uint32_t kFloorCob = kDemoFloorKey + 1, kFloorMap = kDemoFloorKey + 2, kFloorGeometry = kDemoFloorKey + 3,
                   kFloorMaterial = kDemoFloorKey + 4;
constexpr uint32_t kBoxCob = kDemoBoxKey + 1, kBoxMap = kDemoBoxKey + 2, kBoxZoneList = kDemoBoxKey + 3,
                   kBoxZoneSet = kDemoBoxKey + 4, kBoxInstance = kDemoBoxKey + 5; // and its script's files after it
static_assert(kBoxInstance == DEMO_C_BoxInstanceKey && kBoxInstance + 3 == DEMO_C_BoxTrackKey,
              "the compiled twin's key");
// The script's files take the keys from the instance, 0x3E000055, to the track function,
// 0x3E000058, so the geometry gets the next one, 0x3E000059.
constexpr uint32_t kBoxGeometry = DEMO_C_BoxTrackKey + 1;
constexpr uint32_t kCubeSideTexture = kDemoCubeKey + 5; // the cube's checker
constexpr float kHalf = 10.0f;

// runs += 1; if (runs == 1) { flags = set the forces flag; gravity set (0, 0, g) }
datakit::FunctionFile BoxTrack0() {
    datakit::NodeListBuilder list;
    // Operands come before their operator, and a variable is named by its byte offset in the
    // block: 0 is runs, 4 is flags.
    list.Var(kInt, 0).Keyword(kIncrement);
    list.Var(kInt, 0).Int(1).Keyword(kEqual);
    // The jump's target is not known yet; Land fills it in once the body is written. On the first
    // run runs goes from 0 to 1 and the body is executed, on the second it is 2 and the jump skips
    // it.
    size_t skip = list.Jump(kJumpIfZero);
    // The forces flag must come before the gravity, since a new dynamics record has no forces
    // sub-record to hold it.
    list.Var(kInt, 4).Int(DEMO_C_ForcesFlag).Int(0).Call(kDynFlagsSetMask).Keyword(kAssign);
    list.Float(0).Float(0).Float(kDemoGravity).Call(kVecSet).Call(kDynGravitySet);
    list.Land(skip);
    return {1, list.End(), {}, {}};
}

// The offsets 0 and 4 must match those in BoxTrack0's nodes, and the block size must cover both
// four-byte integers.
datakit::VarsFile BoxVars() {
    datakit::VarsFile vars;
    vars.variables = {{"runs", 0, 1, uint16_t(kInt), 0, {0}}, {"flags", 4, 1, uint16_t(kInt), 0, {0}}};
    vars.blockSize = 8;
    return vars;
}

void AddFloor(datakit::ArchiveWriter &archive) {
    datakit::CobFile cob;
    cob.type = 5;
    // Two triangles share the diagonal from corner 0 to corner 2. Seen from above the corners run
    // counter-clockwise, which agrees with the upward normals, one for each triangle.
    cob.vertices = {{-kHalf, -kHalf, 0}, {kHalf, -kHalf, 0}, {kHalf, kHalf, 0}, {-kHalf, kHalf, 0}};
    cob.normals = {{0, 0, 1}, {0, 0, 1}};
    cob.elements = {{0, 0, {{0, 1, 2}, {0, 2, 3}}}};
    archive.AddFile(kFloorCob, datakit::WriteCob(cob));
    archive.AddFile(kFloorMap, datakit::WriteColMap({false, 0xff, 0, 0, {kFloorCob}}));
    // Drawn as a thin slab whose top is the collision square; its material receives shadows.
    archive.AddFile(kFloorGeometry, datakit::WriteGeometry(7, DemoBoxGeometry({-kHalf, -kHalf, -0.05f}, {kHalf, kHalf, 0})));
    AddDemoTexturedMaterial(archive, kFloorMaterial, kCubeSideTexture, kDemoMaterialReceivesShadows);
    datakit::GaoObject gao;
    gao.name = "Demo floor";
    gao.identity = kBaseRecord | kExtended | kColMap | kVisual;
    // The square has no thickness, so the box gives it half a unit each way; that also takes in
    // the drawn slab, 0.05 deep.
    gao.box = {-kHalf, -kHalf, -0.5f, kHalf, kHalf, 0.5f};
    gao.colMapKey = kFloorMap;
    gao.visual.graphicObjectKey = kFloorGeometry;
    gao.visual.materialKey = kFloorMaterial;
    gao.visual.flags = kDemoVisible | kDemoSelectLights | kDemoDepthTested | kDemoShadowReceiver;
    archive.AddFile(kDemoFloorKey, datakit::WriteGao(gao));
}

void AddBox(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // One radius sizes the cob, the zone, the bounding box and the drawn cube, so they stay in
    // step: the zone touches the floor with its centre 0.5 up, just when the cube's underside
    // does.
    const float r = kDemoBoxZoneRadius;
    datakit::CobFile cob;
    cob.type = 1;
    cob.shape = {r, r, r, -r, -r, -r}; // maximum, then minimum
    archive.AddFile(kBoxCob, datakit::WriteCob(cob));
    archive.AddFile(kBoxMap, datakit::WriteColMap({false, 0xff, 0, 0, {kBoxCob}}));
    datakit::ZoneListFile zones;
    // Every entry starts at 0xff, then number 0 is pointed at the only zone in the list. A second
    // zone would need an entry here as well.
    zones.indexMap.fill(0xff);
    zones.indexMap[0] = 0;
    zones.zones = {{kCollides, kZoneSphere, 0, 0, "body", {0, 0, 0, r}}};
    archive.AddFile(kBoxZoneList, datakit::WriteZoneList(zones));
    datakit::ZoneSetFile set;
    set.zoneListKey = kBoxZoneList;
    // The count must agree with the slots listed next.
    set.sharedCount = 1;
    set.slots = {0};
    archive.AddFile(kBoxZoneSet, datakit::WriteZoneSet(set));
    AddScriptFiles(archive, kBoxInstance, BoxTrack0(), BoxVars(), layout);
    datakit::GaoObject gao;
    gao.name = "Demo box";
    // Base and extended records, dynamics, a script (and so an overlap list), zones and a collision map.
    gao.identity = kBaseRecord | kExtended | kDynamics | kScript | kZonesA | kColMap;
    // The centre starts at height 4 and meets the floor at 0.5, a fall of 3.5 units, well inside
    // the floor's edges at 10.
    gao.matrix.T = {3, 3, kDemoBoxStartHeight};
    gao.matrix.lType = MATH_Ci_Translation;
    gao.box = {-r, -r, -r, r, r, r};
    gao.instanceKey = kBoxInstance;
    gao.extFlags = kDemoRecordMoves; // rewound by the demo's rewind script
    gao.zoneSetKey = kBoxZoneSet;
    gao.colMapKey = kBoxMap;
    // Drawn with the cube's materials, casting a shadow.
    archive.AddFile(kBoxGeometry, datakit::WriteGeometry(7, DemoBoxGeometry({-r, -r, -r}, {r, r, r})));
    // The visual flag joins the identity here, and must do so before WriteGao turns the record
    // into bytes.
    gao.identity |= kVisual;
    gao.visual.graphicObjectKey = kBoxGeometry;
    gao.visual.materialKey = kDemoCubeMaterialKey;
    gao.visual.flags = kDemoVisible | kDemoSelectLights | kDemoDepthTested;
    gao.modifiers = DemoShadowModifiers();
    archive.AddFile(kDemoBoxKey, datakit::WriteGao(gao));
}

} // namespace

std::vector<uint32_t> AddDemoFloorAndBox(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    AddFloor(archive);
    AddBox(archive, layout);
    return {kDemoFloorKey, kDemoBoxKey};
}

} // namespace mkdemo
