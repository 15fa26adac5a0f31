// The attach step over what the key loader gives objects: shared records are
// counted once per holder, an object sharing its map or zone set with another
// takes its own copy, a map with a refused cob is dropped, zone sets bind their
// slots, and removal gives every record and every block back.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJload.h"
#include "engine/collision/COLload.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/DYNstruct.h"
#include "graphics/geometry.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/engine/allocator_counts.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/collision_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"

namespace {

constexpr uint32_t kMap = 0x10, kMesh = 0x20, kSphere = 0x21, kBadCob = 0x22, kMaterials = 0x30, kSet = 0x40,
                   kList = 0x50;

datakit::CobFile TwoTriangleMesh() {
    datakit::CobFile cob;
    cob.type = 5;
    cob.materialListKey = kMaterials;
    cob.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    cob.normals = {{0, 0, 1}, {0, 0, 1}};
    cob.elements = {{0, 7, {{0, 1, 2}, {1, 3, 2}}}};
    return cob;
}

datakit::ZoneListFile ThreeZoneList() {
    datakit::ZoneListFile list;
    list.indexMap = {0, 1, 2, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    list.zones = {{1, 2, 0, 0, "a", {0, 0, 1, 0.5f}}, {4, 1, 0, 0, "b", {1, 1, 1, -1, -1, -1}},
                  {1, 2, 0, 0, "c", {0, 0, 3, 0.25f}}};
    return list;
}

OBJ_tdst_Collision *Col(OBJ_tdst_GameObject *o) { return o->pst_Extended->pst_Collision; }

class ColAttachTest : public bigtest::KeyLoaderArchiveTest {
protected:
    datakit::ArchiveWriter writer;

    // Objects 0x100, 0x101, ... each naming the map and zone-set keys.
    std::vector<OBJ_tdst_GameObject *> Load(int objects, uint32_t map, uint32_t set) {
        for (int i = 0; i < objects; ++i) {
            datakit::GaoObject in;
            in.identity = 0x2000 | 0x100 | 0x200;
            in.colMapKey = map;
            in.zoneSetKey = set;
            writer.AddFile(0x100 + i, datakit::WriteGao(in));
        }
        Open(writer);
        std::vector<OBJ_tdst_GameObject *> out(objects);
        for (int i = 0; i < objects; ++i) LOA_AddPendingRef(0x100 + i, &out[i], OBJ_ul_GameObjectCallback, LOA_C_Required);
        try {
            LOA_Resolve();
        } catch (const bigtest::Fatal &fatal) {
            ADD_FAILURE() << fatal.message << " " << fatal.detail;
        }
        return out;
    }
    void AddZones(const datakit::ZoneSetFile &set) {
        writer.AddFile(kSet, datakit::WriteZoneSet(set));
        writer.AddFile(kList, datakit::WriteZoneList(ThreeZoneList()));
    }
};

// Two objects name one map (the mesh twice and a sphere) and one zone set; one
// of them is placed twice. Every count comes from its holders, and removing
// both objects gives back every block.
TEST_F(ColAttachTest, sharedRecordsAreCountedPerHolderAndFreedWithTheLastObject) {
    // The object loader keeps the room its first use gives it: the counts are
    // compared on the second round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        writer = datakit::ArchiveWriter();
        LOA_Close();
        AllocatorCounts start = DefaultAllocatorCounts();
        LOA_Init();
        writer.AddFile(kMap, datakit::WriteColMap({false, 0xff, 0, 0, {kMesh, kMesh, kSphere}}));
        writer.AddFile(kMesh, datakit::WriteCob(TwoTriangleMesh()));
        datakit::CobFile sphere;
        sphere.type = 2;
        sphere.shape = {0, 0, 0, 1};
        sphere.materialListKey = kMaterials;
        writer.AddFile(kSphere, datakit::WriteCob(sphere));
        writer.AddFile(kMaterials, datakit::WriteMaterialList({{7, 1, 0, 0, 0, 0, 3}}));
        datakit::ZoneSetFile set;
        set.zoneListKey = kList;
        set.sharedCount = 3;
        set.slots = {0, 1, 2};
        AddZones(set);
        std::vector<OBJ_tdst_GameObject *> o = Load(2, kMap, kSet);
        ASSERT_TRUE(o[0] && o[1]);
        COL_tdst_ColMap *loaded = Col(o[0])->pst_CobMap;
        ASSERT_EQ(loaded, Col(o[1])->pst_CobMap) << "one record per key";
        EXPECT_EQ(loaded->uw_UseCount, 2);
        COL_tdst_Cob *mesh = loaded->dpst_Cob[0], *ball = loaded->dpst_Cob[2];
        EXPECT_EQ(mesh->uw_UseCount, 2) << "the mesh key in two slots";
        EXPECT_EQ(mesh->pst_MaterialList->ul_UseCount, 2u) << "two cobs name the list";

        COL_AttachObjectCollision(o[0]);
        COL_AttachObjectCollision(o[0]);
        COL_AttachObjectCollision(o[1]);
        COL_tdst_ColMap *own = Col(o[0])->pst_CobMap;
        EXPECT_NE(own, loaded) << "the first object placed takes a copy";
        EXPECT_EQ(Col(o[1])->pst_CobMap, loaded);
        EXPECT_EQ(own->uw_UseCount, 1);
        EXPECT_EQ(loaded->uw_UseCount, 1);
        EXPECT_EQ(own->dpst_Cob[0], mesh);
        EXPECT_EQ(mesh->uw_UseCount, 4);
        EXPECT_EQ(ball->uw_UseCount, 2);
        EXPECT_EQ(mesh->pst_MaterialList->ul_UseCount, 2u);
        // The mesh's neighbours were computed at its first attach.
        const COL_tdst_Triangle *t = static_cast<COL_tdst_IndexedTriangles *>(mesh->p_Geometry)->dst_Element[0].dst_Triangle;
        EXPECT_EQ(t[0].auw_Neighbour[2], 1) << "across points 1-2";
        EXPECT_EQ(t[1].auw_Neighbour[1], 0) << "across its points 0-2";
        EXPECT_EQ(t[0].auw_Neighbour[0], COL_C_NoNeighbour);

        COL_tdst_ZoneSet *setA = Col(o[0])->pst_ZoneSet, *setB = Col(o[1])->pst_ZoneSet;
        ASSERT_NE(setA, setB) << "a zone set belongs to one object";
        EXPECT_EQ(setA->pst_List, setB->pst_List);
        EXPECT_EQ(setA->pst_List->uw_UseCount, 2);
        for (COL_tdst_ZoneSet *s : {setA, setB})
            for (int i = 0; i < 3; ++i) EXPECT_EQ(s->dpst_Slot[i], &s->pst_List->dst_Zones[i]);
        EXPECT_EQ(o[0]->ul_IdentityFlags & 0x700, 0x300u);

        OBJ_GameObject_Remove(o[0]);
        EXPECT_EQ(mesh->uw_UseCount, 2);
        EXPECT_EQ(setB->pst_List->uw_UseCount, 1);
        OBJ_GameObject_Remove(o[1]);
        BIG_Close();
        LOA_Close();
        if (round) {
            EXPECT_EQ(DefaultAllocatorCounts(), start);
        }
        LOA_Init();
    }
}

TEST_F(ColAttachTest, oneMapNamingACobTwiceCountsItTwiceAndItsMaterialsOnce) {
    writer.AddFile(kMap, datakit::WriteColMap({false, 0xff, 0, 0, {kMesh, kMesh}}));
    writer.AddFile(kMesh, datakit::WriteCob(TwoTriangleMesh()));
    writer.AddFile(kMaterials, datakit::WriteMaterialList({{7, 1, 0, 0, 0, 0, 3}}));
    OBJ_tdst_GameObject *o = Load(1, kMap, 0xFFFFFFFF)[0];
    ASSERT_NE(o, nullptr);
    COL_AttachObjectCollision(o);
    COL_tdst_Cob *mesh = Col(o)->pst_CobMap->dpst_Cob[0];
    EXPECT_EQ(mesh->uw_UseCount, 2);
    EXPECT_EQ(mesh->pst_MaterialList->ul_UseCount, 1u);
    OBJ_GameObject_Remove(o);
}

// A refused cob leaves its slot null: the whole map goes, flag 0x100 with it,
// and the map's good cob is freed (the arena counts come back).
TEST_F(ColAttachTest, aMapWithARefusedCobIsDroppedAndFreed) {
    for (int round = 0; round < 2; ++round) {
        writer = datakit::ArchiveWriter();
        LOA_Close();
        AllocatorCounts start = DefaultAllocatorCounts();
        LOA_Init();
        writer.AddFile(kMap, datakit::WriteColMap({false, 0xff, 0, 0, {kMesh, kBadCob}}));
        writer.AddFile(kMesh, datakit::WriteCob(TwoTriangleMesh()));
        writer.AddFile(kMaterials, datakit::WriteMaterialList({{7, 1, 0, 0, 0, 0, 3}}));
        datakit::CobFile bad;
        bad.type = 4;
        writer.AddFile(kBadCob, datakit::WriteCob(bad));
        OBJ_tdst_GameObject *o = Load(1, kMap, 0xFFFFFFFF)[0];
        ASSERT_NE(o, nullptr);
        ASSERT_NE(Col(o)->pst_CobMap, nullptr);
        EXPECT_EQ(Col(o)->pst_CobMap->dpst_Cob[1], nullptr);
        COL_AttachObjectCollision(o);
        EXPECT_EQ(Col(o)->pst_CobMap, nullptr);
        EXPECT_EQ(o->ul_IdentityFlags & 0x100, 0u);
        OBJ_GameObject_Remove(o);
        BIG_Close();
        LOA_Close();
        if (round) {
            EXPECT_EQ(DefaultAllocatorCounts(), start);
        }
        LOA_Init();
    }
}

// Zone sets: a set that disagrees with its list's count (or a 4-byte set)
// follows the list; a slot naming a zone the set lacks clears 0x200 and 0x400;
// a set without a list clears them too.
TEST_F(ColAttachTest, zoneSetsBindTheirSlotsOrLoseTheirFlags) {
    struct Case {
        const char *name;
        datakit::ZoneSetFile set;
        bool keepsFlags;
        int followsList; // slots bound to zone i of the list, -1: not checked
    };
    datakit::ZoneSetFile shortForm;
    shortForm.zoneListKey = kList;
    shortForm.shortForm = true;
    datakit::ZoneSetFile fewer;
    fewer.zoneListKey = kList;
    fewer.sharedCount = 1;
    fewer.slots = {2, 0};
    fewer.own = {{1, 2, 0, 0, "own", {0, 0, 0, 2}}};
    fewer.ownMask = 0x2;
    datakit::ZoneSetFile own = fewer;
    own.sharedCount = 2;
    own.slots = {2, 0, 0};
    own.ownMask = 0x4;
    datakit::ZoneSetFile badOwn = own;
    badOwn.slots = {2, 0, 1}; // own zone 1 of 1
    datakit::ZoneSetFile noList = own;
    noList.zoneListKey = 0xFFFFFFFF;
    const Case cases[] = {{"4-byte set", shortForm, true, 3},
                          {"two slots on a list of three", fewer, true, 3},
                          {"own zone", own, true, -1},
                          {"own zone beyond the set's", badOwn, false, -1},
                          {"no list", noList, false, -1}};
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        writer = datakit::ArchiveWriter();
        AddZones(k.set);
        OBJ_tdst_GameObject *o = Load(1, 0xFFFFFFFF, kSet)[0];
        ASSERT_NE(o, nullptr);
        o->pst_Matrices[0].T = {1, 2, float(n++)};
        COL_AttachObjectCollision(o);
        COL_tdst_ZoneSet *set = Col(o)->pst_ZoneSet;
        EXPECT_EQ((o->ul_IdentityFlags & 0x600) != 0, k.keepsFlags);
        if (k.keepsFlags) {
            EXPECT_EQ(set->pst_MatrixCopy->T.z, o->pst_Matrices[0].T.z) << "the matrix is copied";
            ASSERT_EQ(set->uc_NbSlots, 3);
        }
        if (k.followsList > 0) {
            EXPECT_EQ(set->uc_NbOwn, 0);
            EXPECT_EQ(set->uw_OwnMask, 0);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(set->dpst_Slot[i], &set->pst_List->dst_Zones[i]);
        } else if (k.keepsFlags) {
            EXPECT_EQ(set->dpst_Slot[0], &set->pst_List->dst_Zones[2]);
            EXPECT_EQ(set->dpst_Slot[2], &set->dst_Own[0]);
        }
        OBJ_GameObject_Remove(o);
        BIG_Close();
        LOA_Close();
        LOA_Init();
    }
}

