/*
 * Checks the key loader, which queues references to archive keys and, on LOA_Resolve, looks each
 * key up, calls its callback where a load is needed and writes the address to the destination. The
 * callbacks here read no file: they log the current key in g_order and hand out the next address
 * in g_objects, which shows what ran and which result went where. Addresses are recorded by
 * archive position, so two keys at one position share a record. The archive is opened before the
 * loader and closed after it, and destinations must live until the resolve has written them.
 */
#include "big_test_support.h"

#include "base/memory/address32.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using bigtest::ArchiveTest;
using bigtest::Bytes;
using bigtest::Fatal;

// Loaded objects are statics: the executable lies below 4 GB, as engine blocks do.
uint8_t g_objects[64];
// Counts the objects handed out and indexes the next one; a call that returns null is logged in
// g_order but not counted here.
int g_loads = 0;
std::vector<uint32_t> g_order; // keys in the order their callbacks ran
uint32_t g_nullKey = 0;        // the callback gives null for this key

constexpr uint32_t kAliasOfOne = 7; // a damaged table entry that reaches key 1's record

// The key comes from the reference being resolved, not from the position. Objects are taken from
// the front of g_objects, which leaves entry 63 as the tests' untouched mark.
void *Load(uint32_t) {
    uint32_t key = LOA_GetCurrentRefKey();
    g_order.push_back(key);
    if (key == g_nullKey) return nullptr;
    return &g_objects[g_loads++];
}

class KeyLoaderTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        datakit::ArchiveWriter writer;
        for (uint32_t key = 1; key <= 6; ++key) writer.AddFile(key, Bytes("file " + std::to_string(key)));
        writer.PointKeyAt(kAliasOfOne, 1);
        Open(writer);
        LOA_Init();
        g_loads = 0;
        g_order.clear();
        g_nullKey = 0;
    }
    void TearDown() override {
        LOA_Close();
        ArchiveTest::TearDown();
    }
};

constexpr int kNull = -1;
constexpr int kUntouched = -2;

TEST_F(KeyLoaderTest, ReferencesResolveByFlags) {
    struct Ref {
        uint32_t key;
        uint8_t flags;
    };
    // A flag 4 load leaves no record, so the plain reference to key 2 after two of them makes a
    // third call and gets object 2. A null result is not recorded either, so key 5 calls back in
    // both resolves.
    struct Case {
        const char *name;
        std::vector<std::vector<Ref>> resolves; // each inner list is queued, then resolved
        size_t calls;
        std::vector<int> destinations; // object index, kNull or kUntouched, per reference
    } cases[] = {
        {"two references to one file load it once", {{{1, 1}, {1, 0}}}, 1, {0, 0}},
        {"a later resolve finds the file loaded", {{{1, 1}}, {{1, 1}}}, 1, {0, 0}},
        {"flag 4 loads every time", {{{2, 4}, {2, 4}}, {{2, 0}}}, 3, {0, 1, 2}},
        {"flag 8 loads nothing new", {{{3, 8}}}, 0, {kNull}},
        {"flag 8 takes a loaded file", {{{3, 0}, {3, 8}}}, 1, {0, 0}},
        {"a null result records nothing", {{{5, 0}}, {{5, 0}}}, 2, {kNull, kNull}},
        {"keys 0 and 0xFFFFFFFF give null at once", {{{0, 1}, {0xFFFFFFFF, 1}}}, 0, {kNull, kNull}},
        {"an unknown optional key leaves the destination", {{{0x777, 0}}}, 0, {kUntouched}},
    };
    for (const Case &c : cases) {
        // A fresh loader forgets what the case before recorded; otherwise key 1 would already be
        // loaded when the second case starts.
        LOA_Close();
        LOA_Init();
        g_loads = 0;
        g_order.clear();
        g_nullKey = 5;
        std::vector<uint8_t *> destinations;
        // All the room is made before the first reference is queued, since the loader holds the
        // destinations' addresses and a later resize could move them.
        for (const auto &refs : c.resolves) destinations.resize(destinations.size() + refs.size(), &g_objects[63]);
        size_t at = 0;
        for (const auto &refs : c.resolves) {
            for (const Ref &ref : refs) LOA_AddPendingRef(ref.key, &destinations[at++], Load, ref.flags);
            LOA_Resolve();
        }
        EXPECT_EQ(g_order.size(), c.calls) << c.name;
        for (size_t i = 0; i < destinations.size(); ++i) {
            int expected = c.destinations[i];
            uint8_t *want = expected == kNull ? nullptr : expected == kUntouched ? &g_objects[63] : &g_objects[expected];
            EXPECT_EQ(destinations[i], want) << c.name << ", reference " << i;
        }
    }
}

