// The feedback relay's model: its commands, the frame's feedback and the
// ageing of its timed entries, its set-up and the rewind reset; and its
// spawned effects: the hero's emitters, the flash and the fading copy; and
// the proximity pulse that feeds it and the other object switches.
#include <map>
#include <string>

#include "GlobalStateLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "LevelEvent_32003649Layout.h"
#include "LevelEvent_32003797Layout.h"
#include "LevelEvent_32005821Layout.h"
#include "LevelEvent_3200E5AALayout.h"
#include "LevelEvent_330008B1Layout.h"
#include "LevelEvent_33000D3FLayout.h"
#include "LevelEvent_330012D0Layout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJorient.h"
#include "engine/WORld/WORworld.h"
#include "engine/time_recorder.h"
#include "logic/hero/VantorUpgrade.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/LevelEvent_320031F3.h"
#include "logic/story/LevelEvent_32003649.h"
#include "logic/story/LevelEvent_32003797.h"
#include "logic/story/LevelEvent_32005821.h"
#include "logic/story/LevelEvent_3200E5AA.h"
#include "logic/story/LevelEvent_330008B1.h"
#include "logic/story/LevelEvent_33000D3F.h"
#include "logic/story/LevelEvent_330012D0.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "logic/story/TimedEvents.h"
#include "support/material_rig.h"
#include "support/effect_holder.h"
#include "support/level_event_scene.h"
#include "support/particle_holder.h"

namespace {

using RQ = SlotsLevelEvent_320031F3;

// A full key table is reported as a test failure at once; otherwise the relay would later fail to
// find its object with no hint of the cause.
void BindObjectKey(uint32_t key, OBJ_tdst_GameObject *object) {
    if (!AIModel_BindKey(key, AIModel_Ref(object))) ADD_FAILURE() << "the key table is full";
}

// Tests post messages to the relay with Command, run its main track once with Main, and read the
// outcome from its variables through R(). Nothing is acted on until Main runs, so several commands
// can be queued for the same pass.
class FeedbackRelay : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        // The entry times in these tests are chosen against this step: one Main takes 0.1 s off an
        // entry.
        FrameStep = 0.1f;
        // This object has two roles: it is what the copying commands duplicate, found through its
        // key, and it is the sender of every message that Command builds.
        copySource = ModelObject<SlotsLevelEvent_33000D3F>(0);
        BindObjectKey(LevelEvent_320031F3_C_CopySourceKey, copySource);
        marker = NativeObject({});
        Place(marker, {4.0f, 5.0f, 6.0f});
    }
    AI_tdst_Instance *R() const { return Vars(relay); }
    void Main() { RunOnce(relay, LevelEvent_320031F3_C_MainKey); }
    // A command message from the sender with the marker as its object.
    void Command(int32_t command, int32_t int2 = 0, float f1 = 0.0f, float f2 = 0.0f,
                 const MATH_tdst_Vector &v = {}, int32_t id = LevelEvent_320031F3_C_CommandId) {
        AI_tdst_Message message{};
        message.st_Sender.ul_Word = AIModel_Ref(copySource);
        message.st_Second.ul_Word = AIModel_Ref(marker);
        message.af_Vector1[0] = v.x;
        message.af_Vector1[1] = v.y;
        message.af_Vector1[2] = v.z;
        message.f_Float1 = f1;
        message.f_Float2 = f2;
        message.i_Int1 = command;
        message.i_Int2 = int2;
        message.i_Id = id;
        AI_EvalFunc_MSGSend_C(relay, &message);
    }
    // Fills the slot only. The test sets the queue count itself, and an entry at or beyond that
    // count is not part of the queue.
    void Entry(int32_t i, float time, float a, float b) {
        RQ::af_QueueTime(R(), i) = time;
        RQ::af_QueueFirst(R(), i) = a;
        RQ::af_QueueSecond(R(), i) = b;
    }
    static MATH_tdst_Vector At(OBJ_tdst_GameObject *object) {
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(object, &at);
        return at;
    }
    OBJ_tdst_GameObject *copySource = nullptr, *marker = nullptr;
};

TEST_F(FeedbackRelay, anEndedEntryTakesTheLastOnesPlaceUnagedThatFrame) {
    RQ::mi_QueueCount(R()) = 2;
    Entry(0, 0.05f, 7.0f, 1.0f);
    Entry(1, 1.0f, 30.0f, 10.0f);
    Main();
    ASSERT_EQ(RQ::mi_QueueCount(R()), 1);
    EXPECT_FLOAT_EQ(RQ::af_QueueTime(R(), 0), 1.0f) << "moved into place after the ageing of its own place";
    EXPECT_FLOAT_EQ(RQ::af_QueueFirst(R(), 0), 30.0f);
    EXPECT_FLOAT_EQ(RQ::af_QueueSecond(R(), 0), 10.0f);
    Main();
    EXPECT_NEAR(RQ::af_QueueTime(R(), 0), 0.9f, 1e-6f) << "one ageing a frame";
}

