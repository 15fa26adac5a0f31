// The small trigger and sound models on the level-event scene with the
// script rig's sound library: the hand-over volume, the message sound
// emitter and its saved state, the sound burst, the silent init, the music
// switcher, the hero's rewind effect end and the pending weapon events'
// removal under its other name.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HeroHandOverTriggerLayout.h"
#include "MessageSoundEmitterLayout.h"
#include "MusicSwitcherLayout.h"
#include "SoundBurstLayout.h"
#include "VantorLayout.h"
#include "ai/AIreference.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorHealth.h"
#include "logic/managers/SmallTriggerModels.h"
#include "logic/shared/AIModel.h"
#include "sound/sound_managers.h"
#include "support/level_event_scene.h"
#include "support/sound_script_rig.h"
#include "support/world_effects.h"

namespace small_trigger_models_test {

// Runs a track outside the frame loop with the object as the running one, which a track without
// arguments depends on. The tests use it for tracks that are not in the object's slots, such as
// the save.
int RunTrack(OBJ_tdst_GameObject *object, int (*track)()) {
    ContextScope scope(object);
    return track();
}

class SmallTriggerModels : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        // The voice manager is absent while the rig runs. TearDown undoes the steps in reverse,
        // stopping the rig before it creates the manager again, so that the scene's own tear-down
        // finds it in place.
        CVoiceManager::Destroy();
        rig.Start();
    }
    void TearDown() override {
        rig.Stop();
        CVoiceManager::Create();
        LevelEventScene::TearDown();
    }
    // The word of a playable sound of the id.
    int32_t Sound(int32_t id) { return int32_t(SoundScriptRig::Word(rig.Play(id))); }
    // The count covers everything played since the rig started. The tests below compare running
    // totals, so a sound that must not play shows as an unchanged number.
    int Plays(int32_t id) const {
        const auto played = rig.m_Tool.Played();
        return int(std::count(played.begin(), played.end(), id));
    }
    // The object is passed both as the receiver and as the third argument, so a test needs no
    // second object to send. The id and the first integer are the parts that vary; the vectors,
    // the floats and the second integer are zero.
    static void SendFrom(OBJ_tdst_GameObject *to, int32_t id, int32_t int1) {
        const MATH_tdst_Vector zero{};
        AI_EvalFunc_MSGSendFull_C(to, id, to, nullptr, &zero, &zero, 0.0f, 0.0f, int1, 0);
    }
    SoundScriptRig rig;
};

TEST_F(SmallTriggerModels, theHandOverSendsTheHeroThenTellsItsObjectOnceHeIsReady) {
    // The watch track puts the wait track into slot 2 after finding it by its key. It has to be
    // bound before the hero enters the box, and the pointer is kept for comparison with that slot.
    AI_tdst_Function *wait = BindFunction(HeroHandOverTrigger_C_WaitKey, HeroHandOverTrigger_Wait);
    using H = SlotsHeroHandOverTrigger;
    OBJ_tdst_GameObject *trigger = ModelObject<H>(0, {HeroHandOverTrigger_Watch});
    GiveBox(trigger, {1.0f, 1.0f, 1.0f});
    Place(trigger, {10.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *spot = Box({20.0f, 0.0f, 0.0f}, {0.1f, 0.1f, 0.1f}), *told = NativeObject({});
    const MATH_tdst_Vector spotSight{0.0f, -1.0f, 0.0f};
    AI_EvalFunc_OBJSightSet_C(spot, &spotSight);
    H::mo_HandedTo(Vars(trigger)) = AIModel_Ref(spot);
    H::mo_Told(Vars(trigger)) = AIModel_Ref(told);
    // The ready flag starts at 0 so that the wait track has something to wait for. Left set, it
    // would let the told object get its message before the check that it has none.
    SlotsVantor::mb_MoveToDone(Vars(hero)) = 0;
    Frame();
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(hero), 0) << "the hero outside: nothing";

    Place(hero, {10.0f, 0.5f, 0.0f});
    Frame();
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1);
    // The message is copied out of the hero's queue, because later frames may change the queue
    // while the checks still need the contents.
    const AI_tdst_Message sent = *AI_EvalFunc_MSGGet_C(hero, 0);
    EXPECT_EQ(sent.i_Id, 2);
    EXPECT_EQ(sent.i_Int1, 241);
    EXPECT_EQ(sent.i_Int2, 19);
    EXPECT_EQ(sent.st_Sender.ul_Word, AIModel_Ref(trigger));
    EXPECT_EQ(sent.st_Second.ul_Word, AIModel_Ref(spot));
    EXPECT_FLOAT_EQ(sent.af_Vector1[0], 0.0f);
    EXPECT_FLOAT_EQ(sent.af_Vector2[1], -1.0f) << "the spot's sight";
    EXPECT_EQ(Vars(trigger)->apst_TrackFunction[2], wait);
    // Standing at x = 20 the hero is 10 units from the trigger's box, so the watch track cannot
    // send him a second time while the wait track runs.
    Place(hero, {20.0f, 0.0f, 0.0f}); // on his way to the spot

    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(told), 0) << "not while the hero is not ready";
    SlotsVantor::mb_MoveToDone(Vars(hero)) = 1;
    // With the flag set, the next pass sends message 110 to the told object and clears slot 2. The
    // extra frame further down shows that the cleared slot keeps the message from being sent
    // again.
    Frame();
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(told), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(told, 0)->i_Id, 110);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(told, 0)->st_Sender.ul_Word, AIModel_Ref(trigger));
    EXPECT_EQ(Vars(trigger)->apst_TrackFunction[2], nullptr);
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(told), 1) << "once";
}

