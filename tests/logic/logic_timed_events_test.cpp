// The object registry's listeners and keyed objects as the level events use
// them, and the feedback relay's queue of timed events.
#include "IOListManagerLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/ai.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"
#include "support/script_world.h"

namespace {

using ListSlots = SlotsIOListManager;
using Q = SlotsLevelEvent_320031F3;
namespace IO = IOListManager;
using VectorWords = Slots<struct VectorBlock>;

// Checks two small tables by calling their functions directly and reading the words they leave on
// one model object. The registry keeps three listener entries and a list of keyed objects; an
// entry holds an object reference or the code 1, which stands for whatever object is main actor 0
// at the time. The relay keeps a queue of events with their remaining times, beside a single hold
// time. No frames run here: ageing is one call for each step, with the frame step fixed by the
// fixture.
class Listeners : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        registry = ModelObject<SlotsIOListManager>(AIModel_C_Key_IOListManager);
    }
    void TearDown() override {
        // The main actor table is global, so a hero left in it would still be there after this
        // test's world is gone.
        AI_gpst_MainActors[0] = nullptr;
        ScriptWorld::TearDown();
    }
    uint32_t Listener(int32_t j) const { return ListSlots::ao_Listener(AI_InstanceOf(registry), j); }
    uint32_t New() { return AIModel_Ref(NativeObject({})); }
    OBJ_tdst_GameObject *registry = nullptr;
};

TEST_F(Listeners, anObjectIsListedOnceAlsoUnderTheHerosCode) {
    const uint32_t a = New();
    IO::fn_AddListener(registry, a);
    IO::fn_AddListener(registry, a);
    EXPECT_EQ(Listener(0), a);
    EXPECT_EQ(Listener(1), 0u) << "the same listener twice is one entry";
    OBJ_tdst_GameObject *hero = NativeObject({});
    AI_gpst_MainActors[0] = hero;
    // The code is put in entry 2 with entry 1 left empty, so an add that did not recognise the
    // hero would show up in entry 1.
    ListSlots::ao_Listener(AI_InstanceOf(registry), 2) = 1; // the hero's code
    IO::fn_AddListener(registry, AIModel_Ref(hero));
    EXPECT_EQ(Listener(1), 0u) << "code 1 is the hero's object, already listed";
    IO::fn_RemoveListener(registry, AIModel_Ref(hero));
    EXPECT_EQ(Listener(2), 0u) << "removed through its object";
    ListSlots::ao_Listener(AI_InstanceOf(registry), 2) = 1;
    // With no main actor, the code in entry 2 stands for nobody. Entry 1 is filled first, being
    // the earlier free one, and then entry 2 is overwritten.
    AI_gpst_MainActors[0] = nullptr;
    const uint32_t b = New();
    IO::fn_AddListener(registry, b);
    EXPECT_EQ(Listener(1), b);
    const uint32_t c = New();
    IO::fn_AddListener(registry, c);
    EXPECT_EQ(Listener(2), c) << "a code whose actor is absent is a free entry";
}

TEST_F(Listeners, aFourthIsIgnoredAndTheFreedEntryIsTakenNext) {
    const uint32_t a = New(), b = New(), c = New(), d = New();
    for (uint32_t o : {a, b, c, d}) IO::fn_AddListener(registry, o);
    EXPECT_EQ(Listener(0), a);
    EXPECT_EQ(Listener(1), b);
    EXPECT_EQ(Listener(2), c) << "the fourth is ignored";
    // The fourth object was not listed, so removing it must leave the three entries as they are.
    IO::fn_RemoveListener(registry, d);
    IO::fn_RemoveListener(registry, b);
    IO::fn_AddListener(registry, d);
    EXPECT_EQ(Listener(1), d) << "the freed middle entry";
    EXPECT_EQ(Listener(2), c);
}

TEST_F(Listeners, aKeyRegisteredTwiceAnswersTheSecondWhenTheFirstIsCleared) {
    const uint32_t a = New(), b = New();
    IO::fn_SetKeyedValue(registry, a, 42);
    IO::fn_SetKeyedValue(registry, b, 42);
    uint32_t out = 0;
    IO::fni_GetKeyedValue(registry, &out, 42);
    EXPECT_EQ(out, a);
    // Just the object is cleared; the key 42 stays in the first entry, so the search meets it
    // again and has to go on to the second.
    ListSlots::ao_KeyedObject(AI_InstanceOf(registry), 0) = 0;
    IO::fni_GetKeyedValue(registry, &out, 42);
    EXPECT_EQ(out, b) << "an entry of the key without object does not end the search";
    // The result still holds the second object from the call before, so reading 0 shows that an
    // unknown key writes 0 rather than leaving the result alone.
    IO::fni_GetKeyedValue(registry, &out, 43);
    EXPECT_EQ(out, 0u);
}

class TimedEvents : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        relay = ModelObject<SlotsLevelEvent_320031F3>(AIModel_C_Key_FeedbackRelay);
        // Every expected time below rests on this step of 0.1 s.
        FrameStep = 0.1f;
    }
    AI_tdst_Instance *Q_() const { return AI_InstanceOf(relay); }
    int32_t Count() const { return Q::mi_QueueCount(Q_()); }
    float Time(int32_t i) const { return Q::af_QueueTime(Q_(), i); }
    void Age() { LevelEvent_fn_AgeTimedEvents(relay); }
    OBJ_tdst_GameObject *relay = nullptr;
};

