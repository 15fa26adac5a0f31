// The collision file loaders against the data kit's writers: every kind loads
// as written in both byte orders and both layouts, the short forms and the
// optional sections read as stored, and bad files are refused without a leak.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJload.h"
#include "engine/collision/COLfree.h"
#include "engine/collision/COLload.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/engine/allocator_counts.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/collision_writer.h"
#include "tools/datakit/gao_writer.h"

namespace {

using datakit::ByteOrder;

// Compares with exact equality, not a tolerance: the loader only carries the stored floats over,
// so even a byte-swapped file must give the same values.
void ExpectVec(const MATH_tdst_Vector &v, const datakit::Vec3 &w) {
    EXPECT_EQ(v.x, w[0]);
    EXPECT_EQ(v.y, w[1]);
    EXPECT_EQ(v.z, w[2]);
}

// Compares bit patterns over the expected length only, so extra floats behind data go unnoticed.
// The null check returns from this helper alone; the calling test carries on.
void ExpectFloats(const void *data, const std::vector<float> &w) {
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(0, std::memcmp(data, w.data(), w.size() * 4));
}

// A 2-element mesh of 3 triangles with neighbours, a partition and two lines.
datakit::CobFile Mesh() {
    datakit::CobFile cob;
    cob.type = 5;
    // ExpectCob reads 0x08 as "a partition follows the neighbours"; clearing it here means no
    // partition is expected, whatever the partition field holds.
    cob.flags = 0x08 | 0x40;
    cob.materialListKey = 0x30;
    cob.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    cob.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}};
    cob.elements = {{7, 11, {{0, 1, 2}, {1, 3, 2}}}, {0, 12, {{0, 2, 1}}}};
    cob.withNeighbours = true;
    // One row per triangle, counted through both elements. Triangles 0 (0, 1, 2) and 1 (1, 3, 2)
    // share the edge between points 1 and 2, so each names the other; triangle 2 has no neighbour,
    // though it uses the same points as triangle 0.
    cob.neighbours = {{-1, -1, 1}, {-1, 0, -1}, {-1, -1, -1}};
    // Triangle numbers in an entry count from the start of their element: element 1 holds a single
    // triangle, listed as 0 although it is the mesh's third.
    cob.partition = {{{1, 1, 0}, {0, 0, 0}, {{0, {0, 1}}, {1, {0}}}}};
    // The first line's stored length of 2.5 is deliberately not the distance between its ends
    // (about 5.2), so a loader that recomputed it would be caught. Only the second line carries a
    // value, which covers both record sizes.
    cob.lines = {{1, 0x55, {1, 2, 3}, {4, 5, 6}, {0, 0, 1}, 2.5f, false, 0},
                 {2, 0x7FFFFFFF, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0f, true, 0xDEAD}};
    return cob;
}

datakit::CobFile Sphere() {
    datakit::CobFile cob;
    cob.type = 2;
    // A plain shape carries its material id in the shape record, where the mesh has one per
    // element.
    cob.materialId = 77;
    cob.shape = {1, 2, 3, 0.5f};
    return cob;
}

std::vector<datakit::MaterialEntry> Materials() {
    // Neighbouring fields hold different values, so two fields read in the wrong order show up as
    // a mismatch.
    return {{3, 0x1001, 0.5f, 2.0f, 4, 5, 6}, {9, 0x200000, 1.5f, -1.0f, 7, 8, 9}};
}

