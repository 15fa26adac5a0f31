// The spawner in the combat arena: its start, the children it makes at
// spots out of the camera's sight, the settings it gives them, the deaths
// and removals it counts, the reports to the registry, its listeners and the
// combat manager, the saved state word, the kill-all order, and the small
// models beside it (the network user's start, the flyer's deactivation).
#include <gtest/gtest.h>

#include <vector>

#include "BirdGroupLayout.h"
#include "CameraLayout.h"
#include "NetworkUserLayout.h"
#include "ScriptedPathLayout.h"
#include "VantorLayout.h"
#include "VellVisionLayout.h"
#include "VellManLayout.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/combat/Spawner.h"
#include "logic/managers/VellVision.h"
#include "logic/shared/CombatDecisions.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"

namespace {

using SP = SlotsSpawner;
using CM = SlotsCombatMgr;
using VM = SlotsVellMan;
using HF = SlotsHoverFlyer;

// 525 is the first integer of a child's report. The other three are values these tests choose,
// hand to the spawner and look for in what it sends or saves.
constexpr int32_t kChildGone = 525, kAllDead = 40, kTwoThirds = 41, kKey = 0x1234;

// Fixture that runs the spawner through its own tracks: a test fills the slots, lets frames pass
// and reads the slots and message queues back. Track 0 is the initial one and track 2 the spawning
// one. The combat manager's remaining count is shared by the spawners of a test, so its rises and
// falls are checked beside the spawner's own counts.
class SpawnerModel : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        // An unused spot carries the time 0 and needs more than 5 s of rest, so at a clock near
        // zero no spot would qualify.
        GameTime = 100.0f; // every spot rested
        MainCamera({0, -3, 2}, {0, -1, 0}); // the hero and the spawn area behind it
    }
    static AI_tdst_Instance *V(OBJ_tdst_GameObject *o) { return Vars(o); }
    static uint32_t Ref(OBJ_tdst_GameObject *o) { return AIModel_Ref(o); }
    int32_t Remaining() const { return CM::mi_Remaining(Vars(combatManager)); }
    // The first waiting message of the id (and first integer, unless -1), or null.
    static const AI_tdst_Message *Find(OBJ_tdst_GameObject *object, int32_t id, int32_t int1 = -1) {
        // Goes from the oldest entry on, so with two equal messages the first is returned. A test
        // that wants a later one clears the queue beforehand.
        for (int32_t i = 0; i < AI_EvalFunc_MSGCount_C(object); ++i) {
            const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(object, i);
            if (m->i_Id == id && (int1 == -1 || m->i_Int1 == int1)) return m;
        }
        return nullptr;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // A started spawner of flyers (capacity n) past its initial and start tracks.
    OBJ_tdst_GameObject *Started(int32_t n, int32_t maxAlive) {
        // Template(true) is evaluated once, so the n entries share a single source object.
        std::vector<OBJ_tdst_GameObject *> templates(size_t(n), Template(true));
        OBJ_tdst_GameObject *spawner = Spawner(templates, {{20, 20, 0}, {-20, 20, 0}}, maxAlive);
        SP::mi_StartsItself(V(spawner)) = 1;
        // The first frame runs the initial track. The second runs the start and, in the same pass,
        // the first spawn, so one child already exists on return.
        Frames(2);
        return spawner;
    }
    // Reads the entry afresh at each call. A child removed alive makes later ones move down, while
    // a killed one does not shift them, so an index is good only until the next removal.
    OBJ_tdst_GameObject *Child(OBJ_tdst_GameObject *spawner, int32_t i) {
        return AIModel_ResolveRef(SP::ao_Children(V(spawner), i));
    }
    // The child reports itself gone (message 525) with the life it has left.
    void Report(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *child, float life) {
        // The life decides what the report means: 0 counts as a death, more than 0 as a removal
        // alive. It is written to a flyer's slot, so this way of setting it fits children made
        // from Template(true).
        HF::mf_Param19(V(child)) = life;
        Send(spawner, 2, kChildGone, 0, child);
        // The message is only handled in the next pass. The spawner does its other work in that
        // pass too, and may already make a replacement.
        Frame();
    }
};

// The two tables are counted differently. Of four template entries with a gap the three filled
// ones count, while a single preferred spot at index 2 gives a count of 3, its gaps included.
TEST_F(SpawnerModel, TheInitialTrackCountsTheTablesAndTheStartRaisesTheRemainingCount) {
    OBJ_tdst_GameObject *source = Template();
    OBJ_tdst_GameObject *spawner = Spawner({source, source, nullptr, source}, {{20, 20, 0}, {-20, 20, 0}}, 2);
    SP::ao_Preferred(V(spawner), 2) = Ref(spawner);
    // A leftover count, to show that the initial track clears it.
    SP::mi_Killed(V(spawner)) = 5;
    SP::mi_StartsItself(V(spawner)) = 1;
    ResetTraces();
    Frame();
    EXPECT_EQ(SP::mi_Capacity(V(spawner)), 3);
    EXPECT_EQ(Traces("A template follows an empty template"), 1);
    EXPECT_EQ(SP::mi_SpotCount(V(spawner)), 2);
    EXPECT_EQ(SP::mi_PreferredCount(V(spawner)), 3) << "up to the last preferred spot";
    EXPECT_EQ(SP::mi_Killed(V(spawner)), 0);
    // Entry 39 is the last of the forty. Its rules were never set, so the value shows what the
    // initial track gives to an entry without any.
    EXPECT_EQ(SP::ai_Rules(V(spawner), 39), 0x2000000);
    EXPECT_TRUE(AI_EvalFunc_OBJFlagsTest_C(spawner, 0x4000));

    Frame();
    EXPECT_EQ(SP::mi_Active(V(spawner)), 1);
    EXPECT_EQ(Remaining(), 3);
    EXPECT_EQ(SP::mf_StartTime(V(spawner)), AI_EvalFunc_TIMEGet_C());
    EXPECT_EQ(SP::mi_Spawned(V(spawner)), 1) << "the spawn track runs in the same pass";
    Frame();
    EXPECT_EQ(SP::mi_Alive(V(spawner)), 2);
    // More frames than are needed for the third child, so the count of 2 is the limit at work and
    // not a lack of time.
    Frames(3);
    EXPECT_EQ(SP::mi_Spawned(V(spawner)), 2) << "at most two alive";
    ASSERT_NE(Child(spawner, 0), nullptr);
    EXPECT_NE(Child(spawner, 0), Child(spawner, 1));
    EXPECT_NE(Child(spawner, 0), source);
}