// A trigger word packs the message id into its low half and the wanted first integer into its high
// half. 2 | 22 << 16 answers id 2 with 22, but neither id 2 with 23 nor id 3 with 22. A high half
// of 0 sets no condition, so the plain 2 answers id 2 with 99 as well as with 0.
TEST_F(SmallTriggerModels, theEmittersTriggersMatchTheirIdAndFirstInteger) {
    BindFunction(MessageSoundEmitter_C_MessageKey, MessageSoundEmitter_MessageTrack);
    using E = SlotsMessageSoundEmitter;
    struct Case {
        int32_t trigger;
        int32_t id, int1;
        bool plays;
    } cases[] = {{2 | 22 << 16, 2, 22, true}, {2 | 22 << 16, 2, 23, false}, {2 | 22 << 16, 3, 22, false},
                 {2, 2, 99, true},            {2, 2, 0, true},              {2, 4, 0, false}};
    int32_t id = 0x100;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.trigger << " " << c.id << "/" << c.int1);
        // Each case has a sound id of its own, starting at 0x101, so its expected count is 0 or 1
        // whatever the earlier cases played.
        ++id;
        OBJ_tdst_GameObject *emitter = ModelObject<E>(0, {MessageSoundEmitter_MessageTrack});
        E::mi_StartTrigger(Vars(emitter)) = c.trigger;
        E::mi_StartSound(Vars(emitter)) = Sound(id);
        E::mi_SoundGroup(Vars(emitter)) = 2;
        SendFrom(emitter, c.id, c.int1);
        Frame();
        Frame(); // a new object's tracks first run on the pass after next
        EXPECT_EQ(Plays(id), c.plays ? 1 : 0);
    }
}

