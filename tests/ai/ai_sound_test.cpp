// The sound built-ins and the engine's sound callbacks over the sound
// library's recording tool: the engine's groups and listener are made by the
// start-up's own functions, events are given by their own words (editor ids
// not in use) and objects are script objects of the fixture's world.
#include <gtest/gtest.h>

#include "ai/builtins/AIsound.h"
#include "app/frame_clock.h"
#include "base/memory/address32.h"
#include "collision_script_fixture.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJsound.h"
#include "engine/OBJects/OBJsoundslots.h"
#include "engine/WORld/WORkeylist.h"
#include "engine/world_change.h"
#include "engine/Text/TEXTload.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/DYNobject.h"
#include "engine/collision/DYNspeed.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFcloth.h"
#include "engine/sound/SNDITFstart.h"
#include "engine/time_recorder.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDmaths.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDplatform.h"
#include "sound/snd_voice_fixture.h"
#include "support/effect_holder.h"
#include "support/sound_script_rig.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

namespace {

// Puts a started sound library under the script fixture. The rig starts after the base set-up and
// stops before the base tear-down; m_Effect comes last because Line asks the running rig for it.
class SoundScript : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        m_Rig.Start();
        m_Effect = Line(0x40);
    }
    void TearDown() override {
        m_Rig.Stop();
        CollisionScript::TearDown();
    }
    // A play event followed every frame.
    SoundEvent *Line(uint32_t id) {
        SoundEvent *event = m_Rig.Play(id);
        SND_fn_vSetEventWordSnd(event, 56, 1);
        return event;
    }
    static uint32_t EventWord(const SoundEvent *event) { return SoundScriptRig::Word(event); }
    static int32_t Key(const OBJ_tdst_GameObject *object) { return SNDITF_ObjectKey(object); }
    // One frame is 100 ms on the rig's clock. The managers update before the library synchronises,
    // so what they start or stop is taken up in the same frame.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            SoundScriptRig::s_Ms += 100;
            CSoundEventManager::GetInstance()->Update();
            CVoiceManager::GetInstance()->Update();
            SND_fn_vSynchroSound();
        }
    }

    SoundScriptRig m_Rig;
    SoundEvent *m_Effect = nullptr;
};

TEST_F(SoundScript, EveryTwinAnswersItsNeutralValueWhileTheGuardsFail) {
    // interfacePlays separates two guards. The built-ins ask for a sound-on value of exactly 1,
    // the interface below them only for sound being available; the value 2 passes the second and
    // not the first, so the three plain play calls still give a handle in that row.
    struct Case {
        const char *name;
        int on, disabled;
        bool interfacePlays; // sound available: the interface's own guard passes
    } cases_[] = {{"sound off", 0, 0, false}, {"sound disabled", 1, 1, false}, {"sound-on not exactly 1", 2, 0, true}};
    const uint32_t effect = EventWord(m_Effect);
    const uint32_t voices[] = {effect};
    OBJ_tdst_GameObject *const listened = CSoundListener::GetInstance()->m_Object;
    for (const Case &c : cases_) {
        SCOPED_TRACE(c.name);
        SNDITF_SoundOn = c.on;
        SNDITF_SoundDisabled = c.disabled;
        EXPECT_EQ(AI_EvalFunc_SNDCall_C(Self, 2, effect) > 0, c.interfacePlays);
        EXPECT_EQ(AI_EvalFunc_SNDPlayForced_C(Self, 2, effect) > 0, c.interfacePlays);
        EXPECT_EQ(AI_EvalFunc_SNDPlayRemember_C(Self, 1, effect) > 0, c.interfacePlays);
        // From here on all three rows expect the neutral answers: -1 for handles, 7 for the state,
        // 0 for the time and 1 for idle. The queue and list calls must leave the managers empty,
        // which is checked further down.
        EXPECT_EQ(AI_EvalFunc_SNDStatePlay_C(0, effect), -1);
        EXPECT_EQ(AI_EvalFunc_SNDStateRequest_C(0), -1);
        EXPECT_EQ(AI_EvalFunc_SNDStateGet_C(), 7);
        EXPECT_EQ(AI_EvalFunc_SNDMusicTimeGet_C(), 0.0f);
        AI_EvalFunc_SNDVoiceListAdd_C(Self, 3, 1, voices);
        AI_EvalFunc_SNDVoiceQueue_C(Self, effect, CVoiceManager::Append, 0.0f);
        AI_EvalFunc_SNDPlayVoice_C(Self, 3, 0, CVoiceManager::Append, 0.0f);
        EXPECT_EQ(AI_EvalFunc_SNDVoiceIdle_C(), 1);
        AI_EvalFunc_SNDListenerSet_C(Self);
        // Checked only where the interface's guard fails as well; in the third row these calls get
        // past it.
        if (!c.interfacePlays) {
            EXPECT_EQ(AI_EvalFunc_SNDGroupVolumeGet_C(0), 0.0f);
            EXPECT_EQ(CSoundListener::GetInstance()->m_Object, listened) << "the listener stays";
        }
        SNDITF_SoundOn = 1;
        SNDITF_SoundDisabled = 0;
        EXPECT_EQ(CVoiceManager::GetInstance()->ListCount(), 0);
        EXPECT_EQ(CVoiceManager::GetInstance()->QueuedCount(), 0);
        EXPECT_EQ(CSoundEventManager::GetInstance()->m_Events[0], 0);
        SND_fn_vStopAllSounds();
    }
    // With the guards passing the same calls reach the managers.
    EXPECT_GT(AI_EvalFunc_SNDStatePlay_C(0, EventWord(m_Effect)), 0);
    EXPECT_EQ(AI_EvalFunc_SNDStateGet_C(), 0);
    AI_EvalFunc_SNDVoiceQueue_C(Self, EventWord(m_Effect), CVoiceManager::Append, 5.0f);
    EXPECT_EQ(AI_EvalFunc_SNDVoiceIdle_C(), 0);
    AI_EvalFunc_SNDListenerOrientSet_C(Self);
    EXPECT_EQ(CSoundListener::GetInstance()->m_Orientation, Self);
}