// Two spawners start, but only one names the vision as its progress listener. The expected count
// must come from that link and not from the number of starts.
TEST_F(SpawnerModel, ItsStartAnnouncesItToTheVisionItReportsTo) {
    OBJ_tdst_GameObject *vision = ModelObject<SlotsVellVision>(0);
    std::vector<OBJ_tdst_GameObject *> templates(2, Template(true));
    OBJ_tdst_GameObject *spawner = Spawner(templates, {{20, 20, 0}}, 1);
    SP::mo_ProgressListener(V(spawner)) = Ref(vision);
    OBJ_tdst_GameObject *silent = Spawner(templates, {{-20, 20, 0}}, 1);
    Frames(3);
    EXPECT_EQ(SP::mo_ProgressListener(V(silent)), 0u);
    EXPECT_EQ(SlotsVellVision::mi_ExpectedSpawners(V(vision)), 1) << "one spawner reports to it";
}

TEST_F(SpawnerModel, DeathsReportToTheRegistryTheListenersAndTheCombatManager) {
    OBJ_tdst_GameObject *spawner = Started(6, 6);
    AI_tdst_Instance *s = V(spawner);
    OBJ_tdst_GameObject *ender = NativeObject({}), *late = NativeObject({}), *progress = NativeObject({});
    SP::ao_EndListeners(s, 0) = Ref(ender);
    SP::ai_ListenerKind(s, 0) = 1;
    // The second listener is of kind 2: it gets message 111 after its delay, where kind 1 gets 110
    // at the last death.
    SP::ao_EndListeners(s, 1) = Ref(late);
    SP::ai_ListenerKind(s, 1) = 2;
    SP::af_ListenerDelay(s, 1) = 1.0f;
    SP::mi_AllDeadEvent(s) = kAllDead;
    SP::mi_TwoThirdsEvent(s) = kTwoThirds;
    SP::mo_ProgressListener(s) = Ref(progress);
    // One child is made per frame and the first exists already, so this is enough for all six.
    Frames(7);
    ASSERT_EQ(SP::mi_Alive(s), 6);
    EXPECT_EQ(Remaining(), 6);

    for (int i = 0; i < 6; ++i) {
        // Both queues are emptied before each death, so whatever is found afterwards was caused by
        // that death alone.
        AI_EvalFunc_MSGClearAll_C(registryListener);
        AI_EvalFunc_MSGClearAll_C(progress);
        // The index may follow the loop because a killed child does not make the later entries
        // move down.
        Report(spawner, Child(spawner, i), 0.0f);
        EXPECT_EQ(SP::mi_Killed(s), i + 1);
        EXPECT_EQ(Remaining(), 5 - i);
        const AI_tdst_Message *event = Find(registryListener, 2, 352);
        SCOPED_TRACE(i + 1);
        // The fourth death is exactly two thirds, 4 of 6, and must not raise the event; the bound
        // is strict. The fifth, 5 of 6, raises it, and the sixth raises the all-dead event
        // instead.
        if (i < 4) {
            EXPECT_EQ(event, nullptr) << "not beyond two thirds";
        } else {
            ASSERT_NE(event, nullptr);
            EXPECT_EQ(event->i_Int2, i == 4 ? kTwoThirds : kAllDead);
            EXPECT_EQ(AIModel_ResolveRef(event->st_Sender.ul_Word), spawner);
        }
        if (i < 5) {
            const AI_tdst_Message *told = Find(progress, 2, 555);
            ASSERT_NE(told, nullptr);
            EXPECT_FLOAT_EQ(told->f_Float1, float(i + 1) / 6.0f);
        }
    }
    EXPECT_EQ(SP::mi_Alive(s), 0);
    EXPECT_EQ(CM::mi_MusicEndRequest(Vars(combatManager)), 1);
    const AI_tdst_Message *end = Find(ender, 110);
    ASSERT_NE(end, nullptr) << "kind 1 at once";
    EXPECT_EQ(AIModel_ResolveRef(end->st_Second.ul_Word), spawner);
    EXPECT_EQ(Find(late, 111), nullptr) << "after its delay";
    EXPECT_EQ(Find(progress, 2, 555), nullptr) << "the last progress comes late";
    EXPECT_EQ(SP::mi_Active(s), 0) << "every entry spawned";
    EXPECT_EQ(Remaining(), 0);
    // Long enough for the listener's delay of one second and for the last progress message,
    // neither of which had been sent at the death itself.
    Frames(21);
    EXPECT_NE(Find(late, 111), nullptr);
    ASSERT_NE(Find(progress, 2, 555), nullptr);
    EXPECT_FLOAT_EQ(Find(progress, 2, 555)->f_Float1, 1.0f);
}

