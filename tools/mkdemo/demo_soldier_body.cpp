// The demo soldier's body; see demo_soldier_body.h.
#include "tools/mkdemo/demo_soldier_body.h"

#include <iterator>
#include <vector>

#include "tools/datakit/collision_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/skeleton_writer.h"
#include "tools/datakit/wow_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_look.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_skeleton.h"

namespace mkdemo {

namespace {

constexpr uint32_t kShape = kDemoSoldierBodyKey + 1, kGroup = kDemoSoldierBodyKey + 2,
                   kZoneSet = kDemoSoldierBodyKey + 3, kZoneList = kDemoSoldierBodyKey + 4,
                   kBody = kDemoSoldierBodyKey + 5, kBoneList = kDemoSoldierBodyKey + 6,
                   kBodyCob = kDemoSoldierBodyKey + 7, kBodyColMap = kDemoSoldierBodyKey + 8,
                   kBodyMaterials = kDemoSoldierBodyKey + 9,
                   kFirstBone = kDemoSoldierBodyKey + 0x10;
constexpr uint32_t kBladeGeometry = kDemoSoldierSwordKey + 1, kSwordZoneSet = kDemoSoldierSwordKey + 2,
                   kSwordZoneList = kDemoSoldierSwordKey + 3;

constexpr uint8_t kEnemyTag = 2; // the hit zone's tag: an enemy, which the hero's blade strikes
constexpr float kBodyHalfWidth = 0.3f, kBodyHeight = 1.8f, kBladeHalfWidth = 0.03f;

constexpr DemoBone kBones[] = {{kDemoSoldierPelvisEntry, {0.0f, 0.0f, kBodyHeight / 2}},
                                {2, {0.0f, 0.0f, 1.4f}},
                                {kDemoSoldierSwordHandEntry, kDemoSoldierSwordHand},
                                {30, {0.0f, 0.0f, 1.2f}}};
static_assert(std::size(kBones) == kDemoSoldierBones);
static_assert(kBones[kDemoSoldierSwordHandBone].entry == kDemoSoldierSwordHandEntry);
constexpr uint32_t kPelvisBone = 0;

void AddSkeleton(datakit::ArchiveWriter &archive) {
    AddDemoSkeleton(archive, {"Demo soldier", kBody, kShape, kGroup, kBoneList, kFirstBone, kPelvisBone, kBodyHalfWidth, kBodyHeight,
                              kDemoSoldierLook},
                    kBones);
}

void AddZones(datakit::ArchiveWriter &archive) {
    AddDemoZoneSet(archive, kZoneList, kZoneSet,
               {{kCollides | kTested, kZoneSphere, 0, 0, "body", {0.0f, 0.0f, 0.5f, 0.5f}},
                {kTested, kZoneSphere, 0, 0, "chest", {0.0f, -0.1f, 1.2f, 0.3f}},
                {kTested, kZoneBox, 0, kEnemyTag, "hit", {kBodyHalfWidth, kBodyHalfWidth, kBodyHeight, -kBodyHalfWidth,
                                                  -kBodyHalfWidth, 0.0f}}});
}

// The body's box as a collision object, which the sight rays meet (the hero's and the actor manager's tests
// of who sees whom). Its surface is an actor's body: the hero keeps a target his sight ray meets on one (read
// as the surface's type), and his wall contacts tell an actor from a wall by it (read as its id); on any
// other surface he turns to another target every frame and his blows go wide.
void AddBodyCob(datakit::ArchiveWriter &archive) {
    AddDemoBodyBox(archive, {kBodyMaterials, kBodyCob, kBodyColMap, kDemoSoldierSurface, kBodyHalfWidth, kBodyHeight});
}

void AddSword(datakit::ArchiveWriter &archive, const MATH_tdst_Vector &at) {
    const MATH_tdst_Vector &lo = kDemoSoldierBladeTip, &hi = kDemoSoldierBladeGrip;
    archive.AddFile(kBladeGeometry, datakit::WriteGeometry(7, DemoBoxGeometry({-kBladeHalfWidth, lo.y, -kBladeHalfWidth},
                                                                               {kBladeHalfWidth, hi.y, kBladeHalfWidth})));
    // Zones 0 to 2 are unused points; zone 3 the blade's box (its max, then its min).
    const datakit::ZoneEntry unused{0, kZoneSphere, 0, 0, "unused", {0.0f, 0.0f, 0.0f, 0.01f}};
    AddDemoZoneSet(archive, kSwordZoneList, kSwordZoneSet,
               {unused, unused, unused, {kTested, kZoneBox, 0, 0, "blade", {hi.x, hi.y, hi.z, lo.x, lo.y, lo.z}}});
    datakit::GaoObject gao = DemoDrawnObject("Demo soldier sword", kBladeGeometry, kDemoCubeMaterialKey, at, lo, hi);
    gao.identity |= kExtended | kZonesB;
    gao.controlFlags = kInitDisabled | kForceInactive;
    gao.zoneSetKey = kSwordZoneSet;
    archive.AddFile(kDemoSoldierSwordKey, datakit::WriteGao(gao));
}

} // namespace

DemoSoldierBody AddDemoSoldierBody(datakit::ArchiveWriter &archive, const MATH_tdst_Vector &swordAt) {
    AddSkeleton(archive);
    AddZones(archive);
    AddBodyCob(archive);
    AddSword(archive, swordAt);
    return {kShape, kGroup, kZoneSet, kBodyColMap};
}

} // namespace mkdemo
