// The one-track level objects in the level-object scene: the constant
// table's numbers and the words it leaves, the global actor's start point
// (placed only without a checkpoint entry, always disabling itself), the
// level-event sound playing its set sounds on event 206 only, and the path
// watcher taking a watcher place on its scripted path, and the hero's
// relocation point.
#include <algorithm>

#include "GlobalStateLayout.h"
#include "IO_ConstantTableLayout.h"
#include "IO_GlobalActorStartLayout.h"
#include "IO_LevelEventSoundLayout.h"
#include "IO_RelocationPointLayout.h"
#include "IOListManagerLayout.h"
#include "VCR_ManagerLayout.h"
#include "ScriptedPathLayout.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/RelocationPoint.h"
#include "logic/objects/SmallLevelModels.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIdynamics.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "sound/sound_managers.h"
#include "support/level_object_scene.h"
#include "support/sound_script_rig.h"

namespace {

// Runs small level objects inside the scene and compares the words, messages and object states
// they leave behind. A test hands a track to a new object, fills in its words and runs frames. The
// constant table, the start point and the path watcher then act by themselves, while the event
// sound and the relocation point act on injected messages. Objects that a track looks up by key
// must be bound before it runs. The relocation is checked in stages, since the move and the
// relay's message each come after a delay of their own.
class SmallLevelModels : public LevelObjectScene {};

TEST_F(SmallLevelModels, theConstantTableWritesItsNumbersAndLeavesWords93_94And101) {
    using T = SlotsIO_ConstantTable;
    OBJ_tdst_GameObject *table = ModelObject<T>(0, {IO_ConstantTable_FillTrack});
    AI_tdst_Instance *t = AI_InstanceOf(table);
    // The marker 777 shows which words the track leaves alone.
    for (int32_t i = 0; i < 91; ++i) T::mi_Constants(t, i) = 777;
    Frame();
    const struct {
        int32_t word, value;
    } cases[] = {{18, 9},  {21, 19}, {22, 25}, {34, 41}, {45, 50},  {53, 12},  {67, 21}, {76, 10},
                 {80, 18}, {90, 9},  {92, 10}, {93, 777}, {94, 777}, {95, 32}, {100, 21}, {101, 777},
                 {102, 55}, {103, 35}, {105, 10}, {108, 20}};
    // The table's first word is number 18, so the index is the word less 18: word 18 is entry 0
    // and word 108 is entry 90, the last of the 91.
    for (const auto &c : cases) EXPECT_EQ(T::mi_Constants(t, c.word - 18), c.value) << "word " << c.word;
    int32_t written = 0;
    for (int32_t i = 0; i < 91; ++i) written += T::mi_Constants(t, i) != 777;
    // 91 entries less words 93, 94 and 101 make 88. The count covers the entries that the list of
    // cases does not name.
    EXPECT_EQ(written, 88);
}

TEST_F(SmallLevelModels, theStartPointPlacesTheGlobalActorOnlyWithoutACheckpointEntryAndAlwaysDisablesItself) {
    using P = SlotsIO_GlobalActorStart;
    // A checkpoint entry of -1 means there is none. Placing needs both the switch on and no
    // checkpoint, and each of the two refused cases breaks just one of these conditions.
    const struct {
        int32_t on, checkpoint;
        bool placed;
    } cases[] = {{1, -1, true}, {1, 2, false}, {0, -1, false}};
    for (const auto &c : cases) {
        const MATH_tdst_Vector home{0.0f, 0.0f, 0.0f}, at{3.0f, 4.0f, 0.0f}, sight{1.0f, 0.0f, 0.0f},
            up{0.0f, 0.0f, 1.0f};
        // The hero goes back to the origin for each case, because the first one moves him and the
        // others must find him unmoved.
        AI_EvalFunc_OBJPosSet_C(hero, &home);
        OBJ_tdst_GameObject *point = ModelObject<P>(0, {IO_GlobalActorStart_PlaceTrack});
        AI_EvalFunc_OBJPosSet_C(point, &at);
        AI_EvalFunc_OBJSightBankingSet_C(point, &sight, &up);
        P::mi_StartOn(AI_InstanceOf(point)) = c.on;
        P::mi_ActorEntry(AI_InstanceOf(point)) = 0;
        SlotsGlobalState::mi_CheckpointEntry(AI_InstanceOf(globalState)) = c.checkpoint;
        // Puts the hero at global entry 0, the entry that the point's ActorEntry word names as the
        // actor to place.
        AI_EvalFunc_AIGlobalSet_C(hero, 0);
        Frame(); // a new object joins the active lists
        Frame();
        const MATH_tdst_Vector now = VectorOps::PositionOf(hero);
        EXPECT_FLOAT_EQ(now.x, c.placed ? 3.0f : 0.0f) << c.on << " " << c.checkpoint;
        EXPECT_FLOAT_EQ(now.y, c.placed ? 4.0f : 0.0f) << c.on << " " << c.checkpoint;
        if (c.placed) {
            EXPECT_NEAR(VectorOps::SightOf(hero).x, 1.0f, 1e-4f);
            EXPECT_FALSE(hero->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive);
        }
        // This holds for the refused cases too. It also keeps the points of earlier passes from
        // acting on the hero in later ones.
        EXPECT_TRUE(point->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive) << c.on << " " << c.checkpoint;
    }
}

class LevelEventSound : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        rig.Start();
    }
    void TearDown() override {
        rig.Stop();
        CVoiceManager::Create();
        LevelObjectScene::TearDown();
    }
    int Plays(int32_t id) const {
        const auto played = rig.m_Tool.Played();
        return int(std::count(played.begin(), played.end(), id));
    }
    SoundScriptRig rig;
};

