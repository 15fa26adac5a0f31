#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/ACTkit.h"
#include "engine/animation/ACTload.h"
#include "engine/events/EVEstruct.h"
#include "engine/DynamicLoading/cLoader.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/engine/allocator_counts.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/action_writer.h"
#include "tools/datakit/track_writer.h"

namespace {

using datakit::ActionFile;
using datakit::ActionItemFile;
using datakit::ByteOrder;

using Files = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;

constexpr uint32_t kKit = 0x100, kKitB = 0x101;
constexpr uint32_t kWalk = 0x200, kEmpty = 0x201, kJump = 0x202;
constexpr uint32_t kListA = 0x300, kListB = 0x301;

std::vector<uint8_t> OneTrackList(uint16_t duration, ByteOrder order = ByteOrder::Little) {
    datakit::TrackList list;
    datakit::TrackRecord track;
    track.flags = 0x8000 | 0x0001;
    track.events = {{duration, 0, {}}};
    list.tracks = {track};
    return datakit::WriteTrackList(list, order);
}

// Two items: the first on lists A (channel 0) and B (channel 3) with three
// transitions, the second on list A alone, repeat count 0, loop back to item 0.
ActionFile Walk() {
    ActionFile walk;
    walk.loopItem = 0;
    ActionItemFile first;
    first.lists = {kListA, 0, 0xFFFFFFFF, kListB, 0, 0, 0, 0};
    first.frequency = 30.0f;
    first.repeat = 2;
    first.reserved = 0x11;
    first.mode = 0x53;
    first.itemFlags = 0x81;
    first.itemWord = 0xBEEF;
    first.transitions = {{65534, 0, 0, 0x05}, {1, 4, 0x11, 0x03}, {7, 9, 0x40, 0x80}}; // written ascending
    ActionItemFile second;
    second.lists[0] = kListA;
    second.repeat = 0;
    walk.items = {first, second};
    return walk;
}

class ActionKitTest : public bigtest::KeyLoaderArchiveTest {
protected:
    // Opens the files as an archive, or as one stream group in the order given.
    void OpenFiles(const Files &files, ByteOrder order, bool compact) {
        if (compact) {
            OpenStream(files, order);
            return;
        }
        datakit::ArchiveWriter writer(order);
        for (const auto &[key, data] : files) writer.AddFile(key, data);
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        Open(writer);
    }
    ACT_tdst_ActionKit *Load(uint32_t key) {
        ACT_tdst_ActionKit *kit = nullptr;
        LOA_AddPendingRef(key, &kit, ACT_LoadActionKit, LOA_C_Required);
        LOA_Resolve();
        return kit;
    }
    // What the world loader does for each object holding the kit.
    static void Hold(ACT_tdst_ActionKit *kit) {
        ++kit->uw_NbUsers;
        for (uint16_t i = 0; i < kit->uw_NbActions; ++i) ACT_RetainAction(kit->dpst_Actions[i]);
    }
    void Close() {
        LOA_ResetStream();
        LOA_gb_SpeedMode = false;
        BIG_gb_SwapBytes = false;
        BIG_Close();
    }
};

// The kit's 24 bytes hold three slots in the normal layout; read as a stream
// they are six (the unused words become empty slots).
TEST_F(ActionKitTest, kitsAndActionsLoadAsWrittenInBothOrdersAndLayouts) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
        for (bool compact : {false, true}) {
            SCOPED_TRACE(testing::Message() << "big " << (order == ByteOrder::Big) << " compact " << compact);
            Files files = {{kKit, datakit::WriteActionKit({kWalk, 0xFFFFFFFF, kEmpty}, order)},
                           {kWalk, datakit::WriteAction(Walk(), order, compact)},
                           {kEmpty, {}},
                           {kListA, OneTrackList(12, order)},
                           {kListB, OneTrackList(24, order)}};
            OpenFiles(files, order, compact);
            ACT_tdst_ActionKit *kit = Load(kKit);
            ASSERT_NE(kit, nullptr);
            EXPECT_EQ(kit->uw_NbUsers, 0);
            EXPECT_EQ(kit->dpst_SavedInit, nullptr);
            std::vector<bool> filled = compact ? std::vector<bool>{1, 0, 0, 0, 1, 0} : std::vector<bool>{1, 0, 1};
            ASSERT_EQ(kit->uw_NbActions, filled.size());
            for (size_t i = 0; i < filled.size(); ++i) EXPECT_EQ(kit->dpst_Actions[i] != nullptr, filled[i]) << i;

            ACT_tdst_Action *walk = kit->dpst_Actions[0];
            ASSERT_EQ(walk->uc_NbItems, 2);
            EXPECT_EQ(walk->uc_LoopItem, 0);
            EXPECT_EQ(walk->uw_NbUsers, 0);
            const ACT_tdst_ActionItem &first = walk->dst_Items[0];
            ASSERT_NE(first.apst_Lists[0], nullptr);
            ASSERT_NE(first.apst_Lists[3], nullptr);
            EXPECT_EQ(first.apst_Lists[0]->pst_AllTracks[0].pst_AllEvents[0].uw_Duration, 12);
            EXPECT_EQ(first.apst_Lists[3]->pst_AllTracks[0].pst_AllEvents[0].uw_Duration, 24);
            for (int c : {1, 2, 4, 5, 6, 7}) EXPECT_EQ(first.apst_Lists[c], nullptr) << c;
            EXPECT_EQ(first.f_Frequency, 30.0f);
            EXPECT_EQ(first.pst_Shape, nullptr);
            EXPECT_EQ(first.uc_Repeat, 2);
            EXPECT_EQ(first.uc_Reserved, 0x11);
            EXPECT_EQ(first.uc_Mode, 0x53);
            EXPECT_EQ(first.uc_ItemFlags, 0x81);
            EXPECT_EQ(first.uw_ItemWord, 0xBEEF);
            ASSERT_NE(first.pst_Transitions, nullptr);
            EXPECT_EQ(first.pst_Transitions->i_Count, 3);
            const ACT_tdst_ActionItem &second = walk->dst_Items[1];
            EXPECT_EQ(second.apst_Lists[0], first.apst_Lists[0]); // one list, loaded once
            EXPECT_EQ(second.uc_Repeat, 1);                       // a stored 0 plays once
            EXPECT_EQ(second.pst_Transitions, nullptr);
            EXPECT_EQ(second.f_Frequency, 60.0f);

            ACT_tdst_Transition *t = ACT_TransitionLookup(kit, 0, 0, 7);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->uw_Action, 9);
            EXPECT_EQ(t->uc_Flags, 0x40);
            EXPECT_EQ(t->uc_Blend, 0x80);
            ASSERT_NE(ACT_TransitionLookup(kit, 0, 0, ACT_C_BlendInKey), nullptr);
            EXPECT_EQ(ACT_TransitionLookup(kit, 0, 0, ACT_C_BlendInKey)->uc_Blend, 0x05);