// A child that leaves with life in it is not a kill. Its entry is given back: the spawned count
// falls from 2 to 1 and rises to 2 again when the spawn track of the same frame makes a
// replacement, while the remaining count stays at 3.
TEST_F(SpawnerModel, AChildRemovedAliveIsSpawnedAgainAndKeepsTheRemainingCount) {
    OBJ_tdst_GameObject *spawner = Started(3, 2);
    AI_tdst_Instance *s = V(spawner);
    Frames(2);
    OBJ_tdst_GameObject *first = Child(spawner, 0), *second = Child(spawner, 1);
    ASSERT_EQ(SP::mi_Spawned(s), 2);
    ASSERT_EQ(Remaining(), 3);

    Report(spawner, first, 1.0f);
    EXPECT_EQ(SP::mi_Killed(s), 0);
    EXPECT_EQ(Remaining(), 3) << "still to be fought";
    EXPECT_EQ(Child(spawner, 0), second) << "the later child moves down";
    // The same frame spawned entry 1 again: two alive.
    EXPECT_EQ(SP::mi_Spawned(s), 2);
    ASSERT_NE(Child(spawner, 1), nullptr);
    EXPECT_NE(Child(spawner, 1), first);

    ResetTraces();
    // The first child is no longer in the table, so a second report from it must not give back
    // another entry.
    Report(spawner, first, 1.0f);
    EXPECT_EQ(SP::mi_Spawned(s), 2) << "an unknown child is ignored";
    // With the spawner inactive and its spawn track taken out, no replacement can come. The
    // removed child then has to leave the remaining count too, 3 to 2, or the fight would wait for
    // it for ever.
    SP::mi_Active(s) = 0;
    AI_InstanceOf(spawner)->apst_TrackFunction[2] = nullptr;
    Report(spawner, Child(spawner, 1), 1.0f);
    EXPECT_EQ(Remaining(), 2) << "removed while not spawning";
    // Forces the alive count out of step with the table. The next report must be traced and must
    // not take the count to -1.
    SP::mi_Alive(s) = 0;
    Report(spawner, Child(spawner, 0), 0.0f);
    EXPECT_EQ(SP::mi_Alive(s), 0);
    EXPECT_EQ(Traces("Bad synchronisation with the child"), 1);
}

// Calls the search directly. A spot qualifies when it has rested more than 5 s, is out of the
// camera's sight and is not within 3 m of the hero; among those the one nearest the camera wins.
TEST_F(SpawnerModel, SpotsRestOutOfSightAndAwayFromTheMainActors) {
    OBJ_tdst_GameObject *spawner =
        Spawner({Template()}, {{-8, 2, 0}, {8, 2, 0}, {0, -15, 0}, {0, 2.5f, 0}, {-20, 5, 0}}, 1);
    // One frame runs the initial track, which counts the spots. The spawner is not told to start,
    // so no child disturbs the times of use.
    Frame();
    AI_tdst_Instance *s = V(spawner);
    auto spot = [&](int32_t child) {
        OBJ_tdst_GameObject *out = nullptr;
        Spawner_fn_FindSpot(spawner, child, &out);
        return out;
    };
    const float now = AI_EvalFunc_TIMEGet_C();
    SP::af_SpotUsed(s, 0) = now - 6.0f; // rested, out of sight, nearest the camera
    // Exactly 5 s is still too short. Spots 0 and 1 are equally far from the camera, so the rest
    // alone decides between them.
    SP::af_SpotUsed(s, 1) = now - 5.0f; // not rested
    // Spot 2 stands in the camera's sight, spot 3 within 3 m of the hero, spot 4 farther from the camera.
    EXPECT_EQ(spot(0), spots[0]);
    SP::af_SpotUsed(s, 0) = now - 5.0f;
    EXPECT_EQ(spot(0), spots[4]);
    SP::af_SpotUsed(s, 4) = now;
    // When no spot qualifies, the entry number modulo the number of spots decides, here 7 mod 5 =
    // 2, even though spot 2 is in sight.
    EXPECT_EQ(spot(7), spots[2]) << "no candidate: entry 7 mod 5";

    // About 2.55 m from the hero: sqrt(0.5 * 0.5 + 2.5 * 2.5).
    OBJ_tdst_GameObject *near = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.5f, 2.5f, 0});
    OBJ_tdst_GameObject *far = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0, 30, 0});
    SP::ao_Preferred(s, 0) = Ref(near);
    SP::ao_Preferred(s, 1) = Ref(far);
    // Set by hand, because the initial track did its counting before these spots were filled in.
    SP::mi_PreferredCount(s) = 2;
    EXPECT_EQ(spot(1), far);
    // No ordinary spot has rested either, so the fallback picks 0 mod 5 = 0.
    EXPECT_EQ(spot(0), spots[0]) << "the preferred spot within 3 m of the hero is skipped";
    SP::mi_SpotCount(s) = 0;
    EXPECT_EQ(spot(0), near) << "kept when there is no other";

    ResetTraces();
    SP::mi_PreferredCount(s) = 0;
    EXPECT_EQ(spot(0), nullptr);
    EXPECT_EQ(Traces("There is no alternate spot to use"), 1);
    EXPECT_EQ(Traces("No WP found where to put the actor"), 1);
}

