// The cinematic trigger in the camera scene with its real neighbours: a zone
// target forced through the camera manager, a scripted-path target that
// answers with its end notice, the camera's placed and end views, delays,
// hand-back times, the wait for a kind-8 special view, the plays left, and
// the world it freezes and thaws.
#include <gtest/gtest.h>

#include <map>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "CineTriggerLayout.h"
#include "GlobalStateLayout.h"
#include "ScriptedPathLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/ai.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjlife.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/companion/CineTrigger.h"
#include "logic/shared/AIModel.h"
#include "support/camera_scene.h"

namespace cine_trigger_test {

using T = SlotsCineTrigger;
using CS = SlotsCamera;

// The tests send these keys in two ways: as the argument of a message with id 2, or as the
// message's own id. The trigger starts on either form of the start key.
constexpr int32_t kStartKey = 501, kEndKey = 502;

// Puts a camera with an active zone and a registered target zone in front of each case. Several
// cases loop over settings and call TearDown and SetUp themselves, so that a later pass starts
// from a fresh world; pointers taken in an earlier pass are dead after that.
class CineTriggers : public CameraScene {
protected:
    void SetUp() override {
        CameraScene::SetUp();
        JoinUniverse();
        const std::pair<uint32_t, AI_tdpfn_Native> tracks[] = {{CineTrigger_C_InitKey, CineTrigger_Init},
                                                               {CineTrigger_C_MainKey, CineTrigger_MainTrack},
                                                               {CineTrigger_C_RunKey, CineTrigger_RunTrack}};
        // The main track's function is kept apart because the cases compare it with what TrackOf
        // reports.
        for (const auto &[key, native] : tracks) (key == CineTrigger_C_MainKey ? main : other) = BindFunction(key, native);
        // The camera starts inside hold, while the registered target is the zone the triggers
        // force. Cases that need the camera to have come from somewhere write hold into
        // PreviousZone themselves.
        hold = Zone({});
        target = Zone({.registered = true});
        CS::ActiveZone(CamVars()) = Ref(hold);
    }
    // A trigger on its start track aimed at the target; a first frame arms it.
    OBJ_tdst_GameObject *Trigger(OBJ_tdst_GameObject *aim, int32_t plays = 1) {
        OBJ_tdst_GameObject *trigger = ModelObject<SlotsCineTrigger>(0, {CineTrigger_Init});
        AI_tdst_Instance *t = Vars(trigger);
        // The count drops by one when a play finishes: 1 becomes 0 and the init track then stops
        // the trigger, while -1 stays -1. Cases change further fields after this call but before
        // the first Tick, because that frame runs the init track.
        T::mi_PlaysLeft(t) = plays;
        T::mo_Target(t) = Ref(aim);
        T::mi_StartKey(t) = kStartKey;
        T::mi_EndKey(t) = kEndKey;
        // With the lock on, Controls() reads 0 from the start of a play until its finish, so the
        // cases can use it to tell a finished play from one still handing back.
        T::mi_LockControls(t) = 1;
        return trigger;
    }
    // The values the cases meet: 0 idle, also while a start delay runs; 1 playing; 2 pre-delay; 3
    // hand-back; 4 placed view; 5 the frame after a kind-8 view; 6 end view; 7 waiting for that
    // view to end.
    int32_t State(OBJ_tdst_GameObject *trigger) { return T::mi_TriggerState(Vars(trigger)); }
    int32_t Controls() { return SlotsVantor::b_ControlsEnabled(Vars(hero)); }
    OBJ_tdst_GameObject *hold = nullptr, *target = nullptr;
    AI_tdst_Function *main = nullptr, *other = nullptr;
};

// One whole play, frame by frame: the start key takes effect in the frame that reads it, the next
// frame returns track 0 to the main track, and the end key releases the zone and the controls
// together.
TEST_F(CineTriggers, aStartMessageForcesTheZoneAndTheEndHandsBack) {
    OBJ_tdst_GameObject *trigger = Trigger(target);
    Tick();
    Inject(trigger, 2, kStartKey);
    Tick();
    EXPECT_EQ(State(trigger), 1);
    EXPECT_EQ(SlotsCAM_Manager::ZoneForced(MgrVars()), 1) << "the zone forced on the camera";
    EXPECT_EQ(Controls(), 0) << "controls locked";
    // Starting a play moves the trigger off its main track, and this frame brings it back. The
    // other cases that send an end key by message let the same frame pass first.
    Tick();
    EXPECT_EQ(TrackOf(trigger, 0), main) << "back on the main track through the start track";
    Inject(trigger, 2, kEndKey);
    Tick();
    EXPECT_EQ(State(trigger), 0);
    EXPECT_EQ(SlotsCAM_Manager::ZoneForced(MgrVars()), 0) << "the zone released";
    EXPECT_EQ(Controls(), 1);
    // The finish spends the single play, 1 to 0, but the track is still set in this frame. It is
    // the init track, one frame later, that sees the 0 and clears it.
    EXPECT_EQ(T::mi_PlaysLeft(Vars(trigger)), 0);
    Tick();
    EXPECT_EQ(TrackOf(trigger, 0), nullptr) << "no plays left: the init stops it";
}

// The delay must be exceeded, not just reached, which takes a frame falling exactly on 1.5 s to
// show.
TEST_F(CineTriggers, theStartDelayCountsFromTheMessage) {
    for (float delay : {0.0f, 1.5f}) {
        SCOPED_TRACE(delay);
        TearDown();
        SetUp();
        // A quarter of a second has an exact binary value, so the summed frame times carry no
        // rounding and can be compared with EXPECT_EQ. A step such as 0.1 would blur whether the
        // frame at 1.5 s starts the play.
        RealStep = 0.25f; // frames at 1.25, 1.5 and 1.75 s after the message, exactly
        OBJ_tdst_GameObject *trigger = Trigger(target, -1);
        T::mf_StartDelay(Vars(trigger)) = delay;
        Tick();
        Inject(trigger, 2, kStartKey);
        Tick();
        // Read after the frame that took the message. With no delay the state is already 1, the
        // loop does not run and GameTime still equals sent; with 1.5 the loop runs seven frames, 7
        // x 0.25 = 1.75.
        const float sent = GameTime;
        while (State(trigger) == 0 && GameTime < sent + 3.0f) Tick();
        EXPECT_EQ(State(trigger), 1);
        if (delay == 0.0f)
            EXPECT_EQ(GameTime, sent) << "the same frame";
        else
            EXPECT_EQ(GameTime - sent, 1.75f) << "the first frame more than 1.5 s later";
        Tick(); // back on the main track through the start track
        Inject(trigger, 2, kEndKey);
        Tick();
        ASSERT_EQ(State(trigger), 0);
        EXPECT_EQ(T::mi_PlaysLeft(Vars(trigger)), -1) << "a negative count plays for ever";
    }
}

// The same mode takes two routes: with a previous zone the state goes 0, 4, 1, and without one it
// goes straight from 0 to 1.
TEST_F(CineTriggers, modeOneShowsThePlacedViewFirstUnlessThereIsNoPreviousZone) {
    OBJ_tdst_GameObject *trigger = Trigger(target);
    T::mi_Mode(Vars(trigger)) = 1;
    T::mf_PlacedTime(Vars(trigger)) = 1.0f;
    Tick();
    // Written after the arming frame and just before the message, so the value is in place when
    // the start is handled.
    CS::PreviousZone(CamVars()) = Ref(hold);
    Inject(trigger, 2, kStartKey);
    Tick();
    EXPECT_EQ(State(trigger), 4) << "the placed view";
    EXPECT_EQ(CS::Mode(CamVars()), 10);
    EXPECT_EQ(SlotsCAM_Manager::ZoneForced(MgrVars()), 0) << "the zone waits for the view";
    while (State(trigger) == 4 && GameTime < 3.0f) Tick();
    EXPECT_EQ(State(trigger), 1);
    // A selected index of zero or more shows that the manager took the target up once the placed
    // view was over.
    EXPECT_EQ(SlotsCAM_Manager::SelectedZone(MgrVars()) >= 0, true);

    // The first trigger is still in state 1 here, so the second gets a start key of its own, 511
    // instead of 501.
    OBJ_tdst_GameObject *second = Trigger(target);
    T::mi_Mode(Vars(second)) = 1;
    T::mi_StartKey(Vars(second)) = kStartKey + 10;
    Tick();
    CS::PreviousZone(CamVars()) = 0;
    Inject(second, 2, kStartKey + 10);
    Tick();
    EXPECT_EQ(State(second), 1) << "no previous zone: at once";
}

// The limit is strict: 0.001 s finishes in the frame of the end key, while 0.002 s passes through
// state 3 with the controls still locked.
TEST_F(CineTriggers, aHandBackOfAThousandthEndsAtOnceAndMoreGoesThroughStateThree) {
    for (float time : {0.001f, 0.002f}) {
        SCOPED_TRACE(time);
        TearDown();
        SetUp();
        OBJ_tdst_GameObject *trigger = Trigger(target);
        T::mf_HandBackTime(Vars(trigger)) = time;
        Tick();
        Inject(trigger, 2, kStartKey);
        Tick();
        Tick(); // back on the main track through the start track
        Inject(trigger, 2, kEndKey);
        Tick();
        // Comparing floats for equality holds here because time was set from the same literal and
        // never computed.
        if (time == 0.001f) {
            EXPECT_EQ(State(trigger), 0);
            EXPECT_EQ(CS::ZoneEntry(CamVars()), 1);
        } else {
            EXPECT_EQ(State(trigger), 3);
            EXPECT_EQ(Controls(), 0);
            // A frame lasts longer than 0.002 s, so a single one uses up the whole hand-back and
            // state 3 is seen just once.
            Tick();
            EXPECT_EQ(State(trigger), 0) << "0.002 s pass in a frame";
            EXPECT_EQ(Controls(), 1);
        }
    }
}

// The end key does not finish the play here: it moves the trigger to state 6 for the length of
// mf_EndDelay, and the release of the controls waits for that. With no hand-back time set, state 6
// goes straight to 0.
TEST_F(CineTriggers, anEndViewPlaysBeforeTheCameraIsHandedBack) {
    OBJ_tdst_GameObject *trigger = Trigger(target);
    AI_tdst_Instance *t = Vars(trigger);
    T::mi_EndKind(t) = 1;
    T::mf_EndDelay(t) = 1.0f;
    T::mi_EndEffect(t) = 4;
    Tick();
    Inject(trigger, 2, kStartKey);
    Tick();
    Tick();
    Inject(trigger, 2, kEndKey);
    Tick();
    EXPECT_EQ(State(trigger), 6) << "the end view";
    EXPECT_EQ(CS::Mode(CamVars()), 11);
    // The trigger passes its own mi_EndEffect on to the camera, hence the same 4 as set above.
    EXPECT_EQ(CS::EffectRequested(CamVars()), 4);
    EXPECT_EQ(CS::UpInCameraAxes(CamVars()), 1) << "a zone target";
    const float viewed = GameTime;
    // The limit of 3 s makes a trigger stuck in the view fail the check after the loop instead of
    // hanging the run. The other waiting loops on GameTime are bounded for the same reason.
    while (State(trigger) == 6 && GameTime < viewed + 3.0f) {
        EXPECT_EQ(Controls(), 0) << "locked through the view";
        Tick();
    }
    EXPECT_EQ(State(trigger), 0) << "no hand-back time: finished after the view";
    EXPECT_GE(GameTime - viewed, 1.0f) << "the view's second";
    // Time moves in whole frames, so the view ends at the first frame at or past one second, which
    // is at most one step late.
    EXPECT_LE(GameTime - viewed, 1.0f + RealStep);
    EXPECT_EQ(Controls(), 1);
}

// State 2 comes between the message and the play, and the zone is forced on leaving it, not on
// entering. As with the placed view, the case gives the camera a previous zone first.
TEST_F(CineTriggers, aPreDelayHoldsTheStartWhenTheCameraHadAZone) {
    OBJ_tdst_GameObject *trigger = Trigger(target);
    T::mf_PreDelay(Vars(trigger)) = 0.5f;
    Tick();
    CS::PreviousZone(CamVars()) = Ref(hold);
    Inject(trigger, 2, kStartKey);
    Tick();
    EXPECT_EQ(State(trigger), 2);
    EXPECT_EQ(SlotsCAM_Manager::ZoneForced(MgrVars()), 0) << "not yet";
    const float started = GameTime;
    while (State(trigger) == 2 && GameTime < started + 2.0f) Tick();
    EXPECT_EQ(State(trigger), 1);
    EXPECT_NEAR(GameTime - started, 0.5f, 1e-3f);
    EXPECT_EQ(SlotsCAM_Manager::ZoneForced(MgrVars()), 1);
}

// The first pass lets the path run out: 2 s of path and 1 s of hand-back make about 3 s. The
// second skips it, and the trigger then drops the hand-back as well, so it ends well under 1.5 s.
TEST_F(CineTriggers, aPathTargetPlaysAndASkipEndsTheTriggerAtOnce) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        // The first pass uses the world the test framework has already set up; only the second
        // needs a rebuild.
        if (skip) {
            TearDown();
            SetUp();
        }
        OBJ_tdst_GameObject *path = Path({0.0f, -6.0f, 3.0f}, 2.0f);
        SlotsScriptedPath::mi_Skippable(Vars(path)) = 1;
        OBJ_tdst_GameObject *trigger = Trigger(path);
        T::mf_HandBackTime(Vars(trigger)) = 1.0f;
        Tick();
        Inject(trigger, 2, kStartKey);
        Tick();
        EXPECT_EQ(State(trigger), 1);
        // The trigger records itself as the path's starter, which tells the path whom to send its
        // end notice to.
        EXPECT_EQ(SlotsScriptedPath::mo_Starter(Vars(path)), Ref(trigger));
        EXPECT_EQ(SlotsCAM_Manager::State(MgrVars()), 4);
        const float started = GameTime;
        // The press is held back until the path is playing and its skip lockout has run down. The
        // button is then down for one frame and released, so it counts as a single press.
        if (skip) {
            while (SlotsScriptedPath::mi_Playing(Vars(path)) == 0 || SlotsScriptedPath::mf_SkipLockout(Vars(path)) > 0.0f) Tick();
            Buttons(0, 1);
            Tick();
            Buttons(0, 0);
        }
        while (State(trigger) != 0 && GameTime < started + 5.0f) Tick();
        EXPECT_EQ(State(trigger), 0);
        EXPECT_EQ(T::mi_PlaysLeft(Vars(trigger)), 0);
        if (skip)
            EXPECT_LT(GameTime - started, 1.5f) << "a skip ends the trigger at once, past its hand-back time";
        else
            EXPECT_GT(GameTime - started, 2.9f) << "the path's 2 s, then the 1 s hand-back";
        EXPECT_EQ(SlotsScriptedPath::mi_Disabled(Vars(path)), 1) << "the path released";
        EXPECT_EQ(Controls(), 1);
        // The manager leaves its path state, 4, for 1 a frame after the trigger has finished, so
        // checking it without this frame would be too early.
        Tick();
        EXPECT_EQ(SlotsCAM_Manager::State(MgrVars()), 1);
    }
}

