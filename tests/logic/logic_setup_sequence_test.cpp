// The set-up sequence in the level-object scene: its initial arrangement,
// the start, the wait for its slots, the end arrangement, the stop and the
// answers, and what survives saving.
#include <algorithm>
#include <vector>

#include "IO_SetupSequenceLayout.h"
#include "ai/AIreference.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjlife.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/events/EVEdata.h"
#include "engine/time_recorder.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/SetupSequence.h"
#include "logic/shared/AIModel.h"
#include "support/event_player.h"
#include "support/level_object_scene.h"
#include "support/particle_holder.h"
#include "support/sound_script_rig.h"
#include "tests/engine/action_kits.h"

namespace {

using SU = SlotsIO_SetupSequence;

// Drives set-up objects through frames of the level scene and checks their state words, their
// track pointers and what they do to the objects in their slots. A test wires the slots first,
// then lets Settle run the initialisation, and only then injects messages, because the initial
// arrangement is applied from whatever words and saved flag are there at that moment. Messages are
// handled on track 0 and the wait for the slots runs on track 2, so these two pointers tell which
// phase a set-up is in. Actions and events are ended by hand through their flags, which lets a
// test choose the frame in which the wait sees a slot as finished.
class SetupSequences : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        rig.Start();
        // The returned pointers are kept because the tests compare them with tracks 0 and 2 of a
        // set-up to see which function is installed there.
        messages = BindFunction(Setup_C_MessageKey, Setup_MessageTrack);
        wait = BindFunction(Setup_C_WaitKey, Setup_WaitTrack);
        // A set-up holds a sound as an integer word, so each recorded id is wrapped in a play
        // script and turned into its word here. Plays later counts the id (0x311 or 0x312), not
        // this word.
        startSound = int32_t(SoundScriptRig::Word(rig.Play(kStartSound)));
        endSound = int32_t(SoundScriptRig::Word(rig.Play(kEndSound)));
    }
    void TearDown() override {
        // The rig stops before the scene goes, the reverse of the order in SetUp.
        rig.Stop();
        LevelObjectScene::TearDown();
    }
    // Two frames let a new object join the active lists and finish its initialisation and start-up
    // tracks. Words and saved flags that these tracks must see have to be written before this
    // call.
    void Settle() {
        Frame();
        Frame();
    }
    // A set-up (initialisation on track 1, start-up on track 3) keyed to the owner key.
    OBJ_tdst_GameObject *Sequence(int32_t key) {
        // Track 0 is left empty on purpose: the set-up installs its message track there itself,
        // which the first test checks after Settle.
        OBJ_tdst_GameObject *setup = ModelObject<SU>(0, {nullptr, Setup_InitTrack, nullptr, Setup_StartUpTrack});
        // The saved flag is stored under this same number, so every set-up in these tests has a
        // key of its own.
        SU::mi_OwnerKey(AI_InstanceOf(setup)) = key;
        return setup;
    }
    // An object with a kit of three actions.
    OBJ_tdst_GameObject *Actor() {
        OBJ_tdst_GameObject *actor = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
        // Three actions cover the three phases seen in the tests: action 0 in the initial
        // arrangement, 1 while the sequence runs and 2 in the end arrangement.
        ANI_ObjectAnim(actor)->pst_ActionKit = RootLineKit({1, 1, 1});
        return actor;
    }
    // An object with two event tracks of one event each.
    OBJ_tdst_GameObject *Player() {
        OBJ_tdst_GameObject *player =
            NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
        GiveEventTracks(player);
        return player;
    }
    // Looks at the first run only, so a true result says nothing about the second track.
    static bool EventsRunning(OBJ_tdst_GameObject *player) {
        const EVE_tdst_Data *data = EVE_ObjectData(player);
        return (data->pst_Runs[0].uw_Flags & EVE_C_RunFlag_Running) != 0;
    }
    // Clears every flag of both runs, not just the running bit, so neither track can still count
    // as playing when the wait next looks.
    static void StopEvents(OBJ_tdst_GameObject *player) {
        EVE_tdst_Data *data = EVE_ObjectData(player);
        data->pst_Runs[0].uw_Flags = data->pst_Runs[1].uw_Flags = 0;
    }
    // Changes just the finished bit and keeps the other mode bits. The cast brings the inverted
    // mask, which C++ widens to int, back to the 16 bits of the mode word.
    static void SetActionFinished(OBJ_tdst_GameObject *actor, bool finished) {
        ACT_tdst_ActionPlayer *player = ANI_ActionPlayer(ANI_ObjectAnim(actor));
        if (finished) player->uw_Mode |= ACT_C_Mode_Finished;
        else player->uw_Mode &= uint16_t(~ACT_C_Mode_Finished);
    }
    // Kind 1 is an object playing an action, 2 one playing event tracks, 3 a script that is sent a
    // message. For scripts the active word picks the moment: 1 sends at the end, 0 at the start
    // after the slot's delay.
    static void Slot(OBJ_tdst_GameObject *setup, int32_t i, OBJ_tdst_GameObject *object, int32_t kind,
                     int32_t active, int32_t waits) {
        AI_tdst_Instance *s = AI_InstanceOf(setup);
        SU::mo_SlotObject(s, i) = AIModel_Ref(object);
        SU::mi_SlotKind(s, i) = kind;
        SU::mi_SlotActive(s, i) = active;
        SU::mi_SlotWait(s, i) = waits;
    }
    static bool Hidden(OBJ_tdst_GameObject *object) {
        return (object->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) != 0;
    }
    // Messages waiting at the object, oldest first, taken out.
    static std::vector<AI_tdst_Message> Got(OBJ_tdst_GameObject *object) {
        // The newest message is handed out first, so each one goes in at the front: with A sent
        // before B, B is taken first and A then lands ahead of it. Since reading empties the
        // queue, a second call shows only what arrived in between, and the tests use that to prove
        // that nothing more was sent.
        std::vector<AI_tdst_Message> got;
        while (AI_EvalFunc_MSGCount_C(object) > 0) got.insert(got.begin(), *AI_EvalFunc_MSGGetLast_C(object));
        return got;
    }
    // Sends the object {id, int1} from the sender.
    static void SendFrom(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *sender, int32_t id, int32_t int1) {
        // Only the id, the sender and the first integer carry meaning; the rest is zero. The
        // sender matters here, since the set-up uses it to find the slot to mark or the object
        // whose collision to clear.
        const MATH_tdst_Vector zero{};
        AI_EvalFunc_MSGSendFull_C(object, id, sender, nullptr, &zero, &zero, 0.0f, 0.0f, int1, 0);
    }
    int Plays(int32_t id) const {
        // The list is held in one local so that both iterators belong to the same container. The
        // count runs from the rig's start, so a sound that must not repeat is still expected at 1
        // later on.
        const auto played = rig.m_Tool.Played();
        return int(std::count(played.begin(), played.end(), id));
    }
    static int32_t Saved(OBJ_tdst_GameObject *object, int32_t key) {
        // The state functions take no object, so the scope makes this one current for the duration
        // of the call.
        ContextScope scope(object);
        return IO_RestoreState(key, "").i_Integer;
    }
    static void Save(OBJ_tdst_GameObject *object, int32_t key, int32_t integer) {
        ContextScope scope(object);
        IO_SaveState(key, "", integer);
    }

    // The scene of the main test: an action slot and an event slot that are
    // waited for, an action slot that is not, an active script slot (started
    // at the end) and an inactive one (started at the start, after 0.3 s);
    // a part solid at the start and passable at the end; a start and an end
    // sound, a follow-up, a chained object and an emitter.
    struct Staged {
        OBJ_tdst_GameObject *setup, *actor, *player, *other, *script, *early, *part, *followUp, *chained, *emitter;
    };
    // Only builds and wires, without running a frame, so a caller can still save a flag before
    // Settle makes the set-up read it.
    Staged Stage(int32_t key) {
        Staged st{};
        st.setup = Sequence(key);
        AI_tdst_Instance *s = AI_InstanceOf(st.setup);
        st.actor = Actor();
        st.player = Player();
        st.other = Actor();
        st.script = NativeObject({}, nullptr, OBJ_C_IdentityFlag_AI);
        st.early = NativeObject({}, nullptr, OBJ_C_IdentityFlag_AI);
        // Slots 0 and 1 are what holds the end back. Slot 3 is also waited for, but a script slot
        // counts as finished at once, and slot 2 runs an action that nobody waits for.
        Slot(st.setup, 0, st.actor, 1, 1, 1);
        Slot(st.setup, 1, st.player, 2, 1, 1);
        Slot(st.setup, 2, st.other, 1, 1, 0);
        Slot(st.setup, 3, st.script, 3, 1, 1);
        Slot(st.setup, 4, st.early, 3, 0, 0);
        // Slot 0 is hidden at the start and shown at the end, so its visibility tells which
        // arrangement was applied last. The other slots are shown in both.
        SU::mi_SlotShownAtStart(s, 0) = 0;
        SU::mi_SlotShownAtEnd(s, 0) = 1;
        SU::mi_SlotEndAction(s, 0) = 1;
        for (int32_t i = 1; i < 5; ++i) SU::mi_SlotShownAtStart(s, i) = SU::mi_SlotShownAtEnd(s, i) = 1;
        // Each slot owns two entries, the id at twice its index and the first integer after it:
        // slot 3 uses 6 and 7 for {500, 7}, slot 4 uses 8 and 9 for {600, 9}.
        SU::mi_SlotMessage(s, 6) = 500;
        SU::mi_SlotMessage(s, 7) = 7;
        SU::mi_SlotMessage(s, 8) = 600;
        SU::mi_SlotMessage(s, 9) = 9;
        SU::mf_SlotDelay(s, 4) = 0.3f;
        st.part = SolidPart({0.0f, 0.0f, 0.0f});
        // The same part is in the start list and in the end list, so its collision flags go from
        // 0xFF to 0 over one run.
        SU::mo_CollideAtStart(s, 0) = AIModel_Ref(st.part);
        SU::mo_NoCollideAtEnd(s, 0) = AIModel_Ref(st.part);
        SU::mo_StartSoundObject(s, 0) = SU::mo_EndSoundObject(s, 0) = AIModel_Ref(st.setup);
        SU::mi_StartSoundGroup(s, 0) = SU::mi_EndSoundGroup(s, 0) = 2;
        SU::mi_StartSound(s, 0) = startSound;
        SU::mi_EndSound(s, 0) = endSound;
        st.followUp = NativeObject({});
        st.chained = NativeObject({});
        SU::mo_FollowUp(s) = AIModel_Ref(st.followUp);
        SU::mo_Chained(s, 0) = AIModel_Ref(st.chained);
        st.emitter = NativeObject({});
        GiveParticleGenerator(st.emitter);
        SU::mo_Emitter(s, 0) = AIModel_Ref(st.emitter);
        // Off, on, off: each change of phase flips the emitter, so a missed change is visible.
        SU::mi_EmitterOnAtStart(s, 0) = 0;
        SU::mi_EmitterOnRunning(s, 0) = 1;
        SU::mi_EmitterOnAtEnd(s, 0) = 0;
        return st;
    }
    static bool Emitting(OBJ_tdst_GameObject *emitter) {
        // The bit 0x40000 is set while the generator is off, hence the negation. The cast is
        // unchecked and needs an object that GiveParticleGenerator has prepared.
        return !(static_cast<ParticleGenerator *>(OBJ_pst_GetVisual(emitter)->pst_GraphicObject)->ul_Flags & 0x40000);
    }

    static constexpr int32_t kStartSound = 0x311, kEndSound = 0x312;
    SoundScriptRig rig;
    AI_tdst_Function *messages = nullptr, *wait = nullptr;
    int32_t startSound = 0, endSound = 0;
};

