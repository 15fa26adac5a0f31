// The in-game interface model's message track: the front end's and the page
// items' commands (message id 50), the interface on and off messages, the
// message-box sequence and the text sequence; and the options word's packing.
#include <string>

#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIoverlay.h"
#include "engine/Text/TEXTload.h"
#include "logic/interface/Menus.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "menus/ingame/CGameMenuManager.h"
#include "support/movie_links.h"
#include "support/menus_world.h"
#include "support/world_effects.h"

namespace menus_commands_test {

using S = SlotsMenus;
using GS = SlotsGlobalState;

constexpr int32_t kCommand = 50;

class MenusCommands : public MenusWorld {
protected:
    // The slot is a signed integer; the cast lets the tests mask and compare the upper bits as
    // unsigned values.
    uint32_t Word() const { return uint32_t(GS::mi_OptionsWord(G())); }
    // Frames until the box state leaves the value (at most the limit); how many ran.
    int FramesWhile(int32_t box, int limit = 20) {
        int n = 0;
        // The limit makes a sequence that is stuck fail the test's next check instead of looping
        // for ever.
        while (S::mi_BoxState(M()) == box && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
};

TEST_F(MenusCommands, quittingAbortsThePauseAndAsksForTheTitleMapWhateverTheParameter) {
    // Quitting is sent from an open pause menu, so that the pause count and the open flag have
    // something to give back.
    Interface_fn_OpenPauseMenu(menus);
    Send(0, 0x12345678);
    EXPECT_EQ(GS::mi_QuitToTitle(G()), 1);
    // The map is fixed: the parameter 0x12345678 shows up nowhere in the result.
    EXPECT_EQ(GS::mi_CheckpointMap(G()), 0x0e00016cu);
    EXPECT_EQ(AI_gi_TimePauseCount, 0) << "the time pause is released before the map change";
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 0);
}

// Whatever the language, the command closes the page it came from.
TEST_F(MenusCommands, aValidLanguageIsSetAndAnyClosesTheLanguagePage) {
    const int language = TEXT_GetLanguage();
    const int other = (language + 1) % TEXT_GetLanguageCount();
    // The first two parameters lie past the end and below zero, so the language stays and the
    // trace appears. The last two are the same valid language: the second time nothing is left to
    // change, and the page must close all the same.
    struct Case {
        int32_t parameter;
        int want;
        bool traced;
    } cases[] = {{TEXT_GetLanguageCount() + 2, language, true}, {-1, language, true}, {other, other, false},
                 {other, other, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parameter);
        // Overwrites the last trace, since the message of an earlier case would otherwise still be
        // there and count for this one.
        AIModel_Trace("");
        const int page = NewPage();
        AI_EvalFunc_OVLPageOpen_C(page, 0, 1);
        // The page reaches its open state (2) only once the manager has updated; without that, the
        // check that it left this state would prove nothing.
        Manager().Update();
        ASSERT_EQ(Manager().Page(page, "test")->m_state, 2) << "open";
        Send(1, c.parameter);
        EXPECT_EQ(TEXT_GetLanguage(), c.want);
        EXPECT_EQ(std::string(AIModel_LastTrace()) == "Menus: language out of range", c.traced);
        EXPECT_NE(Manager().Page(page, "test")->m_state, 2) << "the page closes";
    }
    // The language is global and outlives the fixture's objects, so the test puts back what it
    // found.
    TEXT_SetLanguage(language);
}

TEST_F(MenusCommands, theInsertLevelRowsClampToZeroAndThree) {
    // Row 6 raises the level and row 7 lowers it. 2 becomes 3 and 1 becomes 0, while a level
    // already at its end stays there instead of wrapping round.
    struct Case {
        int32_t level, row, want;
    } cases[] = {{3, 6, 3}, {2, 6, 3}, {0, 7, 0}, {1, 7, 0}};
    for (const Case &c : cases) {
        GS::mi_InsertFrequency(G()) = c.level;
        Send(2, c.row);
        EXPECT_EQ(GS::mi_InsertFrequency(G()), c.want) << "level " << c.level << " row " << c.row;
    }
}

TEST_F(MenusCommands, optionRowsToggleTheirFlags) {
    // Each row carries a small function that returns a reference to its flag, because the slots
    // are reached through accessors on the instance. Lambdas without captures convert to the plain
    // function pointer.
    struct Case {
        int32_t row;
        int32_t &(*flag)(const AI_tdst_Instance *);
    } cases[] = {{4, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_LookNotInverted(i); }},
                 {5, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_InvertCameraX(i); }},
                 {9, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_TutorialsOn(i); }},
                 {1000, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_DebugSwitch(i); }},
                 {1001, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_OptionFlag47(i); }},
                 {1002, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_OptionFlag38(i); }}};
    for (const Case &c : cases) {
        c.flag(G()) = 0;
        Send(2, c.row);
        EXPECT_EQ(c.flag(G()), 1) << "row " << c.row;
        // Sending the same row again must bring the flag back to 0, which tells a toggle from a
        // command that only sets.
        Send(2, c.row);
        EXPECT_EQ(c.flag(G()), 0) << "row " << c.row;
    }
    ASSERT_EQ(AI_EvalFunc_GFXEffectCreate_C(nullptr, 25, 1), 1);
    // The effect is created first, as the switch needs one to act on, and its bit is cleared so
    // that the first command has to turn it on. The loop above left the flag itself at 0.
    AI_EvalFunc_GFXEffectStateBitSet_C(nullptr, 1, 0, 0);
    Send(2, 1002);
    EXPECT_TRUE(WorldEffectBit(1, 0)) << "row 1002 switches world effect 1 with its flag";
    Send(2, 1002);
    EXPECT_FALSE(WorldEffectBit(1, 0));
    // The controller option is read and not assumed, because it lives outside the instance.
    // Whatever it holds, the row makes it 1 from 0 and 0 from anything else, and the old value is
    // restored below.
    const int32_t before = AI_EvalFunc_INOValueGet_C();
    Send(2, 8);
    EXPECT_EQ(AI_EvalFunc_INOValueGet_C(), before == 0 ? 1 : 0) << "row 8 negates the controller option";
    AI_EvalFunc_INOValueSet_C(before);
}