            ACT_tdst_Action *empty = kit->dpst_Actions[compact ? 4 : 2];
            EXPECT_EQ(empty->uc_NbItems, 0);
            EXPECT_EQ(empty->uc_LoopItem, 0);
            Hold(kit);
            ACT_FreeActionKit(&kit, 0);
            EXPECT_EQ(kit, nullptr);
            Close();
        }
}

TEST_F(ActionKitTest, emptyFilesGiveEmptyRecordsAndBadFilesAreRefused) {
    ACT_tdst_ActionKit *kit = ACT_ReadActionKit(nullptr, 0);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->uw_NbActions, 0);
    EXPECT_EQ(kit->uw_NbUsers, 0);
    EXPECT_EQ(kit->dpst_SavedInit, nullptr);
    ACT_FreeActionKit(&kit, 0);
    ACT_tdst_Action *action = ACT_ReadAction(nullptr, 0);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->uc_NbItems, 0);
    EXPECT_EQ(action->uc_LoopItem, 0);
    EXPECT_EQ(action->uw_NbUsers, 0);
    ACT_FreeAction(&action, 0);
    EXPECT_EQ(action, nullptr);

    // Bytes after the last whole entry name no slot; more slots than action
    // numbers reach are refused.
    const uint8_t partial[9] = {0, 0, 0, 0, 5, 6, 7, 8, 9};
    kit = ACT_ReadActionKit(partial, sizeof partial);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->uw_NbActions, 1);
    EXPECT_EQ(kit->dpst_Actions[0], nullptr);
    ACT_FreeActionKit(&kit, 0);
    std::vector<uint8_t> huge(8 * 0x10000);
    EXPECT_EQ(ACT_ReadActionKit(huge.data(), uint32_t(huge.size())), nullptr);

    std::vector<uint8_t> good = datakit::WriteAction(Walk());
    // The transition block starts after the head and two 52-byte items; the
    // writer puts its keys in ascending order.
    const size_t block = 4 + 2 * 52;
    for (auto [at, key] : {std::pair<size_t, uint32_t>{16, 1}, {24, 7}, {32, 65534}}) {
        uint32_t word;
        std::memcpy(&word, &good[block + at], 4);
        EXPECT_EQ(word, key) << at;
    }
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"item count beyond the file", {200, 0, 0, 0, 1, 2, 3}});
    cases.push_back({"cut inside an item", std::vector<uint8_t>(good.begin(), good.begin() + 60)});
    std::vector<uint8_t> bigCount = good;
    bigCount[block + 4] = 0xFF;
    bigCount[block + 7] = 0x7F;
    cases.push_back({"transition count beyond the file", bigCount});
    cases.push_back({"cut inside the transition records", std::vector<uint8_t>(good.begin(), good.end() - 2)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AllocatorCounts before = DefaultAllocatorCounts();
        EXPECT_EQ(ACT_ReadAction(c.bytes.data(), uint32_t(c.bytes.size())), nullptr);
        EXPECT_EQ(DefaultAllocatorCounts(), before);
    }
}