TEST_F(SmallTriggerModels, theEmitterPlaysByItsSavedStateAndSavesItByOwnerKey) {
    // The emitters below are made with the start track alone and yet answer messages later. For
    // that the message track has to be reachable under its key before the first emitter runs.
    BindFunction(MessageSoundEmitter_C_MessageKey, MessageSoundEmitter_MessageTrack);
    using E = SlotsMessageSoundEmitter;
    auto make = [&](int32_t on, int32_t key) {
        OBJ_tdst_GameObject *emitter = ModelObject<E>(0, {MessageSoundEmitter_Start});
        E::mi_On(Vars(emitter)) = on;
        E::mi_StartTrigger(Vars(emitter)) = 5;
        E::mi_StopTrigger(Vars(emitter)) = 6;
        E::mi_StartSound(Vars(emitter)) = Sound(0x201);
        E::mi_StopSound(Vars(emitter)) = Sound(0x202);
        E::mi_SoundGroup(Vars(emitter)) = 2;
        E::mi_OwnerKey(Vars(emitter)) = key;
        Frame();
        Frame(); // a new object's tracks first run on the pass after next
        return emitter;
    };
    OBJ_tdst_GameObject *first = make(1, 0x4400);
    EXPECT_EQ(Plays(0x201), 1) << "on at the start: the start sound";
    // Stopping plays the stop sound but leaves the on state at 1. That is why a second stop
    // message is answered again, and why the start trigger, which needs the off state, then does
    // nothing.
    SendFrom(first, 6, 0);
    Frame();
    EXPECT_EQ(Plays(0x202), 1) << "the stop trigger while on";
    SendFrom(first, 6, 0);
    Frame();
    EXPECT_EQ(Plays(0x202), 2) << "the on state stays: again";
    SendFrom(first, 5, 0);
    Frame();
    EXPECT_EQ(Plays(0x201), 1) << "the start trigger while on: nothing";
    SendFrom(first, 7, 1);
    Frame();

    // The second emitter is made off but with the first one's owner key. The 1 it ends up with
    // must come from the state saved under 0x4400, and the start sound follows the restored state,
    // which brings the total to 2.
    OBJ_tdst_GameObject *second = make(0, 0x4400);
    Frame();
    EXPECT_EQ(E::mi_On(Vars(second)), 1) << "restored from the owner key";
    EXPECT_EQ(Plays(0x201), 2);

    // Now the other direction: 0 is saved under the same key, and the third emitter, made on,
    // comes up off and silent. Being off, it accepts the start trigger, and the total rises to 3.
    E::mi_On(Vars(second)) = 0;
    RunTrack(second, MessageSoundEmitter_Save);
    OBJ_tdst_GameObject *third = make(1, 0x4400);
    Frame();
    EXPECT_EQ(E::mi_On(Vars(third)), 0);
    EXPECT_EQ(Plays(0x201), 2) << "off: no start sound";
    SendFrom(third, 5, 0);
    Frame();
    EXPECT_EQ(Plays(0x201), 3);

    // The key -1 stands for no saved state. Although 0 was last saved under 0x4400, this emitter
    // keeps the 1 it was made with.
    OBJ_tdst_GameObject *unsaved = make(1, -1);
    EXPECT_EQ(E::mi_On(Vars(unsaved)), 1) << "no owner key: its own state";
}

TEST_F(SmallTriggerModels, theBurstPlaysEachSetSoundOnceAndTheSilentInitDropsTheMessageList) {
    OBJ_tdst_GameObject *burst = ModelObject<SlotsSoundBurst>(0);
    // Sounds 0 and 3 are set with a gap between them, so the burst has to step over empty entries
    // and not stop at the first one.
    SlotsSoundBurst::ai_Sounds(Vars(burst), 0) = Sound(0x301);
    SlotsSoundBurst::ai_Sounds(Vars(burst), 3) = Sound(0x304);
    SlotsSoundBurst::ai_Groups(Vars(burst), 3) = 2;
    AI_tdst_Function *track = NativeFunction(SoundBurst_Track);
    // The track is put into slot 2 by hand, and the burst is expected to clear that same slot.
    // With the slot cleared each sound plays once, not on every frame.
    Vars(burst)->apst_TrackFunction[2] = track;
    Frame();
    Frame();
    EXPECT_EQ(Plays(0x301), 1);
    EXPECT_EQ(Plays(0x304), 1);
    EXPECT_EQ(Vars(burst)->apst_TrackFunction[2], nullptr);

    OBJ_tdst_GameObject *silent = NativeObject({SilentObjectInit_Track}, nullptr, OBJ_C_IdentityFlag_ExtendedObject);
    ASSERT_NE(silent->pst_Extended, nullptr);
    // The message flag must be present beforehand, or finding it absent after the frame would
    // prove nothing.
    ASSERT_TRUE(AI_EvalFunc_OBJIdentityFlagsTest_C(silent, OBJ_C_IdentityFlag_Msg));
    Frame();
    EXPECT_FALSE(AI_EvalFunc_OBJIdentityFlagsTest_C(silent, OBJ_C_IdentityFlag_Msg));
    EXPECT_EQ(silent->pst_Extended->uc_AIPriority, 30);
}

