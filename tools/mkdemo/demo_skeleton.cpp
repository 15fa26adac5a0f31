/*
 * Writes the files of a demo body in three separate parts: a skeleton of bone objects, one of
 * which is drawn as a box; a collision box with its material; and a set of zones. Each part writes
 * its data and the files that name it by key, and the keys come from the caller.
 */
#include "tools/mkdemo/demo_skeleton.h"

#include <string>
#include <vector>

#include "tools/datakit/collision_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/skeleton_writer.h"
#include "tools/datakit/wow_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_scenery.h"

namespace mkdemo {
void AddDemoSkeleton(datakit::ArchiveWriter &archive, const DemoSkeleton &skeleton, std::span<const DemoBone> bones) {
    const float w = skeleton.halfWidth, h = skeleton.height / 2;
    archive.AddFile(skeleton.bodyGeometryKey, datakit::WriteGeometry(7, DemoBoxGeometry({-w, -w, -h}, {w, w, h})));
    std::vector<datakit::ShapeEntry> shape;
    std::vector<uint32_t> keys;
    for (size_t i = 0; i < bones.size(); ++i) {
        // Bone i gets firstBoneKey + i, and the shape and the bone list follow the same order, so
        // that whole run of keys must be free.
        const uint32_t key = skeleton.firstBoneKey + uint32_t(i);
        shape.push_back({uint8_t(i), bones[i].entry, kShown});
        keys.push_back(key);
        datakit::GaoObject bone;
        bone.name = std::string(skeleton.name) + " bone";
        bone.identity = kBaseRecord | kHierarchy; // hung on the owner (no father of its own)
        bone.localMatrix.T = bones[i].at;
        bone.localMatrix.lType = MATH_Ci_Translation;
        // This one bone carries the visible body. Its geometry is centred on the bone, which is
        // why the height was halved above.
        if (i == skeleton.bodyBone) {
            bone.name = std::string(skeleton.name) + " body";
            bone.identity |= kVisual;
            bone.visual.graphicObjectKey = skeleton.bodyGeometryKey;
            bone.visual.materialKey = skeleton.materialKey;
            bone.visual.flags = kDemoTextured | kDemoVisible | kDemoSelectLights;
            bone.box = {-w, -w, -h, w, w, h};
        }
        archive.AddFile(key, datakit::WriteGao(bone));
    }
    archive.AddFile(skeleton.shapeKey, datakit::WriteShape(shape));
    archive.AddFile(skeleton.groupKey, datakit::WriteGroup(skeleton.boneListKey));
    archive.AddFile(skeleton.boneListKey, datakit::WriteObjectList(keys));
}

void AddDemoBodyBox(datakit::ArchiveWriter &archive, const DemoBodyBox &box) {
    datakit::MaterialEntry body;
    body.id = box.surface;
    body.type = box.surface;
    archive.AddFile(box.materialsKey, datakit::WriteMaterialList({body}));
    datakit::CobFile cob;
    cob.materialListKey = box.materialsKey;
    cob.materialId = box.surface;
    cob.type = 1;
    const float w = box.halfWidth;
    // Unlike the drawn box, this one stands on its origin, from 0 up to the full height.
    cob.shape = {w, w, box.height, -w, -w, 0.0f}; // max, then min
    archive.AddFile(box.cobKey, datakit::WriteCob(cob));
    archive.AddFile(box.colMapKey, datakit::WriteColMap({false, 0xff, 0, 0, {box.cobKey}}));
}

void AddDemoZoneSet(datakit::ArchiveWriter &archive, uint32_t listKey, uint32_t setKey,
                    std::vector<datakit::ZoneEntry> entries, uint16_t ownZones) {
    datakit::ZoneListFile zones;
    // Entries of the index map without a zone keep 0xff.
    zones.indexMap.fill(0xff);
    zones.zones = std::move(entries);
    datakit::ZoneSetFile set;
    set.zoneListKey = listKey;
    // With three zones and ownZones = 2, the slots become 0, 0, 2: zone 1 is own zone 0, the
    // others keep their place in the list, and sharedCount is 3 - 1 = 2. The mask has 16 bits, so
    // only zones 0 to 15 can be marked as own.
    for (uint8_t j = 0; j < zones.zones.size(); ++j) {
        zones.indexMap[j] = j;
        if (ownZones & (1u << j)) {
            // The slot names its own zone by its place among the owner's zones.
            set.slots.push_back(uint8_t(set.own.size()));
            set.own.push_back(zones.zones[j]);
        } else {
            set.slots.push_back(j);
        }
    }
    set.sharedCount = uint8_t(set.slots.size() - set.own.size());
    set.ownMask = ownZones;
    archive.AddFile(listKey, datakit::WriteZoneList(zones));
    archive.AddFile(setKey, datakit::WriteZoneSet(set));
}

} // namespace mkdemo
