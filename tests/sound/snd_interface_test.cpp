// The engine's sound interface over the recording tool: the guard, the
// mapping of engine groups, plays and what they remember, the rewind ring of
// effects, the global level and the sound parameter value. Events are given
// by their own words (editor ids not in use); objects are opaque arena
// addresses; game time and the frame step come from the links.
#include "sound/snd_voice_fixture.h"

#include "sound/library/SNDgroups.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDplatform.h"
#include "sound/sound_interface.h"

#include "base/memory/address32.h"

#include <cstdio>

namespace {

// What the linked functions below hand to the interface. SetUp resets it, and tests move time by
// writing ll_Now and f_Delta, so nothing depends on real time.
struct InterfaceClock {
    int64_t ll_Now = 0; // µs
    float f_Delta = 0.0f;
    int32_t l_Value = 0;
    bool b_Component = false, b_Record = false;
} g_InterfaceClock;

int64_t InterfaceTime() { return g_InterfaceClock.ll_Now; }
float InterfaceDelta() { return g_InterfaceClock.f_Delta; }
// Gives two answers: whether the object has the component, through the pointer, and the address of
// the value, or null when there is no record.
int32_t *InterfaceParamValue(OBJ_tdst_GameObject *, bool *component) {
    *component = g_InterfaceClock.b_Component;
    return g_InterfaceClock.b_Record ? &g_InterfaceClock.l_Value : nullptr;
}

// Library numbers are one above the engine's: engine groups 0, 1 and 2 are library groups 1, 2 and
// 3, since SetUp creates library group 0 first.
constexpr int kMusicGroup = 1, kVoicesGroup = 2, kEffectsGroup = 3;

// Sets up the interface's global state by hand: groups, links, switches, ring and level. All of it
// outlives a test, so both SetUp and TearDown put it back. Tests play through the SNDITF functions
// and check the result in the library's own instances, groups and reports.
class InterfaceTest : public snd_test::VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        g_InterfaceClock = InterfaceClock{};
        // The numbers must start again at 0, or the three groups made below would not match
        // kMusicGroup to kEffectsGroup.
        SND_fn_vResetGroupsSnd();
        ASSERT_EQ(SND_fn_lCreateGroupSnd(nullptr, nullptr), 0);
        for (int slot = 0; slot < 3; ++slot) {
            SNDITF_GroupVolumeParam[slot] = SND_fn_pvCreateVolumeParamSnd();
            SNDITF_GroupHandle[slot] = SND_fn_lCreateGroupSnd(nullptr, SNDITF_GroupVolumeParam[slot]);
        }
        // Filled by position: time, frame step, parameter value. It must come before ClearRing(),
        // which expires effects by the linked time.
        SNDITF_gst_Links = {InterfaceTime, InterfaceDelta, InterfaceParamValue, nullptr};
        SNDITF_SoundOn = 1;
        SNDITF_GameSoundsOn = 1;
        // With editor ids not in use, the event words passed to the interface are record
        // addresses, which is what Word() makes.
        SNDITF_EditorIdsInUse = 0;
        ClearRing();
        // A duration of 0 sets the level at once, undoing whatever an earlier test left.
        SNDITF_SetGlobalLevelTarget(1.0f, 0.0f);
        // Serves as an identity: the tests pass its address and do not fill its bytes. It comes
        // from the sound allocator, so TearDown gives it back there.
        m_Object = static_cast<OBJ_tdst_GameObject *>(SND_fn_pvMallocSnd_Real(16, nullptr));
        m_Effect = Play(0x40);
    }
    void TearDown() override {
        // Must run before the links are cleared, as expiry asks them for the time.
        ClearRing();
        SNDITF_SoundOn = 0;
        SNDITF_gst_Links = {};
        for (int slot = 0; slot < 3; ++slot) {
            SNDITF_GroupHandle[slot] = -1;
            SNDITF_GroupVolumeParam[slot] = nullptr;
        }
        SND_fn_vFreeSnd(m_Object);
        SND_fn_vStopAllSounds();
        SND_fn_vResetGroupsSnd();
        VoiceTest::TearDown();
    }
    // Forgets every remembered effect (all older than nine seconds).
    static void ClearRing() {
        const int64_t now = g_InterfaceClock.ll_Now;
        // At the largest time, each entry is far more than nine seconds old. The real test time is
        // put back afterwards.
        g_InterfaceClock.ll_Now = INT64_MAX;
        SNDITF_ExpireEffects();
        g_InterfaceClock.ll_Now = now;
    }
    static int Word(const SoundEvent *event) { return int(Mem_PtrToWord(event)); }
    // Falls back to an empty static instance, so a missing handle shows up as a failed expectation
    // and not as a null dereference.
    static const SoundInstance &Instance(int handle) {
        const SoundInstance *instance = SND_fn_pstFindInstanceSnd(handle);
        EXPECT_NE(instance, nullptr);
        static const SoundInstance none{};
        return instance ? *instance : none;
    }
    OBJ_tdst_GameObject *m_Object = nullptr;
    SoundEvent *m_Effect = nullptr;
};

