// The in-game interface's sounds over the sound library's recording tool:
// which state voice plays, the clicks of the option rows, the voice row's
// sample line, and the group volumes' decibel curve with the gauges.
#include <cstdint>
#include <vector>

#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaths.h"
#include "engine/Text/TEXTload.h"
#include "logic/interface/Menus.h"
#include "logic/interface/MenusSaveFlows.h"
#include "logic/shared/WellKnown.h"
#include "menus/frontend/PCMenuManager.h"
#include "sound/sound_interface.h"
#include "support/menus_world.h"
#include "support/sound_script_rig.h"

namespace menus_sound_test {

using S = SlotsMenus;
using GS = SlotsGlobalState;

// The top byte of a key never reaches the recording: a started kClick shows up there as 0x0e0006,
// so comparisons go through Id and never use the raw key.
constexpr uint32_t kClick = 0xf00e0006, kSampleLine = 0xf00a0001, kMenuMusic = 0xf0070070;
// Wider than what the cases below expect: 0xf00b0018, 0xf00b0019, 0xf00b001a and 0xf00b001e are
// bound too, so a wrong choice among them appears as another recorded id instead of as an unbound
// key.
constexpr uint32_t kStateVoices[] = {0xf00b000d, 0xf00b000f, 0xf00b0015, 0xf00b0017, 0xf00b0018, 0xf00b0019, 0xf00b001a,
                                     0xf00b001b, 0xf00b001d, 0xf00b001e, 0xf00b001f, 0xf00b0020, 0xf00b0021};

// Every sound event the interface plays is a one-shot whose resource id is
// the event key's low 24 bits.
class MenusSound : public MenusWorld {
protected:
    // The rig has to run before the first Bind, because each binding asks it for a play event.
    void SetUp() override {
        MenusWorld::SetUp();
        rig.Start();
        for (uint32_t key : kStateVoices) Bind(key);
        for (uint32_t key : {kClick, kSampleLine, kMenuMusic}) Bind(key);
    }
    // Undone in the reverse order of SetUp: the sound rig stops while the world it was started in
    // still stands.
    void TearDown() override {
        rig.Stop();
        MenusWorld::TearDown();
    }
    // Asks the rig for an event that plays the key's resource id and enters its word in the key
    // table. A refused entry is a non-fatal failure, so the remaining keys are still bound and the
    // test goes on. Tests may call it after SetUp for keys of their own.
    void Bind(uint32_t key) {
        if (!AIModel_BindKey(key, SoundScriptRig::Word(rig.Play(Id(key))))) ADD_FAILURE() << "the key table is full";
    }
    // 0xf00b0015 becomes 0x0b0015, which is 720917. With the top byte masked off, the value always
    // fits a positive int32_t.
    static int32_t Id(uint32_t key) { return int32_t(key & 0xffffffu); }
    // How many times the event started since the last clear.
    int Plays(uint32_t key) const {
        // Walks the whole recording, and nothing in this fixture clears it between steps. A test
        // with several steps therefore either compares with a count taken earlier or expects the
        // running total.
        int n = 0;
        for (int32_t id : rig.m_Tool.Played()) n += id == Id(key) ? 1 : 0;
        return n;
    }
    std::vector<int32_t> Played() const { return rig.m_Tool.Played(); }
    // Seeds the generator and draws past values until its next draw, the
    // state voice's, falls inside [from, to).
    void SeedDraw(float from, float to) {
        // Tries the first 64 draws of one fixed sequence. Testing a draw uses it up, so once a
        // fitting one is found the generator is seeded again and run up to just before it. If the
        // third draw were the first to fit, skipped would be 2 and two values would be thrown
        // away.
        for (int skipped = 0; skipped < 64; ++skipped) {
            Seed(7);
            for (int i = 0; i < skipped; ++i) AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
            const float x = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
            // The range is half open: a draw equal to from is taken, one equal to to is not, so
            // [0, 0.2) and [0.2, 1) never share a value.
            if (x < from || x >= to) continue;
            Seed(7);
            for (int i = 0; i < skipped; ++i) AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
            return;
        }
        // Reached when none of the 64 draws fits. The test is marked failed but keeps running,
        // with the generator in an unsuitable position.
        ADD_FAILURE() << "no draw inside " << from << ", " << to;
    }

