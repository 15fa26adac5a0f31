/*
 * Follows a track list from its file image to running tracks: reading, linking, key decoding,
 * sharing, copying and run control. The datakit writer makes the image, EVE_ReadListTracks parses
 * it, and EVE_LinkListTracks then turns references between tracks into pointers, so linking comes
 * after reading. A list is freed when its user count l_NbUsers falls to zero on release; a list
 * just read has none, so the tests set the count by hand. The last fixture skips the file and
 * builds its list directly to test times, positions and run flags. Several tests compare allocator
 * counts before and after to catch leaks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/events/EVEdata.h"
#include "engine/events/EVEkeycodec.h"
#include "engine/events/EVEload.h"
#include "engine/events/EVErun.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/engine/allocator_counts.h"
#include "tools/datakit/track_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::FloatFields;
using datakit::KeyFields;
using datakit::TrackEvent;
using datakit::TrackField;
using datakit::TrackList;
using datakit::TrackRecord;

// Opens the loader before each test and closes it afterwards. The swap flag is a global, so it is
// also cleared here in case a test left it set.
class TrackFileTest : public ::testing::Test {
protected:
    void SetUp() override { LOA_Init(); }
    void TearDown() override {
        BIG_gb_SwapBytes = false;
        LOA_Close();
    }
    // Writes the list in the given byte order and parses it back. The reader learns the order from
    // the global BIG_gb_SwapBytes, which is set only around the read. Returns null when the reader
    // refuses the file; otherwise the caller has to release the list.
    EVE_tdst_ListTracks *Read(const TrackList &list, ByteOrder order = ByteOrder::Little) {
        bytes = datakit::WriteTrackList(list, order);
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        EVE_tdst_ListTracks *read = EVE_ReadListTracks(bytes.data(), uint32_t(bytes.size()));
        BIG_gb_SwapBytes = false;
        return read;
    }
    // The file image of the latest Read; the next Read replaces it.
    std::vector<uint8_t> bytes;
};

// A vector key of one point in the record form: size 16, flags 1.
std::vector<TrackField> PointKey(float x, float y, float z) { return KeyFields(16, 1, FloatFields({x, y, z})); }

// Steps over the 4-byte record head, a 16-bit size and 16-bit key flags. Use it only when ul_Data
// points at a record: a packed key or a reference not yet linked is no pointer.
const float *KeyPayload(const EVE_tdst_Event &event) {
    return reinterpret_cast<const float *>(reinterpret_cast<const uint8_t *>(event.ul_Data) + 4);
}

// Two tracks, four-byte event flags: a track driven by the owner (script call,
// a key shared from track 1) and a track of four point keys with no object key.
TrackList TwoTrackList() {
    TrackList list;
    list.format = 0x8003;
    list.flags = 0x8003; // 0x0002 and 0x8000 are cleared when read
    TrackRecord driven;
    driven.flags = 0x0003 | 0x0100; // auto-start, loops; format bit 0x0100 is reserved
    // A 4-byte word and two nodes of 8 bytes each. The shared key in event 2 adds nothing, as its
    // data lies in track 1.
    driven.keySize = 4 + 2 * 8;
    driven.objectKey = 0;
    driven.events.push_back({10, 0x0002, {}}); // empty; 0x0002 cleared
    driven.events.push_back({20, 0x0041, datakit::NodeFields({{7, 3, 0, 5}, {0, 0, 0, 31}})});
    // The low half of the word is the track index and the high half the event index.
    driven.events.push_back({30, 0x00A0, {{4, 0x00030001}}}); // track 1, event 3
    TrackRecord keys;
    keys.flags = 0x8000 | 0x0004;
    keys.keySize = 4 * 16;
    // Only the low 16 bits survive the read, giving 0x2345.
    keys.extraValue = 0x00012345;
    for (int i = 0; i < 4; ++i) keys.events.push_back({uint16_t(5 + i), 0x0080, PointKey(float(i), 1, 2)});
    list.tracks = {driven, keys};
    return list;
}

TEST_F(TrackFileTest, writerListsReadBackFieldForFieldInBothByteOrders) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big" : "little");
        EVE_tdst_ListTracks *list = Read(TwoTrackList(), order);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->uw_NumTracks, 2);
        EXPECT_EQ(list->uw_Flags, 0x0001);
        EXPECT_EQ(list->l_NbUsers, 0);
        const EVE_tdst_Track &driven = list->pst_AllTracks[0];
        // The reader drops the format bit 0x0100 and adds NeedsLink, since event 2 still holds an
        // index pair; track 1, which has no shared key, does not get the bit.
        EXPECT_EQ(driven.uw_Flags, 0x0003 | EVE_C_TrackFlag_NeedsLink);
        EXPECT_EQ(driven.pst_GO, nullptr);
        ASSERT_EQ(driven.uw_NumEvents, 3);
        EXPECT_EQ(driven.pst_AllEvents[0].uw_Duration, 10);
        EXPECT_EQ(driven.pst_AllEvents[0].uw_Flags, 0);
        EXPECT_EQ(driven.pst_AllEvents[0].ul_Data, 0u);
        const auto *call = reinterpret_cast<const uint8_t *>(driven.pst_AllEvents[1].ul_Data);
        ASSERT_NE(call, nullptr);
        uint32_t size;
        std::memcpy(&size, call, 4);
        // The size word counts itself as well as the two nodes.
        EXPECT_EQ(size, 4u + 16u);
        // The nodes follow the size word, so the first fills bytes 4 to 11 and the second bytes 12
        // to 19; 11 and 19 are their last bytes.
        EXPECT_EQ(call[4], 7); // first node's value
        EXPECT_EQ(call[8], 3); // its parameter
        EXPECT_EQ(call[11], 5);
        EXPECT_EQ(call[19], 31);
        EXPECT_EQ(driven.pst_AllEvents[2].ul_Data, 0x00030001u); // not linked yet
        const EVE_tdst_Track &keys = list->pst_AllTracks[1];
        EXPECT_EQ(keys.uw_Flags, 0x0004);
        EXPECT_EQ(keys.uw_ExtraValue, 0x2345);
        EXPECT_EQ(keys.uw_Gizmo, 0xFFFF);
        ASSERT_EQ(keys.uw_NumEvents, 4);
        for (int i = 0; i < 4; ++i) {
            const EVE_tdst_Event &event = keys.pst_AllEvents[i];
            EXPECT_EQ(event.uw_Duration, 5 + i);
            auto *record = reinterpret_cast<const EVE_tdst_KeyRecord *>(event.ul_Data);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->uw_Size, 16);
            EXPECT_EQ(record->uw_KeyFlags, 1);
            EXPECT_EQ(KeyPayload(event)[0], float(i));
            EXPECT_EQ(KeyPayload(event)[2], 2.0f);
        }

        EVE_LinkListTracks(list);
        // Linking replaces the index pair with the address of track 1's own record, so the two
        // events share one key and only track 1's buffer holds it.
        EXPECT_EQ(driven.pst_AllEvents[2].ul_Data, keys.pst_AllEvents[3].ul_Data);
        EXPECT_TRUE(list->uw_Flags & EVE_C_ListFlag_Linked);
        // ul_Data is now a pointer, and reading it as an index pair a second time would ruin it,
        // so a repeated link has to leave the list as it is.
        EVE_LinkListTracks(list);
        EXPECT_EQ(driven.pst_AllEvents[2].ul_Data, keys.pst_AllEvents[3].ul_Data);
        // The list has no user yet; with a count of 1 the release is the last one and frees it.
        list->l_NbUsers = 1;
        EVE_ListTracks_Release(list);
    }
}

// Each case sets other format bits in the track flags, which change how durations, event flags and
// keys are stored. Whatever the stored form, the events in memory have to come out with full
// durations and flags.
TEST_F(TrackFileTest, formatBitsShapeTheEventsBlock) {
    struct Case {
        const char *name;
        uint16_t trackFlags;
        std::vector<TrackEvent> events;
        std::vector<uint16_t> flags;     // expected event flags
        std::vector<uint16_t> durations; // expected durations
    };
    std::vector<float> p0{1, 2, 3}, p1{4, 5, 6}, p2{7, 8, 9};
    std::vector<Case> cases = {
        {"one-byte durations", 0x8000 | 0x0200, {{200, 0, {}}, {17, 0x0001, {}}}, {0, 0x0001}, {200, 17}},
        {"shared event flags", 0x8000 | 0x0800, {{1, 0x0005, {}}, {2, 0, {}}, {3, 0, {}}}, {5, 1, 1}, {1, 2, 3}},
        {"packed keys sharing the first key's flags",
         0xB000 | 0x0002,
         {{4, 0x0080, KeyFields(16, 1, FloatFields(p0))},
          {5, 0x0080, FloatFields(p1)},
          {6, 0x0080, FloatFields(p2)}},
         {0x0080, 0x0080, 0x0080},
         {4, 5, 6}},
        {"packed keys, no extra value or object key",
         0xA000 | 0x0002,
         {{4, 0x0080, KeyFields(16, 1, FloatFields(p0))},
          {5, 0x0080, KeyFields(0, 1, FloatFields(p1), true)},
          {6, 0x0080, KeyFields(0, 1, FloatFields(p2), true)}},
         {0x0080, 0x0080, 0x0080},
         {4, 5, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TrackList list;
        TrackRecord track;
        track.flags = c.trackFlags;
        track.events = c.events;
        track.extraValue = 0xDEAD; // written only when the track has no format bits
        list.tracks = {track};
        EVE_tdst_ListTracks *read = Read(list);
        ASSERT_NE(read, nullptr);
        const EVE_tdst_Track &t = read->pst_AllTracks[0];
        ASSERT_EQ(t.uw_NumEvents, c.events.size());
        EXPECT_EQ(t.uw_ExtraValue, 0);
        for (size_t i = 0; i < c.flags.size(); ++i) {
            // With shared event flags the first event's word serves the later ones without its bit
            // 0x0004: 0x0005 stays on event 0 and becomes 0x0001 on events 1 and 2, although their
            // own records say 0.
            EXPECT_EQ(t.pst_AllEvents[i].uw_Flags, c.flags[i]) << i;
            EXPECT_EQ(t.pst_AllEvents[i].uw_Duration, c.durations[i]) << i;
        }
        // Both packed cases have this bit and the other two do not. A packed key keeps only its
        // payload in the buffer, and its size and flags are worked out from ul_Data, which must
        // not be used as a record pointer.
        if (c.trackFlags & 0x2000) {
            EXPECT_LE(t.pc_KeyBuffer + 3 * 12, reinterpret_cast<const uint8_t *>(t.pst_AllEvents)); // room of count x 12
            const std::vector<float> *points[] = {&p0, &p1, &p2};
            for (int i = 0; i < 3; ++i) {
                uintptr_t data = t.pst_AllEvents[i].ul_Data;
                ASSERT_TRUE(EVE_IsPackedKey(data));
                // The size still counts the 4-byte head that is not stored: 4 + 12 = 16.
                EXPECT_EQ(EVE_PackedKeySize(data), 16);
                EXPECT_EQ(EVE_PackedKeyFlags(data), 1);
                // Payloads lie 12 bytes apart in event order, so event 2 starts at byte 24.
                EXPECT_EQ(std::memcmp(t.pc_KeyBuffer + 12 * i, points[i]->data(), 12), 0);
            }
        }
        read->l_NbUsers = 1;
        EVE_ListTracks_Release(read);
    }
}

// Compressed keys are expanded while the list is read, so after loading each quaternion is a
// record of four 16-bit values and the translation is a plain float point.
TEST_F(TrackFileTest, compressedKeysDecodeToTheWritersInput) {
    // A quaternion in three values, a delta from it, and compressed translations.
    float q[4] = {0.0f, 0.0f, 0.6f, -0.8f};
    int16_t three[3];
    // Only x, y and z are stored, and w is rebuilt as a positive root. A quaternion with negative
    // w is therefore negated first, which is the same rotation: z = 0.6 is stored as -0.6, and w
    // returns as sqrt(1 - 0.36) = 0.8.
    EVE_QuatTo3(q, three);
    // Rounding adds 0.5 and then cuts toward zero, for negative values too: -19660.2 + 0.5 =
    // -19659.7 gives -19659.
    EXPECT_EQ(three[2], int16_t(std::trunc(-0.6f * 32767.0f + 0.5f)));
    float back[4];
    EVE_QuatFrom3(three, back);
    EXPECT_NEAR(back[3], 0.8f, 1e-4f);
    EXPECT_NEAR(back[2], -0.6f, 1e-4f);

    TrackList list;
    TrackRecord track;
    track.flags = 0x8000 | 0x0001;
    // Counts the decoded records, not the bytes in the file: three quaternions of 4 + 4 x 2 = 12
    // bytes and one point of 16. The first key, for example, takes only 4 + 3 x 2 = 10 bytes in
    // the file.
    track.keySize = 3 * 12 + 16;
    track.events.push_back({6, 0x0080, KeyFields(12, 0x0090, {{2, uint16_t(three[0])}, {2, uint16_t(three[1])}, {2, uint16_t(three[2])}})});
    // A delta from the key before it, with the 16-bit part first: -300 goes to z, then the bytes 5
    // and -7 go to x and y.
    track.events.push_back({6, 0x0080, KeyFields(12, 0x0410, {{2, uint16_t(int16_t(-300))}, {1, uint8_t(int8_t(5))}, {1, uint8_t(int8_t(-7))}})});
    track.events.push_back({6, 0x0080, KeyFields(12, 0x0010, FloatFields({0, 0.6f, 0, 0.8f}))});
    // The values count 1/1024 units. The 16-bit one belongs to y here, so -2048 gives -2.0, and
    // the two bytes are x and z.
    track.events.push_back({6, 0x0080, KeyFields(16, 0x4001, {{2, uint16_t(int16_t(-2048))}, {1, uint8_t(int8_t(100))}, {1, uint8_t(int8_t(-3))}})});
    list.tracks = {track};
    EVE_tdst_ListTracks *read = Read(list);
    ASSERT_NE(read, nullptr);
    const EVE_tdst_Event *events = read->pst_AllTracks[0].pst_AllEvents;
    // Reads decoded quaternion key i. The three stored forms must all end as the same kind of
    // record, with bits 0x1010 set and bit 0x0004 clear.
    auto quat16 = [&](int i, float out[4]) {
        auto *record = reinterpret_cast<const EVE_tdst_KeyRecord *>(events[i].ul_Data);
        EXPECT_EQ(record->uw_Size, 12);
        EXPECT_EQ(record->uw_KeyFlags & 0x1014, 0x1010);
        int16_t v[4];
        std::memcpy(v, reinterpret_cast<const uint8_t *>(record) + 4, 8);
        EVE_QuatFrom16(v, out);
    };
    float k0[4], k1[4], k2[4];
    quat16(0, k0);
    // Compared with the rebuilt quaternion and not with q, whose signs are the opposite.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(k0[i], back[i], 1e-4f) << i;
    quat16(1, k1);
    // Deltas are added to the stored integers before w is rebuilt, so the expected value is made
    // in the same order.
    int16_t expect[3] = {int16_t(three[0] + 5), int16_t(three[1] - 7), int16_t(three[2] - 300)};
    float delta[4];
    EVE_QuatFrom3(expect, delta);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(k1[i], delta[i], 1e-4f) << i;
    quat16(2, k2);
    EXPECT_NEAR(k2[1], 0.6f, 1e-4f);
    EXPECT_NEAR(k2[3], 0.8f, 1e-4f);
    auto *translation = reinterpret_cast<const EVE_tdst_KeyRecord *>(events[3].ul_Data);
    EXPECT_EQ(translation->uw_Size, 16);
    EXPECT_EQ(translation->uw_KeyFlags, 1);
    const float *v = KeyPayload(events[3]);
    EXPECT_FLOAT_EQ(v[0], 100 / 1024.0f);
    EXPECT_FLOAT_EQ(v[1], -2.0f);
    EXPECT_FLOAT_EQ(v[2], -3 / 1024.0f);
    read->l_NbUsers = 1;
    EVE_ListTracks_Release(read);
}

// Damages a list that otherwise reads well, one thing at a time, and expects null with nothing
// left allocated. A reader that trusted any of these sizes or counts would run past the file or
// the key buffer.
TEST_F(TrackFileTest, filesThatDoNotFitAreRefusedAndFreed) {
    struct Case {
        const char *name;
        std::function<void(TrackList &)> damage;
        long keep; // bytes kept: 0 all, below 0 that many cut from the end
        int patchAt = -1; // a 16-bit word written over the file there
        uint16_t patch = 0;
    };
    // Track 1 needs 4 x 16 = 64 bytes of key data, so 40 is too small, and track 0's node list
    // needs 4 + 2 x 8 = 20, so 12 is too small. The 16-bit word at byte 2 of the file is the track
    // count.
    std::vector<Case> cases = {
        {"head cut short", [](TrackList &) {}, 3},
        {"file cut inside a key", [](TrackList &) {}, -3},
        {"track count beyond the file", [](TrackList &) {}, 0, 2, 0x7FFF},
        {"event count beyond the file", [](TrackList &l) { l.tracks[1].eventCountWord = 0xFFFF; }, 0},
        {"key data size too small", [](TrackList &l) { l.tracks[1].keySize = 40; }, 0},
        {"key data size no file fills", [](TrackList &l) { l.tracks[1].keySize = 0x7FFFFFFF; }, 0},
        {"key larger than its record",
         [](TrackList &l) { l.tracks[1].events[0].data = KeyFields(8, 3, FloatFields({1, 2, 3, 4, 5, 6, 7, 8, 9})); }, 0},
        {"node list beyond the key data", [](TrackList &l) { l.tracks[0].keySize = 12; }, 0},
        {"node count beyond the file",
         [](TrackList &l) { l.tracks[0].events[1].data = {{4, 0x10000000}}; }, 0},
        {"time curve longer than the file",
         [](TrackList &l) {
             auto fields = FloatFields({1, 2, 3});
             fields.push_back({4, 0x40000000});
             l.tracks[1].events[3].data = KeyFields(40, 0x0009, fields);
         },
         0},
    };
    // Taken before the first read, so equal counts at the end show that each refused file gave
    // back whatever had been allocated for it.
    AllocatorCounts before = DefaultAllocatorCounts();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TrackList list = TwoTrackList();
        c.damage(list);
        std::vector<uint8_t> file = datakit::WriteTrackList(list);
        if (c.patchAt >= 0) std::memcpy(file.data() + c.patchAt, &c.patch, 2);
        // The cut comes after the patch, so a patched offset only has to lie within the full file.
        if (c.keep) file.resize(c.keep > 0 ? size_t(c.keep) : file.size() - size_t(-c.keep));
        EXPECT_EQ(EVE_ReadListTracks(file.data(), uint32_t(file.size())), nullptr);
    }
    EXPECT_EQ(EVE_ReadListTracks(nullptr, 0), nullptr);
    EXPECT_EQ(DefaultAllocatorCounts(), before);
}

// Five appends go into a ring of three. Appends 3 and 4 overwrite 0 and 1, so the oldest event
// left is 2, in slot 2, and the ring starts there.
TEST(TrackData, ringTrackKeepsTheNewestEventsInOrder) {
    AllocatorCounts before = DefaultAllocatorCounts();
    EVE_tdst_Data *data = EVE_CreateRingData(1, 3, 1, 5);
    EVE_tdst_Track *track = &data->pst_ListTracks->pst_AllTracks[0];
    EVE_tdst_TrackRun *run = &data->pst_Runs[0];
    EXPECT_EQ(track->uw_Flags, EVE_C_TrackFlag_Ring);
    EXPECT_EQ(data->pst_Runs[1].uw_RingSize, 5);
    for (uint16_t i = 0; i < 5; ++i) {
        EVE_tdst_Event *slot = EVE_AppendEvent(track, run, track->uw_NumEvents);
        slot->uw_Flags = i; // marks the append
    }
    EXPECT_EQ(track->uw_NumEvents, 3);
    EXPECT_EQ(run->uw_RingStart, 2);
    // EVE_GetEvent counts from the oldest event, not from slot 0, so indices 0, 1 and 2 give the
    // marks 2, 3 and 4.
    for (uint16_t i = 0; i < 3; ++i) EXPECT_EQ(EVE_GetEvent(track, run, i)->uw_Flags, i + 2);
    EVE_FreeRingData(data);
    EXPECT_EQ(DefaultAllocatorCounts(), before);
}

// Adds nothing but a suite name; the loader set-up and Read come from the base.
class TrackOwnerTest : public TrackFileTest {};

TEST_F(TrackOwnerTest, ownersShareAListAndTheLastReleaseFreesIt) {
    AllocatorCounts before = DefaultAllocatorCounts();
    EVE_tdst_ListTracks *list = Read(TwoTrackList());
    ASSERT_NE(list, nullptr);
    EVE_tdst_Data *a = EVE_CreateRingData(0, 0, 0, 0);
    EVE_FreeRingData(a);
    EVE_tdst_Data first{}, second{};
    EVE_SetDataList(&first, list);
    EVE_SetDataList(&second, list);
    // Two owners now point at the list, and the count has to match the number of releases below.
    // Binding also gave each owner its own two runs.
    list->l_NbUsers = 2;
    EXPECT_EQ(first.uw_NumRuns, 2);
    EVE_ListTracks_Release(list);
    EXPECT_EQ(list->l_NbUsers, 1);
    EXPECT_EQ(list->pst_AllTracks[1].uw_NumEvents, 4); // still readable
    EVE_ListTracks_Release(list);
    // The two owners are locals, so only their run arrays are freed here. Those belong to each
    // owner and do not go with the list.
    Mem_Free(first.pst_Runs);
    Mem_Free(second.pst_Runs);
    EXPECT_EQ(DefaultAllocatorCounts(), before);
}

TEST_F(TrackOwnerTest, aDuplicateOwnsItsOwnCopy) {
    AllocatorCounts before = DefaultAllocatorCounts();
    EVE_tdst_ListTracks *list = Read(TwoTrackList());
    ASSERT_NE(list, nullptr);
    EVE_LinkListTracks(list);
    // A count above 1 shows that the copy starts with a single user instead of taking over its
    // source's count.
    list->l_NbUsers = 5;
    auto *data = static_cast<EVE_tdst_Data *>(Mem_AllocZeroed(sizeof(EVE_tdst_Data)));
    EVE_SetDataList(data, list);
    data->pst_Runs[1].uw_CurrentEvent = 2;
    EVE_tdst_Data *copy = EVE_DuplicateData(data);
    EVE_tdst_ListTracks *to = copy->pst_ListTracks;
    ASSERT_NE(to, list);
    EXPECT_EQ(to->l_NbUsers, 1);
    EXPECT_EQ(copy->pst_Runs[1].uw_CurrentEvent, 2);
    const EVE_tdst_Track &keys = to->pst_AllTracks[1];
    for (int i = 0; i < 4; ++i) {
        const auto *record = reinterpret_cast<const uint8_t *>(keys.pst_AllEvents[i].ul_Data);
        // Each key pointer has to be moved into the copy's own buffer, which lies in front of its
        // events; a pointer left as it was would lead into the source list.
        EXPECT_GE(record, keys.pc_KeyBuffer);
        EXPECT_LT(record, reinterpret_cast<const uint8_t *>(keys.pst_AllEvents));
        EXPECT_EQ(KeyPayload(keys.pst_AllEvents[i])[0], float(i));
    }
    // The shared key follows into the copy's track 1, the node list into its own track.
    EXPECT_EQ(to->pst_AllTracks[0].pst_AllEvents[2].ul_Data, keys.pst_AllEvents[3].ul_Data);
    const auto *call = reinterpret_cast<const uint8_t *>(to->pst_AllTracks[0].pst_AllEvents[1].ul_Data);
    EXPECT_EQ(call, to->pst_AllTracks[0].pc_KeyBuffer);
    // With the count back at 1, freeing the data is the last release and takes the source list
    // with it.
    list->l_NbUsers = 1;
    EVE_FreeData(data); // frees the source list
    // Read after the source is gone, so the node list has to be the copy's own.
    EXPECT_EQ(call[19], 31);
    EVE_FreeData(copy);
    EXPECT_EQ(DefaultAllocatorCounts(), before);
}

// Run control over a list of two tracks: durations 30, 60, 90 and 40000 x 2.
class TrackRunTest : public ::testing::Test {
protected:
    // Track 0 lasts 0.5, 1 and 1.5 s and is the only one that starts by itself. Track 1 is long
    // enough for its sum of 80000 to overflow 16 bits.
    void SetUp() override {
        list = EVE_NewList(2);
        short_ = Events(&list->pst_AllTracks[0], {30, 60, 90});
        list->pst_AllTracks[0].uw_Flags = EVE_C_TrackFlag_AutoStart;
        Events(&list->pst_AllTracks[1], {40000, 40000});
        data = EVE_CreateObjectData(nullptr);
        EVE_ListTracks_Release(data->pst_ListTracks);
        EVE_SetDataList(data, list);
    }
    void TearDown() override { EVE_FreeData(data); }
    // Gives a track zeroed events with only their durations set, so none has flags or data. They
    // come from the engine's allocator because the list frees them.
    static EVE_tdst_Event *Events(EVE_tdst_Track *track, std::vector<uint16_t> durations) {
        track->uw_NumEvents = uint16_t(durations.size());
        track->pst_AllEvents = static_cast<EVE_tdst_Event *>(Mem_AllocZeroed(uint32_t(durations.size() * sizeof(EVE_tdst_Event))));
        for (size_t i = 0; i < durations.size(); ++i) track->pst_AllEvents[i].uw_Duration = durations[i];
        return track->pst_AllEvents;
    }
    EVE_tdst_ListTracks *list;
    EVE_tdst_Event *short_;
    EVE_tdst_Data *data;
};

TEST_F(TrackRunTest, timesDurationsAndPositions) {
    EXPECT_EQ(EVE_GetTrackDuration(data, 0), 180);
    // The sum is kept in 16 bits and wraps: 80000 - 65536 = 14464.
    EXPECT_EQ(EVE_GetTrackDuration(data, 1), uint16_t(80000 % 65536));
    // A track index beyond the list gives 0.
    EXPECT_EQ(EVE_GetTrackDuration(data, 2), 0);

    data->pst_Runs[0].uw_CurrentEvent = 2;
    data->pst_Runs[0].f_Time = 0.1f;
    float elapsed = -1, total = -1;
    EVE_GetTrackTimes(data, 0, &elapsed, &total);
    // Events 0 and 1 add 0.5 + 1.0 s to the 0.1 s spent in event 2; the total is 180 / 60.
    EXPECT_NEAR(elapsed, 1.6f, 1e-5f);
    EXPECT_NEAR(total, 3.0f, 1e-5f);
    // Without data both outputs are still written, as 0, so the caller never reads stale values.
    EVE_GetTrackTimes(nullptr, 0, &elapsed, &total);
    EXPECT_EQ(elapsed, 0.0f);
    EXPECT_EQ(total, 0.0f);

    EVE_SetTracksTime(data, 1.25f); // inside event 1 of track 0, event 0 of track 1
    EXPECT_EQ(data->pst_Runs[0].uw_CurrentEvent, 1);
    // 1.25 s less the 0.5 s of event 0.
    EXPECT_NEAR(data->pst_Runs[0].f_Time, 0.75f, 1e-5f);
    EXPECT_EQ(data->pst_Runs[1].uw_CurrentEvent, 0);
    EXPECT_NEAR(data->pst_Runs[1].f_Time, 1.25f, 1e-5f);
    EVE_SetTracksTime(data, 10.0f); // past track 0's end
    // Past the end a run is left on its last event at time 0 with the fired bit set, not at that
    // event's end.
    EXPECT_EQ(data->pst_Runs[0].uw_CurrentEvent, 2);
    EXPECT_EQ(data->pst_Runs[0].f_Time, 0.0f);
    EXPECT_TRUE(data->pst_Runs[0].uw_Flags & EVE_C_RunFlag_Fired);

    // In contrast to a time past the end, this puts the run at the full length of its last event.
    EVE_SetTracksToEnd(data);
    EXPECT_EQ(data->pst_Runs[1].uw_CurrentEvent, 1);
    EXPECT_NEAR(data->pst_Runs[1].f_Time, 40000 / 60.0f, 1e-2f);
}

TEST_F(TrackRunTest, startingStoppingPausingAndResetting) {
    // A reset sets the running bit only for tracks with the auto-start flag, so track 1 stays
    // stopped.
    EVE_ResetTracksRun(data);
    EXPECT_EQ(data->pst_Runs[0].uw_Flags, EVE_C_RunFlag_Running);
    EXPECT_EQ(data->pst_Runs[1].uw_Flags, 0);

    EVE_tdst_TrackRun *run = &data->pst_Runs[0];
    run->uw_CurrentEvent = 2;
    run->f_Time = 0.5f;
    run->uw_Flags |= EVE_C_RunFlag_Fired;
    EVE_tdst_TrackRun kept = *run;
    EVE_SetTrackRunning(run, true); // already running: unchanged
    // The whole run is compared, because starting a track that already runs must not rewind it or
    // clear its fired bit.
    EXPECT_EQ(std::memcmp(run, &kept, sizeof kept), 0);
    // Stopping clears the running bit alone; position and fired bit stay until the next start.
    EVE_SetTrackRunning(run, false);
    EXPECT_EQ(run->uw_Flags, EVE_C_RunFlag_Fired);
    EXPECT_EQ(run->uw_CurrentEvent, 2);
    EVE_SetTrackRunning(run, true); // restarts
    EXPECT_EQ(run->uw_Flags, EVE_C_RunFlag_Running);
    EXPECT_EQ(run->uw_CurrentEvent, 0);
    EXPECT_EQ(run->f_Time, 0.0f);

    EVE_SetTracksPaused(data, true);
    EXPECT_TRUE(data->pst_Runs[1].uw_Flags & EVE_C_RunFlag_Paused);
    EVE_SetTracksPaused(data, false);
    EXPECT_FALSE(data->pst_Runs[1].uw_Flags & EVE_C_RunFlag_Paused);
    EVE_SetTracksRunning(data, true);
    EXPECT_TRUE(data->pst_Runs[1].uw_Flags & EVE_C_RunFlag_Running);
    data->pst_Runs[1].uw_CurrentEvent = 1;
    // Track 1 has no auto-start flag, so its reset also stops it.
    EVE_ResetTrackRun(data, 1);
    EXPECT_EQ(data->pst_Runs[1].uw_Flags, 0);
    EXPECT_EQ(data->pst_Runs[1].uw_CurrentEvent, 0);
    // Null data and an index past the two tracks are accepted and do nothing.
    EVE_ResetTrackRun(nullptr, 0);
    EVE_ResetTrackRun(data, 7);
}

} // namespace
