// Event-track built-ins run as node lists on the fixture's script object,
// which owns three tracks: two of three events of 30/60 s and one empty.
#include <gtest/gtest.h>

#include "ai/AIerror.h"
#include "ai/builtins/AIevents.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/events/EVEdata.h"
#include "collision_script_fixture.h"

namespace {

// Each test presets or reads run state through data, which the object also holds, so what the
// built-ins change is visible through Run(). Built-ins without a track number act on all tracks;
// the CallTrack ones act on a single track.
class EventTrackBuiltins : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        data = EVE_CreateObjectData(Self);
        // The list held by the fresh data is released before EVE_SetDataList gives it the
        // three-track one.
        EVE_ListTracks_Release(data->pst_ListTracks);
        EVE_tdst_ListTracks *list = EVE_NewList(3);
        for (int t = 0; t < 2; ++t) {
            EVE_tdst_Track &track = list->pst_AllTracks[t];
            track.pst_AllEvents = static_cast<EVE_tdst_Event *>(Mem_AllocZeroed(3 * sizeof(EVE_tdst_Event)));
            track.uw_NumEvents = 3;
            // A duration of 30 at 60 per second is 0.5 s, so a filled track has events starting at
            // 0, 0.5 and 1.0 s and ends at 1.5 s.
            for (int e = 0; e < 3; ++e) track.pst_AllEvents[e].uw_Duration = 30;
        }
        EVE_SetDataList(data, list);
        Self->pst_Extended->pst_Events = data;
    }
    EVE_tdst_TrackRun &Run(int t) { return data->pst_Runs[t]; }
    // The argument is pushed before the call node, so it is on the stack when the built-in runs.
    // An optional tells "no argument" from a real 0.0f.
    void Call(int id, std::optional<float> arg = std::nullopt) {
        On(Self, [&](Builder &l) {
            if (arg) l.Float(*arg);
            l.Call(int16_t(id));
        });
    }
    void CallTrack(int id, int32_t track) {
        On(Self, [&](Builder &l) { l.Int(track).Call(int16_t(id)); });
    }
    // EXPECT_EQ does not stop the test, so an empty stack returns -1 here instead of being read;
    // the caller's comparison then fails too.
    float FloatOn(OBJ_tdst_GameObject *object, int id) {
        On(object, [&](Builder &l) { l.Call(int16_t(id)); });
        EXPECT_EQ(AI_gi_StackLevel, 1);
        return AI_gi_StackLevel ? StackFloat() : -1.0f;
    }
    EVE_tdst_Data *data = nullptr;
};

TEST_F(EventTrackBuiltins, startingRunningTracksDoesNotRewindThem) {
    // f_Time comes first, the current event fourth and the flags last. The time counts from the
    // start of the current event, so track 0 stands at 0.5 + 0.2 = 0.7 s.
    Run(0) = {0.2f, 0, 0, 1, EVE_C_RunFlag_Running};
    Run(1) = {0.4f, 0, 0, 2, EVE_C_RunFlag_Fired};
    // Track 0 already runs and is skipped. Track 1 only carries Fired, so it goes back to event 0
    // at time 0 and its flags are replaced by Running alone.
    Call(15200);
    EXPECT_EQ(Run(0).uw_CurrentEvent, 1);
    EXPECT_FLOAT_EQ(Run(0).f_Time, 0.2f);
    EXPECT_EQ(Run(1).uw_CurrentEvent, 0);
    EXPECT_EQ(Run(1).f_Time, 0.0f);
    EXPECT_EQ(Run(1).uw_Flags, EVE_C_RunFlag_Running);
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(1).Call(15210); }), 0);
    CallTrack(15205, 1);
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(1).Call(15210); }), 1);
    Call(15202);
    EXPECT_TRUE(Run(0).uw_Flags & EVE_C_RunFlag_Paused);
    CallTrack(15207, 0);
    EXPECT_FALSE(Run(0).uw_Flags & EVE_C_RunFlag_Paused);
    // Track 1 was stopped by 15205 above, yet a pause still marks it.
    CallTrack(15206, 1);
    EXPECT_TRUE(Run(1).uw_Flags & EVE_C_RunFlag_Paused);
    Call(15203);
    EXPECT_FALSE(Run(1).uw_Flags & EVE_C_RunFlag_Paused);
    Call(15201);
    EXPECT_FALSE(Run(0).uw_Flags & EVE_C_RunFlag_Running);
}