// The own-zone mask covers the first 16 slots: a set of 40 slots on a list of
// 40 zones binds every slot past them to its list zone (the mask was shifted
// by the slot number, undefined from slot 32).
TEST_F(ColAttachTest, slotsPastTheOwnMaskBindToTheirListZones) {
    datakit::ZoneListFile list = ThreeZoneList();
    list.zones.resize(40, list.zones[0]);
    datakit::ZoneSetFile set;
    set.zoneListKey = kList;
    set.sharedCount = 40;
    for (uint8_t i = 0; i < 40; ++i) set.slots.push_back(i);
    set.ownMask = 0xffff;
    set.own.assign(16, {1, 2, 0, 0, "own", {0, 0, 0, 1}});
    writer.AddFile(kSet, datakit::WriteZoneSet(set));
    writer.AddFile(kList, datakit::WriteZoneList(list));
    OBJ_tdst_GameObject *o = Load(1, 0xFFFFFFFF, kSet)[0];
    ASSERT_NE(o, nullptr);
    COL_AttachObjectCollision(o);
    COL_tdst_ZoneSet *bound = Col(o)->pst_ZoneSet;
    ASSERT_NE(o->ul_IdentityFlags & 0x600, 0u);
    ASSERT_EQ(bound->uc_NbSlots, 40);
    for (int i = 16; i < 40; ++i) EXPECT_EQ(bound->dpst_Slot[i], &bound->pst_List->dst_Zones[i]) << i;
    OBJ_GameObject_Remove(o);
}