// The route is 0, 7, 5, 1: the trigger stays in 7 while the view is active, spends one frame in 5
// and then plays, with message 118 sent to the camera on the way.
TEST_F(CineTriggers, aStartDuringAKindEightViewWaitsAndStopsTheSlowMotionAfter) {
    OBJ_tdst_GameObject *viewSender = ModelObject<SlotsGlobalState>(0);
    BindModel(0x32000854, Vars(viewSender)->pst_Model);
    OBJ_tdst_GameObject *trigger = Trigger(target);
    Tick();
    CS::SpecialViewActive(CamVars()) = 1;
    CS::SpecialViewKind(CamVars()) = 8;
    AI_tdst_Message message{};
    // Built by hand because the message has to carry a reference to viewSender in its second word.
    message.i_Id = kStartKey;
    message.st_Second.ul_Word = Ref(viewSender);
    AI_EvalFunc_MSGSend_C(trigger, &message);
    Tick();
    EXPECT_EQ(State(trigger), 7);
    Tick();
    EXPECT_EQ(State(trigger), 7) << "waits while the view runs";
    CS::SpecialViewActive(CamVars()) = 0;
    Tick();
    EXPECT_EQ(State(trigger), 5);
    // Emptying the camera's queue here means that a 118 found after the next frame was sent in
    // that frame. MSGFind answers with a negative number when there is none.
    AI_EvalFunc_MSGClearAll_C(camera);
    Tick();
    EXPECT_GE(AI_EvalFunc_MSGFind_C(camera, 118, -1), 0) << "the frame after the view";
    EXPECT_EQ(State(trigger), 1);
}