TEST_F(SoundScript, PlaysFollowTheRecorderTheGroupsAndTheFrontEnd) {
    const uint32_t effect = EventWord(m_Effect);
    // With game sounds off the ordinary and the remembered play are refused with -1, and the
    // refused one does not reach the front end's last handle either. A forced play goes through,
    // but stays out of the remembered effects.
    SNDITF_GameSoundsOn = 0; // the recorder plays back
    EXPECT_EQ(AI_EvalFunc_SNDCall_C(Self, 2, effect), -1);
    EXPECT_EQ(AI_EvalFunc_SNDPlayRemember_C(Self, 1, effect), -1);
    EXPECT_EQ(MENU_GetLastVoiceHandle(), -1);
    const int forced = AI_EvalFunc_SNDPlayForced_C(Self, 2, effect);
    EXPECT_GT(forced, 0);
    EXPECT_EQ(SNDITF_EffectCount(), 0) << "forced plays are not remembered";
    SNDITF_GameSoundsOn = 1;

    const int voice = AI_EvalFunc_SNDPlayRemember_C(Self, 1, effect);
    EXPECT_GT(voice, 0);
    EXPECT_EQ(MENU_GetLastVoiceHandle(), voice);
    const int effectHandle = AI_EvalFunc_SNDPlayRemember_C(Self, 2, effect);
    EXPECT_GT(effectHandle, 0);
    EXPECT_EQ(MENU_GetLastVoiceHandle(), voice) << "only group 1 reaches the front end";

    // All three groups end in the library group at index 2, but only a call that names 2 itself is
    // remembered. Expiring old effects first makes the difference in count this call's alone.
    for (int group : {2, 3, -1}) {
        SCOPED_TRACE(group);
        SNDITF_ExpireEffects();
        const int before = SNDITF_EffectCount();
        const int handle = AI_EvalFunc_SNDCall_C(Self, group, effect);
        ASSERT_GT(handle, 0);
        EXPECT_EQ(SND_fn_pstFindInstanceSnd(handle)->l_Group, SNDITF_GroupHandle[2]);
        EXPECT_EQ(SNDITF_EffectCount(), before + (group == 2 ? 1 : 0));
    }
    // The evaluator of 15800 plays on the called object and pushes nothing.
    OBJ_tdst_GameObject *other = ScriptObjectAt({1.0f, 2.0f, 3.0f});
    // Stopped first so that the first instance in the library is the one this list starts; its
    // object key then proves that the sound was bound to other and not to Self.
    SND_fn_vStopAllSounds();
    On(other, [&](Builder &l) { l.Int(1).Int(int32_t(effect)).Call(15800); });
    EXPECT_EQ(AI_gi_StackLevel, 0);
    EXPECT_EQ(SNDITF_GetLastGroupEvent(1), 0x40);
    EXPECT_EQ(SND_fn_pstFirstInstanceSnd()->l_Object, Key(other));
}