TEST_F(MenusCommands, theFrontEndsOptionsSetTheirSlotsAndRepackTheWord) {
    // Flags are stored as 0 or 1 whatever non-zero value arrives (3 and 5 both give 1), but the
    // insert level is stored as it is. Rows with mask 0 check only the slot.
    struct Case {
        int32_t kind, parameter;
        int32_t &(*slot)(const AI_tdst_Instance *);
        int32_t want;
        uint32_t mask, bits; // of the options word
    } cases[] = {
        {2000, 3, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_LookNotInverted(i); }, 1, 0x4, 0x4},
        {2000, 0, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_LookNotInverted(i); }, 0, 0x4, 0},
        {2001, 1, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_InvertCameraX(i); }, 1, 0x8, 0x8},
        {2002, 2, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_InsertFrequency(i); }, 2, 0x3, 0x2},
        {2003, 5, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_DebugSwitch(i); }, 1, 0, 0},
        {2004, 1, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_OptionFlag47(i); }, 1, 0, 0},
        {2005, 1, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_OptionFlag38(i); }, 1, 0, 0},
        {2006, 1, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_TutorialsOn(i); }, 1, 0x200, 0},
        {2006, 0, [](const AI_tdst_Instance *i) -> int32_t & { return GS::mi_TutorialsOn(i); }, 0, 0x200, 0x200},
    };
    for (const Case &c : cases) {
        // The cases share one options word and bits set by earlier rows stay in it, so each case
        // looks only at the bits under its own mask.
        Send(c.kind, c.parameter);
        EXPECT_EQ(c.slot(G()), c.want) << c.kind << " with " << c.parameter;
        EXPECT_EQ(Word() & c.mask, c.bits) << c.kind << " with " << c.parameter;
    }
}