// The sender is judged by its model, so the object's model is bound to the key the trigger looks
// for. The same id without that sender then starts the play, which rules out the id itself as the
// cause.
TEST_F(CineTriggers, aStartFromADroppedSenderModelIsIgnored) {
    OBJ_tdst_GameObject *dropped = ModelObject<SlotsGlobalState>(0);
    BindModel(0x057ccbb2, Vars(dropped)->pst_Model);
    OBJ_tdst_GameObject *trigger = Trigger(target);
    Tick();
    AI_tdst_Message message{};
    message.i_Id = kStartKey;
    message.st_Sender.ul_Word = Ref(dropped);
    AI_EvalFunc_MSGSend_C(trigger, &message);
    Tick();
    EXPECT_EQ(State(trigger), 0);
    Inject(trigger, kStartKey);
    Tick();
    EXPECT_EQ(State(trigger), 1) << "the same id from anyone else starts it";
}

TEST_F(CineTriggers, thePlaysLeftSurviveSavingAndLoading) {
    OBJ_tdst_GameObject *trigger = Trigger(target);
    // The owner key names the saved entry; with -1 the load leaves the variables as they are.
    T::OwnerKey(Vars(trigger)) = 610;
    Tick();
    Inject(trigger, 2, kStartKey);
    Tick();
    Tick(); // back on the main track through the start track
    Inject(trigger, 2, kEndKey);
    Tick();
    ASSERT_EQ(T::mi_PlaysLeft(Vars(trigger)), 0);
    CineTrigger_fn_SaveState(trigger);
    // A value that differs from the saved one, so that a load that did nothing would leave 3 and
    // be noticed.
    T::mi_PlaysLeft(Vars(trigger)) = 3;
    CineTrigger_fn_LoadState(trigger);
    EXPECT_EQ(T::mi_PlaysLeft(Vars(trigger)), 0) << "restored as 0: the trigger stays stopped";
    T::OwnerKey(Vars(trigger)) = -1;
    T::mi_PlaysLeft(Vars(trigger)) = 3;
    CineTrigger_fn_LoadState(trigger);
    EXPECT_EQ(T::mi_PlaysLeft(Vars(trigger)), 3) << "no owner key: nothing restored";
}