// First leaves a playing effect and levels that are not zero, then turns sound off and calls the
// guarded functions. Getters must give neutral answers and setters must change nothing, which is
// checked in the library itself and again once sound is back on.
TEST_F(InterfaceTest, WithSoundOffEveryGuardedFunctionAnswersItsNeutralValue) {
    const int handle = SNDITF_PlayEventOnObject(m_Object, 2, Word(m_Effect), 0);
    ASSERT_GT(handle, 0);
    // Values other than 0, so that a getter answering 0 later is seen to come from the guard and
    // not from the stored level.
    SNDITF_SetObjectVolume(m_Object, 2, -6.0f);
    SNDITF_SetGroupLevel(7, -3.0f);
    SNDITF_SetGroupVolume(0, -4.0f);
    SNDITF_SoundOn = 0;
    // The play above has already reached the tool; from here on a recorded call would mean that a
    // guard let something through.
    m_Tool.m_Calls.clear();

    EXPECT_EQ(SNDITF_PlayEventOnObject(m_Object, 2, Word(m_Effect), 1), -1);
    EXPECT_EQ(SNDITF_PlayEditorIdOnObject(m_Object, 2, 0x40, 1), -1);
    EXPECT_EQ(SNDITF_PlayEventOnObjectRef(1, m_Object, 2, Word(m_Effect), 1), -1);
    EXPECT_EQ(SNDITF_PlayEditorIdOnObjectRef(1, m_Object, 2, 0x40, 1), -1);
    EXPECT_EQ(SNDITF_GetLastGroupEvent(2), -1);
    EXPECT_EQ(SNDITF_GetGroupVolume(0), 0.0f);
    EXPECT_EQ(SNDITF_GetObjectVolume(m_Object, 2), 0.0f);
    EXPECT_EQ(SNDITF_GetGroupLevel(2), 0.0f);
    EXPECT_FALSE(SNDITF_IsEventPlaying(handle));
    EXPECT_FALSE(SNDITF_ChangeSubMap(1));
    // The neutral answer here is true, unlike the other yes-or-no questions.
    EXPECT_TRUE(SNDITF_IsRendererModeOne());

    SNDITF_PauseAll();
    SNDITF_PauseGroup(2);
    SNDITF_PauseAllButGroup(0);
    SNDITF_PauseObjectGroup(m_Object, 2);
    // Would replace the -3 set above if the guard failed; group 7 reaches all three groups.
    SNDITF_SetGroupLevel(7, 0.0f);
    SNDITF_SetGroupVolume(0, 0.0f);
    SNDITF_ResetObjectVolume(m_Object, 2);
    SNDITF_StopObjectSounds(m_Object, 2);
    SNDITF_StopEventFade(handle, 0.0f);
    SNDITF_StopGroup(2);
    SNDITF_StopAll();
    SNDITF_StopFutureEffects();
    EXPECT_TRUE(m_Tool.m_Calls.empty());
    EXPECT_TRUE(SND_fn_bIsInstancePlayingSnd(handle));
    // Read from the library, because the interface getters answer 0 while sound is off.
    EXPECT_EQ(SND_fn_rGetGroupLevelSnd(kEffectsGroup), -3.0f);
    EXPECT_EQ(SND_fn_rGetVolumeParamSnd(SNDITF_GroupVolumeParam[0]), -4.0f);
    EXPECT_EQ(SND_fn_rGetObjectVolumeSnd(SNDITF_ObjectKey(m_Object), kEffectsGroup), -6.0f);
    // The ring count is not guarded: it still shows the effect played at the start.
    EXPECT_EQ(SNDITF_EffectCount(), 1);

    SNDITF_SoundOn = 1;
    EXPECT_TRUE(SNDITF_IsEventPlaying(handle));
    EXPECT_EQ(SNDITF_GetObjectVolume(m_Object, 2), -6.0f);
    EXPECT_EQ(SNDITF_GetGroupVolume(0), -4.0f);
    EXPECT_FALSE(SNDITF_IsEventPlaying(-1));
}