TEST_F(MenusCommands, messagesOfOneFrameAreTakenNewestFirst) {
    // The value 1 is queued before the value 0. Taking the newest first runs 0 and then 1, so the
    // flag ends at 1; in the order of arrival it would end at 0.
    Inject(menus, kCommand, 2000, 1);
    Inject(menus, kCommand, 2000, 0);
    // Carries the kind and parameter that would set the camera flag under the command id, so only
    // the id can be why nothing happens.
    Inject(menus, 999, 2001, 1);
    Frame();
    EXPECT_EQ(GS::mi_LookNotInverted(G()), 1) << "the older command ran last";
    EXPECT_EQ(GS::mi_InvertCameraX(G()), 0) << "another id is dropped";
}

TEST_F(MenusCommands, theInterfaceMessagesSwitchThePerFrameTrack) {
    Inject(menus, Menus_C_InterfaceOffMessage);
    Frame();
    // Switching the interface off does not empty track 2: another per-frame function takes its
    // place, and the on message puts the usual one back.
    EXPECT_EQ(Track(2), Bound(Menus_C_FrameTrackNoPauseKey));
    Inject(menus, Menus_C_InterfaceOnMessage);
    Frame();
    EXPECT_EQ(Track(2), Bound(Menus_C_FrameTrackKey));
}

TEST_F(MenusCommands, theSoundPageOpensWithItsTrackAndBackLeavesIt) {
    const int page = NewPage();
    // The slot has to name this page before the command is sent, since the command carries only a
    // page handle and the sound track belongs to this one page.
    S::mi_SoundPage(M()) = page;
    Send(3, page);
    EXPECT_EQ(Track(3), Bound(Menus_C_SoundPageTrackKey));
    EXPECT_EQ(Manager().Top(), Manager().Page(page, "test"));
    // The mask covers three fields of four bits from bit 16 up, one for each volume, and each of
    // them reads 9.
    EXPECT_EQ(Word() & 0x0fff0000u, 0x09990000u) << "the volumes are packed (0 dB: level 9)";
    Send(7, page);
    EXPECT_EQ(Track(3), nullptr);
}

TEST_F(MenusCommands, backOnAnUnlistedPageDoesNothingAndOnTheSavePageShowsTheBoxAgain) {
    S::mi_SavePage(M()) = NewPage();
    M()->apst_TrackFunction[3] = Bound(Menus_C_TextSequenceTrackKey);
    S::mi_TextSequenceIndex(M()) = 99;
    // A handle that matches none of the stored pages; the box state must stay 0, its idle value.
    Send(7, S::mi_SavePage(M()) + 1000);
    EXPECT_EQ(S::mi_BoxState(M()), 0);
    Send(7, S::mi_SavePage(M()));
    EXPECT_EQ(Track(3), nullptr);
    EXPECT_GT(S::mi_BoxState(M()), 0) << "the save-point box shows: its message id";
}

TEST_F(MenusCommands, savingPacksEveryOptionAndWaitsForTheResult) {
    GS::mi_ProgressWord(G()) = 0x5000;
    GS::mi_InsertFrequency(G()) = 1;
    Send(20, 3);
    EXPECT_EQ(Word() & 0x0fff0000u, 0x09990000u);
    // The mask joins the progress bits (12 to 15) and the insert level (bits 0 and 1): 0x5000 and
    // level 1 make 0x5001.
    EXPECT_EQ(Word() & 0xf003u, 0x5001u);
    EXPECT_EQ(Track(3), Bound(Menus_C_SaveResultTrackKey));
}