TEST_F(LevelEventSound, itPlaysItsSetSoundsOnEachEvent206Only) {
    using L = SlotsIO_LevelEventSound;
    OBJ_tdst_GameObject *sound = ModelObject<L>(0, {IO_LevelEventSound_MessageTrack});
    AI_tdst_Instance *s = AI_InstanceOf(sound);
    L::mi_SoundKind(s, 0) = 2;
    L::mi_SoundEvent(s, 0) = int32_t(SoundScriptRig::Word(rig.Play(0x61)));
    // Entries 0 and 2 are filled and 1 is left unset, so a gap does not end the list.
    L::mi_SoundKind(s, 2) = 2;
    L::mi_SoundEvent(s, 2) = int32_t(SoundScriptRig::Word(rig.Play(0x62)));
    Frame();
    // Two near misses: the right message with another code, and the right code in another message.
    // Neither may play anything.
    Inject(sound, 2, 207);
    Inject(sound, 110, 206);
    Frame();
    EXPECT_EQ(Plays(0x61), 0);
    Inject(sound, 2, 206);
    Frame();
    EXPECT_EQ(Plays(0x61), 1);
    EXPECT_EQ(Plays(0x62), 1);
    // A second event plays the set again, so nothing latches after the first. The count is
    // cumulative and goes from 1 to 2.
    Inject(sound, 2, 206);
    Frame();
    EXPECT_EQ(Plays(0x61), 2);
}

TEST_F(SmallLevelModels, thePathWatcherTakesAFreeWatcherPlaceOnItsPath) {
    OBJ_tdst_GameObject *path = ModelObject<SlotsScriptedPath>(0);
    // The watcher finds its path through this key, so the binding has to be in place before the
    // watcher's track first runs.
    ASSERT_TRUE(AIModel_BindKey(IO_PathWatcher_C_PathKey, AIModel_Ref(path)));
    OBJ_tdst_GameObject *watcher = NativeObject({IO_PathWatcher_RegisterTrack});
    Frame();
    Frame();
    AI_tdst_Instance *p = AI_InstanceOf(path);
    EXPECT_EQ(SlotsScriptedPath::ao_Watchers(p, 0), AIModel_Ref(watcher));
    EXPECT_EQ(SlotsScriptedPath::ao_Watchers(p, 1), 0u) << "registered once";
}

class RelocationPoint : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        rewind = ModelObject<SlotsVCR_Manager>(0);
        relay = NativeObject({});
        for (auto [key, object] : {std::pair{AIModel_C_Key_RewindManager, rewind}, std::pair{AIModel_C_Key_FeedbackRelay, relay}})
            ASSERT_TRUE(AIModel_BindKey(key, AIModel_Ref(object)));
        SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
        // Binds the relocation track to its key; the test later looks for it on track 2 of the
        // point, apart from the message track on track 0.
        BindFunction(IO_RelocationPoint_C_RelocateKey, IO_RelocationPoint_RelocateTrack);
    }
    // Empties the queue and returns the newest message first. The callers either expect a single
    // message or search them all, so the order does not matter to them.
    static std::vector<AI_tdst_Message> Taken(OBJ_tdst_GameObject *object) {
        std::vector<AI_tdst_Message> out;
        while (AI_EvalFunc_MSGCount_C(object) > 0) out.push_back(*AI_EvalFunc_MSGGetLast_C(object));
        return out;
    }
    OBJ_tdst_GameObject *rewind = nullptr, *relay = nullptr;
};