// Keys written out of order still find their records.
TEST_F(ActionKitTest, transitionLookUpMissesGiveNull) {
    ActionFile file = Walk();
    file.items[0].transitions = {{9, 1, 0, 0}, {2, 2, 0, 0}, {5, 3, 0, 0}};
    file.items[0].keepKeyOrder = true;
    for (auto &item : file.items) item.lists = {0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> bytes = datakit::WriteAction(file);
    ACT_tdst_ActionKit *kit = ACT_ReadActionKit(nullptr, 0);
    kit->uw_NbActions = 2; // slot 1 stays empty
    kit->dpst_Actions[0] = ACT_ReadAction(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(kit->dpst_Actions[0], nullptr);
    struct Case {
        uint16_t action;
        int item;
        uint32_t key;
        int found; // the action of the record, or -1 for null
    } cases[] = {{0, 0, 2, 2},      {0, 0, 5, 3},  {0, 0, 9, 1},  {0, 0, 3, -1}, {0, 0, 10, -1},
                 {0xFFFF, 0, 2, -1}, {1, 0, 2, -1}, {2, 0, 2, -1}, {0, 1, 2, -1}, {0, 2, 2, -1},
                 {0, -1, 2, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.item << " " << c.key);
        ACT_tdst_Transition *t = ACT_TransitionLookup(kit, c.action, c.item, c.key);
        if (c.found < 0) {
            EXPECT_EQ(t, nullptr);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->uw_Action, c.found);
        }
    }
    ACT_FreeActionKit(&kit, 0);
}

std::vector<std::pair<std::string, uint32_t>> g_yields;

// On the loader thread a release offers the loader a yield point between steps.
TEST_F(ActionKitTest, releasesWithTheCheckpointFlagOfferTheLoaderItsYieldPoints) {
    ActionFile file;
    file.items.resize(1);
    file.items[0].transitions = {{2, 2, 0, 0}};
    std::vector<uint8_t> bytes = datakit::WriteAction(file);
    ACT_tdst_ActionKit *kit = ACT_ReadActionKit(nullptr, 0);
    kit->uw_NbActions = 2; // slot 1 stays empty
    kit->dpst_Actions[0] = ACT_ReadAction(bytes.data(), uint32_t(bytes.size()));
    Hold(kit);
    cLoader loader(nullptr);
    g_pLoader = &loader;
    BIG_gst_Links.pfnv_CheckTimeSlice = [](const char *label, uint32_t step) { g_yields.emplace_back(label, step); };
    ACT_FreeActionKit(&kit, 1);
    BIG_gst_Links.pfnv_CheckTimeSlice = nullptr;
    g_pLoader = nullptr;
    using Yield = std::pair<std::string, uint32_t>;
    EXPECT_EQ(g_yields, (std::vector<Yield>{{"ACT_FreeAction", 0},
                                            {"ACT_FreeAction", 1},
                                            {"ACT_FreeAction", 2},
                                            {"ACT_FreeAction", 3},
                                            {"ACT_FreeActionKit", 0},
                                            {"ACT_FreeActionKit", 1}}));
    EXPECT_EQ(kit, nullptr);
}

// Kit A holds walk and an empty action, kit B jump and walk.
Files TwoKits() {
    ActionFile jump;
    jump.items.resize(1);
    jump.items[0].lists[0] = kListB;
    return {{kKit, datakit::WriteActionKit({kWalk, kEmpty})},
            {kKitB, datakit::WriteActionKit({kJump, kWalk, 0})},
            {kWalk, datakit::WriteAction(Walk())},
            {kEmpty, {}},
            {kJump, datakit::WriteAction(jump)},
            {kListA, OneTrackList(12)},
            {kListB, OneTrackList(24)}};
}

struct Counts {
    std::vector<ACT_tdst_Action *> slots;
    std::vector<uint16_t> actionUses;
    std::vector<int32_t> listUses;
    bool operator==(const Counts &) const = default;
};

Counts Snapshot(const ACT_tdst_ActionKit *kit, const std::vector<ACT_tdst_Action *> &actions,
                const std::vector<EVE_tdst_ListTracks *> &lists) {
    Counts counts;
    counts.slots.assign(kit->dpst_Actions, kit->dpst_Actions + kit->uw_NbActions);
    for (ACT_tdst_Action *a : actions) counts.actionUses.push_back(a->uw_NbUsers);
    for (EVE_tdst_ListTracks *l : lists) counts.listUses.push_back(l->l_NbUsers);
    return counts;
}

// Every list, action and kit of the two kits goes back as the last holder
// lets go.
TEST_F(ActionKitTest, borrowingRestoresEveryUseAndTheLastReleaseFreesEverything) {
    OpenFiles(TwoKits(), ByteOrder::Little, false);
    AllocatorCounts start{};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round) start = DefaultAllocatorCounts();
        ACT_tdst_ActionKit *a = Load(kKit);
        ACT_tdst_ActionKit *b = Load(kKitB);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ACT_tdst_Action *walk = a->dpst_Actions[0], *empty = a->dpst_Actions[1], *jumpAction = b->dpst_Actions[0];
        ASSERT_EQ(b->dpst_Actions[1], walk);
        EVE_tdst_ListTracks *listA = walk->dst_Items[0].apst_Lists[0], *listB = walk->dst_Items[0].apst_Lists[3];
        std::vector<ACT_tdst_Action *> actions = {walk, empty, jumpAction};
        std::vector<EVE_tdst_ListTracks *> lists = {listA, listB};
        ACT_tdst_ActionKit *holders[] = {a, a, b}; // two objects hold kit A
        for (ACT_tdst_ActionKit *kit : holders) Hold(kit);
        EXPECT_EQ(walk->uw_NbUsers, 3);
        EXPECT_EQ(listA->l_NbUsers, 6); // two items of walk
        EXPECT_EQ(listB->l_NbUsers, 4); // walk's first item and jump

        // Restoring a kit that never borrowed changes nothing.
        Counts held = Snapshot(a, actions, lists);
        ACT_ActionRestoreInit(a, 0);
        EXPECT_EQ(Snapshot(a, actions, lists), held);

        ACT_KitShareRange(a, b, 0, 5, 0);
        EXPECT_EQ(a->dpst_Actions[0], jumpAction);
        EXPECT_EQ(a->dpst_Actions[1], walk);
        EXPECT_NE(a->dpst_SavedInit, nullptr);
        EXPECT_EQ(empty->uw_NbUsers, 2); // released from its slot, kept by the saved array
        EXPECT_EQ(jumpAction->uw_NbUsers, 2);
        ACT_KitShareRange(a, b, 0, 5, 0); // a second borrow keeps the first saving
        ACT_ActionRestoreInit(a, 0);
        EXPECT_EQ(a->dpst_SavedInit, nullptr);
        EXPECT_EQ(Snapshot(a, actions, lists), held);

        // The first holder of A lets go (borrowing first: the release restores);
        // the second frees A; B frees what is left.
        ACT_KitShareRange(a, b, 0, 0, 0);
        ACT_tdst_ActionKit *slot = a;
        ACT_FreeActionKit(&slot, 0);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(LOA_FindAddress(LOA_FindKeyOfAddress(a)), a);
        EXPECT_EQ(a->uw_NbUsers, 1);
        EXPECT_EQ(a->dpst_Actions[0], walk);
        EXPECT_EQ(walk->uw_NbUsers, 2);
        EXPECT_EQ(empty->uw_NbUsers, 1);
        slot = a;
        ACT_FreeActionKit(&slot, 0);
        EXPECT_EQ(LOA_FindKeyOfAddress(a), 0xFFFFFFFFu);
        EXPECT_EQ(LOA_FindKeyOfAddress(empty), 0xFFFFFFFFu);
        EXPECT_EQ(walk->uw_NbUsers, 1);
        EXPECT_EQ(listA->l_NbUsers, 2);
        slot = b;
        ACT_FreeActionKit(&slot, 0);
        for (void *gone : {static_cast<void *>(b), static_cast<void *>(walk), static_cast<void *>(jumpAction),
                           static_cast<void *>(listA), static_cast<void *>(listB)})
            EXPECT_EQ(LOA_FindKeyOfAddress(gone), 0xFFFFFFFFu);
        // The key loader's tables and the read buffer keep the room the first round gave them.
        if (round) {
            EXPECT_EQ(DefaultAllocatorCounts(), start);
        }
    }
    Close();
}