TEST_F(MenusCommands, theBoxSequenceFadesPausesAndShowsTheBoxWhenTheOverlayIsFree) {
    // The box state drives the whole sequence: 0 is idle, negative values are its steps, and a
    // positive value is the id of the message shown. From -7 it goes to -3 (timed wait), to -2
    // (wait for the overlay) and then to the id.
    S::mi_BoxState(M()) = -7;
    Frame();
    EXPECT_EQ(S::mi_BoxState(M()), -3);
    ASSERT_NE(WorldEffect(14), nullptr) << "the fade of key 14";
    EXPECT_EQ(WorldEffect(14)->c_Type, 25);
    EXPECT_GE(FramesWhile(-3), 4) << "half a second";
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 1);
    EXPECT_EQ(S::mi_BoxState(M()), -2);
    const int page = NewPage();
    AI_EvalFunc_OVLPageOpen_C(page, 0, 1);
    FramesWhile(-2, 8);
    EXPECT_EQ(S::mi_BoxState(M()), -2) << "waits while a page is shown";
    OVL_Destroy(); // the page goes with its manager: nothing shown any more
    // The next frame and the rest of the test reach the manager through this global, so a fresh
    // one has to be in place before the state can go on.
    g_pGameMenuManager = CGameMenuManager::Create();
    Frame();
    EXPECT_GT(S::mi_BoxState(M()), 0) << "the save-point box shows: its message id";
}

TEST_F(MenusCommands, theMovieWaitsForTheOverlayThenPlaysTheSavePointsNumber) {
    MovieLinks shell;
    S::mi_SavePointId(M()) = 12;
    // The movie's branch starts at -1, waits at -4 until the overlay is free, requests the movie
    // and then joins the box sequence at its step -3.
    S::mi_BoxState(M()) = -1;
    Frame();
    EXPECT_EQ(S::mi_BoxState(M()), -4);
    FramesWhile(-4);
    ASSERT_EQ(MovieLinks::requests.size(), 1u);
    EXPECT_EQ(MovieLinks::requests[0].number, 12);
    EXPECT_EQ(S::mi_BoxState(M()), -3);
}

TEST_F(MenusCommands, theSequenceEndsIdleWithTheGameResumed) {
    // An unusual time factor set before the pause shows that resuming restores the earlier value;
    // a reset to 1 would fail the check below.
    AI_EvalFunc_TIMEFactorSet_C(0.5f);
    Interface_fn_PauseGame(menus);
    S::mi_PauseMenuOpen(M()) = 1;
    S::mi_BoxState(M()) = -5;
    Frame();
    EXPECT_EQ(S::mi_BoxState(M()), -6);
    FramesWhile(-6);
    EXPECT_EQ(S::mi_BoxState(M()), 0);
    EXPECT_EQ(AI_gi_TimePauseCount, 0);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 0.5f);
    EXPECT_EQ(S::mi_PauseMenuOpen(M()), 0);
    // The sequence ends with the pause key's cool-down loaded, along with the resumed game.
    EXPECT_EQ(S::mi_PauseCoolDown(M()), 15);
}

TEST_F(MenusCommands, theTextSequenceQueuesTwentyFiveTextsOneAFrame) {
    Send(2, 1003);
    EXPECT_EQ(Track(3), Bound(Menus_C_TextSequenceTrackKey));
    int frames = 0;
    // The track is expected to clear itself; the bound of 40 frames ends the loop if it does not,
    // and the count below then fails.
    while (Track(3) && frames < 40) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(S::mi_TextSequenceIndex(M()), 25);
    EXPECT_EQ(frames, 25) << "twenty-five texts, then the track clears itself";
}