TEST_F(SoundScript, StateRequestsOfBothIdsAgreeAndTheMusicClockFollowsTheOneShot) {
    SoundEvent *calm = Line(0x50), *sting = Line(0x51);
    for (int id : {15835, 15836}) {
        SCOPED_TRACE(id);
        // Both the manager and the library go back to nothing, so that the second id meets the
        // same state as the first and cannot pass on a sound left playing.
        CSoundEventManager::GetInstance()->Reset();
        SND_fn_vStopAllSounds();
        EXPECT_EQ(AI_EvalFunc_SNDStatePlay_C(2, EventWord(calm)), -1) << "state 2 registers only";
        // Registering state 2 gave no handle; the request is what starts it. A repeated request
        // answers -1 because the state is already playing.
        const int32_t handle = IntOn(Self, [&](Builder &l) { l.Int(2).Call(id); }, false);
        EXPECT_GT(handle, 0);
        EXPECT_EQ(AI_EvalFunc_SNDStateGet_C(), 2);
        EXPECT_EQ(IntOn(Self, [&](Builder &l) { l.Int(2).Call(id); }, false), -1) << "already playing";
    }

    ASSERT_GT(AI_EvalFunc_SNDStatePlay_C(6, EventWord(sting)), 0);
    Frames(5);
    m_Rig.m_Tool.m_Voices.back().r_Position = SND_C_One / 2; // where the tool is in the one-shot's sample
    AI_EvalFunc_SNDMusicTimeSave_C();
    EXPECT_EQ(TIM_gf_SoundSyncTime, 0.5f);
    EXPECT_EQ(AI_EvalFunc_SNDMusicTimeGet_C(), 0.5f);
    // The sync time moved from 0.25 to 0.5, so the frame lasts 0.25 s or 250000 microseconds,
    // although the clock is fixed at 40000. The two values differ, which shows the source that was
    // used; the tolerance of 2 takes up float rounding.
    TIM_gf_LastSoundSyncTime = TIM_gf_SoundSyncTime - 0.25f;
    TIM_SetFixedElapsed(40000);
    TIM_UpdateFrameTime();
    EXPECT_NEAR(double(TIM_gll_FrameDelta), 250000.0, 2.0) << "game time follows the music";
    AI_EvalFunc_SNDMusicTimeClear_C();
    EXPECT_EQ(TIM_gf_SoundSyncTime, 0.0f);
    EXPECT_EQ(TIM_gf_LastSoundSyncTime, 0.0f);
    TIM_UpdateFrameTime();
    EXPECT_EQ(TIM_gll_FrameDelta, 40000) << "back to the clock";
    TIM_SetFixedElapsed(0);

    m_Rig.m_Tool.End(0x51);
    Frames(1);
    // With the one-shot ended, saving writes -1. That differs from the 0 left by the clear call,
    // and the test puts 0 back itself because the value is global.
    AI_EvalFunc_SNDMusicTimeSave_C();
    EXPECT_EQ(TIM_gf_SoundSyncTime, -1.0f) << "no one-shot: the clock drives the frame";
    TIM_gf_SoundSyncTime = 0.0f;
}

TEST_F(SoundScript, VoiceBuiltInsQueueFromListsAndForgetAFadedVoice) {
    SoundEvent *line = Line(0x60);
    Elements()[0] = EventWord(line);
    Elements()[1] = 0;
    SetArrayLength(2);
    On(Self, [&](Builder &l) {
        l.Int(12).Int(2);
        Array(l);
        l.Call(15843);
    });
    const VoiceList *list = CVoiceManager::GetInstance()->FindList(12);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->pst_Owner, Self);
    EXPECT_EQ(list->i_BankState, CVoiceManager::NoBank) << "script lists are resident";
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(12).Call(15850); }, false), 1);
    On(Self, [](Builder &l) { l.Int(12).Int(0).Int(0).Float(0.0f).Call(15845); });
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Call(15846); }, false), 0);
    // The queue is worked off in the manager's update, so a frame must pass before there is a
    // current entry with a handle.
    Frames(1);
    const VoiceEntry *entry = CVoiceManager::GetInstance()->CurrentEntry();
    ASSERT_NE(entry, nullptr);
    // Copied now, because fading sets the entry's own handle to -1 and the check a frame later
    // still needs the number.
    const int handle = entry->i_PlayHandle;
    EXPECT_TRUE(SNDITF_IsEventPlaying(handle));
    On(Self, [](Builder &l) { l.Call(15854); }, false);
    EXPECT_EQ(entry->i_PlayHandle, -1) << "a faded voice is forgotten";
    Frames(1);
    EXPECT_FALSE(SNDITF_IsEventPlaying(handle));
    EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Int(3).Call(15817); }, false), 0) << "no map loaded";
    EXPECT_EQ(StackRow(), 0);
    On(Self, [](Builder &l) { l.Int(12).Call(15844); }, false);
    EXPECT_EQ(CVoiceManager::GetInstance()->FindList(12), nullptr);
}

