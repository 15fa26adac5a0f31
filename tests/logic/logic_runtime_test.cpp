// The compiled-model runtime: reference codes, the instance rule, vector
// equality, the key cache's generation rule, procedure context, track
// results with the resume word, and the message sink.
#include <cmath>
#include <limits>

#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AImaths.h"
#include "engine/OBJects/OBJlive.h"
#include "engine/WORld/WORworld.h"
#include "engine/world_change.h"
#include "logic/shared/AIModel.h"
#include "support/script_world.h"

namespace {

// The tests put small native track functions on objects, run them with Pass or Frame, and read the
// results from globals the tracks write to. Those globals outlive a test, so each test clears or
// resets the ones it relies on before its first pass.
class ModelRuntime : public ScriptWorld {};

// Reference 0 is no object, and a small number n stands for entry n - 1 of the main actors table:
// 1 gives entry 0, and 2 gives entry 1, null at first. Other references come from AIModel_Ref and
// lead back to the object itself.
TEST_F(ModelRuntime, referenceCodesNameTheGlobalTableEntriesOrTheObjectItself) {
    OBJ_tdst_GameObject *hero = NativeObject({});
    OBJ_tdst_GameObject *other = NativeObject({});
    AI_gpst_MainActors[0] = hero;
    AI_gpst_MainActors[1] = nullptr;
    struct Case {
        uint32_t ref;
        OBJ_tdst_GameObject *want;
    } cases[] = {{0, nullptr}, {1, hero}, {2, nullptr}, {AIModel_Ref(other), other}};
    for (const Case &c : cases) EXPECT_EQ(AIModel_ResolveRef(c.ref), c.want) << "reference " << c.ref;
    // Reference 2 gave null a moment ago. The new answer shows that the table is read at each call
    // and no earlier result is kept.
    AI_gpst_MainActors[1] = other;
    EXPECT_EQ(AIModel_ResolveRef(2), other) << "a change of the table takes effect at once";
}

TEST_F(ModelRuntime, anInstanceComesFromTheWorldInstanceTheActorsOrTheObject) {
    OBJ_tdst_GameObject *hero = NativeObject({});
    OBJ_tdst_GameObject *other = NativeObject({});
    AI_gpst_MainActors[0] = hero;
    AI_tdst_Instance *world = Instance();
    // The world's instance belongs to no object here, so its reference can only be matched through
    // this global.
    WOR_gpst_WorldAIInstance = world;
    EXPECT_EQ(AIModel_GetRefInstance(Ref32::Of(world).ul_Word), world);
    EXPECT_EQ(AIModel_GetRefInstance(1), AI_InstanceOf(hero));
    EXPECT_EQ(AIModel_GetRefInstance(AIModel_Ref(other)), AI_InstanceOf(other));
    // Only a build with the live check turned on counts the error for reference 0, so the
    // expectation is limited to that case.
    if (OBJ_gb_LiveCheck) {
        uint32_t errors = AI_gul_ScriptErrorCount;
        EXPECT_EQ(AIModel_GetRefInstance(0), nullptr);
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1) << "reference 0 is refused in checked builds";
    }
}

TEST(ModelVectors, equalityIsASinglePrecisionDifferenceOfZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        MATH_tdst_Vector a, b;
        int want;
    } cases[] = {
        {{0, 0, 0}, {-0.0f, 0, 0}, 1},
        {{1, 2, 3}, {1, 2, 3}, 1},
        {{1, 2, 3}, {1, 2, 3.0001f}, 0},
        {{nan, 0, 0}, {nan, 0, 0}, 0},
        {{0, 0, nan}, {0, 0, nan}, 0},
        {{1e30f, 0, 0}, {-1e30f, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AIModel_VecEqual(&c.a, &c.b), c.want) << c.a.x << "," << c.a.y << "," << c.a.z;
        EXPECT_EQ(AIModel_VecEqual(&c.b, &c.a), c.want) << "symmetric";
    }
}

// A track with two keys and a foreign word of the hero's block (reference 1).
RefCache<2, 1> g_cache({{{'(', 1}, {'\'', 0x0b000001}}}, {{{0, 3}}});
// Refresh has to come before Var, since it brings the cached addresses up to date for the current
// generation. Each run adds 1 to the foreign word, so the word ends up counting the runs that
// reached it.
int CachedTrack() {
    g_cache.Refresh();
    if (int32_t *word = g_cache.Var(0)) *word += 1;
    return AIModel_C_TrackDone;
}

