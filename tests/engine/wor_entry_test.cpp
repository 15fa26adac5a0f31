// Objects entering a world as its file is loaded: the post-load step runs once
// for each new object and never for objects the SuperWorld already holds; and
// the hero's mute list. The event-track services are replaced by a stand-in
// that counts the objects whose run state they are asked to prepare, the
// collision reports by one that names the object the hero touches.
#include <gtest/gtest.h>

#include <map>

#include "base/memory/address32.h"
#include "ai/ai.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/collision/COLreport.h"
#include "engine/WORld/WORkeylist.h"
#include "engine/world_change.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/events/EVEdata.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/wow_writer.h"

namespace {
std::map<const OBJ_tdst_GameObject *, int> g_postLoads;
} // namespace

void EVE_AttachObjectTracks(OBJ_tdst_GameObject *object, int takeReference) {
    EXPECT_EQ(takeReference, 1);
    ++g_postLoads[object];
}

namespace {

constexpr uint32_t kWorldA = 0x3E000000, kWorldB = 0x3E000001, kWorldC = 0x3E000002;
constexpr uint32_t kListA = 0x3E000010, kListB = 0x3E000011, kListC = 0x3E000012;
constexpr uint32_t kShared = 0x3E000020, kOnlyA = 0x3E000021, kOnlyB = 0x3E000022;

class WorldEntryTest : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        g_postLoads.clear();
        datakit::ArchiveWriter writer;
        datakit::GaoObject tracked;
        tracked.identity = OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Events;
        for (uint32_t key : {kShared, kOnlyA, kOnlyB}) writer.AddFile(key, datakit::WriteGao(tracked));
        AddWorld(writer, kWorldA, kListA, {kShared, kOnlyA});
        AddWorld(writer, kWorldB, kListB, {kOnlyB, kShared});
        AddWorld(writer, kWorldC, kListC, {kOnlyB});
        Open(writer);
        // The SuperWorlds here load on the main thread: no world loader.
        WOR_gb_GameMode = false;
    }
    void TearDown() override {
        WOR_gb_GameMode = true;
        KeyLoaderArchiveTest::TearDown();
    }
    static void AddWorld(datakit::ArchiveWriter &writer, uint32_t key, uint32_t list, std::vector<uint32_t> objects) {
        datakit::WowWorld world;
        world.objectCount = uint32_t(objects.size());
        world.objectListKey = list;
        writer.AddFile(key, datakit::WriteWow(world));
        writer.AddFile(list, datakit::WriteObjectList(objects));
    }
    static OBJ_tdst_GameObject *Object(WOR_tdst_World *world, int index) {
        return Mem_WordTo<OBJ_tdst_GameObject>(PtrTable_FirstPair(&world->st_AllWorldObjects)[index].ul_Key);
    }
};

TEST_F(WorldEntryTest, thePostLoadStepRunsOncePerNewObject) {
    WOR_tdst_World *super = WOR_CreateSuperWorld();
    WOR_SetSuperWorld(super);
    WOR_tdst_World *a = WOR_LoadWorldForMerge(kWorldA);
    ASSERT_NE(a, nullptr);
    MergeWorld(super, a);
    EXPECT_TRUE(g_postLoads.empty()) << "a world loaded for a merge has none";

    WOR_tdst_World *b = WOR_LoadWorld(kWorldB, 1);
    ASSERT_NE(b, nullptr);
    OBJ_tdst_GameObject *onlyB = Object(b, 0), *shared = Object(b, 1);
    EXPECT_EQ(shared, Object(a, 0));
    EXPECT_EQ(g_postLoads, (std::map<const OBJ_tdst_GameObject *, int>{{onlyB, 1}}))
        << "the object the SuperWorld holds is left alone";
    EXPECT_TRUE(onlyB->uc_MiscFlags & WOR_C_MiscFlag_Prepared);
    EXPECT_EQ(WOR_LoadWorld(kWorldB, 1), b);
    EXPECT_EQ(g_postLoads[onlyB], 1) << "loading the key again prepares nothing";

    // Without initialise the objects are prepared without the post-load step.
    WOR_World_Destroy(b);
    g_postLoads.clear();
    WOR_tdst_World *c = WOR_LoadWorld(kWorldC, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Object(c, 0)->uc_MiscFlags & WOR_C_MiscFlag_Prepared);
    EXPECT_TRUE(g_postLoads.empty());

    // After a merge the post-load step runs with the sub-record keys, once.
    WOR_ResolveSubRecordKeys(super);
    WOR_ResolveSubRecordKeys(super);
    EXPECT_EQ(g_postLoads, (std::map<const OBJ_tdst_GameObject *, int>{{Object(a, 0), 1}, {Object(a, 1), 1}}));
    WOR_World_Destroy(c);
    WOR_RemoveWorld(super, a);
    WOR_World_Destroy(a);
    WOR_DynamicLoadingClose(); // the SuperWorld and the list of its resident worlds
}

