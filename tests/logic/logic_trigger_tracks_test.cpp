// The movie trigger fired by its message (the movie kept for the next map
// change, for the Global model, or played at once) and the cinematic
// trigger's start track, run as tracks in the combat arena.
#include <gtest/gtest.h>

#include <optional>

#include "CineTriggerLayout.h"
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "MovieTriggerLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/companion/CineTrigger.h"
#include "logic/companion/TriggerTracks.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"
#include "support/movie_links.h"

namespace {

using MT = SlotsMovieTrigger;

// Arena with one enabled movie trigger that begins on its idle track. The first frame hands over
// to the run track, so tests spend a frame before they expect a message to be read. Movie requests
// are caught by the links object and not played.
class MovieTriggerTracks : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        // Bound so that the idle track has a run track to hand over to.
        BindFunction(MovieTrigger_C_RunKey, MovieTrigger_RunTrack);
        trigger = ModelObject<SlotsMovieTrigger>(0, {MovieTrigger_IdleTrack});
        MT::mi_Enabled(Vars(trigger)) = 1;
        MT::mi_MovieKind(Vars(trigger)) = 1;
        MT::mi_TriggerWord(Vars(trigger)) = (206 << 16) | 2; // id 2, first integer 206
        links.emplace();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, before the arena that was built first.
        links.reset();
        CombatArena::TearDown();
    }
    AI_tdst_Instance *Trig() const { return Vars(trigger); }
    OBJ_tdst_GameObject *trigger = nullptr;
    std::optional<MovieLinks> links;
};

TEST_F(MovieTriggerTracks, TheFirstMatchingMessageFiresItByTheMovieSeries) {
    // The movie number is series + 10 * index: 10 and 3 give 40, 830 and 1 give 840. Depending on
    // kind and series it is kept in one of two words or requested at once. A -1 or 0 in the
    // pending columns means that word holds no movie.
    struct Case {
        int32_t kind, series, index;
        int32_t pendingMap, pendingGlobal; // what GlobalState word 66 and the Global movie word hold after
        bool played;
    } cases[] = {
        {1, 10, 3, 40, 0, false},  {1, 110, 2, 130, 0, false}, {1, 820, 0, 820, 0, false},
        {1, 830, 1, -1, 840, false}, {1, 700, 1, -1, 0, true},  {0, 10, 3, -1, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " series " << c.series);
        // Each case gets a fresh arena, as a fired trigger would ignore the next one. The last
        // arena is left to the framework's own tear-down.
        TearDown();
        SetUp();
        MT::mi_MovieKind(Trig()) = c.kind;
        MT::mi_MovieSeries(Trig()) = c.series;
        MT::mi_MovieIndex(Trig()) = c.index;
        Frame(); // the idle track hands over to the run track
        // Same id but another first integer, so only the upper half of the trigger word can refuse
        // it.
        Inject(trigger, 2, 207);
        Frame();
        EXPECT_EQ(MT::mi_Fired(Trig()), 0) << "another code";
        Inject(trigger, 2, 206);
        Frame();
        EXPECT_EQ(MT::mi_Fired(Trig()), 1);
        EXPECT_EQ(SlotsGlobalState::mi_PendingCinematic(Vars(globalState)), c.pendingMap);
        EXPECT_EQ(SlotsGlobal::mi_PendingMovie(Vars(global)), c.pendingGlobal);
        ASSERT_EQ(MovieLinks::requests.size(), c.played ? 1u : 0u);
        if (c.played) {
            EXPECT_EQ(MovieLinks::requests[0].number, c.series + 10 * c.index);
        }
    }
}

TEST_F(MovieTriggerTracks, AFiredOrDisabledTriggerDoesNothingAndAZeroHalfMatchesAnything) {
    MT::mi_MovieSeries(Trig()) = 700;
    MT::mi_Enabled(Trig()) = 0;
    Frame();
    Inject(trigger, 2, 206);
    Frame();
    EXPECT_EQ(MT::mi_Fired(Trig()), 0);
    MT::mi_Enabled(Trig()) = 1;
    // The upper half is now 0, so first integer 5 is accepted, although the earlier word 206 << 16
    // | 2 would have refused it.
    MT::mi_TriggerWord(Trig()) = 2; // any first integer
    Inject(trigger, 2, 5);
    Frame();
    EXPECT_EQ(MT::mi_Fired(Trig()), 1);
    Inject(trigger, 2, 5);
    Frame();
    // Of three matching messages, the one sent while disabled and the one sent after firing leave
    // no request.
    EXPECT_EQ(MovieLinks::requests.size(), 1u) << "once";
}

TEST_F(MovieTriggerTracks, APendingTriggerNotifiesItsTargetsFirst) {
    OBJ_tdst_GameObject *a = NativeObject({}), *b = NativeObject({});
    MT::mo_TargetA(Trig()) = AIModel_Ref(a);
    MT::mo_TargetB(Trig()) = AIModel_Ref(b);
    MT::mi_Pending(Trig()) = 1;
    // One frame hands over to the run track and the next lets it act on the pending flag.
    Frame();
    Frame();
    for (OBJ_tdst_GameObject *target : {a, b}) {
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(target), 1);
        // The code 206 is the one in the upper half of the trigger word set by the fixture.
        const AI_tdst_Message &m = *AI_EvalFunc_MSGGet_C(target, 0);
        EXPECT_EQ(m.i_Id, 2);
        EXPECT_EQ(m.i_Int1, 206);
    }
    // Cleared after the notice, so the targets are not told again on later frames.
    EXPECT_EQ(MT::mi_Pending(Trig()), 0);
}

TEST_F(MovieTriggerTracks, TheCinematicTriggerStartsOnlyArmedAndWithATarget) {
    struct Case {
        int32_t plays;
        bool target;
        bool starts;
    } cases[] = {{1, true, true}, {-1, true, true}, {0, true, false}, {1, false, false}};
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        AI_tdst_Function *main = BindFunction(CineTrigger_C_MainKey, [] { return AIModel_C_TrackDone; });
        OBJ_tdst_GameObject *cine = ModelObject<SlotsCineTrigger>(0, {CineTrigger_Init});
        // Both 1 and -1 let the trigger start; 0 keeps it from starting even with a target.
        SlotsCineTrigger::mi_PlaysLeft(Vars(cine)) = c.plays;
        SlotsCineTrigger::mo_Target(Vars(cine)) = c.target ? AIModel_Ref(hero) : 0;
        Frame();
        EXPECT_EQ(Vars(cine)->apst_TrackFunction[0], c.starts ? main : nullptr) << c.plays << c.target;
        // The start time is stamped in the same frame as the hand-over and stays 0 when the
        // trigger refuses.
        EXPECT_EQ(SlotsCineTrigger::mf_DelayStart(Vars(cine)), c.starts ? GameTime : 0.0f);
    }
}

} // namespace