TEST_F(FeedbackRelay, commandTwentyMovesItsOneCopyAndTwentyTwoAlwaysMakesANewOne) {
    // The copy is placed at the marker plus the message's vector: (4, 5, 6) + (1, 0, 0) gives x 5
    // and z 6. The second command uses the moved marker, (-3, 0, 0) + (0, 2, 0).
    Command(20, 0, 0.0f, 0.0f, {1.0f, 0.0f, 0.0f});
    Main();
    OBJ_tdst_GameObject *placed = AIModel_ResolveRef(RQ::mo_Placed(R()));
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed, copySource);
    EXPECT_FLOAT_EQ(At(placed).x, 5.0f);
    EXPECT_FLOAT_EQ(At(placed).z, 6.0f);
    Place(marker, {-3.0f, 0.0f, 0.0f});
    Command(20, 0, 0.0f, 0.0f, {0.0f, 2.0f, 0.0f});
    Main();
    EXPECT_EQ(AIModel_ResolveRef(RQ::mo_Placed(R())), placed) << "the same copy placed again";
    EXPECT_FLOAT_EQ(At(placed).x, -3.0f);
    EXPECT_FLOAT_EQ(At(placed).y, 2.0f);

    // A copy starts from the source's initial values.
    AIModel_tdst_LooseBlock initial(Vars(copySource)->pc_VarsBufferInit, SlotsLevelEvent_33000D3F::Info().ul_Words * 4);
    // The keys are written to the source's initial values, not its live ones, and only after
    // command 20 made its copy. Copies made from here on start with (1, 2, 3), which command 22
    // multiplies: 2 gives (2, 4, 6) and 3 gives (3, 6, 9).
    SlotsLevelEvent_33000D3F::av_GrowthKeys(&initial.st_Instance, 0) = {1.0f, 2.0f, 3.0f};
    Command(22, 0, 2.0f);
    Main();
    Command(22, 0, 3.0f);
    Main();
    EXPECT_EQ(AIModel_ResolveRef(RQ::mo_Placed(R())), placed) << "22 leaves the placed copy";
    int copies = 0;
    bool doubled = false, tripled = false;
    // The copies are found by walking the world, as the relay's placed reference does not point at
    // them. The source, the placed copy and objects of other models are left out, and a non-zero
    // first key marks a copy made after the initial values changed.
    WOR_ForEachListed(&World->st_AllWorldObjects, [&](OBJ_tdst_GameObject *o) {
        if (o == copySource || o == placed || !AI_InstanceOf(o)) return;
        if (AI_InstanceOf(o)->pst_Model != Vars(copySource)->pst_Model) return;
        const MATH_tdst_Vector v = SlotsLevelEvent_33000D3F::av_GrowthKeys(Vars(o), 0);
        if (v.x == 2.0f && v.z == 6.0f) doubled = true;
        if (v.x == 3.0f && v.z == 9.0f) tripled = true;
        if (v.x != 0.0f) ++copies;
    });
    EXPECT_EQ(copies, 2) << "a new copy each time";
    EXPECT_TRUE(doubled && tripled) << "each scaled by its message's first float";
}

TEST_F(FeedbackRelay, emitterCommandsAddInstancesAtTheObjectAndParticleCommandsSwitchTheSender) {
    // Each of the three generators has its own key, so the counts of added instances tell which of
    // them a command reached.
    OBJ_tdst_GameObject *generators[3];
    const uint32_t keys[3] = {LevelEvent_320031F3_C_GeneratorKey, LevelEvent_320031F3_C_SecondGeneratorKey,
                              LevelEvent_320031F3_C_ThirdGeneratorKey};
    for (int i = 0; i < 3; ++i) {
        generators[i] = NativeObject({});
        GiveParticleGenerator(generators[i]);
        BindObjectKey(keys[i], generators[i]);
    }
    Command(31);
    Main();
    ASSERT_EQ(AddedInstances(generators[0]).size(), 1u);
    EXPECT_FLOAT_EQ(AddedInstances(generators[0])[0].x, 4.0f) << "at the message's object";
    EXPECT_TRUE(AddedInstances(generators[1]).empty());
    // Command 40 reaches the second and third generators. The first still shows one instance, the
    // one left from command 31, so it was not used again.
    Command(40);
    Main();
    EXPECT_EQ(AddedInstances(generators[0]).size(), 1u);
    EXPECT_EQ(AddedInstances(generators[1]).size(), 1u);
    EXPECT_EQ(AddedInstances(generators[2]).size(), 1u);

    GiveParticleGenerator(copySource); // the sender
    // Command 2 sets flag 0x40000 on the sender's particles and command 1 clears it. The order of
    // the two gives the second check something to clear.
    Command(2);
    Main();
    EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(copySource) & 0x40000u, 0u);
    Command(1);
    Main();
    EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(copySource) & 0x40000u, 0u);
}

TEST_F(FeedbackRelay, rewindPlaybackClearsEveryEntryAndAccumulatorEachFrame) {
    // The global recorder pointer refers to this local object, so it is set back to null before
    // the test returns; later tests would otherwise read a recorder that no longer exists.
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    // State 0 is the control pass, in which the values must survive the rewind track. All of them
    // are written again on each pass, so the second one starts from the same filled state.
    for (int32_t state : {0, REC_C_LastFrame}) {
        recorder.i_State = state;
        RQ::mi_QueueCount(R()) = 3;
        // Only the highest of the three slots is filled, so the clearing has to run through all
        // the counted entries to reach it.
        Entry(2, 1.0f, 1.0f, 1.0f);
        RQ::mi_Level(R()) = 9;
        RQ::mi_AccumKind(R()) = 1;
        RQ::mi_AccumKind2(R()) = 2;
        RQ::mi_Pending(R()) = 1;
        RQ::mf_HoldTime(R()) = 2.0f;
        RQ::mi_CountCleared(R()) = 1;
        RunOnce(relay, LevelEvent_320031F3_C_RewindKey);
        const bool cleared = state == REC_C_LastFrame;
        EXPECT_EQ(RQ::mi_QueueCount(R()) == 0, cleared) << "state " << state;
        EXPECT_EQ(RQ::af_QueueTime(R(), 2) == 0.0f, cleared);
        EXPECT_EQ(RQ::mi_Level(R()) == 0 && RQ::mi_AccumKind(R()) == 0 && RQ::mi_AccumKind2(R()) == 0, cleared);
        EXPECT_EQ(RQ::mi_Pending(R()) == 0 && RQ::mf_HoldTime(R()) == 0.0f && RQ::mi_CountCleared(R()) == 0, cleared);
    }
    g_pTimeRecorder = nullptr;
}