TEST_F(TimedEvents, pushesStoreTheTimeLeftAfterThisFrame) {
    // The time stored is the time given less one step, but at least 0.0001: 0.05 - 0.1 would be
    // negative, so the event gets the minimum and ends at the next ageing.
    LevelEvent_fn_PushTimedEvent(relay, 1, 0.05f, 0.3f, 0.7f);
    ASSERT_EQ(Count(), 1);
    EXPECT_FLOAT_EQ(Time(0), 0.0001f) << "shorter than the frame: one ageing step";
    EXPECT_FLOAT_EQ(Q::af_QueueFirst(Q_(), 0), 0.3f);
    EXPECT_FLOAT_EQ(Q::af_QueueSecond(Q_(), 0), 0.7f);
    EXPECT_EQ(Q::mf_HoldTime(Q_()), 0.0f) << "kind 1 holds nothing";
    Age();
    EXPECT_EQ(Count(), 0);
    // The hold also loses one step on the push: 2.0 - 0.1 = 1.9. Pushing 1.9 afterwards cannot
    // raise it, so it stays.
    LevelEvent_fn_PushTimedEvent(relay, 0, 2.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Q::mf_HoldTime(Q_()), 1.9f);
    EXPECT_EQ(Count(), 0) << "kind 0 adds no entry";
    LevelEvent_fn_PushTimedEvent(relay, 0, 1.9f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Q::mf_HoldTime(Q_()), 1.9f) << "not above the hold: nothing changes";
    Age();
    EXPECT_FLOAT_EQ(Q::mf_HoldTime(Q_()), 1.8f);
}

TEST_F(TimedEvents, aFullQueueDropsTheEntryButAppliesTheHold) {
    for (int32_t i = 0; i < LevelEvent_C_MaxTimedEvents; ++i) LevelEvent_fn_PushTimedEvent(relay, 1, 1.0f, float(i), 0.0f);
    ASSERT_EQ(Count(), LevelEvent_C_MaxTimedEvents);
    LevelEvent_fn_PushTimedEvent(relay, 2, 3.0f, 99.0f, 99.0f);
    EXPECT_EQ(Count(), LevelEvent_C_MaxTimedEvents);
    // The entries carry their own index, so 9 in the last one means a queue of ten. A value of 99
    // here would mean that the extra event had overwritten it.
    EXPECT_FLOAT_EQ(Q::af_QueueFirst(Q_(), LevelEvent_C_MaxTimedEvents - 1), 9.0f);
    // Kind 2 sets the hold even though its entry found no room: 3.0 - 0.1 = 2.9.
    EXPECT_FLOAT_EQ(Q::mf_HoldTime(Q_()), 2.9f);
}

TEST_F(TimedEvents, whenTheFirstAndLastEndTogetherTheLastMovesUnaged) {
    LevelEvent_fn_PushTimedEvent(relay, 1, 0.15f, 1.0f, 10.0f);
    LevelEvent_fn_PushTimedEvent(relay, 1, 0.9f, 2.0f, 20.0f);
    LevelEvent_fn_PushTimedEvent(relay, 1, 0.15f, 3.0f, 30.0f);
    ASSERT_EQ(Count(), 3); // 0.05, 0.8 and 0.05 left
    // The first entry ends and the last, with 0.05 left, is copied into its place. The pass then
    // goes on to index 1, taking 0.8 to 0.7, and does not come back to index 0. Entries therefore
    // do not keep their order.
    Age();
    ASSERT_EQ(Count(), 2) << "the first ran out; the last took its place";
    EXPECT_FLOAT_EQ(Q::af_QueueFirst(Q_(), 0), 3.0f);
    EXPECT_FLOAT_EQ(Q::af_QueueSecond(Q_(), 0), 30.0f);
    EXPECT_FLOAT_EQ(Time(0), 0.05f) << "moved without ageing";
    EXPECT_FLOAT_EQ(Time(1), 0.7f);
    Age();
    EXPECT_EQ(Count(), 1) << "it runs out one frame later";
    // The moved entry has ended in its turn, and the remaining one has taken index 0.
    EXPECT_FLOAT_EQ(Q::af_QueueFirst(Q_(), 0), 2.0f);
}

TEST_F(TimedEvents, theVectorArrayScales) {
    OBJ_tdst_GameObject *object = NativeObject({});
    // Words 15 to 29 are five vectors of three floats. Word 30 lies just behind them and shows
    // whether the scaling runs too far.
    for (uint32_t word = 15; word < 30; ++word) VectorWords::f32(AI_InstanceOf(object), word) = float(word);
    VectorWords::f32(AI_InstanceOf(object), 30) = 1.0f;
    LevelScript_fn_ScaleVectorArray(object, -2.0f);
    for (uint32_t word = 15; word < 30; ++word) EXPECT_FLOAT_EQ(VectorWords::f32(AI_InstanceOf(object), word), -2.0f * float(word));
    EXPECT_EQ(VectorWords::f32(AI_InstanceOf(object), 30), 1.0f) << "five vectors only";
}

} // namespace
