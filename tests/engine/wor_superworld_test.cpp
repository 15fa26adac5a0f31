// The SuperWorld: the first start on the demo's archive, world lists merged
// into it and switched, and the close that frees every object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "ai/AIdynfunc.h"
#include "ai/AIinterp.h"
#include "ai/ai.h"
#include "ai/ai_sector.h"
#include "ai/builtins/AIsector.h"
#include "ai/builtins/AIobjlife.h"
#include "app/engine_start.h"
#include "app/main_loop.h"
#include "app/window.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "base/memory/packedallocator.h"
#include "base/memory/poolallocator.h"
#include "engine/GRId/GRI_compute.h"
#include "engine/GRId/GRI_load.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNspeed.h"
#include "engine/frame_time.h"
#include "engine/WORld/WORframe.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/time_recorder.h"
#include "engine/world.h"
#include "engine/world_change.h"
#include "graphics/display.h"
#include "graphics/effects.h"
#include "graphics/effects/effect.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/text/text_ops.h"
#include "graphics/textures.h"
#include "sdk/INOut/INOjoystick.h"
#include "sdk/BIGfiles/BIGread.h"
#include "support/log_capture.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/script_writer.h"
#include "tools/datakit/streamgroup_writer.h"
#include "tools/datakit/worldlist_writer.h"
#include "tools/datakit/wow_start_world.h"
#include "tools/datakit/wow_writer.h"
#include "tools/mkdemo/demo_collision.h"
#include "tools/mkdemo/demo_combat.h"
#include "tools/mkdemo/demo_companion.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_hero.h"
#include "tools/mkdemo/demo_look.h"
#include "tools/mkdemo/demo_soldier_body.h"
#include "tools/mkdemo/demo_soldiers.h"

namespace {

using Keys = std::vector<uint32_t>;

// Blocks and requested bytes live in the default allocator's two members.
struct Usage {
    uint32_t blocks, bytes;
    bool operator==(const Usage &) const = default;
};
Usage DefaultAllocatorUsage() {
    MemStats pool = static_cast<PoolAllocator *>(Mem_GetAllocator(0))->GetTotals();
    MemStats packed = static_cast<PackedAllocator *>(Mem_GetAllocator(1))->GetStatistics();
    return {pool.allocs + packed.allocs, pool.requested + packed.requested};
}

std::vector<OBJ_tdst_GameObject *> Objects(WOR_tdst_World *world) {
    std::vector<OBJ_tdst_GameObject *> objects;
    PtrTable *table = &world->st_AllWorldObjects;
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(table); p < PtrTable_EndPair(table); ++p)
        if (!PtrTable_IsFree(p->ul_Key)) objects.push_back(Mem_WordTo<OBJ_tdst_GameObject>(p->ul_Key));
    return objects;
}

// Lists load on the main thread here; the world loader's tests are in
// dyn_loader_test.cpp.
class SuperWorldTest : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        WOR_gb_GameMode = false;
        WOR_InitModule();
    }
    void TearDown() override {
        WOR_CloseModule();
        WOR_gb_GameMode = true;
        KeyLoaderArchiveTest::TearDown();
    }
};