// A table of plays through both entry points. Groups outside 0 to 2 play as effects, but
// remembering goes by the engine's own number, so 5 and -1 land in the effects group without
// entering the ring.
TEST_F(InterfaceTest, EngineGroupsMapOntoLibraryGroupsAndOnlyUnforcedGroupTwoIsRemembered) {
    struct Case {
        const char *name;
        // The kind is passed on just for plays by reference; the plain plays leave it at -1.
        int kind, group, forced;
        bool byRef;
        int libraryGroup, referenceKind;
        bool object, remembered;
    } cases_[] = {
        {"music plays without object", -1, 0, 0, false, kMusicGroup, -1, false, false},
        {"voices", -1, 1, 0, false, kVoicesGroup, -1, true, false},
        {"effects", -1, 2, 0, false, kEffectsGroup, -1, true, true},
        {"group 5 plays as effects", -1, 5, 0, false, kEffectsGroup, -1, true, false},
        {"group -1 plays as effects", -1, -1, 0, false, kEffectsGroup, -1, true, false},
        {"a forced effect", -1, 2, 1, false, kEffectsGroup, -1, true, false},
        {"reference kind 2", 2, 2, 0, true, kEffectsGroup, 2, true, true},
        {"reference kind -1 has no object", -1, 2, 0, true, kEffectsGroup, -1, false, false},
        {"music by reference has no object", 1, 0, 0, true, kMusicGroup, -1, false, false},
    };
    for (const Case &c : cases_) {
        SCOPED_TRACE(c.name);
        // Each case must start with an empty ring, as the count below is expected to be 1 or 0.
        ClearRing();
        const int handle = c.byRef ? SNDITF_PlayEventOnObjectRef(c.kind, m_Object, c.group, Word(m_Effect), c.forced)
                                   : SNDITF_PlayEventOnObject(m_Object, c.group, Word(m_Effect), c.forced);
        ASSERT_GT(handle, 0);
        const SoundInstance &instance = Instance(handle);
        EXPECT_EQ(instance.l_Group, c.libraryGroup);
        EXPECT_EQ(instance.l_ReferenceKind, c.referenceKind);
        // Music and reference kind -1 drop the object, so the instance carries -1 even though an
        // object was passed in.
        EXPECT_EQ(instance.l_Object, c.object ? SNDITF_ObjectKey(m_Object) : -1);
        EXPECT_EQ(SNDITF_EffectCount(), c.remembered ? 1 : 0);
        // Answers the editor id of the event, not its address, and also works for the groups
        // outside 0 to 2.
        EXPECT_EQ(SNDITF_GetLastGroupEvent(c.group), 0x40);
    }
}

