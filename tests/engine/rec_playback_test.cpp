// The time recorder's playback: backward steps, the end on a slot boundary,
// the game time set back, the tracks cut and recording going on; copies made
// during the rewound time disappear.
#include "tests/engine/rec_fixture.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using rec_test::g_frame;
using rec_test::g_now;
using rec_test::Case;
using rec_test::RecorderWorld;

// The known path: x grows 2 units a second of game time, y follows a slow wave.
MATH_tdst_Vector PathAt(uint64_t micros) {
    // The product is taken in float, which holds whole microseconds exactly up to 2^24, about 16.7
    // s. The clock of these cases starts at 1 s and stays well below that.
    const float t = float(micros) * 1e-6f;
    return {2.0f * t, std::sin(t), 0.0f};
}

// Records seconds of the path, keeping the game times at which slots closed.
std::set<int64_t> RecordPath(RecorderWorld &w, OBJ_tdst_GameObject *o, float seconds) {
    // The clock moves first, then the object, then the recorder steps, so a key holds the position
    // that belongs to its own time. The fixture's Frame cannot be used because it leaves no room
    // to move the object in between.
    std::set<int64_t> boundaries;
    const uint64_t end = g_now + uint64_t(seconds * 1e6f);
    while (g_now < end) {
        g_now += uint64_t(g_frame);
        o->pst_Matrices->T = PathAt(g_now);
        const int32_t index = w.recorder.i_RingIndex;
        w.recorder.RecordStep();
        // A changed ring index means that a slot has just closed, and the slot start is then the
        // boundary between the old slot and the new one. Comparing for inequality also holds when
        // the ring wraps.
        if (w.recorder.i_RingIndex != index) boundaries.insert(w.recorder.ll_SlotStart);
    }
    return boundaries;
}

// Plays back until the clock is seconds behind where it started, then asks
// for the end and steps until the playback has ended. Gives the frames played.
int Rewind(RecorderWorld &w, float seconds) {
    // The distance is measured from the game time at the start to the slot start, which runs
    // backwards as the clock of the playback. The limit of 2000 frames keeps a playback that does
    // not end from hanging the test.
    const int64_t from = int64_t(g_now);
    int frames = 0;
    while (w.recorder.IsPlayingBack() && frames < 2000) {
        // The request does not stop the playback at once. The steps go on to the start of the
        // current slot, so the time rewound is usually more than was asked for.
        if (from - w.recorder.ll_SlotStart >= int64_t(seconds * 1e6f)) w.recorder.RequestPlaybackEnd();
        w.recorder.PlaybackStep();
        ++frames;
    }
    return frames;
}