TEST_F(SetupSequences, aSetupShowsItsStartRunsItsSlotsAndEndsWhenTheWaitedSlotsHaveFinished) {
    const Staged st = Stage(61);
    AI_tdst_Instance *s = AI_InstanceOf(st.setup);
    Settle();
    ASSERT_EQ(s->apst_TrackFunction[0], messages);
    // The initialisation and start-up tracks take themselves off once they have run.
    EXPECT_EQ(s->apst_TrackFunction[1], nullptr);
    EXPECT_EQ(s->apst_TrackFunction[3], nullptr);
    EXPECT_TRUE(Hidden(st.actor));
    EXPECT_FALSE(Hidden(st.player));
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(st.actor), 0);
    EXPECT_TRUE(EventsRunning(st.player)) << "an active event slot plays from the start";
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(st.part), 0xFF);
    EXPECT_FALSE(Emitting(st.emitter));

    // Message 2 with 206 starts the set-up just as message 110 does in the other tests. One frame
    // is enough to apply the start and install the wait.
    Inject(st.setup, 2, 206);
    Frame();
    EXPECT_EQ(SU::mi_SetupStarted(s), 1);
    EXPECT_EQ(s->apst_TrackFunction[2], wait);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(st.actor), 1);
    EXPECT_TRUE(EventsRunning(st.player));
    EXPECT_EQ(SU::mi_SlotState(s, 0), 1);
    EXPECT_EQ(SU::mi_SlotState(s, 4), 2) << "the inactive script slot is started at once";
    EXPECT_EQ(Plays(kStartSound), 1);
    EXPECT_TRUE(Emitting(st.emitter));
    // Holds the action open: with the finished bit set, the wait would count slot 0 as over.
    SetActionFinished(st.actor, false);

    // Gives the 0.3 s delay of slot 4 time to run out while slots 0 and 1 keep the set-up from
    // ending.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(SU::mi_SetupDone(s), 0) << "the action and the events still run";
    const std::vector<AI_tdst_Message> early = Got(st.early);
    ASSERT_EQ(early.size(), 1u) << "after its delay";
    EXPECT_EQ(early[0].i_Id, 600);
    EXPECT_EQ(early[0].i_Int1, 9);
    EXPECT_EQ(AIModel_ResolveRef(early[0].st_Sender.ul_Word), st.setup);
    // The two waited slots end one at a time, which shows that the wait needs both and not just
    // the first.
    SetActionFinished(st.actor, true);
    Frame();
    EXPECT_EQ(SU::mi_SetupDone(s), 0) << "the events still run";
    StopEvents(st.player);
    Frame();
    EXPECT_EQ(SU::mi_SetupDone(s), 1);
    EXPECT_EQ(s->apst_TrackFunction[2], nullptr);
    EXPECT_FALSE(Hidden(st.actor));
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(st.actor), 2);
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(st.part), 0);
    EXPECT_FALSE(Emitting(st.emitter));
    EXPECT_EQ(Plays(kEndSound), 1);
    const std::vector<AI_tdst_Message> script = Got(st.script);
    // Nothing was taken from this object before, so one message is all it has received since it
    // was made.
    ASSERT_EQ(script.size(), 1u);
    EXPECT_EQ(script[0].i_Id, 500);
    EXPECT_EQ(script[0].i_Int1, 7);
    EXPECT_TRUE(Got(st.early).empty()) << "a script started at the start is not started again";
    const std::vector<AI_tdst_Message> follow = Got(st.followUp);
    ASSERT_EQ(follow.size(), 1u);
    EXPECT_EQ(follow[0].i_Id, 110);
    const std::vector<AI_tdst_Message> chained = Got(st.chained);
    ASSERT_EQ(chained.size(), 1u);
    EXPECT_EQ(chained[0].i_Id, 110);
    // With message 110 the set-up names itself as both sender and second object; chaining by 104
    // fills the sender differently.
    EXPECT_EQ(AIModel_ResolveRef(chained[0].st_Sender.ul_Word), st.setup);
    EXPECT_EQ(AIModel_ResolveRef(chained[0].st_Second.ul_Word), st.setup);

    Inject(st.setup, 110);
    Frame();
    EXPECT_EQ(s->apst_TrackFunction[2], nullptr) << "a set-up starts once";
    EXPECT_EQ(Plays(kStartSound), 1);
    // Message 7 with 1 makes the set-up write its state, and a finished one writes 1 under its
    // owner key.
    Inject(st.setup, 7, 1);
    Frame();
    EXPECT_EQ(Saved(st.setup, 61), 1);
}