TEST_F(EventTrackBuiltins, timesPastTheEndHoldTheLastEventAndTrack0Reads) {
    Call(15213, 100.0f);
    EXPECT_EQ(Run(0).uw_CurrentEvent, 2);
    EXPECT_EQ(Run(1).uw_CurrentEvent, 2);
    // 0.75 s passes the 0.5 s of event 0 and lands 0.25 s into event 1. Unlike f_Time, 15215
    // reports the time from the start of the track, 0.5 + 0.25.
    Call(15213, 0.75f);
    EXPECT_EQ(Run(0).uw_CurrentEvent, 1);
    EXPECT_FLOAT_EQ(FloatOn(Self, 15215), 0.75f);
    EXPECT_FLOAT_EQ(FloatOn(Self, 15214), 1.5f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_EVEElapsedGet_C(Self), 0.75f);
    // 15212 moves a track to its end, which is kept as the last event with its full 0.5 s elapsed,
    // not as an event index of 3.
    CallTrack(15212, 1);
    EXPECT_EQ(Run(1).uw_CurrentEvent, 2);
    EXPECT_FLOAT_EQ(Run(1).f_Time, 0.5f);
    Run(0) = {0.3f, 0, 0, 2, EVE_C_RunFlag_Paused};
    CallTrack(15209, 0);
    EXPECT_EQ(Run(0).uw_CurrentEvent, 0);
    EXPECT_EQ(Run(0).uw_Flags, 0) << "no auto-start flag: reset stopped";
}

TEST_F(EventTrackBuiltins, finishedIgnoresTracksWithoutEvents) {
    // The empty track is the only one running, so the answer of 1 shows that it is left out.
    Run(2).uw_Flags = EVE_C_RunFlag_Running;
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Call(15211); }), 1);
    CallTrack(15204, 0);
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Call(15211); }), 0);
    Call(15208);
    EXPECT_EQ(AI_EvalFunc_EVEFinished_C(Self), 1);
}

TEST_F(EventTrackBuiltins, syncToMusicNeedsANonNegativeTime) {
    Run(0) = {0.2f, 0, 0, 1, EVE_C_RunFlag_Running};
    Call(15216, 0.5f); // no music playing: -1 + 0.5
    EXPECT_EQ(Run(0).uw_CurrentEvent, 1);
    EXPECT_FLOAT_EQ(Run(0).f_Time, 0.2f);
    // -1 + 2 gives 1.0 s, exactly where event 2 begins. A time on the boundary belongs to the
    // later event, hence event 2 at time 0.
    Call(15216, 2.0f);
    EXPECT_EQ(Run(0).uw_CurrentEvent, 2);
    EXPECT_FLOAT_EQ(Run(0).f_Time, 0.0f);
}

TEST_F(EventTrackBuiltins, outOfRangeTracksAndMissingListsChangeNothing) {
    // 3 is the first index past the list, -1 lies below it and 7000 is far beyond.
    for (int32_t track : {3, -1, 7000}) {
        const uint32_t errors = AI_gul_ScriptErrorCount;
        // Run() returns references, so the runs are copied by value here; otherwise the later
        // comparison would check each run against itself.
        const EVE_tdst_TrackRun before[3] = {Run(0), Run(1), Run(2)};
        for (int id : {15204, 15205, 15206, 15207, 15209, 15212}) CallTrack(id, track);
        EXPECT_EQ(IntOn(Self, [&](Builder &l) { l.Int(track).Call(15210); }), 0);
        for (int t = 0; t < 3; ++t) EXPECT_EQ(std::memcmp(&before[t], &Run(t), sizeof before[t]), 0) << track;
        EXPECT_GT(AI_gul_ScriptErrorCount, errors) << "logged as a script error";
    }
    OBJ_tdst_GameObject *bare = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    EXPECT_FLOAT_EQ(FloatOn(bare, 15214), 0.0f);
    EXPECT_FLOAT_EQ(FloatOn(bare, 15215), 0.0f);
    // Nothing is expected of these calls except that they return for an object that has no event
    // data.
    for (int id : {15200, 15201, 15208}) On(bare, [&](Builder &l) { l.Call(int16_t(id)); });
    OBJ_GameObject_Remove(bare);
}

TEST_F(EventTrackBuiltins, aTrackIsFinishedWhenNotRunningOrAbsent) {
    Run(0).uw_Flags = EVE_C_RunFlag_Running;
    Run(1).uw_Flags = 0;
    const uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(AI_EvalFunc_EVETrackFinished_C(Self, 0), 0);
    EXPECT_EQ(AI_EvalFunc_EVETrackFinished_C(Self, 1), 1);
    // Called directly, the function answers 1 for a track that does not exist, while node 15210
    // leaves 0 for the same numbers in the test above. A change to one path should keep the
    // other's answer.
    for (int32_t track : {3, -1}) EXPECT_EQ(AI_EvalFunc_EVETrackFinished_C(Self, track), 1) << track;
    OBJ_tdst_GameObject *bare = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    EXPECT_EQ(AI_EvalFunc_EVETrackFinished_C(bare, 0), 1) << "no list: nothing to wait for";
    OBJ_GameObject_Remove(bare);
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors) << "asking is no error";
}

} // namespace