TEST_F(ModelRuntime, keysResolveOnTheFirstRunOfEachGenerationOnly) {
    OBJ_tdst_GameObject *hero = NativeObject({});
    AI_gpst_MainActors[0] = hero;
    NativeObject({CachedTrack});
    // The cache is a global and may have been filled earlier in the process. A reset starts a new
    // generation, so the first pass below must resolve its keys.
    ENG_ResetWorlds();
    uint32_t before = AIModel_gul_KeysResolved;
    Pass();
    // Two, because the cache holds two keys; the foreign word does not add to the count.
    EXPECT_EQ(AIModel_gul_KeysResolved, before + 2) << "the first run resolves every key";
    Pass();
    EXPECT_EQ(AIModel_gul_KeysResolved, before + 2) << "a second run in the same generation resolves none";
    ENG_ResetWorlds();
    Pass();
    EXPECT_EQ(AIModel_gul_KeysResolved, before + 4) << "a world reset makes the next run resolve again";
    int32_t word;
    // Byte 12 is word 3 of the hero's variables, at four bytes a word, matching the 3 in the
    // cache's initialiser. Three passes added 1 each, and the reset between them left the hero's
    // block alone.
    std::memcpy(&word, AI_InstanceOf(hero)->pc_VarsBuffer + 12, 4);
    EXPECT_EQ(word, 3) << "the foreign word is reached through the cached address";
}

// Procedures that change the context, call each other and leave early.
OBJ_tdst_GameObject *g_seenInner = nullptr;
// ContextScope makes the object current and puts the previous context back when it is destroyed,
// so the early return restores it just as the normal end does.
void InnerProcedure(OBJ_tdst_GameObject *object, int leaveEarly) {
    ContextScope scope(object);
    if (leaveEarly) return;
    g_seenInner = AI_gpst_CurrentGameObject;
}
// With leaveEarly 0 the inner procedure runs twice and records its object. With 1 it runs once,
// returns before recording, and this procedure then leaves early too.
void OuterProcedure(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *inner, int leaveEarly) {
    ContextScope scope(object);
    InnerProcedure(inner, leaveEarly);
    if (leaveEarly) return;
    InnerProcedure(inner, 0);
}

TEST_F(ModelRuntime, contextGlobalsSurviveNestedProceduresWithEarlyReturns) {
    OBJ_tdst_GameObject *caller = NativeObject({});
    OBJ_tdst_GameObject *a = NativeObject({});
    OBJ_tdst_GameObject *b = NativeObject({});
    for (int early : {0, 1}) {
        AI_gpst_CurrentGameObject = caller;
        // The four globals get values that differ from one another, null included, so restoring
        // one from another's saved value would be noticed.
        AI_gpst_CalledGameObject = nullptr;
        AI_gpst_CurrentInstance = AI_InstanceOf(caller);
        AI_gpst_CalledInstance = AI_InstanceOf(a);
        g_seenInner = nullptr;
        OuterProcedure(a, b, early);
        EXPECT_EQ(g_seenInner, early ? nullptr : b);
        EXPECT_EQ(AI_gpst_CurrentGameObject, caller);
        EXPECT_EQ(AI_gpst_CalledGameObject, nullptr);
        EXPECT_EQ(AI_gpst_CurrentInstance, AI_InstanceOf(caller));
        EXPECT_EQ(AI_gpst_CalledInstance, AI_InstanceOf(a));
    }
}

// Tracks that count their runs; the stopper returns 3 on its first run.
int g_runs[4];
int g_stopOnce = 1;
int CountTrack0() { return ++g_runs[0], AIModel_C_TrackDone; }
int StopperTrack() {
    ++g_runs[1];
    // The counter is tested before it is lowered: starting at 1, the first run sees 1 and stops
    // the pass, and later runs see 0 or less.
    return g_stopOnce-- > 0 ? AIModel_C_TrackStopPass : AIModel_C_TrackDone;
}
int CountTrack2() { return ++g_runs[2], AIModel_C_TrackDone; }
int CountTrack3() { return ++g_runs[3], AIModel_C_TrackDone; }

TEST_F(ModelRuntime, aTrackReturningThreeStopsThePassForThatFrameOnly) {
    std::fill(std::begin(g_runs), std::end(g_runs), 0);
    g_stopOnce = 1;
    // Creation order matters: the stopper sits between two tracks of the first object, and the
    // second object comes later in the pass.
    NativeObject({CountTrack0, StopperTrack, CountTrack2});
    NativeObject({CountTrack3});
    Pass();
    EXPECT_EQ(g_runs[0], 1);
    EXPECT_EQ(g_runs[1], 1);
    EXPECT_EQ(g_runs[2], 0) << "the instance's later tracks are skipped";
    EXPECT_EQ(g_runs[3], 0) << "the later objects are skipped";
    Pass();
    EXPECT_EQ(g_runs[0], 2);
    EXPECT_EQ(g_runs[2], 1) << "the next frame runs normally";
    EXPECT_EQ(g_runs[3], 1);
}

