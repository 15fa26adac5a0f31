// Writes the five collision file kinds (collision maps, cobs with their event
// lines, material lists, zone lists and zone sets) in either byte order, in the
// ordinary layout or the compact layout of streamed files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

using Vec3 = std::array<float, 3>;

struct ColMapFile {
    bool shortForm = false; // a single cob key and nothing else
    uint8_t active = 0xff, byte2 = 0, byte3 = 0;
    std::vector<uint32_t> cobKeys; // 0xFFFFFFFF: empty slot
};

struct CobElement {
    uint16_t word = 0;
    uint32_t materialId = 0;
    std::vector<std::array<uint16_t, 3>> triangles;
};

struct CobPartitionEntry {
    uint16_t element = 0;
    std::vector<uint16_t> triangles;
};

struct CobPartitionBox {
    Vec3 max{}, min{};
    std::vector<CobPartitionEntry> entries;
};

struct CobEventLine {
    uint32_t kind = 1; // 1 fixed, 2 movable
    uint32_t flags = 0; // 31 bits
    Vec3 a{}, b{}, up{0, 0, 1};
    float length = 0;
    bool hasValue = false;
    uint32_t value = 0;
};

struct CobFile {
    uint32_t materialListKey = 0xFFFFFFFF;
    uint8_t type = 1; // 1 box, 2 sphere, 3 cylinder, 5 triangles
    uint8_t flags = 0;
    uint32_t materialId = 0;           // types 1 to 3
    std::vector<float> shape;          // types 1 to 3: 6, 4 or 5 floats
    std::vector<Vec3> vertices;        // type 5
    std::vector<Vec3> normals;         // type 5, one per triangle
    std::vector<CobElement> elements;  // type 5
    // Type 5: neighbours of every triangle over all elements; written (behind
    // the marker in the ordinary layout) when withNeighbours or compact.
    bool withNeighbours = false;
    std::vector<std::array<int16_t, 3>> neighbours;
    std::vector<CobPartitionBox> partition; // written with flags bit 3 after the neighbours
    std::vector<CobEventLine> lines;
};

struct MaterialEntry {
    uint32_t id = 0;
    uint32_t flags = 0;
    float value1 = 0, value2 = 0;
    uint8_t type = 0, byte = 0;
    uint16_t materialId = 0;
};

struct ZoneEntry {
    uint8_t flags = 0, type = 2, byte = 0, tag = 0;
    std::string name;
    std::vector<float> shape; // 6, 4 or 5 floats by type
};

struct ZoneListFile {
    uint8_t byte = 0;
    std::array<uint8_t, 16> indexMap{};
    std::vector<ZoneEntry> zones;
};

struct ZoneSetFile {
    uint32_t zoneListKey = 0xFFFFFFFF;
    bool shortForm = false; // the key and nothing else
    uint8_t sharedCount = 0, byte = 0;
    std::vector<uint8_t> slots;
    std::vector<ZoneEntry> own;
    uint16_t activeMask = 0xffff, ownMask = 0, zoneFlags = 0, passFlags = 0;
    uint8_t byte1 = 0, byte2 = 0;
};

std::vector<uint8_t> WriteColMap(const ColMapFile &map, ByteOrder order = ByteOrder::Little);
std::vector<uint8_t> WriteCob(const CobFile &cob, ByteOrder order = ByteOrder::Little, bool compact = false);
std::vector<uint8_t> WriteMaterialList(const std::vector<MaterialEntry> &materials, ByteOrder order = ByteOrder::Little);
std::vector<uint8_t> WriteZoneList(const ZoneListFile &list, ByteOrder order = ByteOrder::Little, bool compact = false);
std::vector<uint8_t> WriteZoneSet(const ZoneSetFile &set, ByteOrder order = ByteOrder::Little, bool compact = false);

} // namespace datakit