void *LoadAndQueue(uint32_t position) {
    // Static, because the loader writes these after the callback has returned.
    static uint8_t *children[2];
    void *object = Load(position);
    if (LOA_GetCurrentRefKey() == 1) {
        LOA_AddPendingRef(2, &children[0], Load, LOA_C_Required);
        LOA_AddPendingRef(3, &children[1], LoadAndQueue, LOA_C_Required);
    }
    if (LOA_GetCurrentRefKey() == 3) LOA_AddPendingRef(6, &children[0], Load, LOA_C_Required);
    return object;
}

TEST_F(KeyLoaderTest, ReferencesQueuedByCallbacksResolveInQueueOrderInTheSameCall) {
    uint8_t *a = nullptr, *b = nullptr;
    LOA_AddPendingRef(1, &a, LoadAndQueue, LOA_C_Required);
    LOA_AddPendingRef(4, &b, Load, LOA_C_Required);
    LOA_Resolve();
    // Key 1 adds 2 and 3 behind the waiting 4, and key 3 adds 6 behind those: first in, first out.
    EXPECT_EQ(g_order, (std::vector<uint32_t>{1, 4, 2, 3, 6}));
    EXPECT_EQ(a, &g_objects[0]);
    EXPECT_EQ(b, &g_objects[1]);
}

// Does the work of Load; what counts is its different function address, by which the loader tells
// the two kinds apart.
void *LoadOtherKind(uint32_t position) { return Load(position); }

// One record that two keys reach is shared by references asking for the same
// loader and refused, null, to a reference asking for another: a record is
// never read as two kinds of file.
TEST_F(KeyLoaderTest, ARecordLoadedByOneLoaderIsRefusedToAnother) {
    // otherLoader starts on a real address so that the null of a refusal shows up as a write.
    uint8_t *first = nullptr, *sameLoader = nullptr, *otherLoader = &g_objects[63];
    LOA_AddPendingRef(1, &first, Load, LOA_C_Required);
    LOA_AddPendingRef(kAliasOfOne, &sameLoader, Load, LOA_C_Required);
    LOA_AddPendingRef(kAliasOfOne, &otherLoader, LoadOtherKind, LOA_C_Required);
    LOA_Resolve();
    ASSERT_EQ(first, &g_objects[0]);
    EXPECT_EQ(sameLoader, first);
    EXPECT_EQ(otherLoader, nullptr);
    EXPECT_EQ(g_order, (std::vector<uint32_t>{1}));
    uint32_t position = BIG_FindKeyIndex(1);
    EXPECT_EQ(BIG_FindKeyIndex(kAliasOfOne), position);
    EXPECT_EQ(LOA_FindAddressLoadedBy(position, Load), first);
    EXPECT_EQ(LOA_FindAddressLoadedBy(position, LoadOtherKind), nullptr);

    // Once the first owner frees it, the other loader reads the file anew.
    LOA_DeleteAddress(first);
    LOA_AddPendingRef(kAliasOfOne, &otherLoader, LoadOtherKind, LOA_C_Required);
    LOA_Resolve();
    EXPECT_EQ(otherLoader, &g_objects[1]);
    EXPECT_EQ(LOA_FindAddressLoadedBy(position, LoadOtherKind), otherLoader);
    EXPECT_EQ(LOA_FindAddressLoadedBy(position, Load), nullptr);
}