// With game sounds off, an unforced play is refused and a forced one sounds but stays out of the
// ring, so a later rewind does not stop it.
TEST_F(InterfaceTest, PlaysDuringARewindPlaybackNeedForceAndUnknownEventsPlayNothing) {
    SNDITF_GameSoundsOn = 0;
    EXPECT_EQ(SNDITF_PlayEventOnObject(m_Object, 2, Word(m_Effect), 0), -1);
    const int forced = SNDITF_PlayEventOnObject(m_Object, 2, Word(m_Effect), 1);
    EXPECT_GT(forced, 0);
    EXPECT_EQ(SNDITF_EffectCount(), 0);
    SNDITF_GameSoundsOn = 1;
    // The word 0 means no event, so the refusal holds with sounds fully on.
    EXPECT_EQ(SNDITF_PlayEventOnObject(m_Object, 2, 0, 0), -1);
    // Editor ids need a project: none is loaded, so no event resolves.
    EXPECT_EQ(SNDITF_PlayEditorIdOnObject(m_Object, 2, 0x40, 0), -1);
    EXPECT_EQ(SNDITF_GetEventLength(0), 0.0f);
    EXPECT_FALSE(SNDITF_EventHasFlags(0));
}

// Game data can hand over a word that names no event record: an editor id
// the project did not resolve (with or without its top four bits) or a stray
// value. The interface refuses it with a report instead of reading it.
TEST_F(InterfaceTest, AWordThatIsNoEventRecordIsRefusedAndReported) {
    struct Case {
        const char *name;
        uint32_t word;
    } cases_[] = {
        {"an unresolved editor id", 0x60068},
        {"an editor id with its top bits", 0xF0060068},
        {"a script key", 0x8A000256},
        {"the last word", 0xFFFFFFFF},
        {"a misaligned engine address", Mem_PtrToWord(m_Effect) + 1},
    };
    for (const Case &c : cases_) {
        SCOPED_TRACE(c.name);
        m_Reports.Clear();
        m_Tool.m_Calls.clear();
        const int word = int(c.word);
        // Goes through all three engine groups and both entry points. The play by reference is
        // forced, which shows that force does not get past the check.
        for (int group : {0, 1, 2}) {
            EXPECT_EQ(SNDITF_PlayEventOnObject(m_Object, group, word, 0), -1);
            EXPECT_EQ(SNDITF_PlayEventOnObjectRef(1, m_Object, group, word, 1), -1);
        }
        EXPECT_EQ(SNDITF_GetEventLength(word), 0.0f);
        EXPECT_FALSE(SNDITF_EventHasFlags(word));
        EXPECT_EQ(SNDITF_GetEventType(word), 0);
        EXPECT_EQ(SNDITF_EventEditorId(word), 0u);
        EXPECT_EQ(SNDITF_EffectCount(), 0);
        EXPECT_TRUE(m_Tool.m_Calls.empty());
        char text[64];
        // The report prints the word as unsigned hex, so it is built from c.word and not from the
        // signed copy.
        std::snprintf(text, sizeof text, "Invalid sound event handle 0x%x.", c.word);
        EXPECT_TRUE(m_Reports.Has(8, text)) << text;
    }
    m_Reports.Clear();
    EXPECT_GT(SNDITF_PlayEventOnObject(m_Object, 2, Word(m_Effect), 0), 0);
    EXPECT_EQ(SNDITF_EffectCount(), 1);
    // The word 0 is refused without a report, as data may simply have no event there; the check
    // below relies on this.
    EXPECT_EQ(SNDITF_PlayEventOnObject(m_Object, 2, 0, 0), -1);
    EXPECT_TRUE(m_Reports.m_List.empty());
}