// Starts the demo's world, runs its frames and closes the engine's worlds,
// the key loader and the archive; the checks of one run come back in failures.
void StartRunAndClose(const datakit::ArchiveWriter &demo, const std::string &path) {
    ASSERT_TRUE(demo.Write(path));
    BIG_Open(path.c_str());
    LOA_Init();
    TEX_List_Init(); // the demo's materials name textures
    MDF_InitTypes(); // the box's shadow, the sword's trail, the lantern's and the fan's modifiers
    WOR_InitModule();
    WOR_StartFromKey(datakit::kStartWorldKey); // the start map's own world
    WOR_tdst_World *super = WOR_GetSuperWorld();
    ASSERT_NE(super, nullptr);
    EXPECT_TRUE(super->b_Full);
    EXPECT_EQ(WOR_gpst_ViewWorld, super);
    EXPECT_EQ(WOR_FindActiveWorld(0), super) << "the SuperWorld runs frames";
    EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{datakit::kStartWorldKey}));
    std::vector<OBJ_tdst_GameObject *> objects = Objects(super);
    // The bones enter the SuperWorld, the current world, while the world is loaded: first in its table.
    // The demo's rewind object, floor, box, cube, panel, ground, tile, text object,
    // front-end trigger, profile chooser, overlap object and rumble spot, the hero's strip,
    // ledge, yard, ray caster, scabbard and himself, the companion, the camera manager, the camera zone and
    // the camera, and the level objects (rewind manager, trap and its
    // generator, lever, its two doors and pusher, floor switch and its door,
    // the object registry, the push box and its floor switch and door),
    // the wind's post, lantern and fan, the actor manager, the combat manager,
    // its marker template, the fight watcher, and the spawner with its three
    // spots, two soldier templates and their sword, the arena's floor, camera
    // zone, watcher, trigger and network root, the cinematic's spot, trigger
    // and path, the hint manager, the HUD manager and a hint trigger, the
    // hero's sword, the level's
    // lights and its backdrop follow the start world's own objects. The
    // scabbard's one bone enters with the bones.
    constexpr size_t kListed = datakit::kStartWorldObjects + 62 + mkdemo::kDemoLights + mkdemo::kDemoBackdropParts,
                     kBones = datakit::kStartWorldBones + mkdemo::kDemoHeroBones + mkdemo::kDemoCompanionBones + 1 +
                              mkdemo::kDemoSoldierBones;
    ASSERT_EQ(objects.size(), kListed + kBones);
    EXPECT_EQ(super->st_ActivObjects.ul_NbUsed, kListed - mkdemo::kDemoSoldiers - 1)
        << "bones, the disabled soldier templates and their sword are in no list";
    EXPECT_EQ(super->st_HierarchyObjects.ul_NbUsed, datakit::kStartWorldHierarchy + 2)
        << "and the trap's cube and the hero's sword";
    EXPECT_EQ(super->st_AnimationList.ul_NbUsed, 5u)
        << "the animated object, the hero, his scabbard, the companion and the trap";
    ASSERT_EQ(GRID_guc_AllGrids_Count, 1) << "the start world's grid";
    const MATH_tdst_Vector spot{mkdemo::kDemoGridOrigin + 1.0f, -mkdemo::kDemoGridOrigin - 1.0f, 0.0f};
    EXPECT_EQ(GRI_GetCellAtPos(GRI_GetGridAtPos(&spot), &spot), 0) << "its cells free up to its far corner";
    for (OBJ_tdst_GameObject *o : objects) {
        EXPECT_TRUE(o->uc_StatusFlags & WOR_C_StatusFlag_InSuperWorld);
        EXPECT_TRUE(o->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame);
        EXPECT_EQ(o->ul_WorldCount, 1u);
    }

    // No script runs here: the test gives the demo's box the gravity its script would.
    OBJ_tdst_GameObject *box = *std::find_if(objects.begin(), objects.end(), [](OBJ_tdst_GameObject *o) {
        return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSetA) && !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims);
    });
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(box);
    ASSERT_NE(dyn, nullptr);
    const uint32_t oldFlags = dyn->ul_DynFlags;
    dyn->ul_DynFlags |= DYN_C_HasForces;
    DYN_SetFlags(dyn, dyn->ul_DynFlags, oldFlags);
    dyn->pst_Forces->st_Gravity = {0, 0, mkdemo::kDemoGravity};
    TIM_gf_FrameDelta = 1.0f / 60.0f; // no frame clock runs here
    for (int frame = 0; frame < 120; ++frame) ENG_OneFrame(nullptr);
    TIM_gf_FrameDelta = 0.0f;
    EXPECT_EQ(ENG_gi_WorldListChangeRequest, 0) << "the world change was applied";
    EXPECT_EQ(super->ul_HierarchyCounter, 240u) << "two hierarchy passes a frame";
    EXPECT_FLOAT_EQ(objects[kBones + 3]->pst_Matrices->T.x, 3.0f)
        << "the grandchild follows its fathers";
    // The animated object went round its loop and is back where it began after 120 frames
    // (two items of 120 frames each: halfway, 8 along -x).
    OBJ_tdst_GameObject *animated = objects[kBones + datakit::kStartWorldObjects - 1];
    EXPECT_TRUE(animated->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims);
    EXPECT_NEAR(animated->pst_Matrices->T.x, -8.0f, 0.3f);
    // The box fell onto the floor and rests there, its zone touching it.
    EXPECT_NEAR(box->pst_Matrices->T.z, mkdemo::kDemoBoxZoneRadius, 0.01f);
    EXPECT_EQ(box->pst_Matrices->T.x, 3.0f);

    WOR_CloseModule();
    EXPECT_EQ(GRID_guc_AllGrids_Count, 0) << "the grid leaves with its world";
    EXPECT_EQ(WOR_GetSuperWorld(), nullptr);
    EXPECT_EQ(WOR_gpst_ViewWorld, nullptr);
    EXPECT_EQ(WOR_FindActiveWorld(0), nullptr);
    MDF_CloseTypes();
    TEX_List_Close();
    LOA_Close();
    BIG_Close();
    bigtest::ReleaseReadBuffer();
}

