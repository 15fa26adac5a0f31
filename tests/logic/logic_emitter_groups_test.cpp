// The emitter group, the pulsing emitter and the follower in the level-object scene.
#include "CAM_ManagerLayout.h"
#include "CameraLayout.h"
#include "IO_EmitterGroupLayout.h"
#include "IO_FollowerLayout.h"
#include "IO_PulsingEmitterLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/AIreference.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CameraRequests.h"
#include "logic/objects/EmitterGroup.h"
#include "logic/objects/Follower.h"
#include "logic/objects/PulsingEmitter.h"
#include "engine/time_recorder.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/level_object_scene.h"
#include "support/particle_holder.h"

namespace {

using EG = SlotsIO_EmitterGroup;
using FL = SlotsIO_Follower;
using PE = SlotsIO_PulsingEmitter;

// The tests here build a model object, write its slots, let Settle run the initialisation track,
// and then send messages with Inject, which the next Frame carries out. Message 110 starts and 111
// stops; a group also takes message 2 with 206 or 207 for the same, and message 7 with 1 saves the
// state. Track 4 holds the run function while a run still has work to do, so the tests compare it
// with the functions bound in SetUp.
class EmitterGroups : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        groupRun = BindFunction(EmitterGroup_C_RunKey, EmitterGroup_RunTrack);
        follow = BindFunction(Follower_C_FollowKey, Follower_FollowTrack);
        relay = ModelObject<SlotsLevelEvent_320031F3>(AIModel_C_Key_FeedbackRelay);
        // The camera the groups shake (its key is bound to it, not to a camera of an earlier test).
        camera = ModelObject<SlotsCamera>(AIModel_C_Key_Camera);
    }
    void Settle() {
        Frame();
        Frame();
    }
    // A group (messages on track 0, initialisation on track 1) of emitters with the delays.
    OBJ_tdst_GameObject *Group(std::initializer_list<float> delays, int32_t key = -1) {
        // The slots are filled before a frame runs, so the initialisation track sees the complete
        // list. The caller still has to call Settle.
        OBJ_tdst_GameObject *group = ModelObject<EG>(0, {EmitterGroup_MessageTrack, EmitterGroup_InitTrack});
        AI_tdst_Instance *g = AI_InstanceOf(group);
        EG::OwnerKey(g) = key;
        int32_t i = 0;
        // The vector describes only the latest group: once a second group is built, emitters[0] is
        // that group's first emitter.
        emitters.clear();
        for (float delay : delays) {
            OBJ_tdst_GameObject *emitter = NativeObject({});
            GiveParticleGenerator(emitter);
            emitters.push_back(emitter);
            EG::ao_Emitters(g, i) = AIModel_Ref(emitter);
            EG::af_Delays(g, i++) = delay;
        }
        return group;
    }
    static uint32_t Flags(OBJ_tdst_GameObject *object) {
        // The cast holds only for objects that went through GiveParticleGenerator; with another
        // kind of graphic object it would read the wrong memory.
        return static_cast<ParticleGenerator *>(OBJ_pst_GetVisual(object)->pst_GraphicObject)->ul_Flags;
    }
    static uint32_t Flags2(OBJ_tdst_GameObject *object) {
        return static_cast<ParticleGenerator *>(OBJ_pst_GetVisual(object)->pst_GraphicObject)->ul_Flags2;
    }
    // After a reset 0x40000 is set and 0x40 is clear, and a stop sets 0x40000 too, so an emitter
    // counts as on only with the first bit set and the second clear.
    static bool On(OBJ_tdst_GameObject *object) { return (Flags(object) & 0x40) && !(Flags(object) & 0x40000); }
    std::vector<OBJ_tdst_GameObject *> emitters;
    AI_tdst_Function *groupRun = nullptr, *follow = nullptr;
    OBJ_tdst_GameObject *relay = nullptr, *camera = nullptr;
};

