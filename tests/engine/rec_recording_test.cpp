// The time recorder while it records: entries made from the recording flags,
// the slot ring and budget, frequent, forced and hierarchy keys, pause and
// resume, the rings and the history reset.
#include "tests/engine/rec_fixture.h"

#include "engine/OBJects/OBJidentity.h"
#include "tests/engine/allocator_counts.h"

namespace {

using rec_test::g_frame;
using rec_test::g_now;
using rec_test::Case;
using rec_test::RecorderWorld;

// The flags whose tracks get rings of 151 events; those in 0xF000 get rings of 27.
constexpr uint16_t kLongTracks = 0x0400 | 0x0080 | 0x0002 | 0x0001 | 0x0100 | 0x0200 | 0x0040;

// Adding an object can end in three ways: no entry at all, an entry that merely marks the object
// as excluded and has no track data, or an entry with one run for each track. The object's own
// flags are checked too, because registration may rewrite them, as when 0x0900 becomes 0x0100.
TEST(RecorderEntries, recordingFlagsMakeTracksInTableOrderWithTheirRings) {
    const struct {
        const char *name;
        uint16_t flags;
        int32_t entryFlags; // 0: no entry
        std::vector<uint16_t> rings;
        uint16_t flagsAfter;
    } cases[] = {
        {"0x0800 alone: excluded, no tracks", 0x0800, REC_C_Excluded, {}, 0x0800},
        {"0x0800 with a recorded bit is cleared", 0x0900, REC_C_Track_Position, {151}, 0x0100},
        {"first group: rings of 151", kLongTracks,
         REC_C_Track_Action | REC_C_Track_Blend | REC_C_Track_Partial | REC_C_Track_Hierarchy | REC_C_Track_Position |
             REC_C_Track_Rotation | REC_C_Track_Mdf29,
         {151, 151, 151, 151, 151, 151, 151}, kLongTracks},
        {"second group: rings of 27", 0xF000,
         REC_C_Track_Script | REC_C_Track_Dynamics | REC_C_Track_Hierarchy2 | REC_C_Track_OwnTracks,
         {27, 27, 27, 27}, 0xF000},
        {"both groups, long rings first", 0x2100, REC_C_Track_Position | REC_C_Track_Dynamics, {151, 27}, 0x2100},
        {"0x0020 without a modifier of type 20 or 31: nothing to record", 0x0020, 0, {}, 0x0020},
        {"0x0004, 0x0008 and 0x0010 are not recording flags", 0x001C, 0, {}, 0x001C},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps the entries of one from showing up in the next.
        RecorderWorld w;
        OBJ_tdst_GameObject *o = w.Make(c.flags);
        w.recorder.AddObject(o);
        CTimeRecorderEntry *entry = w.recorder.FindEntry(o);
        EXPECT_EQ(o->pst_Extended->uw_Flags, c.flagsAfter);
        if (!c.entryFlags) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->l_Flags, c.entryFlags);
        if (c.rings.empty()) {
            EXPECT_EQ(entry->pst_Data, nullptr);
            continue;
        }
        // The number of runs is asserted before the loop, which would otherwise read past the runs
        // when there are too few.
        ASSERT_EQ(entry->pst_Data->uw_NumRuns, c.rings.size());
        for (size_t t = 0; t < c.rings.size(); ++t) EXPECT_EQ(entry->pst_Data->pst_Runs[t].uw_RingSize, c.rings[t]);
    }
}