// Levels and volumes treat a group outside 0 to 2 differently: level 7 goes to all three groups,
// while volume 9 is read back from the effects group. All values are in dB, so 0 is unchanged
// loudness.
TEST_F(InterfaceTest, LevelsAndVolumesReachTheLibraryGroups) {
    SNDITF_SetGroupLevel(7, -12.0f);
    for (int group : {kMusicGroup, kVoicesGroup, kEffectsGroup}) EXPECT_EQ(SND_fn_rGetGroupLevelSnd(group), -12.0f);
    SNDITF_SetGroupLevel(1, -3.0f);
    EXPECT_EQ(SNDITF_GetGroupLevel(1), -3.0f);
    EXPECT_EQ(SNDITF_GetGroupLevel(0), -12.0f);
    // Stopping a group also sets its level back to 0, and stopping everything does so for the
    // rest, so a level set before a stop is lost.
    SNDITF_StopGroup(1);
    EXPECT_EQ(SNDITF_GetGroupLevel(1), 0.0f);
    SNDITF_StopAll();
    EXPECT_EQ(SNDITF_GetGroupLevel(2), 0.0f);

    SNDITF_SetGroupVolume(9, -20.5f);
    EXPECT_EQ(SNDITF_GetGroupVolume(2), -20.5f);
    EXPECT_EQ(SNDITF_GetObjectVolume(m_Object, 1), 0.0f); // never set
    EXPECT_EQ(SNDITF_GetObjectVolume(nullptr, 1), 0.0f);
    // A null object is stored under the key -1, the same key that instances without object carry.
    SNDITF_SetObjectVolume(nullptr, 1, -5.0f); // the sounds without object
    EXPECT_EQ(SND_fn_rGetObjectVolumeSnd(-1, kVoicesGroup), -5.0f);

    // Removing an object's sounds stops them and frees its volume record.
    SNDITF_SetObjectVolume(m_Object, 2, -6.0f);
    const int handle = SNDITF_PlayEventOnObject(m_Object, 2, Word(m_Effect), 0);
    ASSERT_TRUE(SNDITF_IsEventPlaying(handle));
    SNDITF_StopObjectSounds(m_Object, 2);
    EXPECT_FALSE(SNDITF_IsEventPlaying(handle));
    // Reads 0 because the record went with the sounds; an object that comes back must have its
    // volume set again.
    EXPECT_EQ(SNDITF_GetObjectVolume(m_Object, 2), 0.0f);
}

// The ring has 500 slots, 0 to 499, but holds 499 entries. A further record leaves the count as it
// is, and stop events are not taken in at all, as they leave nothing to stop on a rewind.
TEST_F(InterfaceTest, TheRingKeepsAtMost499EffectsAndSkipsStopEvents) {
    SoundEvent *stop = Event(0x41, EVENT_STOP), *stopAll = Event(0x42, EVENT_STOP_ALL);
    SNDITF_RecordEffect(stop, 7);
    SNDITF_RecordEffect(stopAll, 7);
    EXPECT_EQ(SNDITF_EffectCount(), 0);
    for (int i = 0; i < 499; ++i) SNDITF_RecordEffect(m_Effect, 100 + i);
    EXPECT_EQ(SNDITF_EffectCount(), 499);
    SNDITF_RecordEffect(m_Effect, 1000);
    EXPECT_EQ(SNDITF_EffectCount(), 499);
    // The effect still plays when the ring is full.
    const int handle = SNDITF_PlayEventOnObject(m_Object, 2, Word(m_Effect), 0);
    EXPECT_TRUE(SNDITF_IsEventPlaying(handle));
    EXPECT_EQ(SNDITF_EffectCount(), 499);
}

