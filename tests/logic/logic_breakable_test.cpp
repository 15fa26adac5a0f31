// The breakable object in the level-object scene: the hurts and messages
// that break it, one break for a sweep and a message in one frame, the
// feedback relay's event by the hero's distance, the grid cell it blocks
// and frees, the hiding 3 s later, its type table, its resistance and its
// saved break.
#include <vector>

#include "BreakableLayout.h"
#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/objects/Breakable.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/effect_holder.h"
#include "support/level_object_scene.h"

namespace {

using BR = SlotsBreakable;
using IOS = SlotsIOListManager;
using Q = SlotsLevelEvent_320031F3;

// SetUp() binds these to the two sound keys, so a test can tell from a jar's sound slot which key
// its type chose.
constexpr uint32_t kWoodSound = 0x1e1e, kStoneSound = 0x1d1d;
const MATH_tdst_Vector kAt{5.5f, 5.5f, 0.0f};

// Tests make jars with Jar(), let Settle() run their initialisation, then break them either by
// calling Breakable_fn_Break directly, as a sweep does, or by a message that needs a frame to be
// handled. Results are read from the jar, the registry list, the relay queue and the grid.
class Breakables : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
        messageRow = BindFunction(Breakable_C_MessageKey, Breakable_MessageTrack);
        brokenRow = BindFunction(Breakable_C_BrokenKey, Breakable_BrokenTrack);
        BindFunction(Breakable_C_DeactivationKey, Breakable_DeactivationTrack);
        AIModel_BindKey(0xf006001e, kWoodSound);
        AIModel_BindKey(0xf006001d, kStoneSound);
        relay = ModelObject<SlotsLevelEvent_320031F3>(AIModel_C_Key_FeedbackRelay);
        // About 63 m from kAt, far outside the 3 m of the feedback event, so the relay stays out
        // of a test that does not move the hero.
        PlaceHero({50.0f, 50.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    // A breakable of the type at the point, its initialisation on track 0.
    OBJ_tdst_GameObject *Jar(const MATH_tdst_Vector &at = kAt, int32_t type = 0, int32_t ownerKey = -1) {
        // Type and owner key are written before the first frame, because the initialisation picks
        // the type's values and looks up a saved break by the key.
        OBJ_tdst_GameObject *jar = ModelObject<BR>(0, {Breakable_InitTrack}, OBJ_C_IdentityFlag_BaseObject);
        AI_EvalFunc_OBJPosSet_C(jar, &at);
        BR::mi_BreakableType(AI_InstanceOf(jar)) = type;
        BR::mi_OwnerKey(AI_InstanceOf(jar)) = ownerKey;
        return jar;
    }
    // The script pass takes a new object in the first or the second frame after it was made.
    void Settle() {
        Frame();
        Frame();
    }
    // Starting from -1 makes a query that writes nothing count as not broken.
    static bool Broken(OBJ_tdst_GameObject *jar) {
        int32_t out = -1;
        Breakable_fn_bIsBroken(jar, &out);
        return out == 1;
    }
    // The first entry that refers to the jar decides, and it must have kind 10. A jar listed under
    // another kind counts as not listed.
    bool Listed(OBJ_tdst_GameObject *jar) const {
        AI_tdst_Instance *list = AI_InstanceOf(registry);
        for (int32_t n = 0; n < IOS::mi_ObjectCount(list); ++n)
            if (IOS::mt_Objects(list, n) == AIModel_Ref(jar)) return IOS::mt_ObjectKinds(list, n) == 10;
        return false;
    }
    // The jar's break effect (its type-28 modifier): started when its dissolve is requested; taken back to idle.
    static bool TakeBreakEffect(OBJ_tdst_GameObject *jar) {
        // Resetting the state to idle lets a second call tell whether a new dissolve was requested
        // since the first. A jar without the effect yields false, so tests that use this must call
        // GiveObjectEffect first.
        MDF_tdst_ObjectEffectData *effect = MDF_ObjectEffect_Find(jar, 0);
        const bool started = effect && effect->st_Dissolve.ul_State == 1;
        if (effect) effect->st_Dissolve.ul_State = 0;
        return started;
    }
    int32_t Queued() const { return Q::mi_QueueCount(AI_InstanceOf(relay)); }
    OBJ_tdst_GameObject *relay = nullptr;
    AI_tdst_Function *messageRow = nullptr, *brokenRow = nullptr;
};

TEST_F(Breakables, aHurtOfNibbles4And1OrMessage110BreaksItAndNothingElseDoes) {
    // Only the two lowest nibbles of a hurt matter: 0x14 and 0x514 both end in 1 and 4 and break
    // the jar, while 0x24 fails on the second nibble and 0x15 on the lowest.
    const struct {
        int32_t id, int1;
        bool breaks;
    } cases[] = {{1, 0x14, true}, {1, 0x24, false}, {1, 0x15, false}, {1, 0x514, true}, {110, 0, true}, {111, 0, false}};
    std::vector<OBJ_tdst_GameObject *> jars;
    float x = 1.5f;
    for (const auto &c : cases) {
        (void)c;
        jars.push_back(Jar({x, 1.5f, 0.0f}));
        GiveObjectEffect(jars.back());
        x += 2.0f;
    }
    Settle();
    for (size_t i = 0; i < jars.size(); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].id << " " << std::hex << cases[i].int1);
        ASSERT_EQ(AI_InstanceOf(jars[i])->apst_TrackFunction[0], messageRow);
        EXPECT_TRUE(Listed(jars[i]));
        Inject(jars[i], cases[i].id, cases[i].int1);
        Frame();
        EXPECT_EQ(Broken(jars[i]), cases[i].breaks);
        EXPECT_EQ(TakeBreakEffect(jars[i]), cases[i].breaks);
        EXPECT_EQ(Listed(jars[i]), !cases[i].breaks) << "a broken object leaves the type-10 list";
        // A break puts the broken track on track 2; on a whole jar that track is empty.
        EXPECT_EQ(AI_InstanceOf(jars[i])->apst_TrackFunction[2], cases[i].breaks ? brokenRow : nullptr);
    }
}