TEST_F(SetupSequences, aCompletedSetupIsRestoredIntoItsEndWithoutSoundsOrMessages) {
    Staged st = Stage(62);
    // The flag has to be stored before Settle, because the initialisation reads it to choose
    // between the initial and the end arrangement.
    Save(st.setup, 62, 1);
    Settle();
    AI_tdst_Instance *s = AI_InstanceOf(st.setup);
    EXPECT_EQ(SU::mi_SetupDone(s), 1);
    EXPECT_FALSE(Hidden(st.actor));
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(st.actor), 2);
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(st.part), 0);
    EXPECT_EQ(Plays(kEndSound), 0);
    EXPECT_TRUE(Got(st.script).empty());
    EXPECT_TRUE(Got(st.followUp).empty());
    EXPECT_TRUE(Got(st.chained).empty());
    Inject(st.setup, 110);
    Frame();
    EXPECT_EQ(s->apst_TrackFunction[2], nullptr) << "a completed set-up never starts";
    EXPECT_EQ(Plays(kStartSound), 0);
}

TEST_F(SetupSequences, aSavedFlagOtherThanZeroOrOneIsRefused) {
    Staged st = Stage(63);
    // If any value but zero counted as completed, 5 would bring in the end arrangement and show
    // the actor, which Stage hides only at the start.
    Save(st.setup, 63, 5);
    Settle();
    EXPECT_EQ(SU::mi_SetupDone(AI_InstanceOf(st.setup)), 0);
    EXPECT_TRUE(Hidden(st.actor)) << "the initial arrangement";
}