TEST_F(SoundScript, TheSoundParameterNeedsItsRecordAndFeedsTheCallbacks) {
    OBJ_tdst_GameObject *plain = ScriptObjectAt({0.0f, 0.0f, 0.0f});
    // Without a sound record the call reports an error; a record is not made on demand, so voiced
    // gets one through OBJ_CreateSoundRecord first.
    On(plain, [&](Builder &l) { l.Constant(kObject, Word(plain)).Int(7).Call(15834); }, false);
    EXPECT_TRUE(m_Rig.m_Reports.Has(0, "The SoundParam not allocated."));

    OBJ_tdst_GameObject *voiced = ScriptObjectAt({0.0f, 0.0f, 0.0f});
    OBJ_CreateSoundRecord(&voiced->pst_Extended->pst_Sound);
    SoundParam *param = voiced->pst_Extended->pst_Sound;
    ASSERT_NE(param, nullptr);
    On(voiced, [&](Builder &l) { l.Constant(kObject, Word(voiced)).Int(7).Call(15834); }, false);
    EXPECT_EQ(SNDITF_ObjectProperty(Key(voiced), 1), 7);
    EXPECT_EQ(SNDITF_ObjectProperty(Key(voiced), 2), 0);
    EXPECT_EQ(SNDITF_ObjectProperty(-1, 1), 0);

    float rollOff[4] = {};
    EXPECT_EQ(SNDITF_ObjectRollOff(Key(voiced), rollOff), 0) << "flags -1: the library's default";
    *param = {2, 3.0f, 40.0f, 10.0f, 80.0f, 7};
    // The answer tells whether the object has distances of its own: 0 with no record or with flags
    // of -1, 1 in the two cases here. With flags 2 the second distance is reported as -1 although
    // the record holds 40; with flags 0 the 40 comes through.
    ASSERT_EQ(SNDITF_ObjectRollOff(Key(voiced), rollOff), 1);
    EXPECT_EQ(rollOff[0], 3.0f);
    EXPECT_EQ(rollOff[1], -1.0f) << "bit 1: no second distance";
    EXPECT_EQ(rollOff[2], 10.0f);
    EXPECT_EQ(rollOff[3], 80.0f);
    param->l_First = 0;
    SNDITF_ObjectRollOff(Key(voiced), rollOff);
    EXPECT_EQ(rollOff[1], 40.0f);
    EXPECT_EQ(SNDITF_ObjectRollOff(Key(plain), rollOff), 0);
}

TEST_F(SoundScript, GameParametersPositionsAndNamesOfObjects) {
    OBJ_tdst_GameObject *mover = ScriptObjectAt({1.0f, 2.0f, 3.0f}, OBJ_C_IdentityFlag_Dyna);
    DYN_tdst_Dynamics *dyn = DYN_DynamicsOf(mover);
    ASSERT_NE(dyn, nullptr);
    // The speed is rounded to the nearest whole number and capped at 20: 12.4 gives 12, 12.6 gives
    // 13 and 25 gives 20.
    struct Case {
        float speed;
        int32_t parameter;
    } speeds[] = {{25.0f, 20}, {12.4f, 12}, {12.6f, 13}, {0.0f, 0}};
    for (const Case &c : speeds) {
        const MATH_tdst_Vector v{0.0f, c.speed, 0.0f};
        AI_DYNSpeedVectorSet(dyn, &v);
        EXPECT_EQ(SNDITF_MultiLayerParameter(Key(mover), 1, 0), c.parameter) << c.speed;
    }
    const MATH_tdst_Vector moving{0.0f, 25.0f, 0.0f};
    AI_DYNSpeedVectorSet(dyn, &moving);
    float velocity[3] = {};
    SNDITF_ObjectVelocity(Key(mover), velocity);
    EXPECT_FLOAT_EQ(velocity[1], 25.0f);
    // The array still holds 25 from mover, so 0 here means that the callback writes zeros for an
    // object without dynamics and does not just return.
    SNDITF_ObjectVelocity(Key(Self), velocity);
    EXPECT_EQ(velocity[1], 0.0f) << "no dynamics";
    EXPECT_EQ(SNDITF_MultiLayerParameter(Key(Self), 1, 0), 0) << "no dynamics";

    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    // The parameter is 50 times the playback factor, kept within 0 to 100: 3.0 would give 150 and
    // stops at 100, 0.3 gives 15, and -1.0 stops at 0.
    for (auto [factor, parameter] : {std::pair{3.0f, 100}, {1.0f, 50}, {0.3f, 15}, {-1.0f, 0}}) {
        recorder.f_PlaybackSpeed = factor;
        EXPECT_EQ(SNDITF_MultiLayerParameter(Key(mover), 2, 0), parameter) << factor;
    }
    // The recorder is a local, so the global pointer must not outlive it; with none the selector
    // answers 0.
    g_pTimeRecorder = nullptr;
    EXPECT_EQ(SNDITF_MultiLayerParameter(Key(mover), 2, 0), 0) << "no recorder";
    EXPECT_EQ(SNDITF_MultiLayerParameter(-1, 1, 0), 0);
    EXPECT_EQ(SNDITF_MultiLayerParameter(Key(mover), 4, 0), 0);
    EXPECT_EQ(SNDITF_MultiLayerParameter(Key(mover), 0, 0), 0) << "no type-18 modifier";
    EXPECT_EQ(SNDITF_MultiLayerParameter(Key(mover), 3, 0), 0) << "no type-31 modifier";

    float position[3] = {};
    SNDITF_ObjectPosition(Key(mover), position);
    EXPECT_EQ(position[2], 3.0f);
    float byKind[3] = {9.0f, 9.0f, 9.0f};
    SNDITF_ObjectPositionByKind(Key(mover), 2, byKind);
    EXPECT_EQ(byKind[0], 0.0f) << "no sound-point slot: the default position";
    const MATH_tdst_Vector point{4.0f, 5.0f, 6.0f};
    // Editor ids need a project: none is loaded, so the slot's play starts nothing and frees it.
    EXPECT_EQ(CObjectSlotTable::GetInstance()->Add(0x40, mover, &point), 0);
    EXPECT_EQ(CObjectSlotTable::GetInstance()->m_Slots[3].pst_Object, nullptr);
    // The slot is written by hand, since a play that starts nothing frees it. While it names
    // mover, kind 2 answers the slot's point; kind 7 answers the default position even so.
    CObjectSlotTable::GetInstance()->m_Slots[0] = {mover, -1, {4.0f, 5.0f, 6.0f}};
    SNDITF_ObjectPositionByKind(Key(mover), 2, byKind);
    EXPECT_EQ(byKind[1], 5.0f);
    SNDITF_ObjectPositionByKind(Key(mover), 7, byKind);
    EXPECT_EQ(byKind[1], 0.0f);

    EXPECT_EQ(SNDITF_ObjectSectorTest(Key(mover), nullptr), 1) << "no hero mute list";
    // The size given counts the terminator: 8 bytes leave seven characters, and the size of 4
    // further down leaves three.
    char name[8];
    SNDITF_EffectObjectName(-1, name, sizeof name);
    EXPECT_STREQ(name, "Ghost O") << "cut to the size, terminated";
    SNDITF_VoiceObjectName(Key(mover), name, sizeof name);
    EXPECT_STREQ(name, "Lips:");
    SNDITF_MusicObjectName(Key(mover), name, 4);
    EXPECT_STREQ(name, "mus");
}