// Moves the ring's start to slot 494, so that eight plays run over its end, then rewinds twice:
// once to the fifth play and once to time 0.
TEST_F(InterfaceTest, ARewindStopsTheNewerEffectsAcrossTheEndOfTheRing) {
    // 494 old entries expire once one recorded 20 s later is the oldest left: tail 494.
    for (int i = 0; i < 494; ++i) SNDITF_RecordEffect(m_Effect, 1);
    g_InterfaceClock.ll_Now = 20'000'000;
    // Played as music, which the interface does not remember by itself, so the count rises by this
    // one record alone.
    SNDITF_RecordEffect(m_Effect, SNDITF_PlayEventOnObject(nullptr, 0, Word(m_Effect), 0));
    SNDITF_ExpireEffects();
    ASSERT_EQ(SNDITF_EffectCount(), 1);
    ClearRing();
    // An empty ring restarts at 0: fill to reach tail 494 again with plays this time.
    g_InterfaceClock.ll_Now = 0;
    for (int i = 0; i < 494; ++i) SNDITF_RecordEffect(m_Effect, 1);
    std::vector<int> handles;
    for (int i = 0; i < 8; ++i) {
        g_InterfaceClock.ll_Now = 20'000'000 + i * 1000;
        handles.push_back(SNDITF_PlayEventOnObject(m_Object, 2, Word(m_Effect), 0));
        // Expiring right after the first play drops the 494 entries from time 0 and keeps the one
        // just made in slot 494. Waiting until later would fill the ring: 494 + 8 is more than
        // 499.
        if (i == 0) SNDITF_ExpireEffects();
    }
    ASSERT_EQ(SNDITF_EffectCount(), 8); // slots 494 .. 499, 0, 1: head 2

    g_InterfaceClock.ll_Now = 20'000'000 + 4 * 1000; // the fifth entry started exactly now
    SNDITF_StopFutureEffects();
    // Only entries that started after the current time are stopped. The fifth started exactly now,
    // so it stays: i below 5 plays on, and 5, 6 and 7 are stopped.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(SNDITF_IsEventPlaying(handles[size_t(i)]), i < 5) << i;
    EXPECT_EQ(SNDITF_EffectCount(), 5);
    // The next entry takes slot 499, just past the newest kept one.
    SNDITF_RecordEffect(m_Effect, 1);
    EXPECT_EQ(SNDITF_EffectCount(), 6);

    // Now all remaining entries lie in the future, so the rewind empties the ring and silences the
    // five plays left.
    g_InterfaceClock.ll_Now = 0;
    SNDITF_StopFutureEffects();
    EXPECT_EQ(SNDITF_EffectCount(), 0);
    for (int handle : handles) EXPECT_FALSE(SNDITF_IsEventPlaying(handle));
}

// An entry goes when it is more than nine seconds old, not at nine. At 10'000'000 the first is
// 9'000'000 µs old and stays; one microsecond later it goes, while the second has just reached
// nine seconds and follows a microsecond after that.
TEST_F(InterfaceTest, EffectsExpireAfterNineSecondsOfGameTime) {
    g_InterfaceClock.ll_Now = 1'000'000;
    SNDITF_RecordEffect(m_Effect, 1);
    g_InterfaceClock.ll_Now = 1'000'001;
    SNDITF_RecordEffect(m_Effect, 2);
    g_InterfaceClock.ll_Now = 10'000'000; // the first is exactly 9 s old
    SNDITF_ExpireEffects();
    EXPECT_EQ(SNDITF_EffectCount(), 2);
    g_InterfaceClock.ll_Now = 10'000'001;
    SNDITF_ExpireEffects();
    EXPECT_EQ(SNDITF_EffectCount(), 1);
    g_InterfaceClock.ll_Now = 10'000'002;
    SNDITF_ExpireEffects();
    EXPECT_EQ(SNDITF_EffectCount(), 0);
    // An empty ring starts again from its first slot.
    SNDITF_RecordEffect(m_Effect, 3);
    EXPECT_EQ(SNDITF_EffectCount(), 1);
}