TEST_F(SetupSequences, aStopEndsTheSequenceOnceAndAStopAfterTheEndDoesNothing) {
    Staged st = Stage(64);
    AI_tdst_Instance *s = AI_InstanceOf(st.setup);
    Settle();
    Inject(st.setup, 110);
    Frame();
    // With the action held open the wait cannot end the set-up, so the end seen below comes from
    // the stop.
    SetActionFinished(st.actor, false);
    Inject(st.setup, 111);
    Frame();
    // A second frame gives the wait track its chance to finish the set-up again, had the stop left
    // it installed.
    Frame();
    EXPECT_EQ(SU::mi_SetupDone(s), 1);
    EXPECT_EQ(s->apst_TrackFunction[2], nullptr);
    // State 2 is finished and 1 is running. The stop marks all five slots, including the one not
    // waited for and both scripts.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(SU::mi_SlotState(s, i), 2) << i;
    EXPECT_EQ(Got(st.followUp).size(), 1u) << "the wait track does not finish it a second time";
    EXPECT_EQ(Plays(kEndSound), 1);
    Inject(st.setup, 111);
    Frame();
    EXPECT_TRUE(Got(st.followUp).empty());
    EXPECT_EQ(Plays(kEndSound), 1);
}

TEST_F(SetupSequences, answersMarkTheirSlotFinishedAndChainingBy104NamesTheChainedObject) {
    OBJ_tdst_GameObject *setup = Sequence(65);
    AI_tdst_Instance *s = AI_InstanceOf(setup);
    OBJ_tdst_GameObject *script = NativeObject({}, nullptr, OBJ_C_IdentityFlag_AI);
    OBJ_tdst_GameObject *chained = NativeObject({});
    Slot(setup, 0, script, 3, 1, 1);
    SU::mi_ChainBy104(s) = 1;
    // Entry 1 is used and entry 0 left unset, so an unset entry does not end the chaining.
    SU::mo_Chained(s, 1) = AIModel_Ref(chained);
    Settle();
    // The answer carries no slot number; the set-up matches the sender with the object in slot 0.
    SendFrom(setup, script, 104, 0);
    Frame();
    EXPECT_EQ(SU::mi_SlotState(s, 0), 2);
    EXPECT_EQ(SU::mi_SetupDone(s), 0) << "an answer does not start the set-up";
    Inject(setup, 110);
    Frame();
    // The first frame starts the set-up and the second lets the wait see that its only slot is
    // over.
    Frame();
    EXPECT_EQ(SU::mi_SetupDone(s), 1) << "a slot waited for that is a script finishes at once";
    const std::vector<AI_tdst_Message> got = Got(chained);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 104);
    // Here the chained object is named as the sender and the set-up as the second object, unlike
    // the 110 form.
    EXPECT_EQ(AIModel_ResolveRef(got[0].st_Sender.ul_Word), chained);
    EXPECT_EQ(AIModel_ResolveRef(got[0].st_Second.ul_Word), setup);
}

