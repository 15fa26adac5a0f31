// Networks: link records read with their objects, lengths over a cycle,
// reset, look-ups, merge into the SuperWorld and removal; the shared shape
// list and two-shape position sources.
#include <gtest/gtest.h>

#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/modifiers/MDFwindzone.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/WORld/WORshapelist.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"
#include "engine/world_change.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/network_writer.h"
#include "tools/datakit/worldlist_writer.h"
#include "tools/datakit/wow_writer.h"

namespace {

// The two worlds lie far enough apart that the keys derived from them, such as W1 + 1 and W1 +
// 0x10, can't collide.
constexpr uint32_t W1 = 0x71000000, W2 = 0x72000000;
constexpr uint32_t R = 0x70000001, X = 0x70000002, Y = 0x70000003, Lone = 0x70000004;
constexpr uint32_t N1 = 0x7E000001, N2 = 0x7E000002;
constexpr uint32_t L12 = 0x7A000012, L2 = 0x7A000002;
constexpr uint32_t kLinks = 0x00100000; // an object's links file: its key plus this
constexpr uint32_t kNetworks = 0x10;    // a world's network list: its key plus this

// Makes an object that can carry links but names no links file. Lone is written just like this,
// while AddLinked fills in the key.
datakit::GaoObject Linked(float x, float y) {
    datakit::GaoObject o;
    o.identity = OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Links;
    o.matrix.T = {x, y, 0};
    return o;
}

void AddLinked(datakit::ArchiveWriter &writer, uint32_t key, float x, float y,
               const std::vector<datakit::NetworkEntry> &entries) {
    datakit::GaoObject o = Linked(x, y);
    // The links key must equal the key the links are stored under two lines below. For R that is
    // 0x70000001 + 0x00100000 = 0x70100001.
    o.linksKey = key + kLinks;
    writer.AddFile(key, datakit::WriteGao(o));
    writer.AddFile(key + kLinks, datakit::WriteNetworkLinks(entries));
}

// Writes a world with its object list and network list under keys derived from its own: for W1 the
// list is 0x71000001 and the networks are 0x71000010.
void AddWorld(datakit::ArchiveWriter &writer, uint32_t key, const std::vector<uint32_t> &objects, uint32_t network) {
    datakit::WowWorld wow;
    wow.objectCount = uint32_t(objects.size());
    wow.objectListKey = key + 1;
    wow.networksKey = key + kNetworks;
    writer.AddFile(key, datakit::WriteWow(wow));
    writer.AddFile(key + 1, datakit::WriteObjectList(objects));
    // The zero in front is an entry without a network; the two worlds together are expected to
    // give two networks, not four.
    writer.AddFile(key + kNetworks, datakit::WriteNetworkList({0, network}));
}

// World 1: network N1 over the cycle R -> X -> Y -> R, R with a second link
// without target. World 2: network N2 rooted at Lone, which links nothing.
class NetworkTest : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        // Game mode is switched off for these tests and put back on in TearDown, as the flag is
        // global.
        WOR_gb_GameMode = false;
        WOR_InitModule();
        NET_InitModule();
        datakit::ArchiveWriter writer;
        // The positions form a right triangle, (0,0), (3,4) and (3,0), so the lengths along the
        // cycle are 5, 4 and 3. A link lists its state first, then its target key and its second
        // state.
        AddLinked(writer, R, 0, 0, {{N1, {{0x11, X, 2, 0}, {0x22, 0, 0, 0}}}});
        AddLinked(writer, X, 3, 4, {{N1, {{0x33, Y, 3, 0}}}});
        AddLinked(writer, Y, 3, 0, {{N1, {{0x44, R, 4, 0}}}});
        writer.AddFile(Lone, datakit::WriteGao(Linked(9, 9)));
        writer.AddFile(N1, datakit::WriteNetwork(R, 0));
        writer.AddFile(N2, datakit::WriteNetwork(Lone, 0));
        AddWorld(writer, W1, {R, X, Y}, N1);
        AddWorld(writer, W2, {Lone}, N2);
        writer.AddFile(L12, datakit::WriteWorldList({{W1, ".wow"}, {W2, ".wow"}}));
        writer.AddFile(L2, datakit::WriteWorldList({{W2, ".wow"}}));
        Open(writer);
        // The SuperWorld has to exist before the world list is loaded, because the worlds'
        // networks are merged into it.
        WOR_SetSuperWorld(WOR_CreateSuperWorld());
        WOR_LoadWOL(L12, 0);
    }
    void TearDown() override {
        // The worlds are closed while the networks module and the key loader are still up.
        WOR_CloseModule();
        NET_CloseModule();
        WOR_gb_GameMode = true;
        KeyLoaderArchiveTest::TearDown();
    }
    // Gives the address the key loader holds for a file, or null once the thing has been freed.
    // The typed helpers below cast it unchecked, so the key must belong to the right kind.
    static void *Loaded(uint32_t key) { return LOA_FindAddress(BIG_FindKeyIndex(key)); }
    static OBJ_tdst_GameObject *Object(uint32_t key) { return static_cast<OBJ_tdst_GameObject *>(Loaded(key)); }
    static NET_tdst_Network *Network(uint32_t key) { return static_cast<NET_tdst_Network *>(Loaded(key)); }
    // Finds the entry of the object for network N1, then the link in it that leads to the given
    // target. A target key of 0 asks for the link without a target.
    static NET_tdst_Link *Link(uint32_t from, uint32_t to) {
        return OBJ_FindKeyedRecord(OBJ_FindKeyedEntry(Object(from), Network(N1)), to ? Object(to) : nullptr);
    }
};