// The four counts of a step are running totals, and the last two numbers say which loop is marked
// as playing. Message 2 with 220 starts A, 221 starts B and 222 stops what plays; starting one
// loop first stops the other if it is marked. A repeated 220 plays A's start sound again (1, then
// 2), while a repeated 222 finds nothing marked and adds no stop. With id 3 the same integer is
// ignored.
TEST_F(SmallTriggerModels, theSwitcherStartsStopsAndSwitchesItsLoops) {
    using M = SlotsMusicSwitcher;
    OBJ_tdst_GameObject *switcher = ModelObject<M>(0, {MusicSwitcher_Track});
    M::mi_LoopAStartSound(Vars(switcher)) = Sound(0xa1);
    M::mi_LoopAStopSound(Vars(switcher)) = Sound(0xa0);
    M::mi_LoopBStartSound(Vars(switcher)) = Sound(0xb1);
    M::mi_LoopBStopSound(Vars(switcher)) = Sound(0xb0);
    struct Step {
        int32_t id, int1;
        int aStarts, aStops, bStarts, bStops;
        int32_t aPlaying, bPlaying;
    } steps[] = {
        {2, 220, 1, 0, 0, 0, 1, 0}, {2, 220, 2, 0, 0, 0, 1, 0}, {2, 221, 2, 1, 1, 0, 0, 1},
        {2, 220, 3, 1, 1, 1, 1, 0}, {2, 221, 3, 2, 2, 1, 0, 1}, {2, 222, 3, 2, 2, 2, 0, 0},
        {2, 222, 3, 2, 2, 2, 0, 0}, {3, 220, 3, 2, 2, 2, 0, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.id << "/" << s.int1);
        SendFrom(switcher, s.id, s.int1);
        Frame();
        EXPECT_EQ(Plays(0xa1), s.aStarts);
        EXPECT_EQ(Plays(0xa0), s.aStops);
        EXPECT_EQ(Plays(0xb1), s.bStarts);
        EXPECT_EQ(Plays(0xb0), s.bStops);
        EXPECT_EQ(M::mi_LoopAPlaying(Vars(switcher)), s.aPlaying);
        EXPECT_EQ(M::mi_LoopBPlaying(Vars(switcher)), s.bPlaying);
    }
    SendFrom(switcher, 111, 0);
    Frame();
    EXPECT_EQ(M::mi_Released(Vars(switcher)), 1);
    EXPECT_EQ(RunTrack(switcher, EmptyTrack), 1000);
}

TEST_F(SmallTriggerModels, theRewindEffectEndDropsTheLinkAndEndsTheEffectOnce) {
    OBJ_tdst_GameObject *linked = NativeObject({});
    SlotsVantor::mo_LinkObject(Vars(hero)) = AIModel_Ref(linked);
    // The effect is created under key 40 and the hero's variable is given the same key, which is
    // how the track finds the effect to end.
    ASSERT_EQ(AI_EvalFunc_GFXEffectCreate_C(nullptr, 26, 40), 40);
    SlotsVantor::mi_PowerEffectKey(Vars(hero)) = 40;
    RunTrack(hero, Vantor_trk_RewindEffectEnd);
    EXPECT_EQ(WorldScreenCommand(40), 2) << "the effect ends";
    // The command is wiped between the runs. A second command would then show as 2 again, but the
    // first run has set the hero's key to -1 and the word stays 0.
    WorldScreenCommandClear(40);
    RunTrack(hero, Vantor_trk_RewindEffectEnd);
    EXPECT_EQ(SlotsVantor::mo_LinkObject(Vars(hero)), 0u);
    EXPECT_EQ(SlotsVantor::mi_PowerEffectKey(Vars(hero)), -1);
    EXPECT_EQ(WorldScreenCommand(40), 0) << "a second run finds no effect";
}

// A message goes if its id is 2 and its first integer is 213; {2, 50} and {7, 213} each match on
// one half and stay. The matches stand first, in the middle and last, so entries move up while the
// queue is being worked through, and none may be skipped or reordered.
TEST_F(SmallTriggerModels, droppingEventMessage213KeepsTheOthersInOrder) {
    const struct {
        int32_t id, int1;
    } waiting[] = {{2, 213}, {2, 50}, {2, 213}, {7, 213}, {2, 213}};
    for (const auto &m : waiting) AI_EvalFunc_MSGSendInts_C(hero, m.id, m.int1, 0);
    fn_DropEventMessage213(hero);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 2);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(hero, 0)->i_Int1, 50);
    EXPECT_EQ(AI_EvalFunc_MSGGet_C(hero, 1)->i_Id, 7);
}

} // namespace small_trigger_models_test