TEST_F(SetupSequences, code711ClearsTheSendersCollisionOrTheSetupsOwn) {
    OBJ_tdst_GameObject *setup = Sequence(66);
    OBJ_tdst_GameObject *part = SolidPart({1.0f, 0.0f, 0.0f});
    // The part starts with all these collision bits set, so the 0 read below is the message's
    // doing. It is in none of the slots, so the sender alone singles it out.
    AI_EvalFunc_COLInstanceFlags_C(part, 0xFF, 0);
    Settle();
    SendFrom(setup, part, 2, 711);
    Frame();
    EXPECT_EQ(AI_EvalFunc_COLInstanceFlagsGet_C(part), 0);
}

TEST_F(SetupSequences, aSaveWhileWaitingCountsAsDoneOnlyWhenTheSetupSaysSo) {
    for (int32_t whileRunning : {0, 1}) {
        // Keys 70 and 71 keep the second pass from reading the flag that the first one saved.
        const int32_t key = 70 + whileRunning;
        OBJ_tdst_GameObject *setup = Sequence(key);
        OBJ_tdst_GameObject *actor = Actor();
        Slot(setup, 0, actor, 1, 1, 1);
        SU::mi_SaveWhileRunning(AI_InstanceOf(setup)) = whileRunning;
        Settle();
        Inject(setup, 110);
        Frame();
        SetActionFinished(actor, false);
        Inject(setup, 7, 1);
        Frame();
        // Proves that the set-up was still waiting when it saved, so a 1 in the second pass comes
        // from its SaveWhileRunning word and not from a finished sequence.
        ASSERT_EQ(AI_InstanceOf(setup)->apst_TrackFunction[2], wait);
        EXPECT_EQ(Saved(setup, key), whileRunning) << whileRunning;
    }
}