// Every case starts with the clock at 1,000,000 µs and a frame time of 16,666 µs, because the
// world's constructor sets both. A case may therefore change the frame time without putting it
// back.
const Case kRecording[] = {
    {"a budget of 8,990,000 grows by a 16,666 frame to 9,000,000 and no further",
     [](RecorderWorld &w) {
         w.recorder.AddObject(w.Make(0x0100));
         w.recorder.StartRecording();
         // This frame closes the slot forced by the registration and does not grow the budget, so
         // it has to pass before growth can be measured.
         w.Frame();
         w.recorder.ll_Budget = 8990000;
         w.Frame();
         // The plain sum would be 9,006,666; the cap cuts it to 9,000,000.
         EXPECT_EQ(w.recorder.ll_Budget, 9000000);
         w.Frame();
         EXPECT_EQ(w.recorder.ll_Budget, 9000000);
     }},
    {"a forced slot closes after 1 ms, and a budget of 0 does not grow that step",
     [](RecorderWorld &w) {
         w.recorder.AddObject(w.Make(0x0100));
         w.recorder.StartRecording();
         w.Frame();
         w.Frame();
         w.recorder.ll_Budget = 0;
         const int32_t index = w.recorder.i_RingIndex;
         // Consuming from an empty budget forces the current slot to close at the next step,
         // without waiting for the usual 500 ms.
         w.recorder.ConsumeBudget(1);
         // With the slot start moved to the present, the slot is exactly as long as the next
         // frame, 1000 µs or one tick.
         w.recorder.ll_SlotStart = int64_t(g_now);
         g_frame = 1000;
         w.Frame();
         EXPECT_EQ(w.recorder.pl_Ring[index], 1) << "the slot lasted one tick";
         EXPECT_EQ(w.recorder.i_RingIndex, (index + 1) % REC_C_RingSlots);
         EXPECT_EQ(w.recorder.ll_Budget, 0);
         w.Frame();
         EXPECT_EQ(w.recorder.ll_Budget, 1000) << "the next step grows it again";
     }},
    {"a slot closes once 500 ms have passed",
     [](RecorderWorld &w) {
         w.recorder.AddObject(w.Make(0x0100));
         w.recorder.StartRecording();
         w.Frame(); // the slot the registration forced
         const int32_t index = w.recorder.i_RingIndex;
         for (int i = 0; i < 30; ++i) w.Frame();
         EXPECT_EQ(w.recorder.i_RingIndex, index) << "30 frames are 499.98 ms";
         w.Frame();
         EXPECT_EQ(w.recorder.i_RingIndex, index + 1);
         // The 31 frames last 516,646 µs. The ring keeps whole milliseconds, so the last 646 µs
         // are dropped.
         EXPECT_EQ(w.recorder.pl_Ring[index], 516);
     }},
    {"a forced key appends two events to position and rotation",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0x0300);
         w.recorder.AddObject(o);
         w.recorder.StartRecording();
         // Stopping right after a regular key means that the next frame has none due, so the
         // events counted below can come only from the mark.
         w.FrameUntilKey(o);
         const uint16_t position = w.Count(o, REC_C_Track_Position), rotation = w.Count(o, REC_C_Track_Rotation);
         w.Frame();
         ASSERT_EQ(w.Count(o, REC_C_Track_Position), position) << "no key due";
         o->pst_Matrices->T = {5, 0, 0};
         w.recorder.MarkObject(o);
         w.Frame();
         // The first new event repeats the old position and the second holds the new one. With a
         // duration of 0 on the repeat, the change from 0 to 5 takes no time in the track, and
         // playback does not glide across the jump.
         EXPECT_EQ(w.Count(o, REC_C_Track_Position), position + 2);
         EXPECT_EQ(w.Count(o, REC_C_Track_Rotation), rotation + 2);
         EVE_tdst_TrackRun *run;
         EVE_tdst_Track *track = w.Track(o, REC_C_Track_Position, &run);
         EXPECT_EQ(EVE_GetEvent(track, run, position)->uw_Duration, 0) << "the copy lasts nothing";
         EXPECT_EQ(w.KeyX(o, position), w.KeyX(o, position - 1));
         EXPECT_EQ(w.KeyX(o, position + 1), 5.0f);
     }},
    {"a father change records hierarchy, position and rotation in one frame",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0x0301), *father = w.Make(0);
         w.recorder.AddObject(o);
         w.recorder.StartRecording();
         w.FrameUntilKey(o);
         w.FrameUntilKey(o);
         const uint16_t h = w.Count(o, REC_C_Track_Hierarchy), p = w.Count(o, REC_C_Track_Position),
                        r = w.Count(o, REC_C_Track_Rotation);
         // The object was made without a hierarchy record, so the flag has to be set before the
         // father can be stored in it.
         OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, ~0u);
         o->pst_Base->pst_Hierarchy->pst_Father = father;
         w.Frame();
         EXPECT_EQ(w.Count(o, REC_C_Track_Hierarchy), h + 1);
         // A new father changes what the position and rotation are relative to, so both get a key
         // in the same frame although none was due. It is one event each, not the pair that a
         // forced key makes.
         EXPECT_EQ(w.Count(o, REC_C_Track_Position), p + 1);
         EXPECT_EQ(w.Count(o, REC_C_Track_Rotation), r + 1);
         w.Frame();
         EXPECT_EQ(w.Count(o, REC_C_Track_Hierarchy), h + 1) << "the same father records nothing";
     }},
    {"Resume after 2 s moves the slot start and three stamps, not the partial-player stamp",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0x0403);
         w.recorder.AddObject(o);
         w.recorder.StartRecording();
         w.Frame();
         // This must be a copy and not a pointer, since Resume changes the entry in place and
         // there would be nothing to compare with.
         CTimeRecorderEntry before = *w.recorder.FindEntry(o);
         const int64_t slot = w.recorder.ll_SlotStart;
         w.recorder.Pause();
         EXPECT_TRUE(w.recorder.IsPaused());
         // The clock runs on without a recording step, as it does during a pause. Moving the
         // stamps by the same 2,000,000 µs keeps the paused time out of the slot and out of the
         // keys.
         g_now += 2000000;
         w.recorder.Resume();
         const CTimeRecorderEntry *after = w.recorder.FindEntry(o);
         EXPECT_TRUE(w.recorder.IsRecording());
         EXPECT_EQ(w.recorder.ll_SlotStart, slot + 2000000);
         EXPECT_EQ(after->ll_KeyStamp, before.ll_KeyStamp + 2000000);
         EXPECT_EQ(after->ll_ActionStamp, before.ll_ActionStamp + 2000000);
         EXPECT_EQ(after->ll_HierarchyStamp, before.ll_HierarchyStamp + 2000000);
         EXPECT_EQ(after->ll_PartialStamp, before.ll_PartialStamp);
     }},
    {"a ring of 151 keeps the newest events",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0x0100);
         w.recorder.AddObject(o);
         w.recorder.StartRecording();
         // Frames of 100 ms are long enough for each one to record a key, so key i holds x = i.
         g_frame = 100000;
         for (int i = 0; i < 200; ++i) {
             o->pst_Matrices->T = {float(i), 0, 0};
             w.Frame();
         }
         EVE_tdst_TrackRun *run;
         w.Track(o, REC_C_Track_Position, &run);
         EXPECT_EQ(w.Count(o, REC_C_Track_Position), 151);
         // Of 200 events the first 49 are overwritten, since 200 - 151 = 49. The oldest one left
         // is therefore at 49, and logical event 0 is read from there.
         EXPECT_EQ(run->uw_RingStart, 49);
         EXPECT_EQ(w.KeyX(o, 0), 49.0f);
         EXPECT_EQ(w.KeyX(o, 150), 199.0f);
     }},
    {"adding an object twice changes nothing",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0x0401);
         w.recorder.AddObject(o);
         CTimeRecorderEntry *entry = w.recorder.FindEntry(o);
         // The action track is compared as well, because a repeated registration could otherwise
         // leave a second starting key behind.
         const uint16_t actions = w.Count(o, REC_C_Track_Action);
         w.recorder.AddObject(o);
         EXPECT_EQ(w.recorder.ul_NbEntries, 1u);
         EXPECT_EQ(w.recorder.FindEntry(o), entry);
         EXPECT_EQ(w.Count(o, REC_C_Track_Action), actions);
     }},
    {"ClearHistory empties every ring slot and every track",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0x0101);
         w.recorder.AddObject(o);
         w.recorder.StartRecording();
         for (int i = 0; i < 40; ++i) w.Frame();
         // Forty frames reach only the first few slots, so the whole ring is filled by hand to
         // prove that the clearing covers it.
         std::fill(w.recorder.pl_Ring, w.recorder.pl_Ring + REC_C_RingSlots, 500);
         w.recorder.ClearHistory();
         for (int i = 0; i < REC_C_RingSlots; ++i) EXPECT_EQ(w.recorder.pl_Ring[i], 0) << "slot " << i;
         EXPECT_EQ(w.recorder.ll_Budget, 0);
         EXPECT_EQ(w.Count(o, REC_C_Track_Position), 0);
         // An unchanged father records nothing, so an empty track would stay without one. Clearing
         // therefore writes the current father again.
         EXPECT_EQ(w.Count(o, REC_C_Track_Hierarchy), 1) << "a fresh hierarchy key";
     }},
    {"recording allocates nothing",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0xFFE3);
         // The object needs dynamics for its track to receive keys; the last check makes sure that
         // it did.
         OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Dyna, ~0u);
         w.recorder.AddObject(o);
         w.recorder.StartRecording();
         // The counts are taken after registration and start, which may allocate. From here on the
         // steps must work within the memory they already have, forced keys included.
         const AllocatorCounts start = DefaultAllocatorCounts();
         for (int i = 0; i < 400; ++i) {
             o->pst_Matrices->T.x += 0.1f;
             if (i % 50 == 0) w.recorder.MarkObject(o);
             w.Frame();
         }
         EXPECT_EQ(DefaultAllocatorCounts(), start);
         EXPECT_GT(w.Count(o, REC_C_Track_Dynamics), 10);
     }},
    {"states: pause and resume need entries, stop closes the keys",
     [](RecorderWorld &w) {
         w.recorder.StartRecording();
         EXPECT_EQ(w.recorder.i_State, REC_C_Idle) << "no entries";
         OBJ_tdst_GameObject *o = w.Make(0x0100);
         w.recorder.AddObject(o);
         w.recorder.StartRecording();
         EXPECT_TRUE(w.recorder.IsRecording());
         w.Frame();
         const uint16_t keys = w.Count(o, REC_C_Track_Position);
         // Stopping adds one more key at the present time, so the track runs up to the stop and
         // not just to the last regular key.
         w.recorder.Stop();
         EXPECT_EQ(w.recorder.i_State, REC_C_Idle);
         EXPECT_EQ(w.recorder.ll_StopTime, int64_t(g_now));
         EXPECT_EQ(w.Count(o, REC_C_Track_Position), keys + 1) << "the last position closes the track";
         // With the only object removed there is nothing left to record, and a pause must leave
         // the recorder idle.
         w.recorder.RemoveObject(o);
         w.recorder.Pause();
         EXPECT_EQ(w.recorder.i_State, REC_C_Idle);
     }},
};

TEST(RecorderRecording, acceptanceTable) { rec_test::RunCases(kRecording); }

} // namespace