TEST_F(FeedbackRelay, viewMessagesReachOnlyAViewObjectWithFlag0x20) {
    struct Case {
        int32_t command;
        MATH_tdst_Vector values;
    };
    const Case cases[] = {{10, {0.3f, 1.05f, 1.05f}}, {13, {0.9f, 1.2f, 1.4f}}, {15, {2.0f, 1.35f, 0.8f}}};
    for (const Case &c : cases) {
        // Emptying the camera's queue first makes the count of 1 belong to this command alone.
        AI_EvalFunc_MSGClearAll_C(camera);
        Command(c.command);
        Main();
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(camera), 1) << c.command;
        const AI_tdst_Message *m = AI_EvalFunc_MSGGetLast_C(camera);
        EXPECT_EQ(m->i_Id, LevelEvent_320031F3_C_ViewMessageId);
        EXPECT_FLOAT_EQ(m->af_Vector1[0], c.values.x);
        EXPECT_FLOAT_EQ(m->af_Vector1[1], c.values.y);
        EXPECT_FLOAT_EQ(m->af_Vector1[2], c.values.z);
        EXPECT_FLOAT_EQ(m->af_Vector2[0] + m->af_Vector2[1] + m->af_Vector2[2], 0.0f);
    }
    AI_EvalFunc_MSGClearAll_C(camera);
    // The first mask sets nothing and the second takes flag 0x20 away. The command after it is
    // still handled by the relay, but the camera gets no message.
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(camera, 0, 0x20);
    Command(11);
    Main();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(camera), 0) << "no message without flag 0x20";
}

TEST_F(FeedbackRelay, commandOneTenCarriesTheHeroToTheObjectAndStartsHisScriptedTrack) {
    const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f};
    OBJ_SetSight(marker, &sight);
    Command(110, -1);
    Main();
    const MATH_tdst_Vector at = At(hero);
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.y, 5.0f);
    EXPECT_FLOAT_EQ(at.z, 6.0f);
    EXPECT_EQ(SlotsVantor::i_BehaviourMode(Vars(hero)), 24) << "the scripted behaviour";
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(Vars(hero)), 0);
    EXPECT_EQ(AIModel_UnlaidWords::i32(Vars(camera), 124), 1) << "the camera's zone entry";
    EXPECT_EQ(hero->pst_World, World) << "-1 keeps the hero's world";
}

// Command 110's start of the hero's state track runs his health upgrade: the
// compiled row of the scripted track refills, raises and hands back.
TEST_F(FeedbackRelay, commandOneTenRunsTheHeroThroughTheHealthUpgrade) {
    constexpr uint32_t kScriptedTrack = 0x33001341, kMovementTrack = 0xbb000013;
    AI_tdst_Function *upgrade = BindFunction(kScriptedTrack, Vantor_bhv_HealthUpgrade);
    // Movement is bound to a function that finishes at once, so the hand-back at the end has a
    // track to go to without running the real movement code.
    BindFunction(kMovementTrack, [] { return int(AIModel_C_TrackDone); });
    AI_tdst_Instance *h = Vars(hero);
    // Starting at 20 of 100 separates the two steps of the upgrade: the refill brings health to
    // 100 with the maximum unchanged, and the raise then takes both to 115.
    SlotsVantor::mi_MaxHealth(h) = 100;
    SlotsVantor::mi_Health(h) = 20;
    // Switched on beforehand, so that the zeros checked in each phase come from the upgrade and
    // the final 1 is a real return of control.
    SlotsVantor::b_ControlsEnabled(h) = 1;
    Command(110, -1);
    Main();
    ASSERT_EQ(h->apst_TrackFunction[2], upgrade);
    EXPECT_EQ(SlotsVantor::mi_BhvId(h), 2401);
    EXPECT_EQ(SlotsVantor::mf_UpgradeTime(h), GameTime) << "the scripted clock starts now";
    struct Phase {
        int32_t id, health, max;
    };
    for (const Phase &next : {Phase{2402, 100, 100}, Phase{2403, 115, 115}}) {
        const int32_t id = SlotsVantor::mi_BhvId(h);
        // Frames run until the behaviour id leaves its present value, at most 60 of them. A phase
        // that does not end stops the test at the assertion below rather than looping on.
        for (int i = 0; i < 60 && SlotsVantor::mi_BhvId(h) == id; ++i) Frame();
        ASSERT_EQ(SlotsVantor::mi_BhvId(h), next.id);
        EXPECT_EQ(SlotsVantor::mi_Health(h), next.health) << next.id;
        EXPECT_EQ(SlotsVantor::mi_MaxHealth(h), next.max) << next.id;
        EXPECT_EQ(SlotsVantor::b_ControlsEnabled(h), 0) << "no control during the upgrade";
    }
    for (int i = 0; i < 60 && h->apst_TrackFunction[2] == upgrade; ++i) Frame();
    EXPECT_NE(h->apst_TrackFunction[2], upgrade) << "handed back to movement";
    EXPECT_EQ(SlotsVantor::b_ControlsEnabled(h), 1);
}

TEST_F(FeedbackRelay, commandFiftyPushesAnEntryWithItsHoldAndFiftyOneDropsThem) {
    Command(50, 0, 2.0f, 40.0f);
    Main();
    ASSERT_EQ(RQ::mi_QueueCount(R()), 1);
    EXPECT_FLOAT_EQ(RQ::af_QueueFirst(R(), 0), 40.0f);
    EXPECT_FLOAT_EQ(RQ::af_QueueSecond(R(), 0), 20.0f);
    EXPECT_TRUE(LevelEvent_320031F3_fni_IsPulseActive(relay)) << "kind 2 holds as well";
    Command(51);
    Main();
    EXPECT_EQ(RQ::mi_QueueCount(R()), 0);
    Command(50, 0, 2.0f, 40.0f);
    // Sent after the push but handled before it, because the relay takes the newest message first:
    // the clear finds an empty queue and the push then leaves one entry. In sending order the
    // count would be 0.
    Command(2, 0, 0.0f, 0.0f, {}, 7);
    Main();
    EXPECT_EQ(RQ::mi_QueueCount(R()), 1) << "the newest message first: the clear, then the push";
    Command(3, 0, 0.0f, 0.0f, {}, 7);
    Main();
    EXPECT_EQ(RQ::mi_QueueCount(R()), 0) << "message 7 / 3 drops them too";
}