// Gives each setting its own number, so that a value landing in the wrong field of a message shows
// at once. The first half checks what a spawned child receives; the second calls the helpers with
// bad arguments.
TEST_F(SpawnerModel, ANewChildGetsItsOrderItsSettingsAndItsPathPoint) {
    OBJ_tdst_GameObject *source = Template();
    OBJ_tdst_GameObject *spawner = Spawner({source}, {{20, 20, 0}}, 1, kKey);
    AI_tdst_Instance *s = V(spawner);
    OBJ_tdst_GameObject *parent = NativeObject({});
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    // Binds the path's model to the key of scripted paths. An object without that model is
    // refused, as the call with the parent shows further down.
    BindModel(ScriptedPath_C_ModelKey, AI_InstanceOf(path)->pst_Model);
    OBJ_tdst_GameObject *point = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {3, 4, 5});
    SlotsScriptedPath::ao_PointObjects(V(path), 2) = Ref(point);
    SP::ao_Parents(s, 0) = Ref(parent);
    SP::mo_Path(s) = Ref(path);
    // Points are numbered from 1 here and stored from 0: point 3 is index 2 of the path's tables.
    SP::ai_PathPoint(s, 0) = 3;
    SP::af_PathValue(s, 0) = 0.5f;
    SP::ai_PathVal(s, 0) = 7;
    SP::ai_PathA(s, 0) = 9;
    SP::af_Frequency(s, 0) = 1.5f;
    SP::mi_HandedValue(s) = 2;
    SP::ai_Rules(s, 0) = 0x10;
    SP::mi_ChildValueA(s) = -1;
    SP::mi_ChildValueB(s) = 4;
    SP::af_ChildValue(s, 0) = 12.0f;
    SP::mi_StartsItself(s) = 1;
    Frames(3);
    OBJ_tdst_GameObject *child = Child(spawner, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_GT(SP::af_SpotUsed(s, 0), 100.0f) << "used at its child's creation";

    const AI_tdst_Message *order = Find(child, 2, 550);
    ASSERT_NE(order, nullptr);
    // The order carries the spawner's key, the chosen spot as second object and the entry's
    // parent, not the spawner, as sender.
    EXPECT_EQ(order->i_Int2, kKey);
    EXPECT_EQ(AIModel_ResolveRef(order->st_Second.ul_Word), spots[0]);
    EXPECT_EQ(AIModel_ResolveRef(order->st_Sender.ul_Word), parent);
    EXPECT_EQ(order->f_Float1, 2.0f);
    ASSERT_NE(Find(child, 2, 551), nullptr);
    EXPECT_EQ(Find(child, 2, 551)->i_Int2, kKey);
    ASSERT_NE(Find(child, 2, 556), nullptr);
    EXPECT_EQ(Find(child, 2, 556)->f_Float1, 12.0f);
    // The 9 searched for is fixed in the message and is not the 9 of ai_PathA, which travels in
    // the first vector. The later call that passes zeros is found under the same 9.
    const AI_tdst_Message *enter = Find(child, 7, 9);
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->i_Int2, 7);
    EXPECT_EQ(enter->af_Vector1[0], 9.0f);
    // The second vector is the position of the point object, (3, 4, 5).
    EXPECT_EQ(enter->af_Vector2[0], 3.0f);
    EXPECT_EQ(enter->af_Vector2[2], 5.0f);
    EXPECT_EQ(enter->f_Float1, 0.5f);
    EXPECT_EQ(enter->f_Float2, 1.5f);
    EXPECT_EQ(AIModel_ResolveRef(SlotsScriptedPath::ao_PointActors(V(path), 2)), child);
    EXPECT_EQ(SlotsScriptedPath::ai_PointActorSet(V(path), 2), 1);
    const AI_tdst_Message *told = Find(parent, 2, 526);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(AIModel_ResolveRef(told->st_Second.ul_Word), child);

    // The entry's own 0x10 joined with the 0x2000000 that the initial track puts into the rules.
    EXPECT_EQ(VM::mi_ActorFlags(V(child)), 0x2000010);
    EXPECT_EQ(VM::mf_HeightBelow(V(child)), -1.0f);
    EXPECT_EQ(VM::mf_HeightAbove(V(child)), 4.0f);
    // Once the spawner is finished, rules of 0x2000000 gain 0x800000, but rules of 0x10 do not.
    // That last call also shows that the flags are replaced and not added to the earlier ones.
    SP::mi_Finished(s) = 1;
    Spawner_fn_SetRulesOfEngagement(spawner, child, 0x2000000);
    EXPECT_EQ(VM::mi_ActorFlags(V(child)), 0x2800000) << "after the end";
    Spawner_fn_SetRulesOfEngagement(spawner, child, 0x10);
    EXPECT_EQ(VM::mi_ActorFlags(V(child)), 0x10);

    ResetTraces();
    Spawner_fn_SetRulesOfEngagement(spawner, nullptr, 1);
    EXPECT_EQ(Traces("Actor is NULL, Cannnot Set the Rules of Engagement"), 1);
    Spawner_fn_SendToPathPoint(spawner, parent, child, 0, 0.0f, 0, 0, 1.0f);
    EXPECT_EQ(Traces("AI Error: Bad Cinematic Model used"), 1);
    // Empties the queue so that the message found below is the one sent with a frequency of zero.
    // That mistake is only traced, while a wrong model or a wrong index is an error of its own
    // kind.
    AI_EvalFunc_MSGClearAll_C(child);
    Spawner_fn_SendToPathPoint(spawner, path, child, 1, 0.0f, 0, 0, 0.0f);
    EXPECT_EQ(Traces("The Animation Frequency should be greater than 0.0"), 1);
    EXPECT_NE(Find(child, 7, 9), nullptr) << "sent all the same";
    Spawner_fn_SendToPathPoint(spawner, path, child, 10, 0.0f, 0, 0, 1.0f);
    EXPECT_EQ(Traces("Invalid Index used for the Scripted Path"), 1);
}