// An object that names no collision map (key -1 or 0) gets at attach a map
// of one triangle cob built from the geometry record its visual loaded: the
// loader's points, each element's first three indices of every drawn
// triangle and its sub-material, a face normal each and the neighbours.
TEST_F(ColAttachTest, anObjectWithNoCobGetsOneFromItsLoadedVisualGeometry) {
    GFX_InitTypeTable();
    GEO_Register();
    constexpr uint32_t kDrawn = 0x60;
    datakit::GeometryRecord drawn;
    drawn.points = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 1}};
    drawn.uvs = {{0, 0}, {1, 1}};
    drawn.elements = {{7, {{{0, 1, 2}, {1, 0, 1}, 0}}, {}, 1}, {3, {{{1, 3, 2}, {0, 1, 0}, 0}}, {}, 1}};
    writer.AddFile(kDrawn, datakit::WriteGeometry(7, drawn));
    const uint32_t maps[2] = {datakit::kNoKey, 0};
    for (uint32_t i = 0; i < 2; ++i) {
        datakit::GaoObject in;
        in.identity = 0x1000 | 0x2000 | 0x4000 | 0x100;
        in.visual.graphicObjectKey = kDrawn;
        in.colMapKey = maps[i];
        writer.AddFile(0x100 + i, datakit::WriteGao(in));
    }
    Open(writer);
    OBJ_tdst_GameObject *objects[2] = {};
    for (uint32_t i = 0; i < 2; ++i) LOA_AddPendingRef(0x100 + i, &objects[i], OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_Resolve();
    for (OBJ_tdst_GameObject *o : objects) {
        SCOPED_TRACE(o == objects[0] ? "map key -1" : "map key 0");
        ASSERT_NE(o, nullptr);
        OBJ_RetainSharedRecords(o);
        const auto *visual = reinterpret_cast<const Geometry *>(OBJ_GetVisualObject(o));
        ASSERT_NE(visual, nullptr);
        ASSERT_EQ(visual->st_Header.pst_Type->l_Type, GRO_C_TypeGeometry);
        COL_AttachObjectCollision(o);
        const COL_tdst_ColMap *map = Col(o)->pst_CobMap;
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->uc_NbCobs, 1);
        EXPECT_EQ(map->uc_Active, 0xff);
        const COL_tdst_Cob *cob = map->dpst_Cob[0];
        ASSERT_EQ(cob->uc_Type, COL_C_CobTriangles);
        EXPECT_EQ(cob->uw_UseCount, 1);
        EXPECT_EQ(o->ul_IdentityFlags & 0x100, 0x100u);
        const auto *tri = static_cast<const COL_tdst_IndexedTriangles *>(cob->p_Geometry);
        ASSERT_EQ(tri->ul_NbVertices, 4u);
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(tri->dst_Point[v].x, visual->dst_Point[v].x) << v;
            EXPECT_EQ(tri->dst_Point[v].y, visual->dst_Point[v].y) << v;
            EXPECT_EQ(tri->dst_Point[v].z, visual->dst_Point[v].z) << v;
        }
        EXPECT_EQ(tri->dst_Point[3].z, 1.0f);
        ASSERT_EQ(tri->ul_NbElements, 2u);
        EXPECT_EQ(tri->ul_NbTriangles, 2u);
        EXPECT_EQ(tri->dst_Element[0].ul_MaterialId, 7u);
        EXPECT_EQ(tri->dst_Element[1].ul_MaterialId, 3u);
        const COL_tdst_Triangle &second = tri->dst_Element[1].dst_Triangle[0];
        EXPECT_EQ(second.auw_Index[0], 1);
        EXPECT_EQ(second.auw_Index[1], 3);
        EXPECT_EQ(second.auw_Index[2], 2);
        EXPECT_EQ(second.auw_Neighbour[1], 0) << "across its points 0-2, in the other element";
        EXPECT_EQ(tri->dst_FaceNormal[0].z, 1.0f);
        EXPECT_EQ(tri->pst_Partition, nullptr);
    }
    for (OBJ_tdst_GameObject *o : objects) OBJ_GameObject_Remove(o);
}