TEST_F(CineTriggers, aModeOrEndKindItCannotFinishDoesNotArm) {
    // Each pair puts one field out of range and leaves the other at 0, so either alone must keep
    // the trigger from arming.
    for (auto [mode, endKind] : {std::pair{2, 0}, std::pair{0, 2}}) {
        TearDown();
        SetUp();
        OBJ_tdst_GameObject *trigger = Trigger(target);
        T::mi_Mode(Vars(trigger)) = mode;
        T::mi_EndKind(Vars(trigger)) = endKind;
        Tick();
        EXPECT_EQ(TrackOf(trigger, 0), nullptr) << mode << " " << endKind;
        EXPECT_STREQ(AIModel_LastTrace(), "CineTrigger: mode or end kind other than 0 and 1, the trigger does not arm");
    }
}

// The frames each counting object's track ran.
std::map<OBJ_tdst_GameObject *, int> g_runs;
// Native tracks are plain functions and cannot reach the fixture, so the counts live in a global
// keyed by the object being run. An object's first run creates its entry at 0 before adding one.
int CountingTrack() {
    ++g_runs[AI_gpst_CurrentGameObject];
    return AIModel_C_TrackDone;
}

// A frozen world keeps only the cinematic's own objects in the lists: the
// trigger, its target, the camera manager, the camera, the objects it names
// to keep running and the companion. Everything else that thinks or
// animates leaves them (and stops running) until the play ends; an object
// that does neither stays.
class FrozenWorld : public CineTriggers {
protected:
    void SetUp() override {
        CineTriggers::SetUp();
        // Cleared with each new world, because a new object may be given the address of an old one
        // and would inherit its count.
        g_runs.clear();
        thinker = NativeObject({CountingTrack});
        animated = NativeObject({CountingTrack}, nullptr, OBJ_C_IdentityFlag_Anims);
        keptRunning = NativeObject({CountingTrack});
        companion = NativeObject({CountingTrack});
        AI_EvalFunc_AIGlobalSet_C(companion, 1);
        // Created without AI or animation flags, which makes it the object a freeze passes over.
        // It is made directly and not through NativeObject, so it has to be added to the world and
        // its lists by hand.
        still = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
        WOR_World_AddObject(World, still);
        WOR_AddObjectToLists(World, still);
    }
    static bool Listed(OBJ_tdst_GameObject *object) {
        // Both bits are tested at once: an object with the active bit still set but also marked as
        // removed gives a different masked value and counts as not listed.
        return (object->ul_ControlFlags & (OBJ_C_ControlFlag_InActiveList | OBJ_C_ControlFlag_RemovedFromLists)) ==
               OBJ_C_ControlFlag_InActiveList;
    }
    bool Counts(OBJ_tdst_GameObject *object) const {
        return object == thinker || object == animated || object == keptRunning || object == companion;
    }
    // Whether the object is listed and, for a counting one, whether its track runs in the next two frames (an
    // object back in the lists whose last pass mark has the parity of the pass may wait one pass).
    void ExpectRunning(OBJ_tdst_GameObject *object, bool running, const char *what) {
        EXPECT_EQ(Listed(object), running) << what;
        // Objects without the counting track are judged by the lists alone, and no frames pass for
        // them.
        if (!Counts(object)) return;
        const int before = g_runs[object];
        Tick();
        Tick();
        if (running)
            EXPECT_GE(g_runs[object] - before, 1) << what << " runs";
        else
            EXPECT_EQ(g_runs[object], before) << what << " waits";
    }
    OBJ_tdst_GameObject *thinker = nullptr, *animated = nullptr, *keptRunning = nullptr, *companion = nullptr,
                        *still = nullptr;
};