TEST_F(FeedbackRelay, theFramesFeedbackSumsAccumulatorAndEntriesCappedAt255ThenClears) {
    // The first entry's treatment depends on whether a level was fed. Without one it gives its
    // first value whole, so 10 + (20 - 5) = 25; with a level of 5 its difference counts too, 5 +
    // (10 - 4) + (20 - 5) = 26. The value 7.6 comes out as 8, so the result is rounded, not cut
    // off.
    struct Case {
        const char *what;
        int32_t accumKind;
        float value, offset;
        int32_t entries;
        int32_t level;
    };
    // Entries: (10, 4), (20, 5).
    const Case cases[] = {
        {"no feedback: the first entry counts its first value alone", 0, 0.0f, 0.0f, 2, 10 + 15},
        {"a level: every entry counts its difference", 0, 5.0f, 0.0f, 2, 5 + 6 + 15},
        {"capped", 0, 300.0f, 0.0f, 0, 255},
        {"kind 1 under mode 1 adds", 1, 7.6f, 0.0f, 0, 8},
    };
    for (const Case &c : cases) {
        RQ::mi_QueueCount(R()) = c.entries;
        Entry(0, 5.0f, 10.0f, 4.0f);
        Entry(1, 5.0f, 20.0f, 5.0f);
        RQ::mi_AccumKind(R()) = c.accumKind;
        // The feedback has to be added before the update, which returns the sum and clears the
        // accumulators. That clearing is checked below and also gives the next case a fresh start.
        LevelEvent_320031F3_fn_AddFeedback(relay, 1, 1, c.value, c.offset);
        EXPECT_EQ(LevelEvent_320031F3_fn_UpdateFeedback(relay), c.level) << c.what;
        EXPECT_EQ(RQ::mi_Level(R()), 0);
        EXPECT_EQ(RQ::mi_AccumKind(R()), 0);
        RQ::mi_QueueCount(R()) = 0;
    }
}

TEST_F(FeedbackRelay, addFeedbackFollowsTheFramesAccumulatorKind) {
    // With no kind set yet, this call counts its 6 whole and ignores the offset of 2.
    LevelEvent_320031F3_fn_AddFeedback(relay, 1, 3, 6.0f, 2.0f);
    EXPECT_EQ(RQ::mi_AccumKind(R()), 3);
    EXPECT_EQ(RQ::mi_Level(R()), 6) << "the first value counts whole";
    // The kind is set by hand to show that a call of kind 1 replaces 2. As the frame is no longer
    // empty, the call adds 6 - 2 = 4 and the level goes from 6 to 10.
    RQ::mi_AccumKind(R()) = 2;
    LevelEvent_320031F3_fn_AddFeedback(relay, 1, 1, 6.0f, 2.0f);
    EXPECT_EQ(RQ::mi_Level(R()), 10) << "later ones less the offset";
    EXPECT_EQ(RQ::mi_AccumKind(R()), 1);
    // From kind 4 on the call goes to the second accumulator. The kind is stored even for a value
    // of 0, but the pending flag needs a value above it, as the call with 1.0 shows; the level
    // stays at 10 for both.
    LevelEvent_320031F3_fn_AddFeedback(relay, 1, 4, 0.0f, 0.0f);
    EXPECT_EQ(RQ::mi_AccumKind2(R()), 4);
    EXPECT_EQ(RQ::mi_Pending(R()), 0) << "a value of 0 raises nothing";
    LevelEvent_320031F3_fn_AddFeedback(relay, 1, 5, 1.0f, 0.0f);
    EXPECT_EQ(RQ::mi_AccumKind2(R()), 4) << "the second kind is taken once";
    EXPECT_EQ(RQ::mi_Pending(R()), 1);
    EXPECT_EQ(RQ::mi_Level(R()), 10);
    RQ::mi_Pending(R()) = 0;
    LevelEvent_320031F3_fn_AddFeedback(relay, 0, 1, 2.0f, 0.0f);
    EXPECT_EQ(RQ::mi_Pending(R()), 1);
    EXPECT_EQ(RQ::mi_Level(R()), 10) << "kind 0 only raises the flag";
}

TEST_F(FeedbackRelay, setUpMarksTheRelayPresentAndTracesAnotherObject) {
    RQ::mi_QueueCount(R()) = 4;
    RunOnce(relay, LevelEvent_320031F3_C_SetUpKey);
    EXPECT_EQ(SlotsGlobalState::mi_RelayPresent(Vars(globalState)), 1);
    EXPECT_EQ(RQ::mi_QueueCount(R()), 0);
    // The trace count is taken after the relay's own set-up, so an unchanged count shows that its
    // shut-down traces nothing.
    const uint32_t traces = AIModel_gul_TraceCount;
    RunOnce(relay, LevelEvent_320031F3_C_ShutDownKey);
    EXPECT_EQ(SlotsGlobalState::mi_RelayPresent(Vars(globalState)), 0);
    EXPECT_EQ(AIModel_gul_TraceCount, traces);
    // A second object of the same model is not the registered relay. Its set-up traces this but
    // still marks the relay present, which is visible because the shut-down above had put the flag
    // back to 0.
    OBJ_tdst_GameObject *other = ModelObject<SlotsLevelEvent_320031F3>(0);
    RunOnce(other, LevelEvent_320031F3_C_SetUpKey);
    EXPECT_NE(std::string(AIModel_LastTrace()).find("other than the relay"), std::string::npos);
    EXPECT_EQ(SlotsGlobalState::mi_RelayPresent(Vars(globalState)), 1) << "the set-up goes on";
}

class SpawnedEffects : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        RealStep = 0.05f;
        // Each key is bound to its compiled track function and the result is kept, so a test can
        // tell which track an object is running by comparing pointers.
        for (uint32_t key : {LevelEvent_33000D3F_C_SpawnKey, LevelEvent_33000D3F_C_GrowKey,
                             LevelEvent_33000D3F_C_CleanUpKey, LevelEvent_330008B1_C_StartKey,
                             LevelEvent_330008B1_C_GrowKey, LevelEvent_330008B1_C_FadeKey})
            functions[key] = BindFunction(key, AI_FindCompiledFunction(key));
    }
    AI_tdst_Function *TrackOf(OBJ_tdst_GameObject *object, int track) const {
        return Vars(object)->apst_TrackFunction[track];
    }
    // Frames until the condition holds, at most 1000; whether it held.
    template <typename Done> bool FrameUntil(Done done) {
        // The condition is tested before each frame, so one that already holds costs no frame. At
        // 0.05 s a frame the limit of 1000 is 50 s, enough for the 16 s wait of the flash, and
        // running into it returns false.
        for (int n = 0; n < 1000 && !done(); ++n) Frame();
        return done();
    }
    std::map<uint32_t, AI_tdst_Function *> functions;
};