TEST_F(EmitterGroups, aGroupWithoutEmittersStartsItselfAtOnce) {
    OBJ_tdst_GameObject *group = Group({});
    // With an empty list the group acts as its own emitter, so it needs a generator before
    // initialisation runs.
    GiveParticleGenerator(group);
    Settle();
    EXPECT_EQ(EG::mi_SelfOnly(AI_InstanceOf(group)), 1);
    EXPECT_FALSE(On(group));
    Inject(group, 2, 206);
    Frame();
    EXPECT_TRUE(On(group));
    // There is no delay to wait for, so the start leaves nothing on track 4 although the running
    // flag is set. A null track 4 therefore does not prove that the group was never started.
    EXPECT_EQ(AI_InstanceOf(group)->apst_TrackFunction[4], nullptr);
    EXPECT_EQ(EG::mi_Running(AI_InstanceOf(group)), 1);
    Inject(group, 111);
    Frame();
    EXPECT_FALSE(On(group)) << "a stop switches the group itself off";
}

TEST_F(EmitterGroups, emittersStartAfterTheirDelaysWithOneShakeAndOneTimedEvent) {
    // The delay of 0.45 s lies between two frame steps of 0.1 s, so the second emitter is off at
    // 0.4 s and on at 0.5 s however the summed steps round.
    OBJ_tdst_GameObject *group = Group({0.0f, 0.45f});
    AI_tdst_Instance *g = AI_InstanceOf(group);
    EG::mf_ShakeDuration(g) = 1.0f;
    EG::mi_TimedEvent(g) = 400;
    Settle();
    EXPECT_EQ(EG::mi_TimedEvent(g), 255) << "clamped to 155, then raised by 100";
    for (OBJ_tdst_GameObject *e : emitters) {
        EXPECT_TRUE(Flags(e) & 0x40000) << "reset";
        EXPECT_FALSE(Flags(e) & 0x40);
        EXPECT_TRUE(Flags2(e) & 8);
    }
    Inject(group, 110);
    Frame();
    EXPECT_TRUE(On(emitters[0]));
    EXPECT_FALSE(On(emitters[1]));
    EXPECT_EQ(EG::mi_ShakePending(g), 0) << "the first emitter took the shake";
    EXPECT_EQ(EG::mi_TimedEventPending(g), 0);
    ASSERT_EQ(SlotsLevelEvent_320031F3::mi_QueueCount(AI_InstanceOf(relay)), 1);
    EXPECT_FLOAT_EQ(SlotsLevelEvent_320031F3::af_QueueFirst(AI_InstanceOf(relay), 0), 255.0f);
    EXPECT_EQ(g->apst_TrackFunction[4], groupRun);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(On(emitters[1]));
    EXPECT_EQ(g->apst_TrackFunction[4], nullptr) << "none remains";
    EXPECT_EQ(SlotsLevelEvent_320031F3::mi_QueueCount(AI_InstanceOf(relay)), 1) << "one timed event per start";
}

// The delay of 5 s keeps the emitter waiting, so the run is still on track 4 when the second start
// and the stop arrive. A group that is not restartable ignores a start while it runs, and also the
// one after the stop, which left its running flag set. A restartable one takes a new start time
// and runs again.
TEST_F(EmitterGroups, aSecondStartCountsOnlyForARestartableGroupAndAStopKeepsTheRunningFlag) {
    for (int32_t restartable : {0, 1}) {
        OBJ_tdst_GameObject *group = Group({5.0f});
        AI_tdst_Instance *g = AI_InstanceOf(group);
        EG::mi_Restartable(g) = restartable;
        Settle();
        Inject(group, 110);
        Frame();
        const float first = EG::mf_StartTime(g);
        Frame();
        Inject(group, 110);
        Frame();
        EXPECT_EQ(EG::mf_StartTime(g) != first, restartable == 1) << restartable;
        Inject(group, 2, 207);
        Frame();
        EXPECT_EQ(g->apst_TrackFunction[4], nullptr);
        EXPECT_EQ(EG::mi_Running(g), 1) << "stopped, still marked running";
        EXPECT_TRUE(Flags(emitters[0]) & 0x40000);
        EXPECT_TRUE(Flags2(emitters[0]) & 64);
        Inject(group, 110);
        Frame();
        EXPECT_EQ(g->apst_TrackFunction[4] == groupRun, restartable == 1) << restartable;
    }
}