TEST_F(FrozenWorld, aTriggerThatFreezesKeepsItsOwnObjectsAndThawsWhenThePlayEnds) {
    OBJ_tdst_GameObject *trigger = Trigger(target);
    T::mi_WorldFrozen(Vars(trigger)) = 1;
    // A slot other than the first, so the trigger has to look through its array of kept objects
    // rather than read one entry.
    T::ao_KeptRunning(Vars(trigger), 3) = Ref(keptRunning);
    Tick();
    Inject(trigger, 2, kStartKey);
    Tick();
    ASSERT_EQ(State(trigger), 1);
    const struct {
        const char *what;
        OBJ_tdst_GameObject *object;
        bool kept;
    } objects[] = {{"the trigger", trigger, true},          {"its target", target, true},
                   {"the camera manager", manager, true},   {"the camera", camera, true},
                   {"a named object", keptRunning, true},   {"the companion", companion, true},
                   {"an object that neither thinks nor animates", still, true},
                   {"the hero", hero, false},               {"another zone", hold, false},
                   {"a thinking object", thinker, false},   {"an animated object", animated, false}};
    // Each of the four counting objects costs two frames, so eight frames pass in this loop and
    // the play has to hold in state 1 through them.
    for (const auto &o : objects) ExpectRunning(o.object, o.kept, o.what);
    EXPECT_EQ(State(trigger), 1) << "the trigger itself runs on, waiting for its end";

    Inject(trigger, 2, kEndKey);
    Tick();
    ASSERT_EQ(State(trigger), 0);
    // The kept column no longer matters: after the end key each object must be listed, and the
    // counting ones must run again.
    for (const auto &o : objects) ExpectRunning(o.object, true, o.what);
}