TEST(HeroMuteList, theWorldTheHeroTouchesSaysWhichWorldsAreHeard) {
    float gameTime = 1.0f;
    ENG_gst_AppLinks.pf_GameTime = &gameTime;
    WOR_tdst_World *muting = WOR_World_Create("muting", 2, false);
    WOR_tdst_World *silent = WOR_World_Create("silent", 2, true);
    uint32_t keys[] = {5, 9, 40};
    auto *list = static_cast<WOR_tdst_KeyList *>(OBJ_AllocZeroed(sizeof(WOR_tdst_KeyList)));
    list->ul_Count = 3;
    list->pul_Keys = static_cast<uint32_t *>(OBJ_AllocZeroed(sizeof keys));
    std::copy(keys, keys + 3, list->pul_Keys);
    muting->pst_MuteList = list;
    OBJ_tdst_GameObject *hero = OBJ_GameObject_Create(0), *wall = OBJ_GameObject_Create(0);
    WOR_World_AddObject(muting, wall);
    WOR_World_AddObject(silent, hero);
    WOR_gpst_CurrentWorld = silent;
    AI_gpst_MainActors[0] = hero;

    // The hero's wall contact (B wall) and then its ground contact (A wall,
    // with the surface flag that the plain queries leave out).
    silent->dst_Reports[0] = {hero, wall, {}, {}, {-1, 0, 0}, nullptr, 0x80, -1, -1, 0};
    silent->dst_Reports[1] = {wall, hero, {}, {}, {0, 0, -1}, nullptr, 0x40 | 0x2000, -1, -1, 0};
    silent->l_NbReports = 1;
    EXPECT_EQ(WOR_IsWorldAudible(9), 1) << "nothing touched yet";
    silent->l_NbReports = 2;
    EXPECT_EQ(WOR_IsWorldAudible(9), 1) << "looked up once per game-time value";
    gameTime = 2.0f;
    EXPECT_EQ(WOR_GetHeroMuteList(), list);
    for (uint32_t key : {5u, 9u, 40u}) EXPECT_EQ(WOR_IsWorldAudible(key), 0) << key;
    for (uint32_t key : {0u, 6u, 41u, 0xFFFFFFFFu}) EXPECT_EQ(WOR_IsWorldAudible(key), 1) << key;
    silent->l_NbReports = 0;
    gameTime = 3.0f;
    EXPECT_EQ(WOR_GetHeroMuteList(), list) << "kept until another report gives another";
    WOR_World_Destroy(muting);
    EXPECT_EQ(WOR_GetHeroMuteList(), nullptr) << "a freed list is forgotten";

    AI_gpst_MainActors[0] = nullptr;
    WOR_gpst_CurrentWorld = nullptr;
    WOR_World_Destroy(silent);
    ENG_gst_AppLinks.pf_GameTime = nullptr;
}

} // namespace