TEST_F(EmitterGroups, aSavedRunningGroupStartsAgainFromTheFirstDelay) {
    OBJ_tdst_GameObject *group = Group({0.25f, 0.5f}, 41);
    Settle();
    Inject(group, 110);
    Frame();
    // This stores the state under the group's key, 41, while the run is still waiting for its
    // delays.
    Inject(group, 7, 1);
    Frame();
    {
        ContextScope scope(group);
        EXPECT_EQ(IO_RestoreState(41, "").i_Integer, 1) << "running";
    }
    // The shared key 41 links this new group to the saved state. Its initialisation finds that
    // state and starts the run without a start message.
    OBJ_tdst_GameObject *restored = Group({0.25f, 0.5f}, 41);
    Settle();
    AI_tdst_Instance *r = AI_InstanceOf(restored);
    EXPECT_EQ(r->apst_TrackFunction[4], groupRun);
    EXPECT_EQ(EG::mi_Running(r), 1);
    EXPECT_FALSE(On(emitters[0])) << "its first delay runs from the restart";
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_TRUE(On(emitters[0]));
    EXPECT_TRUE(On(emitters[1]));
    EXPECT_EQ(r->apst_TrackFunction[4], nullptr);
}

TEST_F(EmitterGroups, theFollowerStaysFiveAboveItsLeaderWhileStarted) {
    OBJ_tdst_GameObject *follower = ModelObject<FL>(0, {Follower_MessageTrack, Follower_InitTrack});
    OBJ_tdst_GameObject *leader = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {1.0f, 2.0f, 3.0f});
    AI_tdst_Instance *f = AI_InstanceOf(follower);
    FL::mo_Leader(f) = AIModel_Ref(leader);
    FL::af_Percents(f, 0) = 140.0f;
    FL::af_Values(f, 1) = -2.0f;
    Settle();
    EXPECT_EQ(FL::mi_TargetCount(f), 1);
    EXPECT_EQ(AIModel_ResolveRef(FL::ao_Targets(f, 0)), follower) << "itself when none";
    EXPECT_FLOAT_EQ(FL::af_Percents(f, 0), 100.0f);
    EXPECT_FLOAT_EQ(FL::af_Values(f, 1), 0.0f);
    Inject(follower, 110);
    Frame();
    Frame();
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(follower, &at);
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    // Only the height is offset: 3 + 5 = 8, while x and y equal the leader's.
    EXPECT_FLOAT_EQ(at.z, 8.0f);
    Inject(follower, 111);
    Frame();
    EXPECT_EQ(f->apst_TrackFunction[4], nullptr);
}

// Reuses the emitter scene with its camera and adds the pulser's run function and one emitter.
// Each call of Pulser replaces the emitter pointer, so after a second call it means the newer
// pulser's emitter.
class PulsingEmitters : public EmitterGroups {
protected:
    void SetUp() override {
        EmitterGroups::SetUp();
        pulseRun = BindFunction(PulsingEmitter_C_RunKey, PulsingEmitter_RunTrack);
    }
    // A pulser (messages on track 0, initialisation on track 1) with one emitter, pulses 0.3 s on and 0.2 s off.
    OBJ_tdst_GameObject *Pulser() {
        OBJ_tdst_GameObject *pulser = ModelObject<PE>(0, {PulsingEmitter_MessageTrack, PulsingEmitter_InitTrack});
        AI_tdst_Instance *p = AI_InstanceOf(pulser);
        emitter = NativeObject({});
        GiveParticleGenerator(emitter);
        PE::ao_Emitters(p, 0) = AIModel_Ref(emitter);
        // Both ends of each range are equal, which leaves one possible length: a cycle lasts 0.3 +
        // 0.2 = 0.5 s.
        PE::af_OnRange(p, 0) = PE::af_OnRange(p, 1) = 0.3f;
        PE::af_PauseRange(p, 0) = PE::af_PauseRange(p, 1) = 0.2f;
        PE::mi_UseEmitters(p) = 1;
        return pulser;
    }
    OBJ_tdst_GameObject *emitter = nullptr;
    AI_tdst_Function *pulseRun = nullptr;
};