// The word holds the number killed in its low part and the active state in its top bit, so three
// killed and active is 0x80000003. A restarted level must carry on from it without any other order
// to start.
TEST_F(SpawnerModel, TheSavedWordRestartsAnActiveSpawnerAndRefusesTooManyKilled) {
    std::vector<OBJ_tdst_GameObject *> six(6, Template(true));
    OBJ_tdst_GameObject *spawner = Spawner(six, {{20, 20, 0}}, 1, kKey);
    AI_tdst_Instance *s = V(spawner);
    SP::mi_StartsItself(s) = 1;
    Frames(3);
    ASSERT_EQ(SP::mi_Active(s), 1);
    SP::mi_Killed(s) = 3;
    Spawner_fn_SaveState(spawner);
    {
        // The save calls work for the object in context, so they have to be made as the spawner.
        ContextScope scope(spawner);
        const IO_tdst_SavedState saved = IO_RestoreState(kKey, "");
        ASSERT_TRUE(saved.b_Integer);
        EXPECT_EQ(uint32_t(saved.i_Integer), 3u | 0x80000000u);
    }
    // The level restarts: the spawner's words and tracks as the level gives them.
    AI_tdst_Function *init = BindFunction(Spawner_C_InitTrackKey, Spawner_InitTrack);
    // Puts back the words and tracks by hand. mi_StartsItself goes to 0 as well, so a spawner that
    // becomes active afterwards can only owe it to the saved word.
    auto restart = [&] {
        AI_InstanceOf(spawner)->apst_TrackFunction[0] = init;
        AI_InstanceOf(spawner)->apst_TrackFunction[2] = nullptr;
        for (int32_t i = 0; i < 40; ++i) SP::ao_Children(s, i) = 0;
        SP::mi_Active(s) = SP::mi_Alive(s) = SP::mi_StartsItself(s) = SP::mi_Finished(s) = 0;
        SP::mi_Killed(s) = SP::mi_Spawned(s) = 0;
        CM::mi_Remaining(Vars(combatManager)) = 0;
    };
    // After the first frames the kills are back but no child exists. The next ones activate the
    // spawner, which makes entry 3 and so counts 4 spawned, with 6 - 3 = 3 remaining.
    restart();
    Frames(2);
    EXPECT_EQ(SP::mi_Killed(s), 3);
    EXPECT_EQ(SP::mi_Alive(s), 0);
    Frames(2);
    EXPECT_EQ(SP::mi_Active(s), 1) << "restarted";
    EXPECT_EQ(SP::mi_Spawned(s), 4) << "from entry 3";
    EXPECT_EQ(Remaining(), 3);

    {
        ContextScope scope(spawner);
        // Nine killed of a capacity of six cannot be true. The active bit is set too, and the
        // checks show that the word is refused whole: neither the kills nor the restart is taken
        // over.
        IO_SaveState(kKey, "", 9 | int32_t(0x80000000u));
    }
    restart();
    ResetTraces();
    Frames(4);
    EXPECT_EQ(Traces("exceeds the capacity"), 1);
    EXPECT_EQ(SP::mi_Killed(s), 0);
    EXPECT_EQ(SP::mi_Active(s), 0) << "a fresh spawner waits for its start";
}

TEST_F(SpawnerModel, DelaysWaitForTheBatchToDieAndNoTemplateEndsTheBatch) {
    OBJ_tdst_GameObject *source = Template(true);
    OBJ_tdst_GameObject *spawner = Spawner({source, source, source}, {{20, 20, 0}, {-20, 20, 0}}, 1);
    AI_tdst_Instance *s = V(spawner);
    // The second entry's delay. It runs from the death of the child before it and not from that
    // child's spawning, which the thirty frames below help to show.
    SP::af_Delay(s, 1) = 2.0f;
    SP::mi_StartsItself(s) = 1;
    Frames(3);
    ASSERT_EQ(SP::mi_Spawned(s), 1);
    Frames(30);
    EXPECT_EQ(SP::mi_Spawned(s), 1) << "one alive at most";

    Report(spawner, Child(spawner, 0), 0.0f);
    const float died = AI_EvalFunc_TIMEGet_C();
    while (SP::mi_Spawned(s) == 1 && AI_EvalFunc_TIMEGet_C() < died + 5.0f) Frame();
    // The tolerance leaves room for the time being noticed only at a frame's end.
    EXPECT_NEAR(AI_EvalFunc_TIMEGet_C() - died, 2.0f, 0.15f);
    // The third entry has no delay, so it is made in the very frame that handles this death.
    Report(spawner, Child(spawner, 1), 0.0f);
    EXPECT_EQ(SP::mi_Spawned(s), 3) << "right after";

    Frame();
    EXPECT_EQ(SP::mi_Active(s), 0) << "all entries done";
    EXPECT_EQ(AI_InstanceOf(spawner)->apst_TrackFunction[2], nullptr);

    OBJ_tdst_GameObject *empty = Spawner({}, {{20, 20, 0}}, 1);
    SP::mi_Active(V(empty)) = 1;
    {
        // The track is called by hand here, and it takes its spawner from the context.
        ContextScope scope(empty);
        Spawner_SpawnTrack();
    }
    EXPECT_EQ(SP::mi_Active(V(empty)), 0);
    EXPECT_TRUE(AI_EvalFunc_OBJFlagsTest_C(empty, 0x4000));
}