TEST_F(KeyLoaderTest, WordDestinationsHoldTheAddressAsAWord) {
    uint32_t word = 0x1234;
    LOA_AddPendingRefWord(4, &word, Load, LOA_C_Required);
    // A reference without a destination still loads its file, so g_loads reaches 2.
    LOA_AddPendingRefNoDestination(5, Load, 0);
    LOA_Resolve();
    EXPECT_EQ(Mem_WordToPtr(word), &g_objects[0]);
    EXPECT_EQ(g_loads, 2);
    uint32_t cleared = 0x1234;
    // Key 0 clears the destination as it is queued: no resolve runs before the check.
    LOA_AddPendingRefWord(0, &cleared, Load, 0);
    EXPECT_EQ(cleared, 0u);
}

TEST_F(KeyLoaderTest, AddressTablesRecordByPosition) {
    // Positions that share a bucket and positions that do not.
    uint32_t positions[] = {0x10, 0x10 + 0xFF, 0x20000, 0x12345, 0x0, 0xFFFFFFF0};
    for (int i = 0; i < 6; ++i) LOA_AddAddress(positions[i], &g_objects[i]);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(LOA_FindAddress(positions[i]), &g_objects[i]);
        // Despite the name, this gives back the recorded position. Position 0 is a real answer, so
        // absence is told by 0xFFFFFFFF.
        EXPECT_EQ(LOA_FindKeyOfAddress(&g_objects[i]), positions[i]);
    }
    LOA_DeleteAddress(&g_objects[40]); // never recorded
    LOA_DeleteAddress(&g_objects[2]);
    EXPECT_EQ(LOA_FindAddress(0x20000), nullptr);
    EXPECT_EQ(LOA_FindKeyOfAddress(&g_objects[2]), 0xFFFFFFFFu);
    EXPECT_EQ(LOA_FindAddress(0x12345), &g_objects[3]);
    int onStack;
    EXPECT_EQ(LOA_FindKeyOfAddress(&onStack), 0xFFFFFFFFu) << "an address no word can hold is simply absent";
}

TEST_F(KeyLoaderTest, UnknownRequiredKeyStops) {
    uint8_t *object = nullptr;
    LOA_AddPendingRef(0xABC123, &object, Load, LOA_C_Required);
    try {
        LOA_Resolve();
        FAIL() << "resolved";
    } catch (const Fatal &fatal) {
        EXPECT_EQ(fatal.message, "Key does not exists (abc123)");
    }
    EXPECT_EQ(g_loads, 0) << "no callback reads at a bogus position";
}

TEST_F(KeyLoaderTest, FullRingIsRefused) {
    uint8_t *object;
    // The ring holds one reference less than its size, so this loop fills it and the next add
    // stops. The references share key 1, so the resolve that drains them loads once.
    for (int i = 0; i < LOA_C_RingSize - 1; ++i) LOA_AddPendingRef(1, &object, Load, 0);
    EXPECT_THROW(LOA_AddPendingRef(1, &object, Load, 0), Fatal);
    LOA_Resolve();
    EXPECT_EQ(g_loads, 1);
    LOA_AddPendingRef(1, &object, Load, 0); // room again
}

TEST_F(KeyLoaderTest, ResolveGivesTheLoaderItsTimeSlices) {
    // A lambda fits a plain function pointer only if it captures nothing, so the labels are static
    // and have to be cleared for each run.
    static std::vector<std::string> labels;
    labels.clear();
    BIG_gst_Links.pfnv_CheckTimeSlice = [](const char *label, uint32_t) { labels.push_back(label); };
    uint8_t *object;
    LOA_AddPendingRef(1, &object, Load, 0);
    LOA_Resolve();
    EXPECT_TRUE(labels.empty()) << "only in speed mode";
    LOA_gb_SpeedMode = true;
    LOA_AddPendingRef(2, &object, Load, 0);
    LOA_Resolve();
    // The fixture does not put this link back, so a later test would still call it.
    BIG_gst_Links.pfnv_CheckTimeSlice = nullptr;
    EXPECT_EQ(labels, std::vector<std::string>{"LOA_Resolve"});
}