TEST_F(Breakables, aSweepAndAMessageInOneFrameBreakItOnce) {
    OBJ_tdst_GameObject *jar = Jar();
    GiveObjectEffect(jar);
    Settle();
    // The first break's effect is taken at once, which returns it to idle. A repeat caused by the
    // two messages or by the second direct call would request it again and fail the last check.
    Breakable_fn_Break(jar);
    EXPECT_TRUE(TakeBreakEffect(jar));
    Inject(jar, 1, 0x14);
    Inject(jar, 110);
    Frame();
    Breakable_fn_Break(jar);
    EXPECT_TRUE(Broken(jar));
    EXPECT_FALSE(TakeBreakEffect(jar)) << "one animation and one sound";
}

TEST_F(Breakables, theHeroWithin3mGetsTheFeedbackEventOfTheSweepOrTheHurt) {
    // The distances of 2.9 and 3.1 m sit on either side of the 3 m limit. A sweep queues 140 and a
    // hurt 150, each in both value slots.
    const struct {
        const char *what;
        float distance;
        bool sweep;
        int32_t queued;
        float value;
    } cases[] = {{"sweep, 2.9 m", 2.9f, true, 1, 140.0f},
                 {"sweep, 3.1 m", 3.1f, true, 0, 0.0f},
                 {"hurt, 2.9 m", 2.9f, false, 1, 150.0f},
                 {"hurt, 3.1 m", 3.1f, false, 0, 0.0f}};
    std::vector<OBJ_tdst_GameObject *> jars;
    // Jars 10 m apart keep the hero close to one at a time: at 3.1 m from one, the next is still
    // 6.9 m away.
    for (int i = 0; i < 4; ++i) jars.push_back(Jar({kAt.x + 10.0f * float(i), kAt.y, 0.0f}));
    Settle();
    for (int i = 0; i < 4; ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.what);
        // Emptied for each case, so the count below belongs to this jar alone.
        Q::mi_QueueCount(AI_InstanceOf(relay)) = 0;
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(jars[size_t(i)], &at);
        PlaceHero({at.x + c.distance, at.y, 0.0f}, {0.0f, 1.0f, 0.0f});
        // The direct call breaks the jar and queues its event at once, so no frame is needed
        // before the checks; the hurt is only handled when a frame runs.
        if (c.sweep) {
            Breakable_fn_Break(jars[size_t(i)]);
        } else {
            Inject(jars[size_t(i)], 1, 0x14);
            Frame();
        }
        ASSERT_TRUE(Broken(jars[size_t(i)]));
        ASSERT_EQ(Queued(), c.queued);
        if (c.queued) {
            EXPECT_FLOAT_EQ(Q::af_QueueFirst(AI_InstanceOf(relay), 0), c.value);
            EXPECT_FLOAT_EQ(Q::af_QueueSecond(AI_InstanceOf(relay), 0), c.value);
        }
    }
}