TEST_F(NetworkTest, linksLoadWithTheirObjectsAndLengthsFollowTheCycleOnce) {
    ASSERT_NE(Network(N1), nullptr);
    EXPECT_EQ(Network(N1)->pst_Root, Object(R));
    ASSERT_NE(Link(R, X), nullptr);
    EXPECT_EQ(Link(R, X)->uw_State, 0x11);
    EXPECT_EQ(Link(R, X)->uc_State2, 2);
    EXPECT_EQ(OBJ_FindKeyedEntry(Object(R), Network(N2)), nullptr) << "R is not in N2";
    EXPECT_EQ(OBJ_FindKeyedEntry(Object(Lone), Network(N1)), nullptr) << "no link record";
    EXPECT_FLOAT_EQ(Link(R, X)->f_Length, 5.0f) << "computed when the world was prepared";
    EXPECT_FLOAT_EQ(Link(X, Y)->f_Length, 4.0f);
    EXPECT_FLOAT_EQ(Link(Y, R)->f_Length, 3.0f);

    NET_tdst_Link *targetless = Link(R, 0);
    ASSERT_NE(targetless, nullptr);
    // 7 is a value the computation would not produce here, so its survival shows that this link
    // was passed over. The zero in the link from Y to R has to be replaced.
    targetless->f_Length = 7.0f;
    Link(Y, R)->f_Length = 0.0f;
    NET_ComputeLengths(WOR_GetSuperWorld());
    EXPECT_FLOAT_EQ(targetless->f_Length, 7.0f) << "a link without target keeps its length";
    EXPECT_FLOAT_EQ(Link(Y, R)->f_Length, 3.0f) << "the cycle's last link, then back at the root";
}

TEST_F(NetworkTest, resetRestoresLinkStatesAndLookUpsFollowTheStates) {
    Link(R, X)->uw_State = 0x40;
    Link(R, X)->uc_State2 = 9;
    // The link's state 0x40 contains the first mask, which is enough; the second mask need not
    // match.
    EXPECT_EQ(WOR_FindLinkedObject(Object(R), WOR_GetSuperWorld(), 0x40, 0x80), Object(X));
    EXPECT_EQ(WOR_FindLinkedObject(Object(R), WOR_GetSuperWorld(), 0x100, 0x02), nullptr) << "no link holds either";
    // The state still contains 0x40, so the added bit 0x1000 is what hides the link.
    Link(R, X)->uw_State = 0x1040;
    EXPECT_EQ(WOR_FindLinkedObject(Object(R), WOR_GetSuperWorld(), 0x40, 0x80), nullptr) << "0x1000 is skipped";
    // Puts back the values read from the file, 0x11 and 2, in place of the ones written above.
    NET_ResetLinks(Object(R)->pst_Extended->pst_Links);
    EXPECT_EQ(Link(R, X)->uw_State, 0x11);
    EXPECT_EQ(Link(R, X)->uc_State2, 2);
    // The state is 0x11 again: it lacks 0x40 but contains 0x01, so the second mask finds the link.
    EXPECT_EQ(WOR_FindLinkedObject(Object(R), WOR_GetSuperWorld(), 0x40, 0x01), Object(X)) << "the b match";
}