// Allocators keep some bookkeeping of their own once a size is first served:
// a first run settles it, and a second run must leave the usage as it found it.
TEST(SuperWorldStart, demoStartWorldRunsInTheSuperWorldAndCloseFreesEveryObject) {
    std::string path = (std::filesystem::temp_directory_path() / ("vantor_superworld_" + std::to_string(getpid()) + ".bf")).string();
    datakit::ArchiveWriter demo = mkdemo::DemoArchive();
    StartRunAndClose(demo, path);
    const Usage before = DefaultAllocatorUsage();
    StartRunAndClose(demo, path);
    EXPECT_EQ(DefaultAllocatorUsage(), before);
    std::filesystem::remove(path);
}

// Worlds 1 and 2 share one object; world 3 is alone; lists name them.
constexpr uint32_t W1 = 0x51000000, W2 = 0x52000000, W3 = 0x53000000, Truncated = 0x54000000, Absent = 0x55000000;
constexpr uint32_t Shared = 0x50000001;
constexpr uint32_t L12 = 0x5A000012, L2 = 0x5A000002, L1Nested23 = 0x5A000123, L23 = 0x5A000023, LBad = 0x5A0000BA;
// Lists none of whose worlds loads.
constexpr uint32_t LEmpty = 0x5A0000E0, LNoWorldType = 0x5A0000E1, LNoneLoads = 0x5A0000E2;

uint32_t Own(uint32_t world) { return world + 0x10; }

void AddWorld(datakit::ArchiveWriter &writer, uint32_t key, const Keys &objects) {
    datakit::WowWorld wow;
    wow.name = "World " + std::to_string(key >> 24);
    wow.objectCount = uint32_t(objects.size());
    wow.objectListKey = key + 1;
    writer.AddFile(key, datakit::WriteWow(wow));
    writer.AddFile(key + 1, datakit::WriteObjectList(objects));
}