// The three spots lie 3 m above the floor. A soldier has to be set down to z = 0, while the bird
// keeps the spot's height.
TEST_F(SpawnerModel, AWholeBatchSpawnsAtOnceOnTheGroundAndTheDebugLoopStartsOver) {
    Block({-50, -50, -1}, {50, 50, 0});
    OBJ_tdst_GameObject *soldier = Template(), *bird = Template(true);
    OBJ_tdst_GameObject *spawner = Spawner({soldier, bird, soldier}, {{20, 20, 3}, {-20, 20, 3}, {30, 20, 3}}, 3);
    AI_tdst_Instance *s = V(spawner);
    SP::mi_WholeBatch(s) = 1;
    SP::mi_StartsItself(s) = 1;
    // Unlike the usual one child per frame, the start frame already makes the whole batch.
    Frames(2);
    ASSERT_EQ(SP::mi_Spawned(s), 3) << "in one frame";
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        OBJ_tdst_GameObject *child = Child(spawner, i);
        ASSERT_NE(child, nullptr);
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(child, &at);
        EXPECT_NEAR(at.z, i == 1 ? 3.0f : 0.0f, 1e-3f) << "walkers stand on the floor, birds stay";
        if (i != 1) {
            // The default 0x2000000 with 0xC000 added. The single soldier spawned without
            // mi_WholeBatch in an earlier test has no such bits.
            EXPECT_EQ(VM::mi_ActorFlags(V(child)), 0x200C000);
        }
    }

    // The debug loop (Global debug flag 8) starts over once every entry is done: the entries past those alive
    // count again as actors to be fought. Past 999 the combat manager traces a probable loop and keeps the count.
    SlotsGlobal::mi_DebugFlags(Vars(global)) = 8;
    const int32_t before = Remaining();
    ResetTraces();
    Report(spawner, Child(spawner, 1), 0.0f);
    EXPECT_EQ(Remaining(), before) << "lowered by the child gone, raised by the entry past the two alive";
    EXPECT_EQ(SP::mi_Killed(s), 0) << "starts over";
    EXPECT_EQ(SP::mi_Active(s), 1);
    EXPECT_EQ(Traces("AI Error: Too much actor. Call is Probably looping"), 0);
    // Close to the bound of 999, so this restart is traced: 1000 - 1 + 2 = 1001.
    CM::mi_Remaining(Vars(combatManager)) = 1000;
    Report(spawner, Child(spawner, 0), 0.0f);
    EXPECT_EQ(Remaining(), 1001) << "lowered by the child gone, raised by the two entries past the one alive";
    EXPECT_EQ(Traces("AI Error: Too much actor. Call is Probably looping"), 1);
}

// A batch of more soldiers than spots stacks them on the spots. Each starts
// with its stored and last free position where it was made, not where its
// template stood: a soldier on a cell it cannot leave goes back to its last
// free position, which for the seventh on the blocked cell (1, 1) is its spot.
TEST_F(SpawnerModel, SoldiersOfABatchStartWhereTheyWereMadeNotWhereTheirTemplateStood) {
    Block({-50, -50, -1}, {50, 50, 0});
    MakeGrid();
    OBJ_tdst_GameObject *soldier = Template();
    const MATH_tdst_Vector elsewhere{100, 100, 0};
    // Both kept positions of the template are far from every spot, so a value merely copied with
    // the template would be seen in the child.
    VM::mv_Position(V(soldier)) = elsewhere;
    VM::mv_LastFreePosition(V(soldier)) = elsewhere;
    // Eight soldiers for three spots. The seventh has index 6, and 6 mod 3 = 0 puts it on the
    // first spot, whose cell is (1, 1).
    OBJ_tdst_GameObject *spawner =
        Spawner(std::vector<OBJ_tdst_GameObject *>(8, soldier), {{1.5f, 1.5f, 3}, {-20, 20, 3}, {30, 20, 3}}, 8);
    AI_tdst_Instance *s = V(spawner);
    SP::mi_WholeBatch(s) = 1;
    SP::mi_StartsItself(s) = 1;
    Frames(2);
    ASSERT_EQ(SP::mi_Spawned(s), 8);
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        OBJ_tdst_GameObject *child = Child(spawner, i);
        ASSERT_NE(child, nullptr);
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(child, &at);
        for (const MATH_tdst_Vector &kept : {VM::mv_Position(V(child)), VM::mv_LastFreePosition(V(child))}) {
            EXPECT_EQ(kept.x, at.x);
            EXPECT_EQ(kept.y, at.y);
            EXPECT_EQ(kept.z, at.z);
        }
    }
    OBJ_tdst_GameObject *seventh = Child(spawner, 6);
    MATH_tdst_Vector made{}, now{};
    AI_EvalFunc_OBJPosGet_C(seventh, &made);
    // The premise of the last step: the seventh must really stand on that cell, or staying put
    // would prove nothing.
    ASSERT_EQ(int(made.x), 1);
    ASSERT_EQ(int(made.y), 1);
    // The cell cannot be left, so the soldier is taken back to its last free position. With the
    // template's value that would be (100, 100).
    CombatActor::fn_KeepOnFreeCell(seventh);
    AI_EvalFunc_OBJPosGet_C(seventh, &now);
    EXPECT_NEAR(now.x, made.x, 1e-4f);
    EXPECT_NEAR(now.y, made.y, 1e-4f);
}