// The world loader's thread keeps the key loader's section across a yield in a
// resolve: a thread that queues or resolves meanwhile is stopped, not blocked for ever.
TEST_F(KeyLoaderTest, QueueingOrResolvingWhileAnotherThreadsResolveIsSuspendedStops) {
    static std::promise<void> suspended;
    static std::promise<void> resume;
    // A promise can be set only once, so each run starts with new ones.
    suspended = {};
    resume = {};
    BIG_gst_Links.pfnv_CheckTimeSlice = [](const char *, uint32_t) {
        suspended.set_value();
        resume.get_future().wait();
    };
    LOA_gb_SpeedMode = true;
    std::thread loader([] {
        uint8_t *object;
        LOA_AddPendingRef(1, &object, Load, 0);
        LOA_Resolve();
    });
    suspended.get_future().wait();
    uint8_t *object;
    // EXPECT and not ASSERT: an early return would destroy a thread that is not joined, which ends
    // the program.
    EXPECT_THROW(LOA_AddPendingRef(2, &object, Load, 0), Fatal);
    EXPECT_THROW(LOA_Resolve(), Fatal);
    resume.set_value();
    loader.join();
    // The hook has to go before the resolve below, where a second suspended.set_value() would
    // throw.
    BIG_gst_Links.pfnv_CheckTimeSlice = nullptr;
    EXPECT_EQ(g_loads, 1) << "the suspended resolve ends normally";
    LOA_AddPendingRef(2, &object, Load, 0);
    LOA_Resolve();
    EXPECT_EQ(g_loads, 2);
}

TEST_F(KeyLoaderTest, HandlesCountAndResolve) {
    LOA_tdst_Handle *byKey = Handle_AcquireByKey(4);
    EXPECT_EQ(Handle_AcquireByKey(4), byKey);
    EXPECT_EQ(byKey->ul_RefCount, 2u);
    void *object = &g_objects[0];
    // Asking for the object does not load the file, so the answer is null until a resolve has
    // recorded one; object starts non-null to show the write.
    Handle_GetObject(byKey, &object);
    EXPECT_EQ(object, nullptr);
    uint8_t *loaded;
    LOA_AddPendingRef(4, &loaded, Load, 0);
    LOA_Resolve();
    Handle_GetObject(byKey, &object);
    EXPECT_EQ(object, loaded) << "a resolve finds the file loaded";
    Handle_ForgetObject(loaded);
    Handle_GetObject(byKey, &object);
    EXPECT_EQ(object, nullptr);
    Handle_Release(byKey);
    Handle_Release(byKey);
    EXPECT_EQ(Handle_GetKey(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(Handle_CountInUse(), 0);

    std::vector<LOA_tdst_Handle *> handles;
    // These keys are not in the archive: a handle can be had without its file. With 128 entries
    // the highest index is 127.
    for (int i = 0; i < LOA_C_MaxHandles; ++i) handles.push_back(Handle_AcquireByKey(0x1000 + i));
    EXPECT_EQ(Handle_HighestIndex(), LOA_C_MaxHandles - 1);
    EXPECT_EQ(Handle_AcquireByKey(0x9999), nullptr) << "the 129th distinct handle";
    Handle_Release(handles.back());
    handles.pop_back();
    EXPECT_EQ(Handle_HighestIndex(), LOA_C_MaxHandles - 2) << "releasing the highest lowers it";
    // Entry 5 lies below the highest one in use, so freeing it leaves a gap and the highest index
    // stays at 126.
    Handle_Release(handles[5]);
    EXPECT_EQ(Handle_HighestIndex(), LOA_C_MaxHandles - 2);
    EXPECT_EQ(Handle_AcquireByKey(0x8888), handles[5]) << "the free entry is reused";
    EXPECT_EQ(Handle_GetKey(handles[5]), 0x8888u);
    // Entry 5 was taken again for 0x8888, so each handle in the vector is due one release, and
    // with all of them gone the highest index is -1.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) Handle_Release(*it);
    EXPECT_EQ(Handle_CountInUse(), 0);
    EXPECT_EQ(Handle_HighestIndex(), -1);
}

} // namespace