TEST_F(PulsingEmitters, withoutATotalDurationItPulsesUntilStopped) {
    OBJ_tdst_GameObject *pulser = Pulser();
    Settle();
    EXPECT_FALSE(On(emitter)) << "reset";
    Inject(pulser, 110);
    int changes = 0;
    bool was = false;
    for (int i = 0; i < 60; ++i) {
        Frame();
        // Switching on and switching off both count, so 6 s at 0.5 s per cycle give about 24
        // changes. The bound of 15 leaves room for pulses stretched to whole frames.
        if (On(emitter) != was) ++changes;
        was = On(emitter);
    }
    EXPECT_GE(changes, 15) << "about twelve pulses in six seconds";
    EXPECT_EQ(AI_InstanceOf(pulser)->apst_TrackFunction[4], pulseRun);
    Inject(pulser, 111);
    Frame();
    EXPECT_EQ(AI_InstanceOf(pulser)->apst_TrackFunction[4], nullptr);
    EXPECT_TRUE(Flags(emitter) & 0x40000);
    EXPECT_EQ(PE::mi_Running(AI_InstanceOf(pulser)), 0);
}

TEST_F(PulsingEmitters, aTotalDurationEndsTheRun) {
    OBJ_tdst_GameObject *pulser = Pulser();
    AI_tdst_Instance *p = AI_InstanceOf(pulser);
    PE::mi_UseTotal(p) = 1;
    PE::af_TotalRange(p, 0) = PE::af_TotalRange(p, 1) = 1.0f;
    Settle();
    Inject(pulser, 110);
    // 13 frames make 1.3 s, past the total of 1.0 s, so the run must have ended without a stop
    // message.
    for (int i = 0; i < 13; ++i) Frame();
    EXPECT_EQ(p->apst_TrackFunction[4], nullptr);
    EXPECT_FALSE(On(emitter));
}

TEST_F(PulsingEmitters, theEnvelopeRisesHoldsAndFallsWithinAPulse) {
    OBJ_tdst_GameObject *pulser = Pulser();
    AI_tdst_Instance *p = AI_InstanceOf(pulser);
    PE::af_OnRange(p, 0) = PE::af_OnRange(p, 1) = 1.0f;
    PE::mi_UseEnvelope(p) = 1;
    PE::mf_EnvelopePeak(p) = 10.0f;
    PE::mf_EnvelopeRise(p) = 0.4f;
    PE::mf_EnvelopeFall(p) = 0.4f;
    Settle();
    Inject(pulser, 110);
    // This frame starts the pulse and is not sampled; the next nine read it at 0.1 to 0.9 s. At
    // 0.1 s the value is 10 * 0.1 / 0.4 = 2.5. The fall begins at 1.0 - 0.4 = 0.6 s, and at 0.7 s
    // the value is 10 * 0.3 / 0.4 = 7.5.
    Frame();
    std::vector<float> values;
    for (int i = 0; i < 9; ++i) {
        Frame();
        values.push_back(PE::mf_Envelope(p));
    }
    // 0.1 s steps from the pulse's start: up over 0.4 s, held, down over the last 0.4 s.
    const float want[] = {2.5f, 5.0f, 7.5f, 10.0f, 10.0f, 10.0f, 7.5f, 5.0f, 2.5f};
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], want[i], 1e-3f) << i;
}

TEST_F(PulsingEmitters, anEmptyEmitterSlotIsTraced) {
    OBJ_tdst_GameObject *pulser = Pulser();
    AI_tdst_Instance *p = AI_InstanceOf(pulser);
    // The emitter moves to slot 1 and leaves a hole at slot 0. The count includes the hole, so it
    // is 2 with just one emitter.
    PE::ao_Emitters(p, 1) = PE::ao_Emitters(p, 0);
    PE::ao_Emitters(p, 0) = 0;
    PE::OwnerKey(p) = 44;
    Settle();
    EXPECT_STREQ(AIModel_LastTrace(), "Invalid object!   Make sure that there is no empty slots in the system list");
    EXPECT_EQ(PE::mi_EmitterCount(p), 2);
}

TEST_F(PulsingEmitters, duringARewindsPlaybackTheRewindTrackRunsThePulses) {
    OBJ_tdst_GameObject *pulser = Pulser();
    Settle();
    Inject(pulser, 110);
    Frame();
    // The stop switches the emitter off first, so it can only come on again through the rewind
    // track called directly below.
    Inject(pulser, 111);
    Frame();
    ASSERT_FALSE(On(emitter));
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    // The idle state comes first, while the emitter is off. In the reverse order playback would
    // already have switched it on before the idle case is checked.
    for (int32_t playing : {0, 1}) {
        recorder.i_State = playing ? REC_C_LastFrame : 0;
        ContextScope scope(pulser);
        EXPECT_EQ(PulsingEmitter_RewindTrack(), AIModel_C_TrackDone);
        EXPECT_EQ(On(emitter), playing == 1) << playing;
    }
    // The recorder is a local variable, so the global must let go of it before the test returns.
    g_pTimeRecorder = nullptr;
}