// Each case is a lambda without captures, which is what lets it convert to the plain function
// pointer in the table.
const Case kPlayback[] = {
    {"a path recorded for 3 s and rewound 1.5 s: the object sits where it was then",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0x0300);
         w.recorder.AddObject(o);
         w.recorder.StartRecording();
         const std::set<int64_t> boundaries = RecordPath(w, o, 3.0f);
         const uint16_t keys = w.Count(o, REC_C_Track_Position);
         // Three seconds take 181 frames, since 180 of them reach only 2,999,880 µs. The first
         // frame closes the slot forced by the registration and adds nothing to the budget.
         EXPECT_EQ(w.recorder.ll_Budget, 180 * 16666) << "every frame but the first";
         w.recorder.StartPlayback();
         ASSERT_TRUE(w.recorder.IsPlayingBack());
         const int64_t start = int64_t(g_now);
         Rewind(w, 1.5f);
         EXPECT_TRUE(w.recorder.IsRecording()) << "recording goes on";
         EXPECT_EQ(int64_t(g_now), w.recorder.ll_SlotStart) << "the game time is the playback clock";
         // Slots are kept in whole ticks: the boundaries played back drift by under a tick a slot.
         const auto near = boundaries.lower_bound(int64_t(g_now) - 5000);
         ASSERT_NE(near, boundaries.end());
         EXPECT_LT(std::abs(*near - int64_t(g_now)), 5000) << "the playback ends on a slot boundary";
         EXPECT_GE(start - int64_t(g_now), 1500000);
         // The upper bound leaves room for finishing a slot: about 516 ms for a full one and 17 ms
         // for a step.
         EXPECT_LT(start - int64_t(g_now), 1500000 + 600000);
         const MATH_tdst_Vector then = PathAt(g_now);
         // At 2 units a second, 0.03 is 15 ms of the path, less than one frame.
         EXPECT_NEAR(o->pst_Matrices->T.x, then.x, 0.03f);
         EXPECT_NEAR(o->pst_Matrices->T.y, then.y, 0.03f);
         const uint16_t cut = w.Count(o, REC_C_Track_Position);
         EXPECT_LT(cut, keys) << "the history after the point reached is dropped";
         EXPECT_NEAR(w.KeyX(o, cut - 1u), o->pst_Matrices->T.x, 0.2f) << "the track ends at the reached key";
         // Recording is not started again here, so the growing track shows that it resumed by
         // itself.
         RecordPath(w, o, 0.5f);
         EXPECT_GT(w.Count(o, REC_C_Track_Position), cut);
         EXPECT_NEAR(w.KeyX(o, w.Count(o, REC_C_Track_Position) - 1u), PathAt(g_now).x, 1e-4f);
     }},
    {"steps: 16,666 µs at speed 1.0 is -17,000, at 0.5 -8,000",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0x0100);
         w.recorder.AddObject(o);
         const struct {
             float speed;
             // The scaled frame time is rounded to whole milliseconds: 16.666 gives 17, 8.333
             // gives 8 and 33.332 gives 33.
             int64_t step;
         } speeds[] = {{1.0f, -17000}, {0.5f, -8000}, {2.0f, -33000}};
         for (const auto &s : speeds) {
             // The state is set by hand, with enough slot time and budget left that neither
             // shortens the step under test.
             w.recorder.i_State = REC_C_PlayingBack;
             w.recorder.ll_SlotTimeLeft = 400000;
             w.recorder.ll_Budget = 5000000;
             w.recorder.f_PlaybackSpeed = s.speed;
             const int64_t clock = w.recorder.ll_SlotStart;
             w.recorder.PlaybackStep();
             EXPECT_EQ(w.recorder.ll_PlaybackStep, s.step) << s.speed;
             EXPECT_EQ(w.recorder.ll_SlotStart, clock + s.step);
             EXPECT_EQ(w.recorder.ll_Budget, 5000000 + s.step) << "the budget shrinks by the step";
         }
         w.recorder.i_State = REC_C_Idle;
     }},
    {"an end request ends on the slot boundary with a shortened step",
     [](RecorderWorld &w) {
         OBJ_tdst_GameObject *o = w.Make(0x0100);
         w.recorder.AddObject(o);
         w.recorder.StartRecording();
         RecordPath(w, o, 1.2f);
         w.recorder.StartPlayback();
         const int64_t left = w.recorder.ll_SlotTimeLeft, clock = w.recorder.ll_SlotStart;
         w.recorder.RequestPlaybackEnd();
         int frames = 0;
         while (w.recorder.IsPlayingBack() && frames++ < 100) w.recorder.PlaybackStep();
         EXPECT_EQ(w.recorder.ll_SlotStart, clock - left) << "exactly the slot's start";
         // This is the division rounded up. With 300,000 µs left, 17 full steps cover 289,000 and
         // an 18th covers the last 11,000.
         EXPECT_EQ(frames, int((left + 16999) / 17000));
     }},
    {"a budget of 9,000,000 with r = 300 starts at 8,500,005",
     [](RecorderWorld &w) {
         w.recorder.AddObject(w.Make(0x0100));
         w.recorder.ll_Budget = 9000000;
         w.recorder.pl_Ring[w.recorder.i_RingIndex] = 300;
         w.recorder.StartPlayback();
         EXPECT_EQ(w.recorder.i_State, REC_C_PlayingBack);
         EXPECT_EQ(w.recorder.ll_Budget, 8500005);
         // The ring holds ticks of 1000 µs, so 300 becomes 300,000. The slot is set to 0 once its
         // time has been taken over.
         EXPECT_EQ(w.recorder.ll_SlotTimeLeft, 300000);
         EXPECT_EQ(w.recorder.pl_Ring[w.recorder.i_RingIndex], 0);
     }},
    {"no playback without entries, history or budget",
     [](RecorderWorld &w) {
         // One condition is missing at a time: first the entries, then the history in the current
         // ring slot, then the budget.
         w.recorder.ll_Budget = 1000000;
         w.recorder.StartPlayback();
         EXPECT_EQ(w.recorder.i_State, REC_C_Idle) << "no entries";
         w.recorder.AddObject(w.Make(0x0100));
         w.recorder.pl_Ring[w.recorder.i_RingIndex] = -1;
         w.recorder.StartPlayback();
         EXPECT_EQ(w.recorder.i_State, REC_C_Idle) << "no history";
         w.recorder.pl_Ring[w.recorder.i_RingIndex] = 100;
         w.recorder.ll_Budget = 0;
         w.recorder.StartPlayback();
         EXPECT_EQ(w.recorder.i_State, REC_C_Idle) << "no budget";
         w.recorder.i_State = REC_C_Recording;
         w.recorder.RequestPlaybackEnd();
         EXPECT_EQ(w.recorder.i_State, REC_C_Recording) << "an end request outside a playback";
     }},
    {"a copy made 1 s ago disappears once passed, level objects never",
     [](RecorderWorld &w) {
         // The two objects differ in the generated flag, which marks the one that may vanish when
         // its creation is undone.
         OBJ_tdst_GameObject *level = w.Make(0x0100), *copy = w.Make(0x0100, OBJ_C_IdentityFlag_Generated);
         w.recorder.AddObject(level);
         w.recorder.StartRecording();
         RecordPath(w, level, 2.0f);
         w.recorder.AddObject(copy);
         RecordPath(w, level, 1.0f);
         w.recorder.StartPlayback();
         // Even after running on to a slot boundary this rewinds about 0.73 s at most, still short
         // of the second since the copy was added. The next rewind goes back past it.
         Rewind(w, 0.2f);
         EXPECT_NE(w.recorder.FindEntry(copy), nullptr) << "not yet passed its creation";
         w.recorder.StartPlayback();
         Rewind(w, 1.0f);
         EXPECT_EQ(w.recorder.FindEntry(copy), nullptr);
         // The recorder has removed the object itself, so the fixture must drop its pointer or it
         // would remove it a second time.
         w.Forget(copy);
         EXPECT_NE(w.recorder.FindEntry(level), nullptr);
         EXPECT_EQ(w.recorder.ul_NbEntries, 1u);
     }},
};

TEST(RecorderPlayback, acceptanceTable) { rec_test::RunCases(kPlayback); }

} // namespace
