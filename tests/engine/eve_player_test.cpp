/*
 * Drives the track player on hand-made event lists, with no file loading involved. The fixture
 * builds a list, binds it to object data that holds one run per track, and points the global play
 * state at both. Each player test places a run at a chosen event and time, steps it alone, in list
 * mode or through the whole list, and reads back the run's event, time and flags. Durations count
 * sixtieths of a second, so 6 is 0.1 s. The play state and step are globals, which is why the
 * fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/memory/allocator.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEplayer.h"

namespace {

// The flag word holds both the kind of event and its label, as in EVE_C_Event_GotoLabel | 0x2000.
struct EventSpec {
    uint16_t duration;
    uint16_t flags;
};

// One track of the given events, played alone.
class PlayerTest : public ::testing::Test {
protected:
    // Builds one track per inner vector, all with the same track flags. It overwrites list and
    // data without freeing them, so a test that calls it again must first free the old data.
    void Make(std::vector<std::vector<EventSpec>> tracks, uint16_t trackFlags) {
        list = EVE_NewList(uint16_t(tracks.size()));
        for (size_t t = 0; t < tracks.size(); ++t) {
            EVE_tdst_Track *track = &list->pst_AllTracks[t];
            track->uw_Flags = trackFlags;
            track->uw_Gizmo = 0xFFFF;
            track->uw_NumEvents = uint16_t(tracks[t].size());
            // The events come from the engine's allocator because the list owns them and frees
            // them with itself.
            track->pst_AllEvents = static_cast<EVE_tdst_Event *>(
                Mem_AllocZeroed(uint32_t(tracks[t].size() * sizeof(EVE_tdst_Event))));
            for (size_t i = 0; i < tracks[t].size(); ++i)
                track->pst_AllEvents[i] = {tracks[t][i].duration, tracks[t][i].flags, 0};
        }
        data = EVE_CreateObjectData(nullptr);
        EVE_ListTracks_Release(data->pst_ListTracks);
        EVE_SetDataList(data, list);
        EVE_gst_Play.pst_Data = data;
        EVE_gst_Play.pst_List = list;
    }
    // The plain reset also clears i_CaptureEnable, so it is set back to 1 for later tests. data is
    // null when a test has already freed it.
    void TearDown() override {
        EVE_gst_Play = {};
        EVE_gst_Play.i_CaptureEnable = 1;
        EVE_gf_Step = 0.0f;
        if (data) EVE_FreeData(data);
    }
    // Takes its step as an argument, unlike EVE_PlayTrack, for which the tests set EVE_gf_Step.
    // The object may be null here because no event carries key data to apply.
    int Play(uint16_t t, float step) {
        return EVE_PlayTrackWithTime(nullptr, list, &data->pst_Runs[t], &list->pst_AllTracks[t], step);
    }
    EVE_tdst_ListTracks *list = nullptr;
    EVE_tdst_Data *data = nullptr;
};

// Time left over at an event's end is carried into the next: 0.08 + 0.05 = 0.13 s passes the 0.1 s
// of event 0 and leaves 0.03 s in event 1. Backwards, 0.02 - 0.05 = -0.03 s borrows the 0.1 s of
// event 1 and lands at 0.07 s. At the end a stopping track loses its running bit, so 0x0005
// becomes 0x0004, while a track that neither loops nor stops keeps it.
TEST_F(PlayerTest, stepsMoveTheRunForwardsAndBackwards) {
    struct Case {
        const char *name;
        uint16_t trackFlags;
        uint16_t startEvent;
        float startTime;
        float step;
        uint16_t event;
        float time;
        uint16_t runFlags; // running and fired bits after the step
    };
    // Durations 6, 6, 6 (0.1 s each).
    const Case cases[] = {
        {"0.05 s from event 0", 0, 0, 0.08f, 0.05f, 1, 0.03f, 0x0005},
        {"loop wraps past the end", EVE_C_TrackFlag_Loop, 2, 0.05f, 0.08f, 0, 0.03f, 0x0005},
        {"stopping track past its end", EVE_C_TrackFlag_StopAtEnd, 2, 0.05f, 0.5f, 2, 0.1f, 0x0004},
        {"neither loops nor stops: holds the last event", 0, 2, 0.05f, 0.5f, 2, 0.1f, 0x0005},
        {"-0.05 s from event 2 at 0.02", 0, 2, 0.02f, -0.05f, 1, 0.07f, 0x0005},
        {"rewind below the start of a non-looping track", 0, 1, 0.02f, -0.5f, 0, 0.0f, 0x0005},
        {"rewind below the start of a looping track", EVE_C_TrackFlag_Loop, 0, 0.02f, -0.05f, 2, 0.07f, 0x0005},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Make({{{6, 0}, {6, 0}, {6, 0}}}, c.trackFlags);
        EVE_tdst_TrackRun *run = &data->pst_Runs[0];
        run->uw_Flags = EVE_C_RunFlag_Running;
        run->uw_CurrentEvent = c.startEvent;
        run->f_Time = c.startTime;
        EXPECT_EQ(Play(0, c.step), 0);
        EXPECT_EQ(run->uw_CurrentEvent, c.event);
        EXPECT_NEAR(run->f_Time, c.time, 1e-5f);
        EXPECT_EQ(run->uw_Flags, c.runFlags);
        // The next case allocates afresh; the null keeps TearDown from freeing the same data
        // twice.
        EVE_FreeData(data);
        data = nullptr;
    }
}

TEST_F(PlayerTest, aLoopingRunAtItsExactEndWrapsBeforeTheFrameInListMode) {
    Make({{{6, 0}, {6, 0}, {6, 0}}}, EVE_C_TrackFlag_Loop);
    EVE_tdst_TrackRun *run = &data->pst_Runs[0];
    *run = {6 / 60.0f, 0, 0, 2, EVE_C_RunFlag_Running | EVE_C_RunFlag_Fired};
    EVE_gf_Step = 0.05f;
    // The run stands at 0.1 s, the very end of event 2. In list mode it wraps to event 0 at time 0
    // and then steps to 0.05 s; otherwise 0.1 + 0.05 = 0.15 s overruns the event by 0.05 s and
    // wraps to the same place.
    EXPECT_EQ(EVE_PlayTrack(&list->pst_AllTracks[0], run, 1, nullptr), 0);
    EXPECT_EQ(run->uw_CurrentEvent, 0);
    EXPECT_NEAR(run->f_Time, 0.05f, 1e-6f);
    // Outside list mode the run first takes the step on its last event.
    *run = {6 / 60.0f, 0, 0, 2, EVE_C_RunFlag_Running | EVE_C_RunFlag_Fired};
    EXPECT_EQ(EVE_PlayTrack(&list->pst_AllTracks[0], run, 0, nullptr), 0);
    EXPECT_EQ(run->uw_CurrentEvent, 0);
    EXPECT_NEAR(run->f_Time, 0.05f, 1e-6f);
    EVE_gf_Step = 0.0f;
}

TEST_F(PlayerTest, jumpsLabelsAndZeroTimeCycles) {
    // Event 1 jumps to label 0x2000 (event 3); the jump costs no time.
    Make({{{6, 0}, {0, EVE_C_Event_GotoLabel | 0x2000}, {6, 0}, {6, 0x2000}},
          {{6, 0}, {6, 0x3000}, {6, 0}}},
         0);
    EVE_tdst_TrackRun *run = &data->pst_Runs[0];
    run->uw_Flags = EVE_C_RunFlag_Running;
    // Event 0 uses 0.1 s and the jump none, so 0.05 s are left for event 3.
    Play(0, 0.15f);
    EXPECT_EQ(run->uw_CurrentEvent, 3);
    EXPECT_NEAR(run->f_Time, 0.05f, 1e-5f);
    float at = -1;
    EXPECT_EQ(EVE_FindLabel(&list->pst_AllTracks[0], 0x2000, &at), 3);
    // The label's time is the sum of the durations before it: 0.1 + 0 + 0.1 s.
    EXPECT_NEAR(at, 0.2f, 1e-5f);
    EXPECT_EQ(EVE_FindLabel(&list->pst_AllTracks[0], 0x5000, &at), -1);

    // A missing label: the jump does nothing and play goes on.
    list->pst_AllTracks[0].pst_AllEvents[1].uw_Flags = EVE_C_Event_GotoLabel | 0x7000;
    run->uw_CurrentEvent = 0;
    run->f_Time = 0.0f;
    Play(0, 0.15f);
    EXPECT_EQ(run->uw_CurrentEvent, 2);
    EXPECT_NEAR(run->f_Time, 0.05f, 1e-5f);

    // A looping track whose events all last 0 ends the call.
    EVE_FreeData(data);
    Make({{{0, 0}, {0, 0}}}, EVE_C_TrackFlag_Loop);
    data->pst_Runs[0].uw_Flags = EVE_C_RunFlag_Running;
    // No time is ever used up here, so the check is that the call returns at all.
    Play(0, 0.1f);
    // A jump back onto itself over zero-length events ends too.
    EVE_FreeData(data);
    Make({{{0, 0x2000}, {0, EVE_C_Event_GotoLabel | 0x2000}, {6, 0}}}, 0);
    data->pst_Runs[0].uw_Flags = EVE_C_RunFlag_Running;
    Play(0, 0.1f);
    EXPECT_LE(data->pst_Runs[0].uw_CurrentEvent, 1);
}

TEST_F(PlayerTest, listJumpRepositionsEveryTrackAndAsksForARestart) {
    Make({{{6, 0x4000}, {6, 0}, {0, EVE_C_Event_GotoListLabel | 0x4000}, {6, 0}}, {{12, 0}, {12, 0}}}, 0);
    data->pst_Runs[0].uw_Flags = EVE_C_RunFlag_Running;
    data->pst_Runs[1] = {0.15f, 0, 0, 1, EVE_C_RunFlag_Running | EVE_C_RunFlag_Fired};
    EVE_gst_Play.pst_Data = data;
    EVE_gst_Play.pst_List = list;
    EVE_gst_Play.i_RestartRequest = 0;
    EVE_gf_Step = 0.25f;
    // Events 0 and 1 use 0.2 s of the step, then event 2 jumps to the label at time 0 of the list.
    // Track 1 is moved to that same time and loses its fired bit, so its first event can act
    // again.
    EXPECT_EQ(EVE_PlayTrack(&list->pst_AllTracks[0], &data->pst_Runs[0], 1, nullptr), 0);
    EXPECT_EQ(EVE_gst_Play.i_RestartRequest, 1);
    EXPECT_EQ(data->pst_Runs[0].uw_CurrentEvent, 0);
    EXPECT_EQ(data->pst_Runs[1].uw_CurrentEvent, 0);
    EXPECT_EQ(data->pst_Runs[1].f_Time, 0.0f);
    EXPECT_FALSE(data->pst_Runs[1].uw_Flags & EVE_C_RunFlag_Fired);
}

TEST_F(PlayerTest, maskedGizmoAdvancesTimeWithoutActing) {
    Make({{{6, 0}, {0, EVE_C_Event_GotoLabel | 0x0000}, {6, 0}}}, 0);
    list->pst_AllTracks[0].uw_Gizmo = 33;
    // Gizmo 33 is bit 1 of the second 32-bit word (33 = 32 + 1), and a set bit masks the track.
    uint32_t mask[2] = {0, 1u << 1};
    EVE_gst_Play.pul_GizmoMask = mask;
    data->pst_Runs[0].uw_Flags = EVE_C_RunFlag_Running;
    Play(0, 0.15f); // the jump to label 0 (event 0) is not taken
    EXPECT_EQ(data->pst_Runs[0].uw_CurrentEvent, 2);
    EXPECT_NEAR(data->pst_Runs[0].f_Time, 0.05f, 1e-5f);
}

// The time is passed in and comes back as the offset inside the event found. A time just short of
// an event's end counts as the end: 0.095 s gives event 1 at 0, while 0.295 s, with no event after
// it, gives the full 0.1 s of event 2. Later times are held there too, and a track without events
// gives -1.
TEST(PlayerLookup, eventAtTime) {
    EVE_tdst_Event events[3] = {{6, 0, 0}, {6, 0, 0}, {6, 0, 0}};
    EVE_tdst_Track track{nullptr, events, nullptr, 3, 0, 0xFFFF, 0};
    struct Case {
        float time;
        int event;
        float left;
    };
    for (Case c : {Case{0.05f, 0, 0.05f}, Case{0.095f, 1, 0.0f}, Case{0.25f, 2, 0.05f}, Case{0.295f, 2, 0.1f},
                   Case{9.0f, 2, 0.1f}}) {
        SCOPED_TRACE(c.time);
        float t = c.time;
        EXPECT_EQ(EVE_FindEventAtTime(&track, &t), c.event);
        EXPECT_NEAR(t, c.left, 1e-5f);
    }
    EVE_tdst_Track empty{};
    float t = 1;
    EXPECT_EQ(EVE_FindEventAtTime(&empty, &t), -1);
}

} // namespace

#include "engine/OBJects/OBJcreate.h"

namespace {

TEST_F(PlayerTest, listPlayScalesByTheOwnersTimeFactorAndSkipsStoppedOrPausedTracks) {
    Make({{{6, 0}, {6, 0}}, {{6, 0}, {6, 0}}, {{6, 0}, {6, 0}}}, 0);
    OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(0x2000);
    owner->pst_Extended->f_TimeFactor = 0.5f;
    data->pst_Runs[0].uw_Flags = EVE_C_RunFlag_Running;
    data->pst_Runs[1].uw_Flags = EVE_C_RunFlag_Running | EVE_C_RunFlag_Paused;
    data->pst_Runs[2].uw_Flags = 0;
    EVE_gst_Play.pst_Owner = owner;
    EVE_gf_Step = 0.1f;
    // The 0.1 s step is halved by the owner's factor, and only the track that runs unpaused moves
    // by it.
    EXPECT_EQ(EVE_PlayListTracks(data, nullptr), 0);
    EXPECT_NEAR(EVE_gf_Step, 0.05f, 1e-7f); // left scaled for the caller to restore
    EXPECT_NEAR(data->pst_Runs[0].f_Time, 0.05f, 1e-6f);
    EXPECT_EQ(data->pst_Runs[1].f_Time, 0.0f);
    EXPECT_EQ(data->pst_Runs[2].f_Time, 0.0f);
    OBJ_GameObject_Remove(owner);
}

TEST_F(PlayerTest, aListJumpWithinTheStepRestartsTheListOnlyOnce) {
    // Track 0 jumps to its own start at once: every call would restart for ever.
    Make({{{0, 0x4000}, {0, EVE_C_Event_GotoListLabel | 0x4000}, {6, 0}}, {{6, 0}, {6, 0}}}, 0);
    data->pst_Runs[0].uw_Flags = EVE_C_RunFlag_Running;
    data->pst_Runs[1].uw_Flags = EVE_C_RunFlag_Running;
    EVE_gf_Step = 0.05f;
    // Track 0 reaches its jump again right after the restart, as its first two events last no
    // time, so the call returns only because a second request is not followed.
    EVE_PlayListTracks(data, nullptr);
    EXPECT_NEAR(data->pst_Runs[1].f_Time, 0.05f, 1e-6f); // played once after the restart
}

} // namespace