class WorldListLoadTest : public SuperWorldTest {
protected:
    void SetUp() override {
        SuperWorldTest::SetUp();
        datakit::ArchiveWriter writer;
        AddWorld(writer, W1, {Own(W1), Shared});
        AddWorld(writer, W2, {Shared, Own(W2)});
        AddWorld(writer, W3, {Own(W3)});
        for (uint32_t key : {Own(W2), Shared}) writer.AddFile(key, datakit::WriteGao({}));
        datakit::GaoObject drawn; // world 1's own object has a visual: it joins the display list
        drawn.identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;
        writer.AddFile(Own(W1), datakit::WriteGao(drawn));
        // World 3's object names files in its design record: a loaded object, a file not loaded, none, an absent key.
        datakit::GaoObject designed;
        designed.identity = OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_DesignStruct;
        designed.design[11] = Shared;
        designed.design[12] = L2;
        designed.design[14] = Absent;
        writer.AddFile(Own(W3), datakit::WriteGao(designed));
        std::vector<uint8_t> cut = datakit::WriteWow({});
        cut.resize(cut.size() / 2);
        writer.AddFile(Truncated, cut);
        writer.AddFile(L12, datakit::WriteWorldList({{W1, ".wow"}, {W2, ".wow"}}));
        writer.AddFile(L2, datakit::WriteWorldList({{W2, ".wow"}}));
        writer.AddFile(L23, datakit::WriteWorldList({{W2, ".wow"}, {W3, ".wow"}}));
        writer.AddFile(L1Nested23, datakit::WriteWorldList({{W1, ".wow"}, {L23, ".wol"}}));
        writer.AddFile(LBad, datakit::WriteWorldList({{Absent, ".wow"}, {Truncated, ".wow"}, {W3, ".wow"}}));
        writer.AddFile(LEmpty, {});
        writer.AddFile(LNoWorldType, datakit::WriteWorldList({{W1, ".gao"}, {W2, "wow."}}));
        writer.AddFile(LNoneLoads, datakit::WriteWorldList({{Truncated, ".wow"}, {Own(W2), ".wow"}, {Absent, ".wow"}}));
        Open(writer);
        WOR_SetSuperWorld(WOR_CreateSuperWorld());
    }
    WOR_tdst_World *Loaded(uint32_t key) { return static_cast<WOR_tdst_World *>(LOA_FindAddress(BIG_FindKeyIndex(key))); }
    OBJ_tdst_GameObject *Object(uint32_t key) {
        return static_cast<OBJ_tdst_GameObject *>(LOA_FindAddress(BIG_FindKeyIndex(key)));
    }
    Keys SuperObjects() {
        Keys keys;
        for (OBJ_tdst_GameObject *o : Objects(WOR_GetSuperWorld())) keys.push_back(LOA_FindKeyOfAddress(o));
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    Keys ObjectKeysOf(const Keys &objects) {
        Keys positions;
        for (uint32_t key : objects) positions.push_back(BIG_FindKeyIndex(key));
        std::sort(positions.begin(), positions.end());
        return positions;
    }
};

TEST_F(WorldListLoadTest, listsMergeTheirWorldsAndSwitchingRemovesTheOthers) {
    WOR_LoadWOL(L12, 0);
    EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{W1, W2}));
    EXPECT_EQ(WOR_GetMainWorldKey(), W2);
    EXPECT_EQ(SuperObjects(), ObjectKeysOf({Own(W1), Own(W2), Shared})) << "the shared object is held once";
    ASSERT_NE(Object(Shared), nullptr);
    EXPECT_EQ(Object(Shared)->ul_WorldCount, 2u);
    WOR_tdst_World *second = Loaded(W2);
    const List_tdst_List &displayed = WOR_GetSuperWorld()->st_DisplayList;
    ASSERT_EQ(displayed.ul_Count, 1u);
    EXPECT_EQ(displayed.pst_Head->p_Data, Object(Own(W1)));
    EXPECT_TRUE(Object(Own(W1))->ul_ControlFlags & OBJ_C_ControlFlag_InDisplayList);

    EXPECT_EQ(WOR_SwitchWOL(L2), second) << "a list of resident worlds loads nothing";
    EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{W2}));
    EXPECT_EQ(Loaded(W1), nullptr);
    EXPECT_EQ(Object(Own(W1)), nullptr) << "an object only the removed world held is freed";
    EXPECT_EQ(displayed.ul_Count, 0u) << "and leaves the display list first";
    ASSERT_NE(Object(Shared), nullptr) << "the shared object survives";
    EXPECT_EQ(Object(Shared)->ul_WorldCount, 1u);
    EXPECT_TRUE(Object(Shared)->uc_StatusFlags & WOR_C_StatusFlag_InSuperWorld);
    EXPECT_EQ(SuperObjects(), ObjectKeysOf({Own(W2), Shared}));
    EXPECT_EQ(WOR_GetSuperWorld()->st_ActivObjects.ul_NbUsed, 2u);

    WOR_SwitchWOL(L1Nested23);
    EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{W1, W2, W3}));
    EXPECT_EQ(WOR_GetMainWorldKey(), W3) << "the main world of the nested list";
    EXPECT_EQ(Loaded(W2), second);
    EXPECT_EQ(Object(Shared)->ul_WorldCount, 2u);
    EXPECT_EQ(SuperObjects(), ObjectKeysOf({Own(W1), Own(W2), Own(W3), Shared}));
}