// A waiting track: sets marker 1 and suspends, then finishes on its next run.
std::vector<int32_t> g_markers;
int ResumingTrack() {
    // The marker is -1 on a fresh start and holds the suspended value on the run right after a
    // suspend. Finishing clears it, which gives -1, 1, -1, 1 over four passes.
    int32_t marker = TrackCtx::Marker();
    g_markers.push_back(marker);
    if (marker == 1) return AIModel_C_TrackDone;
    return TrackCtx::Suspend(1);
}

TEST_F(ModelRuntime, theResumeMarkerIsSeenOnlyRightAfterASuspend) {
    g_markers.clear();
    NativeObject({ResumingTrack});
    for (int frame = 0; frame < 4; ++frame) Pass();
    EXPECT_EQ(g_markers, (std::vector<int32_t>{-1, 1, -1, 1}));
}

TEST_F(ModelRuntime, theMessageSinkEmptiesAFullList) {
    OBJ_tdst_GameObject *object = NativeObject({AIModel_MessageSinkTrack});
    OBJ_tdst_GameObject *quiet = NativeObject({});
    for (int i = 0; i < 5; ++i) {
        Inject(object, 2, i);
        Inject(quiet, 2, i);
    }
    // Shows that the messages are waiting before the pass, so the 0 afterwards is the sink's work.
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(object), 5);
    Pass();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(object), 0);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(quiet), 5) << "only the sink's own object is emptied";
}

// The test world's random generator: every test starts from seed 1, as the
// game does, and a seed gives the models the same draws again.
std::vector<int32_t> g_draws;
int DrawThree() {
    for (int i = 0; i < 3; ++i) g_draws.push_back(AI_EvalFunc_MATHRandInt_C(0, 1000000));
    return AIModel_C_TrackDone;
}

TEST_F(ModelRuntime, modelsDrawTheSequenceOfTheInjectedSeed) {
    NativeObject({DrawThree});
    // Clears the list, runs one pass and returns a copy, so each result holds just that pass's
    // three draws and a later pass cannot change it.
    auto drawn = [this] {
        g_draws.clear();
        Pass();
        return g_draws;
    };
    const std::vector<int32_t> fromStart = drawn();
    Seed(1);
    EXPECT_EQ(drawn(), fromStart) << "the test began at seed 1";
    Seed(77);
    const std::vector<int32_t> seeded = drawn();
    EXPECT_NE(seeded, fromStart);
    // Drawn without seeding again, so these are draws four to six after seed 77.
    EXPECT_NE(drawn(), seeded) << "the sequence goes on";
    Seed(77);
    EXPECT_EQ(drawn(), seeded) << "the same seed, the same draws";
}

// The test world's clock: the script time factor scales each frame's step as
// the game's clock does, and script time leaves out the time a pause held.
struct ClockReading {
    float time, dt;
};
std::vector<ClockReading> g_clock;
// Adds one reading per frame, paused frames included, so g_clock[4] is the fifth frame.
int ReadClock() {
    g_clock.push_back({AI_EvalFunc_TIMEGet_C(), AI_EvalFunc_TIMEGetDt_C()});
    return AIModel_C_TrackDone;
}

TEST_F(ModelRuntime, theClockFollowsTheTimeFactorAndScriptTimeLeavesOutAPause) {
    NativeObject({ReadClock});
    g_clock.clear();
    RealStep = 0.25f;
    Frame();
    AI_EvalFunc_TIMEFactorSet_C(0.5f);
    Frame();
    EXPECT_FLOAT_EQ(g_clock[0].dt, 0.25f);
    // The factor scales the real step: 0.25 x 0.5 = 0.125, which brings the time to 0.25 + 0.125 =
    // 0.375.
    EXPECT_FLOAT_EQ(g_clock[1].dt, 0.125f) << "half speed";
    EXPECT_FLOAT_EQ(g_clock[1].time, 0.375f);
    EXPECT_EQ(GameMicroseconds, 375000u);
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    EXPECT_EQ(AI_EvalFunc_TIMEPause_C(), 1);
    EXPECT_EQ(AI_EvalFunc_TIMEPause_C(), 2) << "pauses nest";
    Frame();
    // One of the two nested pauses is still in force, so script time stands still in the next
    // frame as well.
    EXPECT_EQ(AI_EvalFunc_TIMEResume_C(), 1);
    Frame();
    EXPECT_EQ(AI_EvalFunc_TIMEResume_C(), 0);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGet_C(), 0.375f) << "back where the first pause began";
    Frame();
    EXPECT_FLOAT_EQ(g_clock[4].time, 0.625f) << "it goes on from there";
    EXPECT_EQ(AI_GetClockMicroseconds(), 625000u);
    // Five steps add up to 0.25 + 0.125 + 3 x 0.25 = 1.125. Script time is 0.5 behind, the two
    // frames spent paused.
    EXPECT_FLOAT_EQ(GameTime, 1.125f) << "game time never held";
}

} // namespace
