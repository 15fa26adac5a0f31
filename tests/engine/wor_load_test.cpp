/*
 * Builds small archives with the datakit writers, loads worlds from them through the key loader
 * and compares the engine's structures with what was written. A test alters the fixture's
 * descriptions first, then calls Build, then WOR_LoadWorld, because Build turns the descriptions
 * into bytes. The loaded world sits in a shared pointer that teardown destroys, so a test that
 * destroys it earlier must null the pointer. Tests that open several archives in turn also close
 * the archive between rounds. The last test needs no archive: it makes a world, an object and a
 * particle generator by hand and follows them through a reset.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORkeylist.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFstruct.h"
#include "graphics/effects/particle_state.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "graphics/visual.h"
#include "engine/world.h"
#include "sdk/BIGfiles/BIGread.h"
#include "tests/engine/allocator_counts.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/material_writer.h"
#include "tools/datakit/modifier_writer.h"
#include "tools/datakit/wow_writer.h"

namespace {

// The world record refers to the object list, the mute list and the text by key, so these values
// tie the files of one archive together.
constexpr uint32_t kWorld = 0x3D000000, kList = 0x3D000001, kFather = 0x3D000010, kChild = 0x3D000011;
constexpr uint32_t kText = 0x3D000020, kMute = 0x3D000030;

// Holds editable descriptions of a world with a father and a child object. They are members so
// that a test can change one field and leave the rest valid before it calls Build.
class WorldLoadTest : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        world.name = "Start world";
        world.objectCount = 2;
        world.objectListKey = kList;
        world.settingA = 77;
        world.viewRatio = 1.5f;
        world.muteListKey = kMute;
        // Lies outside 0 to 255 on purpose; the loaded world is expected to show 0 instead.
        world.lodThreshold = 300;
        world.textKey = kText;
        world.matrix.T = {1, 2, 3};
        // The type word has to announce the translation. With it cleared the loader gives an
        // identity matrix, which wrongMatrixTypeGivesIdentity checks.
        world.matrix.lType = MATH_Ci_Translation;
        child.identity = 0x1000 | 0x400000;
        // The child names its father by key, and the father is read after the child, so the link
        // can't be complete at the moment the child itself is read.
        child.fatherKey = kFather;
        child.localMatrix.T = {0, 0, 4};
        child.localMatrix.lType = MATH_Ci_Translation;
    }
    void TearDown() override {
        // The world goes first, while the key loader that knows its address is still up. The
        // pointer is null here after a test that expects no world, so the destroy call has to
        // accept null.
        WOR_World_Destroy(loaded);
        KeyLoaderArchiveTest::TearDown();
    }
    // Writes the archive in one layout, in the order the files load: the world, its
    // mute list, its object list (child listed before father) and both objects.
    void Build(bool compact, const std::vector<uint8_t> &wow) {
        // The order is binding for the compact layout, where the files are read one after the
        // other. The object list has three entries, but the zero key stands for no object, so two
        // objects are expected.
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> files = {
            {kWorld, wow},
            {kMute, datakit::WriteObjectList(muteKeys, compact)},
            {kList, datakit::WriteObjectList({kChild, 0, kFather}, compact)},
            {kChild, datakit::WriteGao(child, compact)},
            {kFather, datakit::WriteGao(father, compact)},
        };
        // The stream gets no text file, which is why the loaded text key is expected to be
        // 0xFFFFFFFF in this layout.
        if (compact) {
            OpenStream(files);
            return;
        }
        datakit::ArchiveWriter writer;
        for (auto &[key, data] : files) writer.AddFile(key, data);
        writer.AddFile(kText, {1, 2, 3});
        Open(writer);
    }
    datakit::WowWorld world;
    datakit::GaoObject father, child;
    // In ascending order, as the loader requires; a list that breaks the order is dropped.
    std::vector<uint32_t> muteKeys = {5, 9, 12};
    WOR_tdst_World *loaded = nullptr;
};

TEST_F(WorldLoadTest, worldAndItsObjectsLoadInBothLayouts) {
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        // A fatal error in the reader arrives as an exception. Catching it here reports its
        // message and detail together with the layout being tried.
        try {
            Build(compact, datakit::WriteWow(world, compact));
            loaded = WOR_LoadWorld(kWorld, 1);
        } catch (const bigtest::Fatal &f) {
            FAIL() << f.message << " " << f.detail;
        }
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(loaded->sz_Name, "Start world");
        EXPECT_EQ(loaded->ul_NbTotalGameObjects, 2u);
        EXPECT_EQ(loaded->ul_FileSettingA, 77u);
        EXPECT_EQ(loaded->pst_View[0].f_Ratio, 1.5f);
        ASSERT_NE(loaded->pst_MuteList, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(loaded->pst_MuteList->pul_Keys,
                                        loaded->pst_MuteList->pul_Keys + loaded->pst_MuteList->ul_Count),
                  muteKeys);
        EXPECT_EQ(loaded->i_LODThreshold, 0);
        EXPECT_EQ(loaded->st_WorldMatrix.T.y, 2.0f);
        EXPECT_EQ(loaded->ul_TextKey, compact ? 0xFFFFFFFFu : kText);
        ASSERT_EQ(loaded->st_AllWorldObjects.ul_NbUsed, 2u);
        // The table stores an object's address as a 32-bit word in the pair's key, so it is turned
        // back into a pointer. The entries follow the object list: the child is first, the father
        // second.
        auto *first = Mem_WordTo<OBJ_tdst_GameObject>(PtrTable_FirstPair(&loaded->st_AllWorldObjects)[0].ul_Key);
        auto *second = Mem_WordTo<OBJ_tdst_GameObject>(PtrTable_FirstPair(&loaded->st_AllWorldObjects)[1].ul_Key);
        // Proves that the father link was resolved although the father came later in the list.
        EXPECT_EQ(first->pst_Base->pst_Hierarchy->pst_Father, second);
        EXPECT_EQ(first->pst_World, loaded);
        EXPECT_TRUE(second->ul_ControlFlags & OBJ_C_ControlFlag_MayBeFather);
        EXPECT_TRUE(first->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame);
        // Destroy the world before its archive closes, and null the pointer so that teardown does
        // not destroy it a second time. The stream and the speed mode are reset so that neither
        // carries over from one layout to the next.
        WOR_World_Destroy(loaded);
        loaded = nullptr;
        LOA_ResetStream();
        LOA_gb_SpeedMode = false;
        BIG_Close();
    }
}

TEST_F(WorldLoadTest, sameKeyTwiceGivesTheSameWorld) {
    Build(false, datakit::WriteWow(world));
    loaded = WOR_LoadWorld(kWorld, 1);
    ASSERT_NE(loaded, nullptr);
    // The key loader still knows the address for this key, so the second call hands back the same
    // world instead of reading the file again.
    EXPECT_EQ(WOR_LoadWorld(kWorld, 1), loaded);
    EXPECT_EQ(PtrTable_FirstPair(&loaded->st_AllWorldObjects)->ul_Key != 0, true);
    auto *object = Mem_WordTo<OBJ_tdst_GameObject>(PtrTable_FirstPair(&loaded->st_AllWorldObjects)->ul_Key);
    // A count of 1 shows that the repeated load did not add the objects to the world a second
    // time.
    EXPECT_EQ(object->ul_WorldCount, 1u);
}

TEST_F(WorldLoadTest, badWorldFilesGiveNoWorld) {
    std::vector<uint8_t> good = datakit::WriteWow(world);
    std::vector<std::vector<uint8_t>> bad;
    // These two differ from the good file in the version field alone, so the version must be what
    // gets them refused.
    for (uint32_t version : {2u, 4u}) {
        datakit::WowWorld w = world;
        w.version = version;
        bad.push_back(datakit::WriteWow(w));
    }
    // One byte short at the end, then a file of just its first eight bytes: the loader has to
    // notice missing data both late and early in the record.
    bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 8));
    std::vector<uint8_t> magic = good;
    // Changes a single byte near the start and keeps the length, so a size check alone would not
    // catch it.
    magic[1] = 'W';
    bad.push_back(magic);
    for (size_t i = 0; i < bad.size(); ++i) {
        Build(false, bad[i]);
        EXPECT_EQ(WOR_LoadWorld(kWorld, 1), nullptr) << i;
        // A failed load leaves no world to destroy, so the key loader is closed and set up again
        // before the next bad file is opened under the same key.
        BIG_Close();
        LOA_Close();
        LOA_Init();
    }
}

TEST_F(WorldLoadTest, muteListsOutOfOrderOrEmptyAreDropped) {
    // Build writes muteKeys into the archive, so the list is replaced before the call. The pair 9,
    // 5 breaks the ascending order; the other list has no keys.
    for (const std::vector<uint32_t> &keys : {std::vector<uint32_t>{9, 5}, std::vector<uint32_t>{}}) {
        muteKeys = keys;
        Build(false, datakit::WriteWow(world));
        loaded = WOR_LoadWorld(kWorld, 1);
        ASSERT_NE(loaded, nullptr) << "the world loads without its list";
        EXPECT_EQ(loaded->pst_MuteList, nullptr);
        WOR_World_Destroy(loaded);
        loaded = nullptr;
        BIG_Close();
    }
}

TEST_F(WorldLoadTest, lodThresholdsOutsideTheByteRangeBecomeZero) {
    // Takes both sides of each limit: -1 and 256 are just outside, 0 and 255 are the last accepted
    // values, and 17 lies well inside.
    for (int32_t lod : {-5, -1, 300, 256, 0, 255, 17}) {
        SCOPED_TRACE(lod);
        world.lodThreshold = lod;
        Build(false, datakit::WriteWow(world));
        loaded = WOR_LoadWorld(kWorld, 1);
        ASSERT_NE(loaded, nullptr);
        // A value out of range is not clamped to the nearer limit: 256 gives 0, not 255, while 255
        // stays 255.
        EXPECT_EQ(loaded->i_LODThreshold, lod < 0 || lod > 255 ? 0 : lod);
        WOR_World_Destroy(loaded);
        loaded = nullptr;
        BIG_Close();
    }
}

TEST_F(WorldLoadTest, aDestroyedWorldLeavesTheKeyLoaderAndTheWorldTable) {
    Build(false, datakit::WriteWow(world));
    WOR_InitModule();
    WOR_tdst_World *first = WOR_LoadAndRegister(kWorld, 0, 1);
    ASSERT_NE(first, nullptr);
    int index = WOR_GetWorldIndex(first);
    ASSERT_GE(index, 0) << "registered";
    EXPECT_EQ(WOR_FindActiveWorld(0), nullptr) << "inactive";
    // Loading again finds the registered world. The table's end stays one past its index, so no
    // second entry was made.
    EXPECT_EQ(WOR_LoadAndRegister(kWorld, 0, 1), first);
    EXPECT_EQ(WOR_gst_Universe.i_End, index + 1) << "registered once";
    // The position is looked up before the destroy and used again after it, to ask the key loader
    // about the same file both times.
    uint32_t position = BIG_FindKeyIndex(kWorld);
    EXPECT_EQ(LOA_FindAddress(position), first);
    EXPECT_EQ(WOR_World_Destroy(first), 0);
    // If the address stayed behind, the next load of this key would hand back freed memory, as a
    // repeated load returns the known address.
    EXPECT_EQ(LOA_FindAddress(position), nullptr);
    // The old pointer serves purely as a value to search for here; it must not be dereferenced any
    // more.
    EXPECT_EQ(WOR_GetWorldIndex(first), -1);
    loaded = WOR_LoadWorld(kWorld, 1);
    ASSERT_NE(loaded, nullptr) << "loaded afresh";
    EXPECT_EQ(loaded->st_AllWorldObjects.ul_NbUsed, 2u);
}

TEST_F(WorldLoadTest, loadingRunningAndDestroyingAWorldGivesBackItsMemory) {
    Build(false, datakit::WriteWow(world));
    WOR_InitModule();
    // The key loader's tables keep the room their first use gives them.
    WOR_World_Destroy(WOR_LoadWorld(kWorld, 1));
    // Counted after one complete load and destroy, so that tables which grow on first use are
    // already part of the starting figure.
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *running = WOR_LoadAndRegister(kWorld, 0, 1);
    ASSERT_NE(running, nullptr);
    WOR_Universe_Activate(WOR_GetWorldIndex(running));
    // Running frames lets the engine make whatever it allocates while a world is active, so that
    // the destroy has to give that back too.
    for (int frame = 0; frame < 120; ++frame) ENG_OneFrame(nullptr);
    WOR_World_Destroy(running);
    // Temporary read buffers outlive the world and would otherwise show up as a difference in the
    // counts.
    BIG_FreeTempBuffers();
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

TEST_F(WorldLoadTest, wrongMatrixTypeGivesIdentity) {
    world.matrix.lType = 0; // a translation the type word does not show
    Build(false, datakit::WriteWow(world));
    loaded = WOR_LoadWorld(kWorld, 1);
    ASSERT_NE(loaded, nullptr);
    // The file still holds the translation 1, 2, 3, so a zero here shows that it was ignored and
    // not merely absent.
    EXPECT_EQ(loaded->st_WorldMatrix.T.x, 0.0f);
    EXPECT_EQ(loaded->st_WorldMatrix.Ix, 1.0f);
}

} // namespace

#include "engine/OBJects/OBJhierarchy.h"
#include "tools/datakit/wow_start_world.h"

namespace {

// Preparing a world's visuals: the receiver flag follows the material (any
// sub-material the geometry uses, for a multi-material), flag 0x200 refuses it;
// a colour table shorter than the geometry grows to it with black; a visual
// without a graphic object drops its table; a shadow modifier marks the visual.
TEST_F(WorldLoadTest, visualsAreReadiedForTheirGeometryAndMaterial) {
    // The types have to be registered before the load, since the archive holds materials, geometry
    // and a modifier that are read through them.
    GFX_InitTypeTable();
    GEO_Register();
    MAT_Register();
    MDF_InitTypes();
    constexpr uint32_t kReceiving = 0x3D000100, kPlain = 0x3D000101, kMulti = 0x3D000102;
    constexpr uint32_t kBothElements = 0x3D000110, kFirstElement = 0x3D000111, kObjects = 0x3D000200;
    constexpr uint32_t kReceiver = 0x10000, kRefused = 0x200, kObjectColours = 0x40, kShadowed = 0x80000000u;
    datakit::ArchiveWriter writer;
    datakit::MaterialRecord receiving, plain;
    // This flag is the one difference between the two plain materials, so it decides which of them
    // makes a visual a receiver.
    receiving.flags = 0x80;
    writer.AddFile(kReceiving, datakit::WriteMaterial(6, receiving));
    writer.AddFile(kPlain, datakit::WriteMaterial(6, plain));
    // Sub-material 0 is the plain one and sub-material 1 the receiving one.
    writer.AddFile(kMulti, datakit::WriteMultiMaterial({kPlain, kReceiving}));
    datakit::GeometryRecord geometry;
    geometry.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Two triangles over four points. The leading number of an element picks its sub-material, so
    // the second element is the one that uses the receiving material.
    geometry.elements = {{0, {{{0, 1, 2}, {0, 0, 0}, 0}}, {}, 1}, {1, {{{1, 3, 2}, {0, 0, 0}, 0}}, {}, 1}};
    writer.AddFile(kBothElements, datakit::WriteGeometry(7, geometry));
    // Dropping the second element leaves all four points in place. The colour table must therefore
    // still grow to four entries, although the remaining triangle uses three points.
    geometry.elements.pop_back();
    writer.AddFile(kFirstElement, datakit::WriteGeometry(7, geometry));
    // One object is made from each row. Rows that start with kReceiver set and expect 0 show that
    // the preparation also clears the bit, not just sets it. The row without a graphic object
    // keeps the bit and loses its table.
    struct Case {
        const char *what;
        uint32_t graphic, material, flags;
        bool shadowModifier;
        uint32_t flagsAfter; // of kReceiver, kShadowed
        bool tableKept;
    } cases[] = {
        {"receiving material", kFirstElement, kReceiving, 0, false, kReceiver, true},
        {"plain material, receiver by file", kFirstElement, kPlain, kReceiver, false, 0, true},
        {"receiving material refused", kFirstElement, kReceiving, kRefused, false, 0, true},
        {"multi-material, receiving element used", kBothElements, kMulti, 0, false, kReceiver, true},
        {"multi-material, receiving element unused", kFirstElement, kMulti, kReceiver, false, 0, true},
        {"shadow modifier", kFirstElement, kPlain, 0, true, kShadowed, true},
        {"no graphic object", datakit::kNoKey, kReceiving, kReceiver, false, kReceiver, false},
    };
    std::vector<uint32_t> keys;
    for (const Case &c : cases) {
        datakit::GaoObject gao;
        gao.identity = 0x1000 | 0x2000 | 0x4000;
        gao.visual.graphicObjectKey = c.graphic;
        gao.visual.materialKey = c.material;
        gao.visual.flags = c.flags | kObjectColours;
        // Two colours for a geometry of four points, so two entries have to be added.
        gao.visual.table = {0xFF0000FFu, 0xFF00FF00u};
        if (c.shadowModifier)
            gao.modifiers = datakit::ModifierListBuilder().Add(6, 0, datakit::ShadowPayload({})).Bytes();
        // The key is worked out before the push, so the first object gets kObjects + 0 and the
        // object's place matches its row in the cases.
        keys.push_back(kObjects + uint32_t(keys.size()));
        writer.AddFile(keys.back(), datakit::WriteGao(gao));
    }
    world.objectListKey = kList;
    world.objectCount = uint32_t(keys.size());
    // This archive holds no mute list, so the world must not ask for one.
    world.muteListKey = 0;
    writer.AddFile(kWorld, datakit::WriteWow(world));
    writer.AddFile(kList, datakit::WriteObjectList(keys, false));
    Open(writer);
    loaded = WOR_LoadWorld(kWorld, 0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->st_AllWorldObjects.ul_NbUsed, uint32_t(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        // The object list was written in the order of the cases, so index i finds the object made
        // from row i.
        auto *o = Mem_WordTo<OBJ_tdst_GameObject>(PtrTable_FirstPair(&loaded->st_AllWorldObjects)[i].ul_Key);
        const auto *visual = static_cast<const OBJ_tdst_Visual *>(o->pst_Base->pst_Visual);
        // The mask leaves out the other bits, such as kObjectColours, which was set on every
        // object.
        EXPECT_EQ(visual->ul_VisualFlags & (kReceiver | kShadowed), c.flagsAfter);
        if (!c.tableKept) {
            EXPECT_EQ(visual->pul_Table, nullptr);
            continue;
        }
        ASSERT_NE(visual->pul_Table, nullptr);
        // The first word is the number of colours and the colours follow it, so four colours take
        // five words.
        EXPECT_EQ(std::vector<uint32_t>(visual->pul_Table, visual->pul_Table + 5),
                  (std::vector<uint32_t>{4, 0xFF0000FFu, 0xFF00FF00u, 0, 0}))
            << "a colour for each of the four vertices, the missing ones black";
    }
}

TEST_F(WorldLoadTest, demoStartWorldLoadsItsHierarchy) {
    datakit::ArchiveWriter writer;
    datakit::AddStartWorld(writer);
    Open(writer);
    // The start key is read from the opened archive's header, and the load below uses that value
    // instead of the constant.
    EXPECT_EQ(BIG_gst.st_ToSave.ul_StartKey, datakit::kStartWorldKey);
    loaded = WOR_LoadWorld(BIG_gst.st_ToSave.ul_StartKey, 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->sz_Name, "Demo start world");
    // The skeleton's bones are counted with the listed objects in the world's table.
    ASSERT_EQ(loaded->st_AllWorldObjects.ul_NbUsed, datakit::kStartWorldObjects + datakit::kStartWorldBones);
    auto *grandChild = Mem_WordTo<OBJ_tdst_GameObject>(PtrTable_FirstPair(&loaded->st_AllWorldObjects)[3].ul_Key);
    // Runs before the matrix is read, because the expected x of 3 is the grandchild's position
    // after its chain of fathers has been applied.
    OBJ_HierarchyUpdateChain(grandChild);
    EXPECT_FLOAT_EQ(grandChild->pst_Matrices->T.x, 3.0f);
}

// Blocks of the particle pool in use.
int PoolBlocksUsed() {
    int used = 0;
    // One bit stands for one block, so counting the set bits of each word gives the number in use.
    for (uint32_t word : ParticleGen_gst_Pool.aul_Used) used += std::popcount(word);
    return used;
}

// A generator reset while its object is out of every world (another object
// that shares it entered one) leaves the object's particles as they were;
// entering a world rebuilds them, so their pool blocks come back at once and
// an instance a script adds then survives the first draw.
TEST(ParticleVisualEntry, aGeneratorResetOutsideTheWorldIsTakenUpAsTheObjectEnters) {
    GFX_InitTypeTable();
    ParticleGen_Register();
    // Taken before the generator is allocated, so the final comparison covers the generator, the
    // object, the world and the particles.
    const AllocatorCounts start = DefaultAllocatorCounts();
    auto *generator = static_cast<ParticleGenerator *>(Mem_AllocZeroed(sizeof(ParticleGenerator)));
    GraphicObject_Init(&generator->st_Header, GRO_C_TypeParticleGenerator);
    generator->l_ParticlesPerInstance = 40; // two pool blocks an instance
    generator->l_InstanceCapacity = 1;
    GRO_AddRef(generator); // the use its load gives
    WOR_tdst_World *world = WOR_World_Create("particles", 4, true);
    OBJ_tdst_GameObject *object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    OBJ_pst_GetVisual(object)->pst_GraphicObject = &generator->st_Header;

    // In play once: two instances with their particles.
    const MATH_tdst_Vector at{1, 2, 3};
    // The state already comes with a first instance. Adding one makes two, and at two blocks each
    // they take the four blocks checked below.
    ParticleState *state = Particle_GetState(object);
    ASSERT_NE(state, nullptr);
    ASSERT_GE(ParticleGen_AddInstance(generator, object, &at, nullptr, nullptr, nullptr, nullptr), 0);
    for (int i = 0; i < state->l_NumInstances; ++i) ParticleGen_AllocParticles(generator, state, i);
    ASSERT_EQ(PoolBlocksUsed(), 4);

    // Changes the generator alone. The object's state keeps its two instances until something
    // compares the stamps.
    GRO_Reinit(generator);
    ASSERT_EQ(state->l_NumInstances, 2) << "nothing reads the object's particles while it is out";
    OBJ_PrepareForWorld(world, object, 1);
    // The state is rebuilt in place, so the pointer taken earlier stays valid for the checks that
    // follow.
    EXPECT_EQ(state, OBJ_pst_GetVisual(object)->pst_ParticleData);
    // With equal stamps the next look at the state finds nothing to rebuild; otherwise it would
    // throw away the instance added below.
    EXPECT_EQ(state->l_Stamp, generator->l_ChangeStamp);
    EXPECT_EQ(state->l_NumInstances, 1) << "a fresh first instance";
    EXPECT_EQ(state->pst_Instances[0].l_ToEmit, 40);
    EXPECT_EQ(PoolBlocksUsed(), 0) << "the old particles' blocks are back in the pool";

    const int32_t id = ParticleGen_AddInstance(generator, object, &at, nullptr, nullptr, nullptr, nullptr);
    ASSERT_GE(id, 0);
    EXPECT_EQ(Particle_GetState(object)->l_NumInstances, 2) << "the first draw keeps the script's instance";
    EXPECT_EQ(state->pst_Instances[1].l_Id, id);

    // The object leaves the world before it is removed. The generator goes last, once its count
    // shows that the load's use is the one left.
    WOR_DetachObject(world, object);
    OBJ_GameObject_Remove(object);
    WOR_World_Destroy(world);
    ASSERT_EQ(generator->st_Header.l_UseCount, 1) << "the object gave back the use it took";
    GRO_Release(generator);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

} // namespace