TEST_F(PulsingEmitters, aSavedRunningPulserStartsAgain) {
    OBJ_tdst_GameObject *pulser = Pulser();
    PE::OwnerKey(AI_InstanceOf(pulser)) = 43;
    Settle();
    Inject(pulser, 110);
    Frame();
    Inject(pulser, 7, 1);
    Frame();
    OBJ_tdst_GameObject *restored = Pulser();
    // The key must be set before Settle, because initialisation uses it to find the state the
    // first pulser saved under 43.
    PE::OwnerKey(AI_InstanceOf(restored)) = 43;
    Settle();
    EXPECT_EQ(PE::mi_Running(AI_InstanceOf(restored)), 1);
    EXPECT_EQ(AI_InstanceOf(restored)->apst_TrackFunction[4], pulseRun);
}

// The pulse's shake is ended at the pulse's end and at a stop during a pulse:
// replaced by a forced shake of no duration, which the camera's shake step
// clears on its next frame. A stop between pulses leaves another's shake alone.
TEST_F(PulsingEmitters, aPulsesShakeEndsWithThePulseAndAtAStopDuringIt) {
    OBJ_tdst_GameObject *manager = ModelObject<SlotsCAM_Manager>(CAM_Manager_C_ObjectKey);
    SlotsCAM_Manager::State(AI_InstanceOf(manager)) = 1; // shakes play
    OBJ_tdst_GameObject *pulser = Pulser();
    AI_tdst_Instance *p = AI_InstanceOf(pulser), *c = AI_InstanceOf(camera);
    PE::mi_UseShake(p) = 1;
    // 5 s is far longer than the 0.3 s pulse, so the shake cannot have run out by itself when the
    // emitter goes off.
    PE::mf_ShakeDuration(p) = 5.0f;
    PE::mf_ShakeRoll(p) = 1.0f;
    PE::mf_ShakeSight(p) = 2.0f;
    PE::af_ShakeScale(p, 0) = PE::af_ShakeScale(p, 1) = 1.0f;
    Settle();
    Inject(pulser, 110);
    Frame();
    ASSERT_TRUE(On(emitter));
    EXPECT_EQ(SlotsCamera::ShakeActive(c), 1);
    EXPECT_EQ(SlotsCamera::ShakeDuration(c), 5.0f) << "the pulse's shake";
    EXPECT_EQ(SlotsCamera::ShakeSightAmplitude(c), 2.0f);
    // The limit of ten frames keeps the loop from hanging if the pulse never ends; the assertion
    // after it then reports the failure.
    int frames = 0;
    while (On(emitter) && frames++ < 10) Frame();
    ASSERT_FALSE(On(emitter));
    EXPECT_EQ(SlotsCamera::ShakeActive(c), 1);
    EXPECT_EQ(SlotsCamera::ShakeDuration(c), 0.0f) << "replaced by a shake that ends at once";
    EXPECT_EQ(SlotsCamera::ShakeSightAmplitude(c), 0.0f);

    // 3.0 differs from the pulser's 5.0 and from the ending shake's 0.0, so the duration alone
    // tells which shake the camera holds.
    Camera_fn_StartShake(camera, 3.0f, 1.0f, 1.0f, 1, 0.0f, 0.0f); // another object's
    Inject(pulser, 111);
    Frame();
    EXPECT_EQ(SlotsCamera::ShakeDuration(c), 3.0f) << "a stop between pulses";

    // This pulse does not get its own 5 s shake in, yet a stop during it still puts the ending
    // shake in place, so the other object's 3.0 becomes 0.0.
    Inject(pulser, 110);
    Frame();
    ASSERT_TRUE(On(emitter));
    EXPECT_EQ(SlotsCamera::ShakeDuration(c), 3.0f) << "a running shake is not forced out by a pulse's start";
    Inject(pulser, 111);
    Frame();
    EXPECT_EQ(SlotsCamera::ShakeDuration(c), 0.0f) << "a stop during a pulse";
}

} // namespace