// Which end thaws: a play's finish always does; the immediate end only a
// world its own trigger froze, so a world frozen by another stays frozen.
TEST_F(FrozenWorld, theImmediateEndThawsOnlyAWorldItsTriggerFroze) {
    for (const bool frozeIt : {false, true}) {
        SCOPED_TRACE(frozeIt);
        TearDown();
        SetUp();
        OBJ_tdst_GameObject *trigger = Trigger(target);
        T::mi_WorldFrozen(Vars(trigger)) = frozeIt ? 1 : 0;
        Tick();
        Inject(trigger, 2, kStartKey);
        Tick();
        Tick(); // back on the main track through the start track
        if (!frozeIt) {
            // Another's freeze, which leaves the cinematic running.
            AI_EvalFunc_WORObjectsDisable_C(0, int(OBJ_C_IdentityFlag_AI));
            // These are the objects the trigger would have kept itself. Without them back in the
            // lists nothing would handle the end key sent below.
            for (OBJ_tdst_GameObject *object : {trigger, target, manager, camera}) AI_EvalFunc_OBJWorldListsReturn_C(object);
        }
        EXPECT_FALSE(Listed(thinker));
        Inject(trigger, 2, kEndKey);
        Tick();
        ASSERT_EQ(State(trigger), 0) << "a hand-back time of 0 ends at once";
        // The expected value is the setting itself: listed again if this trigger froze the world,
        // still out if something else did.
        EXPECT_EQ(Listed(thinker), frozeIt);
        EXPECT_EQ(Listed(hero), frozeIt);
    }
}