// A game's first list load through the shell's links: the display lets its
// old world go and is bound to the SuperWorld by the load's own force flag,
// the buttons a script disabled work again, and the first main actor stands
// in the list's main world.
TEST_F(WorldListLoadTest, aFirstListLoadRebindsTheDisplayFreesTheButtonsAndPlacesTheHero) {
    DisplayData *display = Display_Create();
    APP_gpst_Display = display;
    APP_LinkDisplayWorld();
    WOR_tdst_World *shown = WOR_World_Create("shown before", 4, true);
    display->pst_World = shown;
    OBJ_tdst_GameObject *hero = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    AI_gpst_MainActors[0] = hero;
    INO_gl_EnableMask = 0; // every button disabled by a script
    const std::vector<uint8_t> table = datakit::TranslationTable({{77, 0x1234, 0x5678, 0, {}}});
    auto loadFunctions = [&table] {
        ASSERT_EQ(AI_LoadTranslationTable(reinterpret_cast<const char *>(table.data()), uint32_t(table.size())),
                  nullptr);
    };
    loadFunctions();

    WOR_LoadWOL(L12, 0);
    EXPECT_EQ(display->pst_World, WOR_GetSuperWorld());
    EXPECT_FALSE(APP_gb_ForceDisplayAttach) << "the binding took the load's force";
    EXPECT_EQ(INO_gl_EnableMask, -1);
    EXPECT_EQ(hero->pst_World, Loaded(W2)) << "the list's main world";
    EXPECT_EQ(AI_gi_DynAIFunctionCount, 0) << "the game's first list frees the script-defined functions";
    loadFunctions();
    WOR_SwitchWOL(L2);
    EXPECT_EQ(AI_gi_DynAIFunctionCount, 1) << "a later list keeps them";
    AI_FreeLoadedFunctions();

    hero->pst_World = nullptr;
    AI_gpst_MainActors[0] = nullptr;
    OBJ_GameObject_Remove(hero);
    ENG_gst_AppLinks.pb_ForceDisplayAttach = nullptr;
    ENG_gst_AppLinks.pfnv_AttachDisplayWorld = nullptr;
    APP_gpst_Display = nullptr;
    WOR_World_Destroy(shown);
    Display_Destroy(display);
}

// A game's first list starts the scripts' sectors, the text objects' key
// table and the scratch geometry afresh; a later list keeps them for the
// objects of the worlds that stay, and a sector whose owner the switch frees
// goes with it.
TEST_F(WorldListLoadTest, aLaterListKeepsTheSectorsAndKeysOfTheWorldsThatStay) {
    GFX_InitTypeTable();
    GEO_Register(); // the scratch geometry's row
    constexpr uint32_t kTextKeys[] = {0x70000001, 0x70000002, 0x70000003};
    TextObj_KeyIndex(kTextKeys[0]); // left by a game before
    AI_EvalFunc_OBJSectorCreate_C(nullptr, 1);
    Effect_ReserveScratchMesh(3, 3, 1, 0);
    WOR_LoadWOL(L12, 0);
    EXPECT_EQ(AI_gi_NumberOfSectors, 0);
    EXPECT_EQ(TextObj_KeyIndex(kTextKeys[1]), 0) << "an empty key table";
    EXPECT_EQ(Effect_gpst_ScratchObject, nullptr);

    OBJ_tdst_GameObject *leaving = Object(Own(W1)), *staying = Object(Shared);
    ASSERT_EQ(AI_EvalFunc_OBJSectorCreate_C(leaving, 1), 0);
    ASSERT_EQ(AI_EvalFunc_OBJSectorCreate_C(staying, 1), 1);
    Effect_ReserveScratchMesh(3, 3, 1, 0);
    OBJ_tdst_GameObject *scratch = Effect_gpst_ScratchObject;
    WOR_LoadWOL(L2, 0);
    ASSERT_EQ(Object(Own(W1)), nullptr) << "the switch freed the first sector's owner";
    ASSERT_EQ(AI_gi_NumberOfSectors, 1);
    EXPECT_EQ(AI_gapst_SectorOwners[0], staying);
    EXPECT_EQ(TextObj_KeyIndex(kTextKeys[1]), 0) << "a key keeps its number";
    EXPECT_EQ(TextObj_KeyIndex(kTextKeys[2]), 1);
    EXPECT_EQ(Effect_gpst_ScratchObject, scratch);

    AI_ResetSectors();
    TextObj_ClearKeys();
    Effect_FreeScratchGeometry();
}