// The options word.
TEST_F(MenusCommands, packingAndUnpackingTheOptionsRoundTrip) {
    // The two flags come back as their bits in the word and not as 1: look 1 returns as 4 and
    // invert 1 as 8, so readers may only test them against zero. The level and the tutorials flag
    // return with the value that was packed.
    struct Case {
        int32_t look, invert, insert, tutorialsOn, controller;
        int32_t lookBack, invertBack;
    } cases[] = {{0, 0, 0, 0, 0, 0, 0}, {1, 0, 3, 1, 1, 4, 0}, {0, 1, 2, 0, 0, 0, 8}, {1, 1, 1, 1, 0, 4, 8}};
    for (const Case &c : cases) {
        GS::mi_LookNotInverted(G()) = c.look;
        GS::mi_InvertCameraX(G()) = c.invert;
        GS::mi_InsertFrequency(G()) = c.insert;
        GS::mi_TutorialsOn(G()) = c.tutorialsOn;
        AI_EvalFunc_INOValueSet_C(c.controller);
        Menus_fn_PackAllOptions(menus);
        // 7 is none of the expected results, so a slot that the unpacking leaves alone is noticed.
        GS::mi_LookNotInverted(G()) = GS::mi_InvertCameraX(G()) = GS::mi_InsertFrequency(G()) = 7;
        GS::mi_TutorialsOn(G()) = 7;
        AI_EvalFunc_INOValueSet_C(7);
        Menus_fn_UnpackGameOptions(menus);
        Menus_fn_UnpackTutorials(menus);
        Menus_fn_UnpackControllerOption(menus);
        const std::string name = "case " + std::to_string(c.look) + std::to_string(c.invert) + std::to_string(c.insert);
        EXPECT_EQ(GS::mi_LookNotInverted(G()), c.lookBack) << name;
        EXPECT_EQ(GS::mi_InvertCameraX(G()), c.invertBack) << name;
        EXPECT_EQ(GS::mi_InsertFrequency(G()), c.insert) << name;
        EXPECT_EQ(GS::mi_TutorialsOn(G()), c.tutorialsOn) << name;
        EXPECT_EQ(AI_EvalFunc_INOValueGet_C() != 0, c.controller != 0) << name;
    }
    AI_EvalFunc_INOValueSet_C(0);
}

TEST_F(MenusCommands, packingTracesBadValuesAndPacksSafeOnes) {
    GS::mi_InsertFrequency(G()) = 5;
    Menus_fn_PackOptionsWord(menus);
    EXPECT_STREQ(AIModel_LastTrace(), "Camera insert frequency out of range");
    // The field has two bits, and level 5 cut down to them would be 1. The 3 shows that a value
    // out of range is replaced by the highest level.
    EXPECT_EQ(Word() & 0x3u, 3u);
    const int language = TEXT_gi_Language;
    // Written to the variable itself to get an invalid language in place. It is put back right
    // after the pack, before the checks, so that a failure cannot leave it behind.
    TEXT_gi_Language = 9;
    // All four language bits start set, so the zero below must come from the pack writing its
    // fallback.
    GS::mi_OptionsWord(G()) = 0xf0;
    Menus_fn_PackLanguage(menus);
    TEXT_gi_Language = language;
    EXPECT_STREQ(AIModel_LastTrace(), "Language not valid");
    EXPECT_EQ(Word() & 0xf0u, 0u);
}

TEST_F(MenusCommands, theProgressBitsStayThroughPacksAndUnpacks) {
    GS::mi_ProgressWord(G()) = 0xa000;
    Menus_fn_PackAllOptions(menus);
    // With the source word at 0 the later packs have no progress bits to add, so 0xa000 can only
    // survive because the old bits are kept in the options word.
    GS::mi_ProgressWord(G()) = 0;
    Menus_fn_PackAllOptions(menus);
    Menus_fn_PackAllOptions(menus);
    EXPECT_EQ(Word() & 0xf000u, 0xa000u) << "packing never clears them";
    GS::mi_OptionsWord(G()) = int32_t(0xa1f0u | 0x0f00000fu);
    MovieLinks shell;
    MovieLinks::optionWord = 0x0f000206;
    Menus_fn_UnpackOptionsWord(menus);
    // Bits 4 to 8 (0x1f0) and 12 to 15 (0xa000) stay and the rest comes from the front end:
    // 0x0f00a1ff with 0x0f000206 gives 0x0f00a3f6, so the low four bits change from 0xf to 0x6.
    EXPECT_EQ(Word(), 0xa1f0u | 0x0f000206u) << "the front end's value with bits 4-8 and 12-15 kept";
}

TEST_F(MenusCommands, volumeLevelsInsideZeroToNineAreReportedInRange) {
    for (auto [level, ok] : {std::pair{0, 1}, std::pair{9, 1}, std::pair{10, 0}, std::pair{-1, 0}}) {
        int32_t out = -1;
        // Neither answer is -1, so a call that wrote nothing would fail in every case. Both ends,
        // 0 and 9, belong to the range.
        Menus_fn_SetGroupVolumeLevel(menus, 0, level, &out);
        EXPECT_EQ(out, ok) << "level " << level;
    }
}

} // namespace menus_commands_test