// The level moves by the linked frame step, so it needs one update per frame, and the update is
// not held back by the sound switch. From 1.0 to 0.5 in 2 s at 60 frames a second takes 120 steps
// of about 0.00417, which gives 0.75 after 60.
TEST_F(InterfaceTest, TheGlobalLevelMovesOverGameTimeEvenWithSoundOff) {
    SNDITF_SoundOn = 0;
    g_InterfaceClock.f_Delta = 1.0f / 60.0f;
    SNDITF_SetGlobalLevelTarget(0.5f, 2.0f);
    // Setting a target does not move the level yet; the first update does.
    EXPECT_EQ(SNDITF_GetGlobalLevel(), 1.0f);
    for (int frame = 1; frame <= 60; ++frame) SNDITF_UpdateGlobalLevel();
    EXPECT_NEAR(SNDITF_GetGlobalLevel(), 0.75f, 1e-5f);
    for (int frame = 61; frame < 120; ++frame) SNDITF_UpdateGlobalLevel();
    EXPECT_GT(SNDITF_GetGlobalLevel(), 0.5f);
    SNDITF_UpdateGlobalLevel();
    // Exact equality: the last step lands on the target, with no rounding error left from the 120
    // additions.
    EXPECT_EQ(SNDITF_GetGlobalLevel(), 0.5f);

    // A new target halfway starts from where the level is.
    SNDITF_SetGlobalLevelTarget(1.0f, 2.0f);
    for (int frame = 1; frame <= 60; ++frame) SNDITF_UpdateGlobalLevel();
    const float halfway = SNDITF_GetGlobalLevel();
    EXPECT_NEAR(halfway, 0.75f, 1e-5f);
    SNDITF_SetGlobalLevelTarget(0.0f, 1.0f);
    EXPECT_EQ(SNDITF_GetGlobalLevel(), halfway);
    SNDITF_UpdateGlobalLevel();
    // The new move covers the whole way from halfway to 0 in 60 frames, so one frame takes off a
    // sixtieth: 0.75 becomes 0.7375.
    EXPECT_NEAR(SNDITF_GetGlobalLevel(), halfway * (1.0f - 1.0f / 60.0f), 1e-5f);

    SNDITF_SetGlobalLevelTarget(1.0f, 0.0f);
    EXPECT_EQ(SNDITF_GetGlobalLevel(), 1.0f);
    // A negative duration acts like 0: the level jumps to the target.
    SNDITF_SetGlobalLevelTarget(0.25f, -1.0f);
    EXPECT_EQ(SNDITF_GetGlobalLevel(), 0.25f);
}

// Tells two missing things apart: an object without the component is passed over in silence, while
// a component without its record is reported.
TEST_F(InterfaceTest, TheSoundParameterValueNeedsARecord) {
    struct Case {
        const char *name;
        bool component, record;
        int32_t stored;
        bool report;
    } cases_[] = {
        {"no extended record: nothing", false, false, 0, false},
        {"no sound record: refused", true, false, 0, true},
        {"stored in the record", true, true, 42, false},
    };
    for (const Case &c : cases_) {
        SCOPED_TRACE(c.name);
        m_Reports.Clear();
        // Cleared for each case, so that a 42 found afterwards was stored by this call.
        g_InterfaceClock.l_Value = 0;
        g_InterfaceClock.b_Component = c.component;
        g_InterfaceClock.b_Record = c.record;
        SNDITF_SetSoundParamValue(m_Object, 42);
        EXPECT_EQ(g_InterfaceClock.l_Value, c.stored);
        EXPECT_EQ(m_Reports.Has(0, "The SoundParam not allocated."), c.report);
    }
}

// One music and one effect instance show which of them each call reaches. Every pause is matched
// by its resume before the next check, so each count seen is 0 or 1.
TEST_F(InterfaceTest, PausesAndStopsReachTheInstances) {
    const int music = SNDITF_PlayEventOnObject(nullptr, 0, Word(m_Effect), 0);
    const int effect = SNDITF_PlayEventOnObject(m_Object, 2, Word(m_Effect), 0);
    SNDITF_PauseAllButGroup(0);
    EXPECT_EQ(Instance(music).l_PauseCount, 0);
    EXPECT_EQ(Instance(effect).l_PauseCount, 1);
    SNDITF_ResumeAllButGroup(0);
    EXPECT_EQ(Instance(effect).l_PauseCount, 0);
    SNDITF_PauseGroup(0);
    EXPECT_EQ(Instance(music).l_PauseCount, 1);
    SNDITF_ResumeGroup(0);
    SNDITF_PauseObjectGroup(m_Object, 2);
    EXPECT_EQ(Instance(effect).l_PauseCount, 1);
    SNDITF_ResumeObjectGroup(m_Object, 2);
    SNDITF_PauseAll();
    EXPECT_EQ(Instance(music).l_PauseCount, 1);
    SNDITF_ResumeAll();
    EXPECT_EQ(Instance(music).l_PauseCount, 0);
    // A fade of 0 seconds ends the instance within the call, with no update needed.
    SNDITF_StopEventFade(effect, 0.0f);
    EXPECT_FALSE(SNDITF_IsEventPlaying(effect));
    SNDITF_StopGroupFade(0, 0.0f, 0);
    EXPECT_FALSE(SNDITF_IsEventPlaying(music));
}

} // namespace