// Which worlds are heard: an effect played on an object of a world that the
// hero's world mutes reaches the microphone at -96 dB; one of a world it does
// not mute, the companion and an object in no world are heard. The hero's
// world is that of the ground he stands on (a collision report), merged worlds'
// objects keep their own world, and the list is looked up once per game time.
TEST_F(SoundScript, EffectsOfTheWorldsTheHerosWorldMutesAreSilent) {
    constexpr uint32_t kGroundKey = 0x3d000001, kMutedKey = 0x3d000002, kOpenKey = 0x3d000003;
    float gameTime = 500.0f;
    const float *savedTime = ENG_gst_AppLinks.pf_GameTime;
    // The global link points at a local for the length of the test, so each case can move time on;
    // the saved pointer must be back before the local ends.
    ENG_gst_AppLinks.pf_GameTime = &gameTime;
    WOR_tdst_World *ground = WOR_World_Create("ground", 2, false), *muted = WOR_World_Create("muted", 2, false),
                   *open = WOR_World_Create("open", 2, false);
    ground->ul_WorldKey = kGroundKey;
    muted->ul_WorldKey = kMutedKey;
    open->ul_WorldKey = kOpenKey;
    // Two keys, of which only the first belongs to a world made here; a world is muted by its key,
    // not by the list being non-empty.
    const uint32_t keys[] = {kMutedKey, 0x3d000009};
    auto *list = static_cast<WOR_tdst_KeyList *>(OBJ_AllocZeroed(sizeof(WOR_tdst_KeyList)));
    list->ul_Count = 2;
    list->pul_Keys = static_cast<uint32_t *>(OBJ_AllocZeroed(sizeof keys));
    std::copy(keys, keys + 2, list->pul_Keys);
    ground->pst_MuteList = list;

    OBJ_tdst_GameObject *hero = ScriptObjectAt({0.0f, 0.0f, 0.0f}), *floor = ScriptObjectAt({0.0f, 0.0f, -1.0f});
    OBJ_tdst_GameObject *companion = ScriptObjectAt({1.0f, 0.0f, 0.0f});
    floor->pst_World = ground;
    AI_gpst_MainActors[0] = hero;
    AI_gpst_MainActors[1] = companion;
    CSoundListener::GetInstance()->SetObject(hero);
    SND_fn_vSynchroSound(); // the microphone takes the listener's place
    World->dst_Reports[0] = {floor, hero, {}, {}, {0, 0, -1}, nullptr, 0x40 | 0x2000, -1, -1, 0};
    // The report names floor and hero, and floor belongs to ground, so ground's list is the one in
    // force. The number of reports, not what the array still holds, decides whether the hero
    // counts as standing on something.
    World->l_NbReports = 1;

    SoundEvent *effect = Line(0x48);
    SND_fn_vSetEventWordSnd(effect, 76, 1); // positional: a 3D sound
    for (uint32_t word = 28; word < 44; word += 4) SND_fn_vSetEventWordSnd(effect, word, SND_C_RollOffDefault); // default roll-off
    struct Case {
        const char *name;
        WOR_tdst_World *world; // of the source
        bool companion;
        bool heard;
    } cases[] = {
        {"a world the hero's world mutes", muted, false, false},
        {"a world it does not mute", open, false, true},
        {"the hero's own world", ground, false, true},
        {"no world", nullptr, false, true},
        {"the companion, in a muted world", muted, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gameTime += 1.0f;
        OBJ_tdst_GameObject *source = c.companion ? companion : ScriptObjectAt({1.0f, 0.0f, 0.0f});
        // The companion is used again and the three worlds are destroyed at the end, so each
        // source gets back its own world before the next case.
        WOR_tdst_World *own = source->pst_World;
        source->pst_World = c.world;
        SND_fn_vStopAllSounds();
        ASSERT_GT(AI_EvalFunc_SNDCall_C(source, 2, EventWord(effect)), 0);
        const SoundPlayParams &params = m_Rig.m_Tool.m_Voices.back().st_Params;
        ASSERT_EQ(params.l_MicrophoneCount, 1);
        EXPECT_EQ(params.ast_Microphones[0].r_Audibility, c.heard ? 1 : 0);
        if (c.heard) {
            EXPECT_GT(SND_fn_rGetNormeSxd(&params), SND_C_SilenceDb);
        } else {
            EXPECT_EQ(SND_fn_rGetNormeSxd(&params), SND_C_SilenceDb);
        }
        source->pst_World = own;
    }

    // Off the ground, the list is kept; another ground gives its own list (none here).
    World->l_NbReports = 0;
    gameTime += 1.0f;
    OBJ_tdst_GameObject *far = ScriptObjectAt({1.0f, 0.0f, 0.0f});
    far->pst_World = muted;
    EXPECT_EQ(SNDITF_ObjectSectorTest(Key(far), nullptr), 0) << "kept until another report gives another";
    floor->pst_World = open;
    World->l_NbReports = 1;
    EXPECT_EQ(SNDITF_ObjectSectorTest(Key(far), nullptr), 0) << "the same game time: the list kept";
    gameTime += 1.0f;
    EXPECT_EQ(SNDITF_ObjectSectorTest(Key(far), nullptr), 1) << "on a world that mutes nothing";

    // No object may still point to a world when the loop destroys it, so both go back to the
    // fixture's world; the actor globals are cleared because they outlive this test's objects.
    far->pst_World = floor->pst_World = World;
    World->l_NbReports = 0;
    AI_gpst_MainActors[0] = AI_gpst_MainActors[1] = nullptr;
    for (WOR_tdst_World *w : {ground, muted, open}) WOR_World_Destroy(w);
    ENG_gst_AppLinks.pf_GameTime = savedTime;
}

TEST_F(SoundScript, TheListenerBlendsItsPairAndFacesItsObject) {
    OBJ_tdst_GameObject *first = ScriptObjectAt({8.0f, 0.0f, 4.0f});
    OBJ_tdst_GameObject *second = ScriptObjectAt({0.0f, 4.0f, 0.0f});
    // The factor weights the first object: 0.25 of (8, 0, 4) plus 0.75 of (0, 4, 0) is (2, 3, 1).
    On(Self, [&](Builder &l) { l.Constant(kObject, Word(first)).Constant(kObject, Word(second)).Float(0.25f).Call(15832); }, false);
    float out[3] = {};
    SNDITF_ListenerPosition(nullptr, out);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[1], 3.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    On(Self, [&](Builder &l) { l.Constant(kObject, Word(first)).Call(15831); }, false);
    SNDITF_ListenerPosition(nullptr, out);
    EXPECT_FLOAT_EQ(out[0], 8.0f);

    SNDITF_ListenerOrientation1(nullptr, out);
    EXPECT_EQ(out[1], 1.0f) << "no orientation object";
    On(Self, [&](Builder &l) { l.Constant(kObject, Word(first)).Call(15833); }, false);
    first->pst_Matrices->Ix = 0.0f;
    first->pst_Matrices->Iy = 1.0f;
    first->pst_Matrices->Jx = 1.0f;
    first->pst_Matrices->Jy = 0.0f;
    SNDITF_ListenerOrientation1(nullptr, out);
    EXPECT_EQ(out[0], -1.0f) << "the second row, negated";
    SNDITF_ListenerOrientation2(nullptr, out);
    EXPECT_EQ(out[1], -1.0f) << "the first row, negated";
}

// The listener's velocity for a pair of objects is the mean of the two,
// whatever the position blend, an object without dynamics counting as
// standing still; for one object it is that object's own.
TEST_F(SoundScript, TheListenerVelocityOfAPairIsTheMeanOfTheTwo) {
    OBJ_tdst_GameObject *east = ScriptObjectAt({}, OBJ_C_IdentityFlag_Dyna);
    OBJ_tdst_GameObject *north = ScriptObjectAt({}, OBJ_C_IdentityFlag_Dyna);
    OBJ_tdst_GameObject *still = ScriptObjectAt({});
    const MATH_tdst_Vector eastward{2.0f, 0.0f, 0.0f}, northward{0.0f, 4.0f, 0.0f};
    AI_DYNSpeedVectorSet(DYN_DynamicsOf(east), &eastward);
    AI_DYNSpeedVectorSet(DYN_DynamicsOf(north), &northward);
    // The blend of 0.25 must not reach the velocity: east and north give ((2 + 0) / 2, (0 + 4) /
    // 2) = (1, 2), where weighting would give (0.5, 3). A still partner halves the moving one's
    // speed.
    struct Case {
        const char *name;
        OBJ_tdst_GameObject *first, *second; // no second: 15831 with the first alone
        MATH_tdst_Vector velocity;
    } cases[] = {
        {"two moving objects", east, north, {1.0f, 2.0f, 0.0f}},
        {"the second without dynamics", east, still, {1.0f, 0.0f, 0.0f}},
        {"the first without dynamics", still, north, {0.0f, 2.0f, 0.0f}},
        {"one object", north, nullptr, {0.0f, 4.0f, 0.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.second)
            On(Self, [&](Builder &l) {
                l.Constant(kObject, Word(c.first)).Constant(kObject, Word(c.second)).Float(0.25f).Call(15832);
            }, false);
        else
            On(Self, [&](Builder &l) { l.Constant(kObject, Word(c.first)).Call(15831); }, false);
        // Filled with 9 so that a callback which left a component unwritten would be caught.
        float out[3] = {9.0f, 9.0f, 9.0f};
        SNDITF_ListenerVelocity(nullptr, out);
        EXPECT_FLOAT_EQ(out[0], c.velocity.x);
        EXPECT_FLOAT_EQ(out[1], c.velocity.y);
        EXPECT_FLOAT_EQ(out[2], c.velocity.z);
    }
}

// Multilayer selector 0 is the mean offset of the object's cloth (type 18)
// truncated toward zero and kept within 0..20: one free point that moved d in
// a step of 0.5 s gives d / 0.25.
TEST_F(SoundScript, TheMultilayerSelectorZeroIsTheClothsMeanOffsetWithinTwenty) {
    OBJ_tdst_GameObject *o = ScriptObjectAt({});
    GiveModifier(o, 18);
    MDF_tdst_ClothData *cloth = MDF_Cloth_Find(o);
    ASSERT_NE(cloth, nullptr);
    cloth->dst_Points = static_cast<MDF_tdst_ClothPoint *>(Mem_AllocZeroed(sizeof(MDF_tdst_ClothPoint)));
    cloth->ul_NbPoints = 1;
    MATH_tdst_Vector at{};
    // The point refers to this local, so the pointer is taken back at the end, before the local
    // goes out of scope and the fixture is torn down.
    cloth->dst_Points[0].pst_Pos = &at;
    TIM_gf_FrameDelta = 0.5f;
    // Offsets are measured from rest at zero, not from the row before. 0.1 gives 0.4 and so 0, 1.9
    // gives 7.6 and so 7, 5.0 gives 20, and 6.0 gives 24, cut to 20; against the previous row 6.0
    // would give only 4.
    struct Case {
        float moved;
        int32_t parameter;
    } cases[] = {{0.1f, 0}, {1.9f, 7}, {5.0f, 20}, {6.0f, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.moved);
        at = {0.0f, 0.0f, c.moved};
        EXPECT_EQ(SNDITF_MultiLayerParameter(Key(o), 0, 0), c.parameter);
    }
    cloth->dst_Points[0].pst_Pos = nullptr;
    TIM_gf_FrameDelta = 0.0f;
}

TEST_F(SoundScript, TheGlobalLevelReachesExtraPitchEventsAndThe3DSwitchTheirParameters) {
    SoundEvent *extra = m_Rig.Event(0x70, EVENT_EXTRA_PITCH);
    m_Rig.Point(extra, 8, m_Rig.Leaf(0x70));
    SND_fn_vSetEventWordSnd(extra, 12, SND_C_One); // A
    SND_fn_vSetEventWordSnd(extra, 16, 0);         // B
    // With A at one and B at zero the pitch equals the global level, so 0.5 gives half of
    // SND_C_One. With 0 as second argument the level holds for the very next play; it goes back to
    // 1 afterwards because it is global.
    SNDITF_SetGlobalLevelTarget(0.5f, 0.0f);
    ASSERT_GT(AI_EvalFunc_SNDCall_C(Self, 2, EventWord(extra)), 0);
    EXPECT_EQ(m_Rig.m_Tool.m_Voices.back().st_Params.r_Pitch, SND_C_One / 2);
    SNDITF_SetGlobalLevelTarget(1.0f, 0.0f);

    SoundPlayParams params{};
    // Computed twice for the same object and group, so the 3D switch alone accounts for the change
    // in the flag.
    SND_fn_vCompute3DParamsSnd(&params, Key(Self), -1, SNDITF_GroupHandle[2]);
    EXPECT_EQ(params.ul_Flags & SND_C_ParamNot3D, 0u);
    SNDITF_Disable3D(true);
    SND_fn_vCompute3DParamsSnd(&params, Key(Self), -1, SNDITF_GroupHandle[2]);
    EXPECT_EQ(params.ul_Flags & SND_C_ParamNot3D, SND_C_ParamNot3D);
}

TEST_F(SoundScript, LanguagesEntryPointsAndAFailedStart) {
    // Nine language numbers share five names: 5 to 7 repeat english, french and spanish, and 8 is
    // english again. Number 6 therefore selects the french directory below.
    const char *names[] = {"english", "french", "spanish", "italian", "german", "english", "french", "spanish", "english"};
    for (int language = 0; language < 9; ++language) EXPECT_STREQ(SNDITF_LanguageName(language), names[language]);

    // No world bank: a language change stops every sound and sets the language only.
    const int handle = AI_EvalFunc_SNDCall_C(Self, 0, EventWord(m_Effect));
    ASSERT_TRUE(SNDITF_IsEventPlaying(handle));
    const int saved = TEXT_gi_Language;
    TEXT_gi_Language = 6;
    SNDITF_SetLanguage();
    EXPECT_FALSE(SNDITF_IsEventPlaying(handle));
    EXPECT_STREQ(SND_fn_szGetCurrentLangDirectory(), "french");
    TEXT_gi_Language = saved;

    SNDITF_Set3DAlgorithm(1);
    // The value 3 is refused without a change, so the getter still answers 1.
    SNDITF_Set3DAlgorithm(3);
    EXPECT_EQ(SNDITF_Get3DAlgorithm(), 1);
    SNDITF_Set3DAlgorithm(0);
    char platform = 0;
    EXPECT_EQ(SNDITF_GetPlatformCharacter(&platform), 1);
    EXPECT_EQ(platform, '0');

    // A start whose sound manager is refused leaves sound off and nothing made.
    CVoiceManager::Destroy();
    // What the rig started is taken down by hand, so that SNDITF_Init begins from nothing and the
    // refusing tool decides the result.
    CSoundEventManager::Destroy();
    CSoundListener::Destroy();
    SNDITF_SoundOn = 0;
    SND_fn_vStopAllSounds();
    SND_fn_vDesInitResourceLayerSnd();
    m_Rig.m_Tool.m_RefuseCreate = true;
    SNDITF_Init();
    EXPECT_EQ(SNDITF_SoundOn, 0);
    EXPECT_EQ(CVoiceManager::GetInstance(), nullptr);
    EXPECT_EQ(CSoundEventManager::GetInstance(), nullptr);
    // Each of these calls must return with no manager instance to work on, frame after frame, and
    // a play must answer -1.
    for (int frame = 0; frame < 100; ++frame) {
        SoundScriptRig::s_Ms += 16;
        EXPECT_EQ(AI_EvalFunc_SNDCall_C(Self, 2, EventWord(m_Effect)), -1);
        SNDITF_UpdateGlobalLevel();
        SND_fn_vSynchroSound();
        SNDITF_ExpireEffects();
        SND_fn_vUpdateBankLoading();
        SNDITF_ForgetObject(Self);
        SNDITF_RefreshAfterRewind();
    }
    SNDITF_Close();
    EXPECT_EQ(SND_fn_bIsSndStartedSnd(), 0);
    // The fixture's own start again, for its tear-down.
    m_Rig.m_Tool.m_RefuseCreate = false;
    // TearDown stops the rig whatever the test did, so it has to be running again by then; the
    // refusal is lifted first or this start would fail too.
    m_Rig.SetUp();
}

} // namespace