// Two spawners with one child each, alike but for mi_LastKillView. The first death shows that the
// camera is left alone without it, and the hero's controls stay on.
TEST_F(SpawnerModel, TheLastDeathAsksTheCameraForItsViewWhenTheSpawnerWantsIt) {
    OBJ_tdst_GameObject *source = Template(true);
    OBJ_tdst_GameObject *spawner = Spawner({source}, {{20, 20, 0}}, 1);
    OBJ_tdst_GameObject *wanting = Spawner({source}, {{-20, 20, 0}}, 1);
    SP::mi_LastKillView(V(wanting)) = 1;
    for (OBJ_tdst_GameObject *each : {spawner, wanting}) SP::mi_StartsItself(V(each)) = 1;
    Frames(2);
    // The hero ready for the view: sword drawn while standing.
    SlotsVantor::mi_BhvClass(V(hero)) = 3;
    SlotsVantor::b_CombatStance(V(hero)) = 1;
    AI_tdst_Instance *cam = AI_InstanceOf(mainCamera);
    Report(spawner, Child(spawner, 0), 0.0f);
    EXPECT_EQ(SlotsCamera::SpecialViewActive(cam), 0);
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(V(hero)), 1);
    Report(wanting, Child(wanting, 0), 0.0f);
    EXPECT_EQ(SlotsCamera::SpecialViewActive(cam), 1);
    EXPECT_EQ(SlotsCamera::SpecialViewKind(cam), 8);
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(V(hero)), 0) << "the hero's controls taken for the view";

    // Entry 5 lies beyond this spawner's capacity of 1, and its alive count had dropped to 0. The
    // count track therefore goes by the entries themselves and does not step the old number.
    SP::ao_Children(V(wanting), 5) = Ref(hero);
    {
        ContextScope scope(wanting);
        Spawner_CountTrack();
    }
    EXPECT_EQ(SP::mi_Alive(V(wanting)), 1) << "recounted from the entries";
}

// Four entries with two alive. The order gives back only the two that were never made, 4 to 2; the
// living pair leaves the count through its own reports, otherwise they would be taken off twice.
TEST_F(SpawnerModel, KillAllGivesBackOnlyWhatNoLiveChildReportsAndEndsEachByItsModel) {
    OBJ_tdst_GameObject *soldier = Template(), *bird = Template(true);
    OBJ_tdst_GameObject *spawner = Spawner({soldier, bird, soldier, soldier}, {{20, 20, 0}, {-20, 20, 0}}, 2);
    AI_tdst_Instance *s = V(spawner);
    SP::mi_StartsItself(s) = 1;
    SP::mi_ObeyKillAll(s) = 1;
    Frames(5);
    ASSERT_EQ(SP::mi_Alive(s), 2);
    ASSERT_EQ(Remaining(), 4);
    OBJ_tdst_GameObject *man = Child(spawner, 0), *flyer = Child(spawner, 1);
    // Clears the messages of the spawning, so that the order found below is the one to die.
    AI_EvalFunc_MSGClearAll_C(man);
    HF::mi_Absorbable(V(flyer)) = 1;

    Send(spawner, 2, 10);
    Frame();
    EXPECT_EQ(Remaining(), 2) << "the two never spawned";
    EXPECT_EQ(SP::mi_Finished(s), 1);
    EXPECT_EQ(SP::mi_Active(s), 0);
    const AI_tdst_Message *order = Find(man, 2, 527);
    ASSERT_NE(order, nullptr) << "the soldier dies at once";
    EXPECT_EQ(order->i_Int2, 0x32000000);
    EXPECT_EQ(AIModel_ResolveRef(order->st_Sender.ul_Word), spawner);
    EXPECT_EQ(HF::mi_FlyMode(V(flyer)), 4) << "the bird dropped out of the fight";
    EXPECT_EQ(HF::mi_FlightCode(V(flyer)), 401);

    Report(spawner, flyer, 0.0f);
    // Called directly, since the report helper sets the life in a flyer's slot.
    Spawner_fn_ChildActorKilled(spawner, Ref(man)); // the soldier stand-in's life is the stub's 0
    EXPECT_EQ(Remaining(), 0);
}

// Here the children are let go and will not report any more, so the whole count goes back at once,
// those alive included. The links are cut on both sides: the spawner's entries, the soldier's slot
// and that of the bird's group.
TEST_F(SpawnerModel, DeactivationSavesGivesBackTheCountAndReleasesTheChildren) {
    OBJ_tdst_GameObject *soldier = Template(), *bird = Template(true);
    OBJ_tdst_GameObject *spawner = Spawner({soldier, bird, soldier}, {{20, 20, 0}, {-20, 20, 0}}, 2, kKey);
    SP::mi_StartsItself(V(spawner)) = 1;
    Frames(5);
    OBJ_tdst_GameObject *man = Child(spawner, 0), *flyer = Child(spawner, 1);
    VM::mo_Spawner(V(man)) = Ref(spawner);
    OBJ_tdst_GameObject *group = BirdGroup(3, 1);
    SlotsBirdGroup::mo_Spawner(V(group)) = Ref(spawner);
    HF::mo_Group(V(flyer)) = Ref(group);
    HF::mi_Absorbable(V(flyer)) = 1;
    {
        ContextScope scope(spawner);
        Spawner_DeactivateTrack();
    }
    EXPECT_EQ(Remaining(), 0);
    EXPECT_EQ(SP::mi_Active(V(spawner)), 0);
    EXPECT_EQ(VM::mo_Spawner(V(man)), 0u);
    EXPECT_EQ(SlotsBirdGroup::mo_Spawner(V(group)), 0u) << "the bird's group forgets the spawner";
    EXPECT_EQ(HF::mi_FlyMode(V(flyer)), 4) << "the bird dropped";
    EXPECT_EQ(HF::mo_Group(V(flyer)), 0u);
    EXPECT_EQ(Child(spawner, 0), nullptr);
    EXPECT_EQ(Child(spawner, 1), nullptr);
}