// Kit A (walk, whose two items share list A, and an empty action) is released
// without ever being held, alone and beside kit B (jump and walk) that an
// object holds: it frees what only it had, each list once, and takes none of
// B's counts.
TEST_F(ActionKitTest, releasingAKitNoOneHeldFreesWhatOnlyItHadOnce) {
    OpenFiles(TwoKits(), ByteOrder::Little, false);
    AllocatorCounts start{};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round) start = DefaultAllocatorCounts();
        ACT_tdst_ActionKit *a = Load(kKit);
        ASSERT_NE(a, nullptr);
        if (round == 2) {
            // Alone: everything goes.
            ACT_FreeActionKit(&a, 0);
            EXPECT_EQ(DefaultAllocatorCounts(), start);
            continue;
        }
        ACT_tdst_ActionKit *b = Load(kKitB);
        ASSERT_NE(b, nullptr);
        Hold(b);
        ACT_tdst_Action *walk = b->dpst_Actions[1];
        ASSERT_EQ(a->dpst_Actions[0], walk);
        EVE_tdst_ListTracks *listA = walk->dst_Items[0].apst_Lists[0];
        ACT_tdst_Action *empty = a->dpst_Actions[1];
        ACT_FreeActionKit(&a, 0);
        EXPECT_EQ(LOA_FindKeyOfAddress(empty), 0xFFFFFFFFu) << "only kit A had it";
        EXPECT_EQ(walk->uw_NbUsers, 1);
        EXPECT_EQ(listA->l_NbUsers, 2) << "walk's two items, counted by kit B";
        ACT_FreeActionKit(&b, 0);
        if (round) {
            EXPECT_EQ(DefaultAllocatorCounts(), start);
        }
    }
    Close();
}

} // namespace