TEST_F(SpawnedEffects, theEmittersJumpToTheHeroOnTheirMessageAndStopOnTheStopTrack) {
    OBJ_tdst_GameObject *owner = ModelObject<SlotsLevelEvent_330012D0>(0);
    OBJ_tdst_GameObject *a = NativeObject({}), *b = NativeObject({});
    GiveParticleGenerator(a);
    GiveParticleGenerator(b);
    // Slots 0 and 3 are filled and the two between them stay empty, so both tracks have to pass
    // over empty slots to reach the second emitter.
    SlotsLevelEvent_330012D0::ao_Emitters(Vars(owner), 0) = AIModel_Ref(a);
    SlotsLevelEvent_330012D0::ao_Emitters(Vars(owner), 3) = AIModel_Ref(b);
    Place(hero, {7.0f, -2.0f, 1.0f});
    // Stopping first clears flag 64 on the emitter, so finding it set later can only be the work
    // of message 2 with 248.
    RunOnce(owner, LevelEvent_330012D0_C_StopKey);
    ASSERT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(a) & 64u, 0u);
    Inject(owner, 2, 247);
    RunOnce(owner, LevelEvent_330012D0_C_MessageKey);
    EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(a) & 64u, 0u) << "another kind moves nothing";
    Inject(owner, 2, 248);
    RunOnce(owner, LevelEvent_330012D0_C_MessageKey);
    for (OBJ_tdst_GameObject *emitter : {a, b}) {
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(emitter, &at);
        EXPECT_FLOAT_EQ(at.x, 7.0f);
        EXPECT_FLOAT_EQ(at.y, -2.0f);
        EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(emitter) & 64u, 0u);
    }
    RunOnce(owner, LevelEvent_330012D0_C_StopKey);
    for (OBJ_tdst_GameObject *emitter : {a, b}) EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(emitter) & 64u, 0u);
}

TEST_F(SpawnedEffects, theFlashGrowsUntilNineTenthsFadesBy1sAndIsDestroyed16sLater) {
    OBJ_tdst_GameObject *first = NativeObject({}), *second = NativeObject({});
    GiveLayeredMaterial(first, 1, 1);
    BindObjectKey(LevelEvent_33000D3F_C_FirstSourceKey, first);
    BindObjectKey(LevelEvent_33000D3F_C_SecondSourceKey, second);
    OBJ_tdst_GameObject *flash =
        ModelObject<SlotsLevelEvent_33000D3F>(0, {LevelEvent_33000D3F_SpawnTrack});
    using F = SlotsLevelEvent_33000D3F;
    RunOnce(flash, LevelEvent_33000D3F_C_SetUpKey);
    Place(flash, {1.0f, 2.0f, 3.0f});
    // The copies are made by the flash's own spawn track while frames run, so the test waits for
    // the reference before resolving it.
    ASSERT_TRUE(FrameUntil([&] { return F::mo_FirstCopy(Vars(flash)) != 0; }));
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(F::mo_FirstCopy(Vars(flash)));
    OBJ_tdst_GameObject *copy2 = AIModel_ResolveRef(F::mo_SecondCopy(Vars(flash)));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy2, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_EQ(TrackOf(flash, 0), functions[LevelEvent_33000D3F_C_GrowKey]);
    // The layer's level as the scripts set it (steps of 8).
    auto level = [&] { return TestLayerAlpha(copy, 0, 0); };
    ASSERT_NE(TestLayer(copy, 0, 0), nullptr);
    // The fade writes the layer's level in the material. If the copy shared it with its source,
    // the source would fade as well.
    EXPECT_NE(OBJ_pst_GetVisual(copy)->pst_Material, OBJ_pst_GetVisual(first)->pst_Material) << "made private";
    EXPECT_EQ(level(), 0) << "and dark";
    // Elapsed 0.25 s: half way between the keys of 0.1 and 0.4 s.
    ASSERT_TRUE(FrameUntil([&] { return F::mf_Elapsed(Vars(flash)) >= 0.249f; }));
    MATH_tdst_Vector scale{};
    Matrix_GetScale(&scale, &copy->pst_Matrices[0]);
    EXPECT_NEAR(scale.x, 2.805f, 1e-3f);
    EXPECT_NEAR(scale.z, 4.0f, 1e-3f);
    EXPECT_EQ(level(), 248) << "full until 0.73 s";
    ASSERT_TRUE(FrameUntil([&] { return F::mf_Elapsed(Vars(flash)) >= 0.849f; }));
    EXPECT_EQ(F::mi_GrowthDone(Vars(flash)), 0) << "still growing";
    // The level falls from 0.73 s to 1.0 s. At 0.85 s, 0.12 of those 0.27 s are gone, which leaves
    // 255 x 0.556, about 142. The tolerance of 8 is one step of the stored level, the same
    // rounding that makes a full 255 read as 248.
    EXPECT_NEAR(float(level()), 255.0f * (1.0f - 0.12f / 0.27f), 8.0f);
    ASSERT_TRUE(FrameUntil([&] { return TrackOf(flash, 0) != functions[LevelEvent_33000D3F_C_GrowKey]; }));
    EXPECT_GT(F::mf_Elapsed(Vars(flash)), 0.999f);
    EXPECT_LT(F::mf_Elapsed(Vars(flash)), 1.051f) << "done in the first frame past 1.0 s";
    Matrix_GetScale(&scale, &copy->pst_Matrices[0]);
    // The scale stays where the last blended frame left it, which need not be the final key. The
    // lowest value accepted is 4.43 + 0.57 x 0.8, about 4.886, and the highest is the key itself,
    // 5.0.
    EXPECT_GE(scale.x, 4.43f + (5.0f - 4.43f) * 0.8f - 1e-3f) << "no blend after 0.9 s";
    EXPECT_LE(scale.x, 5.0f + 1e-3f);
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(TestLayerActive(copy, 0, 0), 0);
    EXPECT_EQ(TrackOf(flash, 0), functions[LevelEvent_33000D3F_C_CleanUpKey]);
    // Read while the flash still exists, since the waits below run past its destruction.
    const float end = F::mf_EndTime(Vars(flash));
    ASSERT_TRUE(FrameUntil([&] { return GameTime >= end + 15.9f; }));
    EXPECT_FALSE(AI_WasDestroyed(copy) || AI_WasDestroyed(flash)) << "not before 16 s";
    ASSERT_TRUE(FrameUntil([&] { return GameTime >= end + 16.2f; }));
    EXPECT_TRUE(AI_WasDestroyed(copy));
    EXPECT_TRUE(AI_WasDestroyed(copy2));
    EXPECT_TRUE(AI_WasDestroyed(flash));
    EXPECT_FALSE(AI_WasDestroyed(first)) << "the sources stay";
}