TEST_F(SetupSequences, aSetupStartedAtOnceRunsFromItsStartUpAndTheRewindReappliesTheStart) {
    OBJ_tdst_GameObject *setup = Sequence(67);
    AI_tdst_Instance *s = AI_InstanceOf(setup);
    OBJ_tdst_GameObject *actor = Actor();
    Slot(setup, 0, actor, 1, 1, 1);
    // No message is injected in this test; the start comes from the start-up track during Settle.
    SU::mi_StartAtOnce(s) = 1;
    Settle();
    EXPECT_EQ(SU::mi_SetupStarted(s), 1);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(actor), 1);
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    // The order matters: the pass without playback expects action 1 untouched, and the playback
    // pass then resets it to 0.
    for (int32_t playing : {0, 1}) {
        recorder.i_State = playing ? REC_C_LastFrame : 0;
        ContextScope scope(setup);
        // The track is called directly and not through a frame, which is why the scope has to name
        // the set-up first.
        EXPECT_EQ(Setup_RewindTrack(), AIModel_C_TrackDone);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(actor), playing ? 0 : 1) << playing;
    }
    // The recorder is a local, so the global pointer must be cleared before it goes out of scope.
    g_pTimeRecorder = nullptr;
}

TEST_F(SetupSequences, theStartCopiesTheEffectAtItsPointAndTheEndDestroysTheCopy) {
    OBJ_tdst_GameObject *setup = Sequence(68);
    AI_tdst_Instance *s = AI_InstanceOf(setup);
    OBJ_tdst_GameObject *effect = NativeObject({});
    OBJ_tdst_GameObject *point = SolidPart({3.0f, 4.0f, 5.0f});
    SU::mo_Effect(s) = AIModel_Ref(effect);
    SU::mo_EffectPoint(s) = AIModel_Ref(point);
    OBJ_tdst_GameObject *actor = Actor();
    // A waited slot keeps the sequence open; without it the set-up could end and destroy the copy
    // before it is examined.
    Slot(setup, 0, actor, 1, 1, 1);
    Settle();
    Inject(setup, 110);
    Frame();
    SetActionFinished(actor, false);
    Frame();
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(SU::mo_EffectCopy(s));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, effect);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(copy), point);
    SetActionFinished(actor, true);
    Frame();
    EXPECT_EQ(SU::mi_SetupDone(s), 1);
    EXPECT_EQ(SU::mo_EffectCopy(s), 0u);
    // The set-up's own word is already zero, so the pointer taken earlier is the one asked about.
    EXPECT_TRUE(AI_WasDestroyed(copy));
}

} // namespace
