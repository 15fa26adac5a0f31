// The skeleton of a demo body (the hero's, the companion's, the soldiers'):
// bones hung on their owner at the places of a standing body, one of them
// carrying the drawn body, a box of its own material centred on it; the
// shape that maps each bone to its skeleton entry, the group and the bone list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/collision_writer.h"

namespace mkdemo {

struct DemoBone {
    uint8_t entry; // the skeleton entry the owner's procedures look up
    MATH_tdst_Vector at;
};

struct DemoSkeleton {
    const char *name; // "Demo hero": its bones are "Demo hero bone", the body "Demo hero body"
    uint32_t bodyGeometryKey, shapeKey, groupKey, boneListKey, firstBoneKey;
    size_t bodyBone; // the bone that carries the body
    float halfWidth, height;
    uint32_t materialKey; // the body's (demo_look.h)
};

// Writes the body's geometry, the bones (keys from firstBoneKey on), the shape, the group and the bone list.
void AddDemoSkeleton(datakit::ArchiveWriter &archive, const DemoSkeleton &skeleton, std::span<const DemoBone> bones);

constexpr uint8_t kDemoActorSurface = 54; // the surface of an actor's body

// The keys of a body's box as a collision object: its surfaces, the box and the collision map naming it.
struct DemoBodyBox {
    uint32_t materialsKey, cobKey, colMapKey;
    uint8_t surface; // the box's surface, its id and its type
    float halfWidth, height;
};

// Writes the body's box, standing on the owner's origin, its surface and the collision map the owner names, which
// sight rays meet.
void AddDemoBodyBox(datakit::ArchiveWriter &archive, const DemoBodyBox &box);

// Writes a zone list of the entries (zone j on slot j) and the zone set naming it. Zone j with bit j of ownZones
// set is the owner's own copy of the list's entry, the only kind of zone scripts may move or resize; the others
// stay the list's, shared.
void AddDemoZoneSet(datakit::ArchiveWriter &archive, uint32_t listKey, uint32_t setKey,
                    std::vector<datakit::ZoneEntry> entries, uint16_t ownZones = 0);

} // namespace mkdemo