TEST_F(WorldListLoadTest, aListLoadStartsTheRecorderUnlessItRecordsOrPlaysBack) {
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    OBJ_tdst_GameObject *recorded =
        OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    recorded->pst_Extended->uw_Flags = 0x0100;
    recorder.AddObject(recorded);
    WOR_LoadWOL(L12, 0);
    EXPECT_EQ(recorder.i_State, REC_C_Recording);
    recorder.i_State = REC_C_PlayingBack;
    WOR_SwitchWOL(L2);
    EXPECT_EQ(recorder.i_State, REC_C_PlayingBack) << "a playback goes on";
    recorder.i_State = REC_C_Idle;
    OBJ_GameObject_Remove(recorded);
    EXPECT_EQ(recorder.ul_NbEntries, 0u);
    g_pTimeRecorder = nullptr;
}

// The scripts' world reset (8481) makes the main world of the list the
// object's world: a run-time copy also leaves its old world's table for the
// main world's; a loaded object stays in its world's table; an object of the
// main world or of no world is left as it is.
TEST_F(WorldListLoadTest, theScriptWorldResetBringsAnObjectIntoTheMainWorld) {
    WOR_LoadWOL(L12, 0);
    WOR_tdst_World *main = Loaded(W2), *other = Loaded(W1);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(other, nullptr);
    const auto listed = [](WOR_tdst_World *w, OBJ_tdst_GameObject *o) {
        return PairTable_FindEntry(&w->st_AllWorldObjects, Mem_PtrToWord(o)) != nullptr;
    };
    struct Case {
        const char *name;
        uint32_t identity;
        int from; // 0 no world, 1 the other world, 2 the main world
        int to;
        bool inOther, inMain;
    } cases[] = {
        {"a run-time copy moves tables", OBJ_C_IdentityFlag_Generated, 1, 2, false, true},
        {"a loaded object only changes its world", 0, 1, 2, true, false},
        {"already in the main world", OBJ_C_IdentityFlag_Generated, 2, 2, false, true},
        {"no world", OBJ_C_IdentityFlag_Generated, 0, 0, false, false},
    };
    WOR_tdst_World *const worlds[] = {nullptr, other, main};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | c.identity);
        if (worlds[c.from]) WOR_World_AddObject(worlds[c.from], o);
        AI_EvalFunc_OBJWorldReset_C(o);
        EXPECT_EQ(o->pst_World, worlds[c.to]);
        EXPECT_EQ(listed(other, o), c.inOther);
        EXPECT_EQ(listed(main, o), c.inMain);
        for (WOR_tdst_World *w : {other, main}) WOR_LeaveWorld(w, o);
        OBJ_GameObject_Remove(o);
    }
}

TEST_F(WorldListLoadTest, designRecordKeysBecomeLoadedAddressesAfterTheMerge) {
    WOR_LoadWOL(L23, 0);
    OBJ_tdst_GameObject *designed = Object(Own(W3));
    ASSERT_NE(designed, nullptr);
    ASSERT_NE(designed->pst_Extended->pst_Design, nullptr);
    const uint32_t *words = designed->pst_Extended->pst_Design->aul_Words;
    EXPECT_EQ(words[11], Mem_PtrToWord(Object(Shared)));
    EXPECT_EQ(words[12], L2) << "a file that is not loaded keeps its key";
    EXPECT_EQ(words[13], 0u);
    EXPECT_EQ(words[14], Absent);
    EXPECT_TRUE(designed->uc_MiscFlags & WOR_C_MiscFlag_KeysResolved);
}

TEST_F(WorldListLoadTest, absentAndRefusedWorldsAreSkipped) {
    WOR_LoadWOL(LBad, 0);
    EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{W3}));
    EXPECT_EQ(Loaded(Truncated), nullptr);
    EXPECT_EQ(SuperObjects(), ObjectKeysOf({Own(W3)}));
    EXPECT_EQ(WOR_SwitchWOL(LBad), Loaded(W3)) << "the main world, loaded";
}