TEST_F(SpawnerModel, MessagesStopRestartAndSwitchTheMode) {
    OBJ_tdst_GameObject *spawner = Started(2, 1);
    AI_tdst_Instance *s = V(spawner);
    OBJ_tdst_GameObject *path = NativeObject({});
    SP::mo_Path(s) = Ref(path);
    Send(spawner, 2, 206);
    Frame();
    EXPECT_EQ(SP::mi_StopRequested(s), 1);
    // Message 7 changes the mode only when its second object is the spawner's own path. The same
    // message naming another object, sent next, leaves the mode at 2.
    Send(spawner, 7, 3, 0, nullptr, path);
    Frame();
    EXPECT_EQ(SP::mi_Mode(s), 2);
    EXPECT_EQ(SP::mi_ModeFlag(s), 0);
    Send(spawner, 7, 2, 0, nullptr, spawner);
    Frame();
    EXPECT_EQ(SP::mi_Mode(s), 2) << "another object";

    SP::mi_StateWord(s) = 5;
    // Message 111 ends the spawner: the state word moves to the saved one and is cleared, the
    // spawn track is removed, and the entry not yet made is given back, 2 to 1.
    Send(spawner, 111, 0);
    Frame();
    EXPECT_EQ(SP::mi_Finished(s), 1);
    EXPECT_EQ(SP::mi_SavedState(s), 5);
    EXPECT_EQ(SP::mi_StateWord(s), 0);
    EXPECT_EQ(Remaining(), 1) << "the live child still counts";
    EXPECT_EQ(AI_InstanceOf(spawner)->apst_TrackFunction[2], nullptr);

    // Killing everything sets both counters to the capacity of 2, whatever had really been
    // spawned.
    Send(spawner, 2, 527, 0x32000000);
    Frame();
    EXPECT_EQ(SP::mi_Killed(s), 2);
    EXPECT_EQ(SP::mi_Spawned(s), 2);
}

// The order already counts the living child as killed, 3 of 3, but keeps it in the remaining
// count. Its own report then takes off the last one, and the trace shows that nothing is removed
// twice.
TEST_F(SpawnerModel, EverythingKilledAtOnceLeavesTheLiveChildToReportItself) {
    OBJ_tdst_GameObject *spawner = Started(3, 1);
    AI_tdst_Instance *s = V(spawner);
    Report(spawner, Child(spawner, 0), 0.0f);
    // Lets the second child be made in place of the first, so that one is alive and one entry is
    // still open.
    Frame();
    ASSERT_EQ(SP::mi_Alive(s), 1);
    ASSERT_EQ(SP::mi_Active(s), 1);
    ASSERT_EQ(Remaining(), 2);
    OBJ_tdst_GameObject *live = Child(spawner, 1);
    ResetTraces();
    Send(spawner, 2, 527, 0x32000000);
    Frame();
    EXPECT_EQ(Remaining(), 1) << "the entry never spawned";
    EXPECT_EQ(SP::mi_Killed(s), 3);
    EXPECT_EQ(SP::mi_Active(s), 0);
    Report(spawner, live, 0.0f);
    EXPECT_EQ(Remaining(), 0);
    EXPECT_EQ(Traces("Too many to remove"), 0);
}

TEST_F(SpawnerModel, TheFlyerDeactivatesAndTheNetworkUserFindsItsNetwork) {
    OBJ_tdst_GameObject *flyer = Flyer({1, 1, 0});
    OBJ_tdst_GameObject *group = BirdGroup(3, 1);
    // The group and the flyer name each other, so leaving has to clear both ends.
    SlotsBirdGroup::ao_Members(V(group), 0) = Ref(flyer);
    SlotsBirdGroup::mi_MemberCount(V(group)) = 1;
    HF::mo_Group(V(flyer)) = Ref(group);
    BindFunction(HoverFlyer_C_DeadTrackKey, AIModel_MessageSinkTrack);
    // The deactivation is called outside a running track, so the index it works with is set by
    // hand. The dead track is then expected in that same place.
    AI_gi_CurrentTrackIndex = 1;
    {
        ContextScope scope(flyer);
        HoverFlyer_fn_Deactivate(flyer);
    }
    EXPECT_EQ(HF::mi_FlyMode(V(flyer)), 6);
    EXPECT_EQ(HF::mi_FlightCode(V(flyer)), 600);
    EXPECT_EQ(HF::mf_DeathTime(V(flyer)), AI_EvalFunc_TIMEGet_C());
    EXPECT_TRUE(AI_EvalFunc_OBJControlFlagsGet_C(flyer) & OBJ_C_ControlFlag_ForceInvisible);
    EXPECT_EQ(HF::mo_Group(V(flyer)), 0u) << "it left its group";
    EXPECT_EQ(SlotsBirdGroup::ao_Members(V(group), 0), 0u);
    EXPECT_NE(AI_InstanceOf(flyer)->apst_TrackFunction[1], nullptr);

    MakeNetwork();
    OBJ_tdst_GameObject *user = ModelObject<SlotsNetworkUser>(0, {NetworkUser_StartTrack});
    // The links are borrowed from node 1, which ties the user to the network. They are dropped
    // again at the end, so that the user does not keep a pointer belonging to the node.
    user->pst_Extended->pst_Links = nodes[1]->pst_Extended->pst_Links;
    SlotsNetworkUser::mf_Reach(V(user)) = 3.0f;
    Frame();
    EXPECT_EQ(SlotsNetworkUser::mi_Network(V(user)), Mem_PtrToWord(network));
    EXPECT_EQ(SlotsNetworkUser::mf_Reach(V(user)), 3.0f);
    // Mode 2 replaces the reach with 8; in the frame before, without that mode, the 3 given by the
    // test was kept.
    SlotsNetworkUser::mi_Mode(V(user)) = 2;
    Frame();
    EXPECT_EQ(SlotsNetworkUser::mf_Reach(V(user)), 8.0f);
    user->pst_Extended->pst_Links = nullptr;
}

} // namespace