TEST_F(SpawnedEffects, aFadingCopyGrowsFadesAndDestroysItselfAndTheOriginalIsHidden) {
    using C = SlotsLevelEvent_330008B1;
    OBJ_tdst_GameObject *original = ModelObject<SlotsLevelEvent_330008B1>(0);
    RunOnce(original, LevelEvent_330008B1_C_StartKey);
    EXPECT_NE(original->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive, 0u) << "disabled";
    EXPECT_EQ(TrackOf(original, 2), nullptr);

    OBJ_tdst_GameObject *copy = ModelObject<SlotsLevelEvent_330008B1>(0);
    // This flag is what separates a copy from the original for the start track: without it the
    // object above was disabled and got no growing track. It has to be set before that track runs.
    copy->ul_IdentityFlags |= OBJ_C_IdentityFlag_Generated;
    C::mf_Life(Vars(copy)) = 1.0f;
    RunOnce(copy, LevelEvent_330008B1_C_StartKey);
    EXPECT_EQ(TrackOf(copy, 2), functions[LevelEvent_330008B1_C_GrowKey]);
    EXPECT_EQ(copy->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive, 0u) << "a copy stays enabled";
    ASSERT_TRUE(FrameUntil([&] { return TrackOf(copy, 2) != functions[LevelEvent_330008B1_C_GrowKey]; }));
    EXPECT_EQ(TrackOf(copy, 2), functions[LevelEvent_330008B1_C_FadeKey]);
    EXPECT_GT(C::mf_Growth(Vars(copy)), 1.0f);
    EXPECT_FLOAT_EQ(C::mf_Life(Vars(copy)), 1.0f) << "the life runs out only while fading";
    int frames = 0;
    // A life of 1.0 loses 5 x 0.05 = 0.25 in each fading frame, so it is used up in the fourth.
    // The limit of 100 keeps a copy that does not fade from hanging the test.
    while (!AI_WasDestroyed(copy) && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(AI_WasDestroyed(copy));
    EXPECT_EQ(frames, 4) << "1.0 at 5 a second over 0.05 s frames";
}

using PP = SlotsLevelEvent_32003649;

// Runs the pulse's track by hand beside a relay whose own main track does not run here. What the
// pulse feeds therefore stays in the relay's accumulators, where the tests read it.
class ProximityPulse : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        FrameStep = 0.1f;
        for (uint32_t key : {LevelEvent_32003649_C_SwitchKey, LevelEvent_32003649_C_PulseKey})
            functions[key] = BindFunction(key, AI_FindCompiledFunction(key));
        pulse = ModelObject<SlotsLevelEvent_32003649>(0);
        Place(pulse, {0.0f, 0.0f, 0.0f});
        RunOnce(pulse, LevelEvent_32003649_C_SetUpKey);
    }
    AI_tdst_Instance *P() const { return Vars(pulse); }
    AI_tdst_Instance *R() const { return Vars(relay); }
    void Pulse() { RunOnce(pulse, LevelEvent_32003649_C_PulseKey); }
    // Uses at() because the method is const and the map's index operator could insert an entry.
    bool Pulsing() const { return P()->apst_TrackFunction[2] == functions.at(LevelEvent_32003649_C_PulseKey); }
    // Stands in for the clearing that the relay does in its own frame update. Without it the
    // second pulse would add to the values of the first.
    void ClearRelayFrame() {
        RQ::mi_Level(R()) = 0;
        RQ::mi_Pending(R()) = 0;
        RQ::mi_AccumKind(R()) = 0;
    }
    OBJ_tdst_GameObject *pulse = nullptr;
    std::map<uint32_t, AI_tdst_Function *> functions;
};

TEST_F(ProximityPulse, outside3mThePhaseRestartsAndNothingIsFed) {
    EXPECT_EQ(PP::mi_Lower(P()), 32);
    EXPECT_EQ(PP::mi_Upper(P()), 64);
    EXPECT_FLOAT_EQ(PP::mf_Radius(P()), 3.0f);
    PP::mi_Mode(P()) = 1;
    PP::mi_SubMode(P()) = 2;
    PP::mf_Phase(P()) = 2.0f;
    // With a radius of 10 the hero at 3.5 m would be inside, so the restart shows that the limit
    // is a fixed 3 m. Without the restart the phase would go from 2.0 to 2.5, not to 0.5.
    PP::mf_Radius(P()) = 10.0f; // scales the values only
    Place(hero, {0.0f, 3.5f, 0.0f});
    Pulse();
    EXPECT_FLOAT_EQ(PP::mf_Phase(P()), 0.5f) << "restarted at 0, then advanced 5 a second";
    EXPECT_EQ(RQ::mi_Level(R()), 0);
    EXPECT_EQ(RQ::mi_Pending(R()), 0);
}