TEST_F(Breakables, itBlocksItsGridCellWhileWholeFreesItOnTheBreakAndHides3sLater) {
    // The grid has to exist before the jars initialise, since that is when they block their cells.
    MakeGrid();
    OBJ_tdst_GameObject *jar = Jar(), *offGrid = Jar({-5.0f, 3.0f, 0.0f});
    Settle();
    EXPECT_EQ(Cell(kAt), 32);
    EXPECT_EQ(BR::mi_CellBlocked(AI_InstanceOf(jar)), 1);
    EXPECT_EQ(BR::mi_CellBlocked(AI_InstanceOf(offGrid)), 0) << "off the grid nothing is blocked";
    Breakable_fn_Break(jar);
    // No frame has run since the break, so the call itself must free the cell.
    EXPECT_EQ(Cell(kAt), 0) << "freed at once";
    EXPECT_EQ(BR::mi_CellBlocked(AI_InstanceOf(jar)), 0);
    // Frames 28 and 32 bracket the 3 s, at roughly 0.1 s a frame. Exact equality with one frame is
    // avoided on purpose of neither check depending on rounding.
    for (int i = 0; i < 28; ++i) Frame();
    EXPECT_FALSE(Hidden(jar));
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_TRUE(Hidden(jar)) << "hidden 3 s after the break";
    EXPECT_EQ(AI_InstanceOf(jar)->apst_TrackFunction[2], nullptr);
}