// A list whose worlds none loads would leave the SuperWorld without a world
// (and free the objects of the script that asked for it): it is refused with
// nothing changed, a refused first list leaves the next one the first, and
// the log says which list and why.
TEST_F(WorldListLoadTest, aListNoneOfWhoseWorldsLoadsIsRefusedAndNothingChanges) {
    struct Case {
        uint32_t list;
        const char *why;
    } cases[] = {
        {LEmpty, "it names no world"},
        {LNoWorldType, "it names no world"},
        {LNoneLoads, "no world it names loads (52000010: no \".wow\" magic; 2 more)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.list);
        LogCapture log;
        EXPECT_EQ(WOR_LoadWOL(c.list, 0), nullptr) << "a refused first list";
        EXPECT_TRUE(WOR_GetResidentKeys().empty());
        char line[160];
        std::snprintf(line, sizeof line, "WOR: world list %08X refused: %s; the worlds loaded stay\n", c.list, c.why);
        EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
    }
    // The next list is still the first: it loads on the main thread.
    ASSERT_EQ(WOR_LoadWOL(L12, 0), WOR_GetSuperWorld());
    const Keys objects = SuperObjects();
    WOR_tdst_World *main = Loaded(W2);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.list);
        EXPECT_EQ(WOR_SwitchWOL(c.list), nullptr);
        EXPECT_EQ(WOR_LoadWOL(c.list, 0), nullptr);
        EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{W1, W2})) << "the worlds loaded stay";
        EXPECT_EQ(WOR_GetMainWorldKey(), W2);
        EXPECT_EQ(SuperObjects(), objects);
        EXPECT_EQ(Loaded(W2), main);
    }
}

} // namespace

namespace {

// Speed mode: each world is a stream group of its files in load order, and
// the archive's world-list index names the list's worlds.
class StreamedWorldListTest : public SuperWorldTest {
protected:
    static void AddGroup(datakit::ArchiveWriter &writer, uint32_t key,
                         const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> &files) {
        datakit::StreamGroupWriter group(datakit::ByteOrder::Little, 1000);
        for (const auto &[fileKey, data] : files) group.AddFile(fileKey, data);
        writer.AddFile(0xFF000000u | LOA_CompressKey(key), group.Build());
    }
    static void AddStreamedWorld(datakit::ArchiveWriter &writer, uint32_t key, const Keys &objects) {
        datakit::WowWorld wow;
        wow.objectCount = uint32_t(objects.size());
        wow.objectListKey = key + 1;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> files = {
            {key, datakit::WriteWow(wow, true)}, {key + 1, datakit::WriteObjectList(objects, true)}};
        for (uint32_t object : objects) files.push_back({object, datakit::WriteGao({}, true)});
        AddGroup(writer, key, files);
    }
};

TEST_F(StreamedWorldListTest, theIndexNamesTheWorldsAndEachStreamsFromItsGroup) {
    datakit::ArchiveWriter writer;
    AddStreamedWorld(writer, W1, {Own(W1), Shared});
    AddStreamedWorld(writer, W2, {Shared, Own(W2)});
    // The list file names world 3, which the index overrides.
    AddGroup(writer, L12, {{L12, datakit::WriteWorldList({{W3, ".wow"}})}});
    writer.SetWorldListIndex({{L12, {W2, W1}}});
    Open(writer);
    LOA_gb_SpeedMode = true;
    WOR_SetSuperWorld(WOR_CreateSuperWorld());
    LOA_BeginLoadKey(L12, 0);
    ASSERT_TRUE(LOA_IsStreaming());
    WOR_LoadWOL(L12, 1);
    LOA_EndLoadKey();
    EXPECT_EQ(WOR_GetResidentKeys(), (WOR_tdst_KeySet{W1, W2}));
    EXPECT_EQ(WOR_GetMainWorldKey(), W1) << "the index record's last key";
    WOR_tdst_World *super = WOR_GetSuperWorld();
    EXPECT_EQ(super->st_AllWorldObjects.ul_NbUsed, 3u);
    auto *shared = static_cast<OBJ_tdst_GameObject *>(LOA_FindAddress(Shared));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->ul_WorldCount, 2u);
}

} // namespace