TEST_F(ProximityPulse, modeOneSubModeTwoFeedsBothValues) {
    PP::mi_Mode(P()) = 1;
    PP::mi_SubMode(P()) = 2;
    // At this phase the sine is 1, which leaves 32 + 2.5 x 32 = 112. The result is above the upper
    // value of 64, so that value scales the pulse and does not cap it.
    PP::mf_Phase(P()) = 1.5707964f;
    Place(hero, {1.5f, 0.0f, 0.0f});
    Pulse();
    // B = 32 + |sin(pi/2) x (3 - 1.5 / 3) x (64 - 32)| = 112.
    EXPECT_EQ(PP::mi_LastA(P()), 1);
    EXPECT_EQ(PP::mi_LastB(P()), 112);
    EXPECT_EQ(RQ::mi_Pending(R()), 1) << "value A as kind 0";
    EXPECT_EQ(RQ::mi_AccumKind(R()), 1);
    EXPECT_EQ(RQ::mi_Level(R()), 112) << "value B as kind 1";
    EXPECT_NEAR(PP::mf_Phase(P()), 1.5707964f + 0.5f, 1e-5f);
}

TEST_F(ProximityPulse, inModeTwoAnUnmovedMainActorRepeatsTheLastValues) {
    PP::mi_Mode(P()) = 2;
    PP::mi_SubMode(P()) = 2;
    // The value is blended by distance over radius and rounded: 1 m of 3 gives 21.33 + 21.33 =
    // 42.67, so 43, and 2 m gives 10.67 + 42.67 = 53.33, so 53.
    Place(hero, {1.0f, 0.0f, 0.0f});
    Pulse();
    // t = 1 / 3: B = 2/3 x 32 + 1/3 x 64.
    EXPECT_EQ(PP::mi_LastB(P()), 43);
    EXPECT_EQ(RQ::mi_Level(R()), 43);
    ClearRelayFrame();
    // A value that computing at this distance would not give, so a level of 50 proves that the
    // stored one was fed again.
    PP::mi_LastB(P()) = 50;
    Pulse();
    EXPECT_EQ(RQ::mi_Level(R()), 50) << "the last values again, not computed";
    EXPECT_EQ(RQ::mi_Pending(R()), 1);
    ClearRelayFrame();
    Place(hero, {2.0f, 0.0f, 0.0f});
    Pulse();
    EXPECT_EQ(PP::mi_LastB(P()), 53) << "moved: computed again (2/3 of the way)";
    const MATH_tdst_Vector last = PP::mv_LastPosition(P());
    EXPECT_FLOAT_EQ(last.x, 2.0f);
}

TEST_F(ProximityPulse, theSelectorsSwitchThePulseAndAFailedFirstSelectorIsNotTriedAgainstTheSecond) {
    // A selector holds the message id in its low 16 bits and the wanted integer above them, here
    // id 40 with 5. The off selector is a bare 40 and would accept every message 40, which makes
    // the mismatch below telling.
    PP::mi_OnSelector(P()) = (5 << 16) | 40;
    PP::mi_OffSelector(P()) = 40;
    RunOnce(pulse, LevelEvent_32003649_C_StartKey);
    EXPECT_FALSE(Pulsing()) << "not started on";
    EXPECT_EQ(P()->apst_TrackFunction[0], functions[LevelEvent_32003649_C_SwitchKey]);
    Inject(pulse, 40, 5);
    RunOnce(pulse, LevelEvent_32003649_C_SwitchKey);
    EXPECT_TRUE(Pulsing());
    // Id 40 belongs to the on selector, but 6 is not its 5. The off selector would match this
    // message, yet the pulse keeps running, so sharing an id hides the second selector.
    Inject(pulse, 40, 6);
    RunOnce(pulse, LevelEvent_32003649_C_SwitchKey);
    EXPECT_TRUE(Pulsing()) << "selector A's id with the wrong integer is not tried against B";
    PP::mi_OffSelector(P()) = 41;
    Inject(pulse, 41, 12345, 7);
    RunOnce(pulse, LevelEvent_32003649_C_SwitchKey);
    EXPECT_FALSE(Pulsing()) << "a selector below 0x10000 matches whatever the integers";
    PP::mi_StartOn(P()) = 1;
    RunOnce(pulse, LevelEvent_32003649_C_StartKey);
    EXPECT_TRUE(Pulsing());
}

TEST_F(ProximityPulse, modeZeroIsTracedAndFeedsNothing) {
    // The mode is left as the set-up made it. The hero stands within 3 m, so it is the mode and
    // not the distance that keeps the relay unfed.
    Place(hero, {1.0f, 0.0f, 0.0f});
    Pulse();
    EXPECT_NE(std::string(AIModel_LastTrace()).find("mode 0"), std::string::npos);
    EXPECT_EQ(RQ::mi_Level(R()), 0);
    EXPECT_EQ(RQ::mi_Pending(R()), 0);
}

class ObjectSwitches : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        for (uint32_t key : {LevelEvent_32005821_C_MessageKey, LevelEvent_32003797_C_MessageKey})
            functions[key] = BindFunction(key, AI_FindCompiledFunction(key));
    }
    static bool Hidden(OBJ_tdst_GameObject *o) { return (o->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) != 0; }
    std::map<uint32_t, AI_tdst_Function *> functions;
};

TEST_F(ObjectSwitches, theTwoStateSwitchTestsSelectorBOnlyForAnotherId) {
    using T = SlotsLevelEvent_32005821;
    OBJ_tdst_GameObject *o = ModelObject<SlotsLevelEvent_32005821>(0);
    // Both selectors use id 20, but A also wants the integer 3. A message 20 with 4 fails A and is
    // not passed on to B. The object is hidden at that point, and so is state B, so the check
    // shows only that A was not entered.
    T::mi_SelectorA(Vars(o)) = (3 << 16) | 20;
    T::mi_SelectorB(Vars(o)) = 20;
    T::mi_VisibleA(Vars(o)) = 1;
    T::mi_VisibleB(Vars(o)) = 0;
    T::mi_InitialState(Vars(o)) = 1;
    RunOnce(o, LevelEvent_32005821_C_SetUpKey);
    EXPECT_TRUE(Hidden(o)) << "state B first";
    EXPECT_EQ(Vars(o)->apst_TrackFunction[0], functions[LevelEvent_32005821_C_MessageKey]);
    Inject(o, 20, 4);
    RunOnce(o, LevelEvent_32005821_C_MessageKey);
    EXPECT_TRUE(Hidden(o)) << "A's id with the wrong integer: neither state";
    Inject(o, 20, 3);
    RunOnce(o, LevelEvent_32005821_C_MessageKey);
    EXPECT_FALSE(Hidden(o)) << "state A";
    T::mi_SelectorB(Vars(o)) = 21;
    Inject(o, 21, 999, 5);
    RunOnce(o, LevelEvent_32005821_C_MessageKey);
    EXPECT_TRUE(Hidden(o)) << "a selector below 0x10000 matches whatever the integers";
}