// A hand-back while the camera is busy with a fight freezes the world for the
// transition; its finish thaws it.
TEST_F(FrozenWorld, aHandBackDuringAFightFreezesUntilTheFinish) {
    OBJ_tdst_GameObject *trigger = Trigger(target);
    // A hand-back longer than a thousandth of a second is needed, or the play would end at once
    // and there would be no transition to freeze.
    T::mf_HandBackTime(Vars(trigger)) = 0.5f;
    Tick();
    Inject(trigger, 2, kStartKey);
    Tick();
    Tick(); // back on the main track through the start track
    EXPECT_TRUE(Listed(thinker)) << "not frozen at the start";
    // One entry in the camera's target list, with the count to match, is what makes it busy with a
    // fight. It is set after the start, so the start itself does not freeze anything.
    CS::Targets(CamVars(), 0) = Ref(thinker);
    CS::TargetCount(CamVars()) = 1;
    Inject(trigger, 2, kEndKey);
    Tick();
    ASSERT_EQ(State(trigger), 3);
    // The case never set this field; the hand-back raises it when it freezes the world, and the
    // finish then thaws what was frozen.
    EXPECT_EQ(T::mi_WorldFrozen(Vars(trigger)), 1);
    EXPECT_FALSE(Listed(thinker));
    EXPECT_FALSE(Listed(keptRunning)) << "named by no trigger";
    EXPECT_TRUE(Listed(camera));
    const float handBack = GameTime;
    while (State(trigger) == 3 && GameTime < handBack + 2.0f) {
        EXPECT_FALSE(Listed(thinker)) << "frozen through the transition";
        Tick();
    }
    EXPECT_EQ(State(trigger), 0);
    EXPECT_TRUE(Listed(thinker));
}

} // namespace cine_trigger_test