TEST_F(Breakables, theTypeChoosesTheSoundAndTheTuningValuesAndAStrangeTypeKeepsThem) {
    // The third column repeats 10, 50, 200, 1000 every four types, so type 6 gets 200 like type 2.
    // Only types 4 to 7 use the stone sound. The types 12 and -1 lie just outside the table: they
    // keep their tuning values and get the wood sound.
    const struct {
        int32_t type;
        uint32_t sound;
        float b;
    } cases[] = {{0, kWoodSound, 10.0f},    {1, kWoodSound, 50.0f},     {2, kWoodSound, 200.0f},
                 {3, kWoodSound, 1000.0f},  {4, kStoneSound, 10.0f},    {5, kStoneSound, 50.0f},
                 {6, kStoneSound, 200.0f},  {7, kStoneSound, 1000.0f},  {8, kWoodSound, 10.0f},
                 {9, kWoodSound, 50.0f},    {10, kWoodSound, 200.0f},   {11, kWoodSound, 1000.0f},
                 {12, kWoodSound, -7.0f},   {-1, kWoodSound, -7.0f}};
    std::vector<OBJ_tdst_GameObject *> jars;
    for (const auto &c : cases) {
        jars.push_back(Jar(kAt, c.type));
        // The marker -7 is not a value of the table, so finding it after Settle() proves that the
        // initialisation left the slot alone.
        BR::mf_TypeValueA(AI_InstanceOf(jars.back())) = -7.0f;
        BR::mf_TypeValueB(AI_InstanceOf(jars.back())) = -7.0f;
        BR::mf_TypeValueC(AI_InstanceOf(jars.back())) = -7.0f;
    }
    const uint32_t traces = AIModel_gul_TraceCount;
    Settle();
    for (size_t i = 0; i < jars.size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.type);
        AI_tdst_Instance *j = AI_InstanceOf(jars[i]);
        EXPECT_EQ(uint32_t(BR::mi_BreakSound(j)), c.sound);
        EXPECT_FLOAT_EQ(BR::mf_TypeValueB(j), c.b);
        // Unlike B, the values A and C are the same for every known type: 4 and 20.
        const bool known = c.type >= 0 && c.type <= 11;
        EXPECT_FLOAT_EQ(BR::mf_TypeValueA(j), known ? 4.0f : -7.0f);
        EXPECT_FLOAT_EQ(BR::mf_TypeValueC(j), known ? 20.0f : -7.0f);
    }
    // A lower bound, so other traces during the two frames do no harm.
    EXPECT_GE(AIModel_gul_TraceCount - traces, 2u) << "the two strange types traced";
}

TEST_F(Breakables, theResistanceIsWord177AndZeroGivesWayToEverySword) {
    OBJ_tdst_GameObject *jar = Jar();
    // Starting from -1 shows that the 0 was written by the call. No frame has run, so the query
    // does not depend on the initialisation.
    int32_t resistance = -1;
    Breakable_fn_iGetResistance(jar, &resistance);
    EXPECT_EQ(resistance, 0);
    BR::mi_Resistance(AI_InstanceOf(jar)) = 3;
    Breakable_fn_iGetResistance(jar, &resistance);
    EXPECT_EQ(resistance, 3);
}

TEST_F(Breakables, aSavedBreakRestoresHiddenUnlistedAndBrokenAndADamagedRecordIsRefused) {
    MakeGrid();
    OBJ_tdst_GameObject *jar = Jar(kAt, 0, 61);
    Settle();
    // Message 7 with 1 makes the jar write its record, here with integer 0 because it is still
    // whole.
    Inject(jar, 7, 1);
    Frame();
    {
        ContextScope scope(jar);
        EXPECT_EQ(IO_RestoreState(61, "").i_Integer, 0) << "saved whole";
    }
    Breakable_fn_Break(jar);
    // A broken jar still answers the save message, unlike the breakable target, so the record
    // under key 61 now tells of a break.
    Inject(jar, 7, 1);
    Frame();

    // A different point from the first jar's, so the cell checked below can only have been blocked
    // by the restored one.
    const MATH_tdst_Vector elsewhere{20.5f, 20.5f, 0.0f};
    OBJ_tdst_GameObject *again = Jar(elsewhere, 0, 61);
    Settle();
    EXPECT_TRUE(Broken(again));
    EXPECT_TRUE(Hidden(again));
    EXPECT_FALSE(Listed(again));
    EXPECT_EQ(Cell(elsewhere), 0) << "a broken object blocks no cell";

    {
        ContextScope scope(again);
        // An integer of 9 is not a state a jar saves, which makes the record under key 62 a
        // damaged one.
        IO_SaveState(62, "", 9);
    }
    OBJ_tdst_GameObject *damaged = Jar(elsewhere, 0, 62);
    Settle();
    EXPECT_STREQ(AIModel_LastTrace(), "Breakable : the saved state is not a breakable's, the object starts whole");
    // Refusing the record must leave an ordinary whole jar, which is also back in the type-10
    // list.
    EXPECT_FALSE(Broken(damaged));
    EXPECT_TRUE(Listed(damaged));
}

} // namespace