TEST_F(ObjectSwitches, theAttachmentReattachesEachFrameWithItsAxes) {
    using A = SlotsLevelEvent_3200E5AA;
    OBJ_tdst_GameObject *owner = ModelObject<SlotsLevelEvent_3200E5AA>(0, {}, OBJ_C_IdentityFlag_Anims);
    GiveSkeleton(owner, {4, 9});
    OBJ_tdst_GameObject *a = NativeObject({}), *b = NativeObject({});
    A::ao_Attached(Vars(owner), 0) = AIModel_Ref(a);
    A::ao_Attached(Vars(owner), 1) = AIModel_Ref(b);
    // Only the first slot gets an entry key. The second has an object but no key and must stay
    // without a father.
    A::ai_EntryKey(Vars(owner), 0) = 9;
    // The three axes describe a quarter turn about z: the first axis points along y, so the local
    // matrix must have 1 in Iy, with no offset from the entry.
    A::av_FirstAxis(Vars(owner), 0) = {0.0f, 1.0f, 0.0f};
    A::av_SecondAxis(Vars(owner), 0) = {-1.0f, 0.0f, 0.0f};
    A::av_ThirdAxis(Vars(owner), 0) = {0.0f, 0.0f, 1.0f};
    OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(owner, 9);
    ASSERT_NE(entry, nullptr);
    for (int frame = 0; frame < 2; ++frame) {
        RunOnce(owner, LevelEvent_3200E5AA_C_Key);
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(a), entry) << "frame " << frame;
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(b), nullptr) << "no key: left alone";
        const MATH_tdst_Matrix *local = OBJ_GetLocalMatrix(a);
        ASSERT_NE(local, nullptr);
        EXPECT_NEAR(local->Iy, 1.0f, 1e-5f);
        EXPECT_NEAR(local->T.x, 0.0f, 1e-5f);
        // Detached again so that the second pass has to attach the object itself; a track that
        // attached only once would fail there.
        AI_EvalFunc_OBJHierarchyDetach_C(a);
    }
}

TEST_F(ObjectSwitches, theEntryEffectSetsItsParametersAndMessage8Of100StartsIt) {
    using E = SlotsLevelEvent_32003797;
    OBJ_tdst_GameObject *owner = ModelObject<SlotsLevelEvent_32003797>(0, {}, OBJ_C_IdentityFlag_Anims);
    GiveSkeleton(owner, {6});
    OBJ_tdst_GameObject *effect = AI_EvalFunc_FindEntry_C(owner, 6);
    ASSERT_NE(effect, nullptr);
    // The effect data is given to the skeleton's entry, not to the owner, because the set-up
    // resolves the entry number to that object and writes the parameters there.
    MDF_tdst_ObjectEffectData *data = GiveObjectEffect(effect, 0);
    E::mi_EffectEntry(Vars(owner)) = 6;
    RunOnce(owner, LevelEvent_32003797_C_SetUpKey);
    EXPECT_EQ(AIModel_ResolveRef(E::mo_Effect(Vars(owner))), effect);
    const struct {
        int32_t number;
        float value;
    } expected[] = {{0, 0.5f}, {1, 10.0f}, {2, 1.5f}, {3, 7.7f}, {4, 1.0f}, {6, 3.0f}, {7, 1.8f}, {8, 2.7f},
                    {10, 0.3f}, {11, 2.5f}};
    for (const auto &e : expected)
        EXPECT_FLOAT_EQ(AI_EvalFunc_MDFType28ParamGet_C(effect, 0, e.number), e.value) << "parameter " << e.number;
    // Parameter 9 is checked against a range because it is drawn anew between 0 and 2; it is left
    // out of the table of fixed values above.
    const float drawn = AI_EvalFunc_MDFType28ParamGet_C(effect, 0, 9);
    EXPECT_GE(drawn, 0.0f);
    EXPECT_LE(drawn, 2.0f);
    EXPECT_EQ(Vars(owner)->apst_TrackFunction[0], functions[LevelEvent_32003797_C_MessageKey]);
    EXPECT_NE(AI_EvalFunc_OBJFlagsTest_C(owner, 0x4000), 0);
    EXPECT_EQ(data->st_Dissolve.ul_State, 0u);
    Inject(owner, 8, 99);
    RunOnce(owner, LevelEvent_32003797_C_MessageKey);
    EXPECT_EQ(data->st_Dissolve.ul_State, 0u) << "another kind starts nothing";
    Inject(owner, 8, 100);
    RunOnce(owner, LevelEvent_32003797_C_MessageKey);
    EXPECT_EQ(data->st_Dissolve.ul_State, 1u) << "action 0: the dissolve is asked to start";
}

TEST_F(ObjectSwitches, withoutItsEffectEntryTheSetUpTracesAndCallsNothing) {
    using E = SlotsLevelEvent_32003797;
    OBJ_tdst_GameObject *owner = ModelObject<SlotsLevelEvent_32003797>(0, {}, OBJ_C_IdentityFlag_Anims);
    GiveSkeleton(owner, {6});
    // The skeleton has only entry 6, so looking up 3 finds nothing. The effect reference stays 0,
    // and the later message 8 is still removed from the queue though there is nothing to start.
    E::mi_EffectEntry(Vars(owner)) = 3;
    RunOnce(owner, LevelEvent_32003797_C_SetUpKey);
    EXPECT_EQ(E::mo_Effect(Vars(owner)), 0u);
    EXPECT_NE(std::string(AIModel_LastTrace()).find("no effect entry"), std::string::npos);
    Inject(owner, 8, 100);
    RunOnce(owner, LevelEvent_32003797_C_MessageKey);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(owner), 0) << "taken and dropped";
}

} // namespace