TEST_F(RelocationPoint, aTenthOfASecondAfter110ItMovesTheHeroLocksTheRewindOutAndTellsEveryone) {
    using R = SlotsIO_RelocationPoint;
    OBJ_tdst_GameObject *point = ModelObject<R>(0, {IO_RelocationPoint_MessageTrack});
    // Each role gets an object of its own, so a message that went to the wrong receiver would
    // show.
    OBJ_tdst_GameObject *destination = NativeObject({}), *linked = NativeObject({}), *paired = NativeObject({});
    OBJ_tdst_GameObject *listener = NativeObject({});
    const MATH_tdst_Vector there{7.0f, 8.0f, 1.0f};
    AI_EvalFunc_OBJPosSet_C(destination, &there);
    AI_tdst_Instance *r = AI_InstanceOf(point);
    R::mo_Destination(r) = AIModel_Ref(destination);
    R::mo_Linked(r) = AIModel_Ref(linked);
    R::mo_RelayObject(r) = AIModel_Ref(paired);
    // The three values differ, so 31 at the hero, 17 at the relay and 5 at the listener prove that
    // none was swapped.
    R::mi_HeroValue(r) = 31;
    R::mi_RelayValue(r) = 17;
    R::mi_EventNumber(r) = 5;
    IOListManager::fn_AddListener(registry, AIModel_Ref(listener));
    Frame();
    Frame();
    // Throws away whatever the hero received during the first frames, so the search below sees
    // only later messages.
    Taken(hero);
    Inject(point, 110);
    Frame(); // the stamp; the relocation waits its tenth of a second
    EXPECT_FLOAT_EQ(VectorOps::PositionOf(hero).x, 0.0f);
    EXPECT_EQ(R::mo_Destination(r), AIModel_Ref(destination));
    // The relocation clears its destination word, which serves here as the sign that it has
    // happened. The limit of three frames makes a relocation that never comes fail the next check
    // and not hang the test.
    for (int i = 0; i < 3 && R::mo_Destination(r); ++i) Frame();
    EXPECT_EQ(R::mo_Destination(r), 0u);
    const MATH_tdst_Vector at = VectorOps::PositionOf(hero);
    EXPECT_FLOAT_EQ(at.x, 7.0f);
    EXPECT_FLOAT_EQ(at.y, 8.0f);
    EXPECT_TRUE(AI_EvalFunc_DYNFlagsGet_C(hero) & 0x40000);
    EXPECT_FLOAT_EQ(SlotsVCR_Manager::mf_LockOutTime(AI_InstanceOf(rewind)), 20.0f);
    // The hero may receive other messages in these frames, so the expected one is searched for and
    // not counted.
    bool toldHero = false;
    for (const AI_tdst_Message &m : Taken(hero)) toldHero |= m.i_Id == 2 && m.i_Int1 == 254 && m.i_Int2 == 31;
    EXPECT_TRUE(toldHero);
    std::vector<AI_tdst_Message> got = Taken(linked);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 110);
    got = Taken(listener);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 2);
    EXPECT_EQ(got[0].i_Int1, 352);
    EXPECT_EQ(got[0].i_Int2, 5);
    EXPECT_TRUE(Taken(relay).empty()) << "the relay's command is 0.9 s late";
    // Ten more frames outlast the relay's delay; the empty queue just before shows that the
    // message was not sent early.
    for (int i = 0; i < 10; ++i) Frame();
    got = Taken(relay);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 8);
    EXPECT_EQ(got[0].i_Int1, 110);
    EXPECT_EQ(got[0].i_Int2, 17);
    // The relay's command goes out in the name of the object in RelayObject, not of the relocation
    // point.
    EXPECT_EQ(got[0].st_Sender.ul_Word, AIModel_Ref(paired));
    // Once the move is done the relocation track takes itself off, which leaves track 2 free for
    // the next 110.
    EXPECT_EQ(AI_InstanceOf(point)->apst_TrackFunction[2], nullptr);

    const MATH_tdst_Vector home{0.0f, 0.0f, 0.0f};
    // Back at the origin, a second move to x = 7 would be noticed.
    AI_EvalFunc_OBJPosSet_C(hero, &home);
    Inject(point, 110);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(VectorOps::PositionOf(hero).x, 0.0f) << "no destination: it waits for one";
    EXPECT_TRUE(Taken(linked).empty());
    // The first relocation used up the destination, so this time the track stays installed, moves
    // nobody and sends nothing to the linked object.
    EXPECT_NE(AI_InstanceOf(point)->apst_TrackFunction[2], nullptr);
}

} // namespace