datakit::ZoneListFile Zones() {
    datakit::ZoneListFile list;
    list.byte = 3;
    // Sixteen entries, compared as raw bytes after the load; 0, 1 and 2 are positions in the
    // three-zone list below and 0xff fills the rest.
    list.indexMap = {0, 1, 0xff, 2, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    // The three shapes have different lengths, 6, 4 and 5 floats, and one name is empty, so a
    // wrong size for a shape or a name would spoil the reading of what follows.
    list.zones = {{1, 1, 2, 3, "box", {1, 1, 1, -1, -1, -1}}, {9, 2, 0, 4, "", {0, 0, 1, 0.25f}},
                  {0, 3, 0, 5, "cyl", {0, 0, 0, 1, 2}}};
    return list;
}

datakit::ZoneSetFile ZoneSet() {
    datakit::ZoneSetFile set;
    set.zoneListKey = 0x50;
    // Shared and own zones must add up to the slots, here 2 + 1 = 3; otherwise the reader drops
    // the rest of the file, as the mismatched case further down shows.
    set.sharedCount = 2;
    set.byte = 6;
    set.slots = {0, 2, 0};
    set.own = {{1, 2, 0, 8, "own", {0, 0, 0, 3}}};
    set.activeMask = 0x00ff, set.ownMask = 0x4, set.zoneFlags = 0x12, set.passFlags = 0x8000;
    set.byte1 = 1, set.byte2 = 2;
    return set;
}

// The zone's name is not compared; a wrongly skipped name shows through the fields and shapes read
// after it.
void ExpectZone(const COL_tdst_Zone &z, const datakit::ZoneEntry &w) {
    EXPECT_EQ(z.uc_Flags, w.flags);
    EXPECT_EQ(z.uc_Type, w.type);
    EXPECT_EQ(z.uc_Byte, w.byte);
    EXPECT_EQ(z.uc_Tag, w.tag);
    ExpectFloats(z.p_Shape, w.shape);
}

// uses: the map slots the key loader stored the cob into.
void ExpectCob(const COL_tdst_Cob *cob, const datakit::CobFile &w, bool neighbours, int uses = 0) {
    ASSERT_NE(cob, nullptr);
    EXPECT_EQ(cob->uc_Type, w.type);
    // A cob read straight from memory has no holder and counts 0; one stored by the key loader
    // counts a use for each map slot it went into.
    EXPECT_EQ(cob->uw_UseCount, uses);
    // The flag follows the key written in the file. The expected 1 relies on the flag being bit 0.
    EXPECT_EQ(cob->uc_Flags & COL_C_CobFlag_Materials, w.materialListKey != 0xFFFFFFFF ? 1 : 0);
    // Type 5 is the triangle mesh; the other types share one shape record, a material id and a run
    // of floats.
    if (w.type != 5) {
        auto *shape = static_cast<COL_tdst_Shape *>(cob->p_Geometry);
        EXPECT_EQ(shape->ul_MaterialId, w.materialId);
        ExpectFloats(shape->p_Data, w.shape);
    } else {
        auto *tri = static_cast<COL_tdst_IndexedTriangles *>(cob->p_Geometry);
        ASSERT_EQ(tri->ul_NbVertices, w.vertices.size());
        for (size_t i = 0; i < w.vertices.size(); ++i) ExpectVec(tri->dst_Point[i], w.vertices[i]);
        ASSERT_EQ(tri->ul_NbTriangles, w.normals.size());
        for (size_t i = 0; i < w.normals.size(); ++i) ExpectVec(tri->dst_FaceNormal[i], w.normals[i]);
        ASSERT_EQ(tri->ul_NbElements, w.elements.size());
        // Runs over the whole mesh while k restarts in each element, because the neighbour rows
        // are mesh-wide: element 1's only triangle has k = 0 but t = 2.
        size_t t = 0;
        for (size_t e = 0; e < w.elements.size(); ++e) {
            const COL_tdst_Element &el = tri->dst_Element[e];
            EXPECT_EQ(el.uw_Word, w.elements[e].word);
            EXPECT_EQ(el.ul_MaterialId, w.elements[e].materialId);
            ASSERT_EQ(el.uw_NbTriangles, w.elements[e].triangles.size());
            for (size_t k = 0; k < w.elements[e].triangles.size(); ++k, ++t)
                for (int j = 0; j < 3; ++j) {
                    EXPECT_EQ(el.dst_Triangle[k].auw_Index[j], w.elements[e].triangles[k][j]);
                    if (neighbours) {
                        // The file's -1 for no neighbour becomes 0xFFFF in the unsigned field,
                        // hence the cast.
                        EXPECT_EQ(el.dst_Triangle[k].auw_Neighbour[j], uint16_t(w.neighbours[t][j]));
                    }
                }
        }
        // Both conditions are needed: the flag alone promises nothing when the neighbour section
        // was not written.
        bool partition = neighbours && (w.flags & 0x08);
        ASSERT_EQ(tri->pst_Partition != nullptr, partition);
        if (partition) {
            ASSERT_EQ(tri->pst_Partition->l_NbBoxes, int(w.partition.size()));
            for (size_t b = 0; b < w.partition.size(); ++b) {
                const COL_tdst_PartitionBox &box = tri->pst_Partition->dst_Boxes[b];
                ExpectVec(box.st_Max, w.partition[b].max);
                ExpectVec(box.st_Min, w.partition[b].min);
                ASSERT_EQ(box.l_NbEntries, int(w.partition[b].entries.size()));
                for (size_t e = 0; e < w.partition[b].entries.size(); ++e) {
                    EXPECT_EQ(box.dst_Entries[e].uw_Element, w.partition[b].entries[e].element);
                    ASSERT_EQ(box.dst_Entries[e].uw_NbTriangles, w.partition[b].entries[e].triangles.size());
                    for (size_t k = 0; k < w.partition[b].entries[e].triangles.size(); ++k)
                        EXPECT_EQ(box.dst_Entries[e].puw_Triangles[k], w.partition[b].entries[e].triangles[k]);
                }
            }
        }
    }
    // A cob without lines has a null pointer, not an empty record, so users must test the pointer
    // before the count.
    if (w.lines.empty()) {
        EXPECT_EQ(cob->pst_EventLines, nullptr);
        return;
    }
    ASSERT_NE(cob->pst_EventLines, nullptr);
    ASSERT_EQ(cob->pst_EventLines->ul_Count, w.lines.size());
    for (size_t i = 0; i < w.lines.size(); ++i) {
        const COL_tdst_EventLine *line = cob->pst_EventLines->dpst_Lines[i];
        EXPECT_EQ(line->ul_Class, w.lines[i].kind);
        EXPECT_EQ(line->ul_Flags, w.lines[i].flags);
        ExpectVec(line->st_A, w.lines[i].a);
        ExpectVec(line->st_B, w.lines[i].b);
        ExpectVec(line->st_Up, w.lines[i].up);
        EXPECT_EQ(line->f_Length, w.lines[i].length);
        // A line stored without a value must read as 0 and not as leftover memory.
        EXPECT_EQ(uint32_t(line->l_Value), w.lines[i].hasValue ? w.lines[i].value : 0u);
        // A movable line keeps a second copy of its B end, which starts out equal to the stored
        // one.
        if (line->ul_Class == COL_C_MovableEventLine) ExpectVec(line->st_SavedB, w.lines[i].b);
    }
}

class ColLoadTest : public bigtest::KeyLoaderArchiveTest {};

// Map 0x10 of a mesh (0x20, materials 0x30), an empty slot and a sphere (0x21);
// zone set 0x40 on zone list 0x50; in the order the key loader asks for them.
TEST_F(ColLoadTest, everyKindLoadsAsWrittenInBothOrdersAndLayouts) {
    int round = 0;
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
        for (bool compact : {false, true}) try {
            SCOPED_TRACE(testing::Message() << "big " << (order == ByteOrder::Big) << " compact " << compact);
            // The snapshot is taken with the key loader closed, the same state in which the counts
            // are compared at the end of the round.
            LOA_Close();
            AllocatorCounts start = DefaultAllocatorCounts();
            LOA_Init();
            // The active mask 0x05 sets bits 0 and 2, the two slots that hold a cob; the key
            // 0xFFFFFFFF leaves slot 1 empty.
            datakit::ColMapFile mapIn{false, 0x05, 1, 2, {0x20, 0xFFFFFFFF, 0x21}};
            // The order is breadth first: the two roots, then the map's cobs, the set's zone list,
            // and last the materials asked for by the mesh. A new reference in one of these files
            // needs its file at the matching place.
            std::vector<std::pair<uint32_t, std::vector<uint8_t>>> files = {
                {0x10, datakit::WriteColMap(mapIn, order)},
                {0x40, datakit::WriteZoneSet(ZoneSet(), order, compact)},
                {0x20, datakit::WriteCob(Mesh(), order, compact)},
                {0x21, datakit::WriteCob(Sphere(), order, compact)},
                {0x50, datakit::WriteZoneList(Zones(), order, compact)},
                {0x30, datakit::WriteMaterialList(Materials(), order)}};
            // The compact layout is read from a stream and the other from an archive, so the four
            // rounds cover both routes in both byte orders.
            if (compact) {
                OpenStream(files, order);
            } else {
                datakit::ArchiveWriter writer(order);
                for (const auto &[key, data] : files) writer.AddFile(key, data);
                BIG_gb_SwapBytes = order == ByteOrder::Big;
                Open(writer);
            }
            COL_tdst_ColMap *map = nullptr;
            COL_tdst_ZoneSet *set = nullptr;
            // Only the addresses of the two pointers are queued here; they are filled during
            // LOA_Resolve and must stay alive until then.
            LOA_AddPendingRef(0x10, &map, COL_LoadColMap, LOA_C_Required);
            LOA_AddPendingRef(0x40, &set, COL_LoadZoneSet, LOA_C_Required);
            LOA_Resolve();
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(map->uc_NbCobs, 3);
            EXPECT_EQ(map->uc_Active, 0x05);
            EXPECT_EQ(map->uc_Byte2, 1);
            EXPECT_EQ(map->uc_Byte3, 2);
            // An empty slot keeps its place, so the sphere stays at index 2 and does not move up
            // to 1.
            EXPECT_EQ(map->dpst_Cob[1], nullptr);
            ExpectCob(map->dpst_Cob[0], Mesh(), true, 1);
            ExpectCob(map->dpst_Cob[2], Sphere(), true, 1);
            COL_tdst_MaterialList *materials = map->dpst_Cob[0]->pst_MaterialList;
            ASSERT_NE(materials, nullptr);
            ASSERT_EQ(materials->ul_Count, 2u);
            EXPECT_EQ(materials->ul_UseCount, 1u) << "held by the mesh";
            for (size_t i = 0; i < 2; ++i) {
                const datakit::MaterialEntry w = Materials()[i];
                const COL_tdst_Material &m = materials->dst_Materials[i];
                EXPECT_EQ(materials->pul_Ids[i], w.id);
                EXPECT_EQ(m.ul_Flags, w.flags);
                EXPECT_EQ(m.f_Value1, w.value1);
                EXPECT_EQ(m.f_Value2, w.value2);
                EXPECT_EQ(m.uc_Type, w.type);
                EXPECT_EQ(m.uc_Byte, w.byte);
                EXPECT_EQ(m.uw_Id, w.materialId);
            }
            ASSERT_NE(set, nullptr);
            const datakit::ZoneSetFile ws = ZoneSet();
            EXPECT_EQ(set->uc_NbSlots, 3);
            EXPECT_EQ(set->uc_NbShared, 2);
            EXPECT_EQ(set->uc_NbOwn, 1);
            EXPECT_EQ(set->uc_Byte, 6);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(set->pul_SlotIndex[i], ws.slots[i]);
            ExpectZone(set->dst_Own[0], ws.own[0]);
            EXPECT_EQ(set->uw_ActiveMask, ws.activeMask);
            EXPECT_EQ(set->uw_OwnMask, ws.ownMask);
            EXPECT_EQ(set->uw_ZoneFlags, ws.zoneFlags);
            EXPECT_EQ(set->uw_PassFlags, ws.passFlags);
            EXPECT_EQ(set->uc_Byte1, 1);
            EXPECT_EQ(set->uc_Byte2, 2);
            EXPECT_EQ(set->l_State, 1);
            // The matrix copy is not in the file; the loader makes it along with the set.
            EXPECT_NE(set->pst_MatrixCopy, nullptr);
            ASSERT_NE(set->pst_List, nullptr);
            const datakit::ZoneListFile wl = Zones();
            EXPECT_EQ(set->pst_List->uc_Byte, 3);
            EXPECT_EQ(set->pst_List->uw_UseCount, 1) << "held by the set";
            EXPECT_EQ(0, std::memcmp(set->pst_List->puc_IndexMap, wl.indexMap.data(), 16));
            ASSERT_EQ(set->pst_List->uc_NbZones, 3);
            for (int i = 0; i < 3; ++i) ExpectZone(set->pst_List->dst_Zones[i], wl.zones[i]);

            // The counted frees let go of everything the two records hold.
            COL_FreeColMap(map);
            COL_FreeZoneSet(set);
            LOA_ResetStream();
            LOA_gb_SpeedMode = false;
            // The swap flag is global, so a big-endian round would otherwise pass it on to
            // whatever is read next.
            BIG_gb_SwapBytes = false;
            BIG_Close();
            LOA_Close();
            // The key loader keeps the room its first use gives it.
            if (round++) {
                // Compared from the second round on: round is still 0 in the first, when the room
                // the loader keeps would look like a leak.
                EXPECT_EQ(DefaultAllocatorCounts(), start);
            }
        } catch (const bigtest::Fatal &fatal) {
            // A fatal error of the loader arrives here as an exception. FAIL returns from the
            // test, so the remaining rounds are skipped.
            FAIL() << fatal.message << " " << fatal.detail;
        }
}

// The game object's two keys reach the collision record; 0 and -1 name nothing.
TEST_F(ColLoadTest, gameObjectQueuesItsZoneSetAndCollisionMap) {
    for (uint32_t mapKey : {0x10u, 0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(mapKey);
        datakit::GaoObject in;
        // The identity bits stay the same in each round, so the keys alone decide what gets
        // loaded.
        in.identity = 0x2000 | 0x100 | 0x200;
        in.colMapKey = mapKey;
        // With the map key -1 the zone set key is still 0x40, which shows that a set loads without
        // a map; only the round with 0 has neither.
        in.zoneSetKey = mapKey ? 0x40 : 0;
        datakit::ArchiveWriter writer;
        writer.AddFile(0x100, datakit::WriteGao(in));
        // The map's one slot is empty, so the archive needs no cob file.
        writer.AddFile(0x10, datakit::WriteColMap({false, 0xff, 0, 0, {0xFFFFFFFF}}));
        writer.AddFile(0x40, datakit::WriteZoneSet({}));
        Open(writer);
        OBJ_tdst_GameObject *o = nullptr;
        LOA_AddPendingRef(0x100, &o, OBJ_ul_GameObjectCallback, LOA_C_Required);
        try {
            LOA_Resolve();
        } catch (const bigtest::Fatal &fatal) {
            FAIL() << fatal.message << " " << fatal.detail;
        }
        ASSERT_NE(o, nullptr);
        ASSERT_NE(o->pst_Extended, nullptr);
        // May be null when neither key names a file, so both lookups below go through a check.
        OBJ_tdst_Collision *col = o->pst_Extended->pst_Collision;
        COL_tdst_ColMap *map = col ? col->pst_CobMap : nullptr;
        COL_tdst_ZoneSet *set = col ? col->pst_ZoneSet : nullptr;
        EXPECT_EQ(map != nullptr, mapKey == 0x10);
        // The control flag must follow the loaded map, not the identity bits, which ask for one in
        // each round.
        EXPECT_EQ((o->ul_ControlFlags & OBJ_C_ControlFlag_HasCobMap) != 0, mapKey == 0x10);
        EXPECT_EQ(set != nullptr, mapKey != 0);
        if (map) {
            EXPECT_EQ(map->uw_UseCount, 1) << "held by the object";
        }
        if (set) {
            EXPECT_EQ(set->uw_UseCount, 1) << "held by the object";
        }
        OBJ_GameObject_Remove(o); // frees the map and the zone set
        // The rounds reuse the same keys, so the loader is restarted to begin each one afresh.
        BIG_Close();
        LOA_Close();
        LOA_Init();
    }
}

TEST(ColLoad, shortFormsAndMismatchedCountsReadAsStored) {
    LOA_Init();
    // The short form is just the 4-byte cob key. The active mask 0 given here is not written, and
    // the reader fills in 0xff, so the single cob is active.
    std::vector<uint8_t> shortMap = datakit::WriteColMap({true, 0, 0, 0, {0x20}});
    ASSERT_EQ(shortMap.size(), 4u);
    COL_tdst_ColMap *map = COL_ReadColMap(shortMap.data(), 4);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->uc_NbCobs, 1);
    EXPECT_EQ(map->uc_Active, 0xff);
    // LOA_Resolve is not run in this test, so no cob was loaded and freeing the record itself is
    // enough.
    COL_FreeColMapRecord(map);

    datakit::ZoneSetFile shortSet;
    shortSet.shortForm = true;
    std::vector<uint8_t> bytes = datakit::WriteZoneSet(shortSet);
    ASSERT_EQ(bytes.size(), 4u);
    COL_tdst_ZoneSet *set = COL_ReadZoneSet(bytes.data(), 4);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->uc_NbSlots, 0);
    EXPECT_EQ(set->uw_ActiveMask, 0xffff);
    EXPECT_EQ(set->l_State, 1);
    COL_FreeZoneSetRecord(set);

    datakit::ZoneSetFile mismatched = ZoneSet();
    mismatched.sharedCount = 1; // 1 + 1 own differs from 3 slots: the rest is ignored
    bytes = datakit::WriteZoneSet(mismatched);
    set = COL_ReadZoneSet(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(set, nullptr);
    // The counts are unsigned, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(set->uc_NbSlots + set->uc_NbShared + set->uc_NbOwn, 0);
    EXPECT_EQ(set->pul_SlotIndex, nullptr);
    COL_FreeZoneSetRecord(set);
    LOA_Close();
}

// Without the marker the next word is the line count, whatever flags bit 3 says.
TEST(ColLoad, meshWithoutMarkerHasNoNeighbourOrPartitionSection) {
    LOA_Init();
    datakit::CobFile in = Mesh();
    in.withNeighbours = false;
    // Without a material key the cob asks for no other file and can be read on its own from
    // memory.
    in.materialListKey = 0xFFFFFFFF;
    std::vector<uint8_t> bytes = datakit::WriteCob(in);
    COL_tdst_Cob *cob = COL_ReadCob(bytes.data(), uint32_t(bytes.size()));
    ExpectCob(cob, in, false);
    COL_FreeCobRecord(cob);
    LOA_Close();
}

// Each corruption names a check; every truncation of a good file is refused too.
TEST(ColLoad, badFilesAreRefusedWithoutALeak) {
    AllocatorCounts start = DefaultAllocatorCounts();
    LOA_Init();
    struct Case {
        const char *name;
        void (*spoil)(datakit::CobFile &);
    };
    // Most of these values lie just past a limit: vertex 4 of 4, neighbour 3 of 3 triangles,
    // element 2 of 2. "Triangle sum" gives 4 normals against 3 element triangles and adds a
    // neighbour row too, so that section still fits the normal count and only the sum is wrong.
    const Case cases[] = {
        {"vertex index", [](datakit::CobFile &c) { c.elements[1].triangles[0][2] = 4; }},
        {"triangle sum", [](datakit::CobFile &c) { c.normals.push_back({0, 0, 1}); c.neighbours.push_back({-1, -1, -1}); }},
        {"neighbour", [](datakit::CobFile &c) { c.neighbours[0][1] = 3; }},
        {"neighbour below -1", [](datakit::CobFile &c) { c.neighbours[0][1] = -2; }},
        {"partition element", [](datakit::CobFile &c) { c.partition[0].entries[1].element = 2; }},
        {"partition triangle", [](datakit::CobFile &c) { c.partition[0].entries[1].triangles[0] = 1; }},
        {"line kind", [](datakit::CobFile &c) { c.lines[1].kind = 3; }},
        {"type", [](datakit::CobFile &c) { c.type = 4; }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        datakit::CobFile in = Mesh();
        k.spoil(in);
        std::vector<uint8_t> bytes = datakit::WriteCob(in);
        EXPECT_EQ(COL_ReadCob(bytes.data(), uint32_t(bytes.size())), nullptr);
    }
    // Nine cobs are one more than the eight bits of the active mask can cover.
    std::vector<uint8_t> nine = datakit::WriteColMap({false, 0xff, 0, 0, std::vector<uint32_t>(9, 0x20)});
    EXPECT_EQ(COL_ReadColMap(nine.data(), uint32_t(nine.size())), nullptr);

    // The position in this array chooses the reader in the loop below, so the two must be changed
    // together.
    const std::vector<uint8_t> good[] = {datakit::WriteCob(Mesh()), datakit::WriteCob(Sphere()),
                                         datakit::WriteMaterialList(Materials()), datakit::WriteZoneList(Zones()),
                                         datakit::WriteZoneSet(ZoneSet()),
                                         datakit::WriteColMap({false, 0xff, 0, 0, {1, 2}})};
    for (size_t kind = 0; kind < std::size(good); ++kind)
        for (uint32_t cut = 0; cut < good[kind].size(); ++cut) {
            // Cut to 4 bytes, a zone set or a map is a valid short form and would give a record,
            // not a refusal.
            if (cut == 4 && (kind == 4 || kind == 5)) continue; // the short forms
            SCOPED_TRACE(testing::Message() << "kind " << kind << " cut " << cut);
            const uint8_t *d = good[kind].data();
            void *got = kind < 2 ? static_cast<void *>(COL_ReadCob(d, cut))
                      : kind == 2 ? static_cast<void *>(COL_ReadMaterialList(d, cut))
                      : kind == 3 ? static_cast<void *>(COL_ReadZoneList(d, cut))
                      : kind == 4 ? static_cast<void *>(COL_ReadZoneSet(d, cut))
                                  : static_cast<void *>(COL_ReadColMap(d, cut));
            EXPECT_EQ(got, nullptr);
        }
    LOA_Close();
    // The test frees nothing itself, so equal counts mean that each refused read gave back what it
    // had allocated before its check failed.
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

} // namespace