// At rest: within 1e-4 of the matrix copy and not turning.
TEST_F(ColAttachTest, restTestComparesTheMatrixCopyAndTheTurn) {
    datakit::ZoneSetFile set;
    set.zoneListKey = kList;
    set.shortForm = true;
    AddZones(set);
    OBJ_tdst_GameObject *o = Load(1, 0xFFFFFFFF, kSet)[0];
    ASSERT_NE(o, nullptr);
    COL_AttachObjectCollision(o);
    EXPECT_EQ(COL_ZoneSetIsAtRest(o), 1);
    o->pst_Matrices[0].T.y += 5e-5f;
    EXPECT_EQ(COL_ZoneSetIsAtRest(o), 1);
    o->pst_Matrices[0].T.y += 1.5e-4f;
    EXPECT_EQ(COL_ZoneSetIsAtRest(o), 0) << "moved by 2e-4";
    COL_ZoneSetCopyMatrix(o);
    EXPECT_EQ(COL_ZoneSetIsAtRest(o), 1);
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_BaseObject, 0xFFFFFFFFu);
    DYN_tdst_Dynamics *dyn = o->pst_Base->pst_Dynamics;
    ASSERT_NE(dyn, nullptr);
    EXPECT_EQ(COL_ZoneSetIsAtRest(o), 1) << "no rotation record";
    dyn->pst_Rotation = static_cast<DYN_tdst_Rotation *>(Mem_AllocateArray(1, sizeof(DYN_tdst_Rotation)));
    std::memset(static_cast<void *>(dyn->pst_Rotation), 0, sizeof(DYN_tdst_Rotation));
    dyn->pst_Rotation->st_Rotation = {-0.0f, 0, 0};
    EXPECT_EQ(COL_ZoneSetIsAtRest(o), 1) << "minus zero does not turn";
    dyn->pst_Rotation->st_Rotation = {0, 0, 0.1f};
    EXPECT_EQ(COL_ZoneSetIsAtRest(o), 0);
    Mem_Free(dyn->pst_Rotation);
    dyn->pst_Rotation = nullptr;
    EXPECT_EQ(COL_ZoneSetIsAtRest(nullptr), 1);
    OBJ_GameObject_Remove(o);
}

} // namespace