TEST_F(NetworkTest, mergedNetworksAreFlaggedAndLeaveWithTheirWorld) {
    NET_tdst_Networks *networks = WOR_GetSuperWorld()->pst_Networks;
    ASSERT_NE(networks, nullptr);
    ASSERT_EQ(networks->ul_Count, 2u);
    EXPECT_EQ(networks->dpst_Networks[0], Network(N1));
    EXPECT_EQ(networks->dpst_Networks[1], Network(N2));
    EXPECT_EQ(Network(N1)->ul_Flags, NET_C_FlagMergedBefore) << "in the SuperWorld when world 2 came";
    EXPECT_EQ(Network(N2)->ul_Flags, 0u);
    // The new list holds world 2 alone, so world 1 leaves. The same table is kept, and N2 moves
    // down from slot 1 to slot 0.
    WOR_SwitchWOL(L2);
    ASSERT_EQ(networks->ul_Count, 1u);
    EXPECT_EQ(networks->dpst_Networks[0], Network(N2));
    EXPECT_EQ(Network(N1), nullptr) << "freed with world 1";
}

// Bad link files are refused whole, nothing queued into freed memory.
TEST(NetworkFiles, linkFilesWhoseCountsRunPastTheirEndAreRefused) {
    std::vector<uint8_t> good = datakit::WriteNetworkLinks({{N1, {{1, 0, 0, 0}, {2, 0, 0, 0}}}});
    struct Case {
        const char *what;
        // The number of bytes kept from the front of the good file, which holds one entry with two
        // links. The entry count is then written over the first four bytes.
        size_t cut;
        uint32_t entryCount;
    } cases[] = {
        {"last link cut", good.size() - 1, 1},
        {"entry count too high", good.size(), 2},
        {"entry count huge", good.size(), 0x20000000},
        {"empty file", 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bad(good.begin(), good.begin() + long(c.cut));
        // A file shorter than four bytes has no room for the count, so the empty case is left as
        // it is.
        if (bad.size() >= 4) std::memcpy(bad.data(), &c.entryCount, 4);
        datakit::ArchiveWriter writer;
        writer.AddFile(1, bad);
        std::string path = (std::filesystem::temp_directory_path() / "vantor_netfile.bf").string();
        ASSERT_TRUE(writer.Write(path));
        // Turns a fatal error into an exception, so a refusal that took that way would fail the
        // test instead of returning null.
        BIG_SetFatalHook(bigtest::ThrowFatal);
        BIG_Open(path.c_str());
        LOA_Init();
        EXPECT_EQ(NET_ReadLinks(BIG_FindKeyIndex(1)), nullptr) << c.what;
        LOA_Close();
        BIG_Close();
        BIG_SetFatalHook(nullptr);
        std::filesystem::remove(path);
    }
}

TEST(SharedShapes, anEmptyListLeavesATwoShapeSourceAsItIsAndAFailedTestDropsTheShape) {
    MDF_Type27List_Create();
    OBJ_TwoShapeSource *source = OBJ_PositionSource_CreateTwoShapes();
    auto *shape = static_cast<MDF_tdst_WindZone *>(Mem_AllocZeroed(sizeof(MDF_tdst_WindZone)));
    MDF_WindZone_InitDefaults(shape);
    shape->st_Force = {1, 2, 3};
    source->AddShape(shape);
    MATH_tdst_Vector out{};
    // With nothing in the shared list the source is used as it stands: the call succeeds and hands
    // out the force of its own shape.
    EXPECT_EQ(MDF_Type27List_Test(nullptr, source, &out), 1);
    EXPECT_EQ(out.z, 3.0f);
    EXPECT_EQ(source->m_ulTimeStamp, 0u) << "not refreshed";
    EXPECT_EQ(MDF_Type27List_Test(nullptr, nullptr, &out), 0);

    MDF_Type27List_Add(shape);
    MDF_Type27List_Add(shape);
    EXPECT_EQ(MDF_Type27List_Get()->ul_NbUsed, 1u) << "added once";
    // Once per game-time value; a zone never reset holds no object: the tested zone is dropped.
    static const float kTime = 1.5f;
    // Gives the list a game time, as its test runs once per time value. The pointer is cleared
    // afterwards so that later tests do not see it.
    ENG_gst_AppLinks.pf_GameTime = &kTime;
    EXPECT_EQ(MDF_Type27List_Test(nullptr, source, &out), 0);
    ENG_gst_AppLinks.pf_GameTime = nullptr;
    EXPECT_EQ(source->m_iRotating, 0) << "the list's only shape";
    // The list holds a bare pointer to the shape, so the shape is taken out before it is released.
    MDF_Type27List_Remove(shape);
    EXPECT_EQ(MDF_Type27List_Get()->ul_NbUsed, 0u);
    MDF_WindZone_Release(shape);
    OBJ_PositionSource_Destroy(source);
    MDF_Type27List_Free();
}

} // namespace