    SoundScriptRig rig;
};

// Each case writes the state variables, steers the next random draw and then looks at what the
// recording gained: one event with the expected id, or nothing.
TEST_F(MenusSound, theStateVoiceRulesPlayTheirVoice) {
    struct Case {
        const char *name;
        int32_t w;
        uint32_t map;
        int32_t a, b, c, flag;
        // A range of 0 to 1 marks a case whose voice should not depend on the draw; the split at
        // 0.2 separates the low from the high choice.
        float from, to; // the draw
        uint32_t voice; // 0: none
    } cases[] = {
        {"low counters", 1, 0x10, -2, -1, 0, 0, 0.0f, 1.0f, 0xf00b0015},
        {"first w 1", 1, 0x10, 0, 0, 0, 0, 0.0f, 1.0f, 0xf00b001f},
        {"first w 2 on its map", 2, 0x2200b675, 0, 0, 0, 0, 0.0f, 1.0f, 0xf00b0020},
        {"w 3 at -2", 3, 0x4d0006e2, 0, 0, -2, 0, 0.0f, 1.0f, 0xf00b000f},
        {"w 3 at -1", 3, 0x4d0006e2, 0, 0, -1, 0, 0.0f, 1.0f, 0xf00b000d},
        {"w 3 at -5", 3, 0x4d0006e2, 0, 0, -5, 0, 0.0f, 1.0f, 0},
        {"w 5 without the flag", 5, 0x10, 0, 0, 0, 0, 0.0f, 1.0f, 0xf00b0021},
        {"w 5 with the flag, low draw", 5, 0x10, 0, 0, 0, 1, 0.0f, 0.2f, 0xf00b001b},
        {"w 7, high draw", 7, 0x10, 0, 0, 0, 0, 0.2f, 1.0f, 0xf00b0017},
        {"w 8", 8, 0x10, 0, 0, 0, 0, 0.0f, 1.0f, 0},
        {"otherwise, high draw", 0, 0x10, 0, 0, 0, 0, 0.2f, 1.0f, 0xf00b0017},
        {"otherwise, low draw and state kind 0", 0, 0x10, 0, 0, 0, 0, 0.0f, 0.2f, 0xf00b001d},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GS::mi_StateVoiceNumber(G()) = c.w;
        GS::mi_CurrentMap(G()) = c.map;
        GS::mi_StateVoiceCountA(G()) = c.a;
        GS::mi_StateVoiceCountB(G()) = c.b;
        GS::mi_StateVoiceCountC(G()) = c.c;
        GS::mi_StateVoiceFlag(G()) = c.flag;
        // Kept as the last step before the call, since another draw in between would use up the
        // value it prepared.
        SeedDraw(c.from, c.to);
        // The recording grows from case to case, so the check is on its growth and its last entry.
        const size_t before = Played().size();
        Interface_fn_PlayStateVoice(menus);
        const std::vector<int32_t> played = Played();
        if (!c.voice) {
            EXPECT_EQ(played.size(), before);
            continue;
        }
        ASSERT_EQ(played.size(), before + 1);
        EXPECT_EQ(played.back(), Id(c.voice));
        // Starts at the value that stands for no voice, so an answer that is never written fails
        // the second check below.
        int32_t voice = -1;
        Interface_fn_GetPlayingVoice(menus, &voice);
        EXPECT_EQ(voice, S::mi_StateVoice(M())) << "the state voice is the one playing";
        EXPECT_NE(voice, -1);
    }
}

// A row that moves its value plays the click; one held at its end does not.
TEST_F(MenusSound, optionRowsClickOnlyWhenTheyMove) {
    struct Case {
        const char *name;
        int32_t row, insert, volume;
        int clicks;
    } cases[] = {
        {"insert up at 2", 6, 2, 0, 1},  {"insert up at 3", 6, 3, 0, 0}, {"insert down at 0", 7, 0, 0, 0},
        {"music up at 5", 1, 0, 5, 1},   {"music up at 9", 1, 0, 9, 0},  {"music down at 0", -1, 0, 0, 0},
        {"effects down at 5", -3, 0, 5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written in every case, so the step before cannot decide whether this
        // row has room to move.
        GS::mi_InsertFrequency(G()) = c.insert;
        int32_t ok = 0;
        // All three groups get the same level, so a case need not say which group its row steers.
        for (int32_t group = 0; group < 3; ++group) Menus_fn_SetGroupVolumeLevel(menus, group, c.volume, &ok);
        const int before = Plays(kClick);
        // For the volume rows the sign gives the direction, 1 up and -1 down; the insert setting
        // uses two separate rows, 6 and 7.
        Send(2, c.row);
        EXPECT_EQ(Plays(kClick) - before, c.clicks);
    }
    // The last case set this to 0 and then moved a volume row, which must leave the insert setting
    // alone.
    EXPECT_EQ(GS::mi_InsertFrequency(G()), 0);
}

// The voices row plays the sample line when no interface voice plays.
TEST_F(MenusSound, theVoicesRowStartsTheSampleLineOnce) {
    int32_t ok = 0;
    // Level 5 leaves room both ways, so the two sends below really move the row, to 6 and back to
    // 5. The second still starts no new line, because the first one's voice is playing.
    Menus_fn_SetGroupVolumeLevel(menus, 1, 5, &ok);
    Send(2, 2);
    Send(2, -2);
    EXPECT_EQ(Plays(kSampleLine), 1);
    EXPECT_NE(S::mi_SampleVoice(M()), -1);
    Send(2, 1);
    EXPECT_EQ(Plays(kSampleLine), 1) << "only the voices row";
}

TEST_F(MenusSound, aNewLanguagePlaysTheMenuMusic) {
    const int language = TEXT_GetLanguage();
    Send(1, language);
    EXPECT_EQ(Plays(kMenuMusic), 0) << "the same language";
    // The modulo wraps from the last language to the first. The step needs at least two languages;
    // with one it would send the current language again.
    Send(1, (language + 1) % TEXT_GetLanguageCount());
    EXPECT_EQ(Plays(kMenuMusic), 1);
    // The language belongs to the text module and not to this fixture, so it is put back for the
    // tests that follow. The checks above are non-fatal, so this line is reached even when they
    // fail.
    TEXT_SetLanguage(language);
}

// 0 dB at full scale, silence at 0; nine steps of amplitude between, each
// read back as its level.
TEST_F(MenusSound, levelsFollowTheDecibelCurveAndReadBack) {
    // The middle values are 20 * log10(level / 9): level 5 gives 20 * log10(0.556), about -5.106
    // dB, and level 1 about -19.085 dB. Level 10 is held at 0 dB and so reads back as 9, while 0
    // and -1 share the floor of -96 dB.
    struct Case {
        int32_t level;
        float decibels;
        int32_t readBack;
    } cases[] = {{10, 0.0f, 9}, {9, 0.0f, 9}, {8, -1.023f, 8}, {5, -5.106f, 5}, {1, -19.085f, 1},
                 {0, -96.0f, 0}, {-1, -96.0f, 0}};
    for (int32_t group = 0; group < 3; ++group)
        for (const Case &c : cases) {
            int32_t ok = -1, level = -1;
            Menus_fn_SetGroupVolumeLevel(menus, group, c.level, &ok);
            EXPECT_NEAR(SNDITF_GetGroupVolume(group), c.decibels, 0.01f) << "group " << group << " level " << c.level;
            Menus_fn_GetGroupVolumeLevel(menus, group, &level);
            EXPECT_EQ(level, c.readBack) << "group " << group << " level " << c.level;
        }
}

// Volume up at the top goes to level 10 (0 dB as 9): the gauge stays full.
TEST_F(MenusSound, theVolumeRowsStepTheLevelAndFillTheirGauges) {
    // Effects 70, 71 and 72 become the gauges of groups 0, 1 and 2. The assertion is fatal because
    // the gauge reads below mean nothing without them.
    for (int32_t m = 1; m <= 3; ++m) {
        ASSERT_EQ(AI_EvalFunc_GFXEffectCreate_C(menus, 23, 69 + m), 69 + m) << "the gauges are screen panels";
        S::ai_VolumeGaugeEffects(M(), m - 1) = 69 + m;
    }
    int32_t ok = 0;
    Menus_fn_SetGroupVolumeLevel(menus, 0, 9, &ok);
    Menus_fn_SetGroupVolumeLevel(menus, 2, 4, &ok);
    Send(2, 1);
    EXPECT_NEAR(SNDITF_GetGroupVolume(0), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(menus, 70, 23004), 1.0f) << "the gauge reads 9";
    // Row -3 takes group 2 from level 4 to 3, so its gauge, effect 72, should read 3 / 9.
    Send(2, -3);
    int32_t level = -1;
    Menus_fn_GetGroupVolumeLevel(menus, 2, &level);
    EXPECT_EQ(level, 3);
    EXPECT_FLOAT_EQ(AI_EvalFunc_GFXEffectFloatGet_C(menus, 72, 23004), 3.0f / 9.0f);
    Send(2, 4);
    Menus_fn_GetGroupVolumeLevel(menus, 2, &level);
    EXPECT_EQ(level, 3) << "row 4 names no group";
    EXPECT_NEAR(SNDITF_GetGroupVolume(0), 0.0f, 0.01f);
}

// The save-point box's voices: the announcement for ids of a below 10, and
// the leave-without-saving line only into silence.
TEST_F(MenusSound, theSavePointAnnouncesBelowTenAndTheLeaveLineWaitsForSilence) {
    constexpr uint32_t kAnnounce = 0xf00a0006, kLeave = 0xf00a0007;
    Bind(kAnnounce);
    Bind(kLeave);
    PCMenuManager frontEnd;
    // The save flows reach the front end through this global. It points at a local object, so it
    // has to be cleared before the test returns; the checks in between are all non-fatal and
    // cannot skip that.
    g_pPCMenuManager = &frontEnd;
    SaveGameMessageBox_fn_Open(menus, 12, 3);
    EXPECT_EQ(Plays(kAnnounce), 0) << "a of 12";
    EXPECT_EQ(S::mi_StateVoice(M()), -1);
    Interface_fn_ResumeGame(menus);
    SaveGameMessageBox_fn_Open(menus, 5, 7);
    EXPECT_EQ(Plays(kAnnounce), 1);
    EXPECT_NE(S::mi_StateVoice(M()), -1) << "its handle kept as the interface voice";
    // The order matters: the first pass relies on the announcement just started still playing, and
    // the second makes silence by clearing both voice handles. The play count runs on over the
    // passes, 0 and then 1.
    for (bool speaking : {true, false}) {
        SCOPED_TRACE(speaking ? "a voice plays" : "silence");
        if (!speaking) S::mi_StateVoice(M()) = S::mi_SampleVoice(M()) = -1;
        S::mi_NoSaveBox(M()) = 5;
        frontEnd.SetResultKind(E_RESULT_VALUE);
        frontEnd.SetResultValue(1);
        fn_ConfirmNoSaveMBProcess(menus);
        EXPECT_EQ(S::mi_BoxState(M()), -5) << "fades out and resumes";
        EXPECT_EQ(Plays(kLeave), speaking ? 0 : 1);
    }
    g_pPCMenuManager = nullptr;
}

} // namespace menus_sound_test
