// The end credits on the level-event scene, with a credits file written by
// the text-bank writer, a sixteen-string text on the credits object, the HUD
// manager, a stand-in for the menus object and the script rig's sound
// library: the line steps and the two musics, the skip buttons, the fades and
// placement of the lines, the headings, and what the credits freeze and
// bring back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CreditsSequenceLayout.h"
#include "GameInterfaceManagerLayout.h"
#include "GlobalStateLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/graphic_object.h"
#include "graphics/text/text_object.h"
#include "graphics/text/text_ops.h"
#include "logic/interface/CreditsSequence.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "sound/sound_managers.h"
#include "support/level_event_scene.h"
#include "support/sound_script_rig.h"
#include "support/text_bank.h"
#include "support/world_effects.h"

namespace credits_sequence_test {

using C = SlotsCreditsSequence;
using GS = SlotsGlobalState;

constexpr uint32_t kOpeningMusic = 0xf00701d4, kClosingMusic = 0xf00701d5;
// Colours without alpha. The alpha byte changes with the fade, so comparisons mask it off.
constexpr uint32_t kHeading = 0x22587e, kLine = 0x5f7078;
constexpr int32_t kLetters = 2048, kLines = CreditsSequence_C_Lines;

class CreditsSequence : public LevelEventScene {
protected:
    void SetUp() override {
        GFX_InitTypeTable();
        LevelEventScene::SetUp();
        TextObj_InitModule();
        // The voice manager goes before the rig starts, and TearDown creates it again after the
        // rig stops. Keep that order, so that what runs next finds a manager.
        CVoiceManager::Destroy();
        rig.Start();
        CreditsSequence_RegisterTracks();
        BindFunction(CreditsSequence_C_NextLineKey, CreditsSequence_NextLineTrack);
        // Both music keys must lead to sounds of the rig, or the plays could not be counted. A
        // full key table is reported as a failure.
        for (uint32_t key : {kOpeningMusic, kClosingMusic})
            if (!AIModel_BindKey(key, SoundScriptRig::Word(rig.Play(Id(key))))) ADD_FAILURE() << "the key table is full";
        hud = ModelObject<SlotsGameInterfaceManager>(AIModel_C_Key_Hud);
        menusStandIn = NativeObject({});
        BindKey(AIModel_C_Key_Interface, menusStandIn);
        // A step every two frames: 0.25 s adds up without rounding.
        RealStep = 0.25f;
    }
    void TearDown() override {
        // Button mask and pause count are globals. Credits that have not ended leave time paused,
        // so the pauses are undone here, however many there are, before the next test.
        INO_ButtonMask = {0, 0};
        while (AI_gi_TimePauseCount > 0) AI_EvalFunc_TIMEResume_C();
        rig.Stop();
        CVoiceManager::Create();
        LevelEventScene::TearDown();
        TextObj_CloseModule();
        GFX_InitTypeTable();
        m_bank.Close();
    }

    // Keeps the low 24 bits, the form in which the rig lists what it played: 0xf00701d4 becomes
    // 0x0701d4.
    static int32_t Id(uint32_t key) { return int32_t(key & 0xffffffu); }
    int Plays(uint32_t key) const {
        const auto played = rig.m_Tool.Played();
        return int(std::count(played.begin(), played.end(), Id(key)));
    }

    // The credits file of the texts (none written when empty), then the
    // credits object running set-up, freeze and scroll on tracks 0 to 2.
    void Start(const std::vector<std::string> &texts) {
        if (!texts.empty()) m_bank.Load(CreditsSequence_C_TextFile, texts);
        // The tracks' order matters to the tests: slots 0 and 1 empty themselves after one run,
        // and slot 2 is the one Running watches.
        credits = ModelObject<C>(0, {CreditsSequence_SetupTrack, CreditsSequence_FreezeTrack, CreditsSequence_ScrollTrack});
        // The text object must be in place before the first Frame, when the tracks begin to run.
        GiveTextObject(credits, kLetters);
    }
    AI_tdst_Instance *Self() const { return Vars(credits); }
    int32_t Shown() const { return C::mi_LinesShown(Self()); }
    bool Running() const { return Self()->apst_TrackFunction[2] != nullptr; }
    // Frames until the predicate holds, at most the count.
    template <typename Predicate> bool FramesUntil(Predicate done, int count) {
        // The predicate is tried before each frame, so one that already holds runs none. The last
        // call also accepts one that comes true on the final frame.
        for (int i = 0; i < count && !done(); ++i) Frame();
        return done();
    }

    TextObj_tdst_Data *Text() const { return TextObj_GetData(credits); }
    std::string Line(int32_t line) const {
        const TextObj_tdst_String &s = Text()->dst_String[line];
        std::string out;
        // The strings share one letter array, each owning uw_Count letters from uw_First. The low
        // byte of a letter's flags is its character.
        for (int i = 0; i < s.uw_Count; ++i) out += char(Text()->dst_Letter[s.uw_First + i].ul_Flags & 0xFF);
        return out;
    }
    uint32_t Colour(int32_t line) const {
        const TextObj_tdst_String &s = Text()->dst_String[line];
        // The first letter speaks for the whole line, so the result has meaning only for a line
        // with text.
        return Text()->dst_Letter[s.uw_First].ul_Color;
    }

    OBJ_tdst_GameObject *credits = nullptr, *hud = nullptr, *menusStandIn = nullptr;
    SoundScriptRig rig;

private:
    TextBankArchive m_bank;
};

TEST_F(CreditsSequence, aThreeTextFileStartsTheClosingMusicAtTheThirdStepAndEndsAtTheFifteenth) {
    // Cleared so that the end map can only appear here when the credits write it.
    GS::mi_CheckpointMap(Vars(globalState)) = 0;
    Start({"first", "second", "third"});
    Frame();
    const SpecialEffect *effect = WorldEffect(500);
    ASSERT_NE(effect, nullptr) << "effect 500";
    EXPECT_EQ(effect->c_Type, 17);
    EXPECT_EQ(effect->pst_Owner, credits);
    EXPECT_TRUE(WorldEffectBit(500, 0)) << "shown";
    EXPECT_EQ(C::mi_TextsFile(Self()), int32_t(CreditsSequence_C_TextFile));
    EXPECT_EQ(C::mi_TextsFirst(Self()), 0);
    EXPECT_EQ(Self()->apst_TrackFunction[0], nullptr) << "the set-up runs once";
    EXPECT_EQ(Self()->apst_TrackFunction[1], nullptr) << "the freeze runs once";
    EXPECT_EQ(Shown(), 1) << "the first scroll frame steps at once";
    EXPECT_EQ(Plays(kOpeningMusic), 1);

    int closingAt = -1, endAt = -1;
    // Forty frames are ample: the first step falls in the first frame and the other fourteen take
    // two frames each, 28 more.
    for (int frame = 0; frame < 40 && Running(); ++frame) {
        Frame();
        // Only the first sighting is kept, so this is the step at which the music began.
        if (closingAt < 0 && Plays(kClosingMusic) > 0) closingAt = Shown();
        if (GS::mi_CheckpointMap(Vars(globalState)) == int32_t(CreditsSequence_C_EndMap)) endAt = Shown();
        if (Shown() == 4) {
            EXPECT_EQ(Line(15), "third") << "a new line enters at the bottom";
        }
    }
    EXPECT_EQ(closingAt, 3);
    // Three texts and twelve more steps make 15; the credits without a file end after the twelve
    // alone.
    EXPECT_EQ(endAt, 15);
    EXPECT_EQ(GS::mi_CheckpointEntry(Vars(globalState)), -1);
    EXPECT_EQ(Plays(kClosingMusic), 1);
    EXPECT_EQ(Plays(kOpeningMusic), 1);
    EXPECT_FALSE(Running()) << "the credits clear their track";
}

TEST_F(CreditsSequence, withoutItsFileTheCreditsShowNothingAndEndAfterTwelveSteps) {
    // An empty list writes no file, so the set-up finds none and records -1.
    Start({});
    Frame();
    EXPECT_EQ(C::mi_TextsFile(Self()), -1);
    EXPECT_TRUE(FramesUntil([&] { return !Running(); }, 40));
    EXPECT_EQ(Shown(), 12);
    for (int32_t line = 0; line < kLines; ++line) EXPECT_EQ(Line(line), "") << line;
    EXPECT_EQ(Plays(kClosingMusic), 0);
    // The pause set by the freeze must be undone on this path too.
    EXPECT_EQ(AI_gi_TimePauseCount, 0);
}

// Action buttons of pad 0 pressed during the first line: 0 and 9 skip.
class CreditsSkip : public CreditsSequence, public testing::WithParamInterface<int32_t> {};

TEST_P(CreditsSkip, aSkipButtonEndsTheCreditsAtTheNextStep) {
    const bool skips = GetParam() == 0 || GetParam() == 9;
    Start({"a", "b", "c", "d", "e"});
    Frame();
    ASSERT_EQ(Shown(), 1);
    // The button is down for one frame only, half way between two steps. The credits have to
    // remember the press until the next step acts on it.
    INO_ButtonMask = {1u << GetParam(), 0};
    Frame();
    INO_ButtonMask = {0, 0};
    EXPECT_TRUE(Running()) << "nothing ends before the step";
    EXPECT_TRUE(FramesUntil([&] { return Shown() == 2; }, 4));
    EXPECT_EQ(Running(), !skips);
    // Time stays paused once while the credits run and is released when they end.
    EXPECT_EQ(AI_gi_TimePauseCount, skips ? 0 : 1);
    EXPECT_EQ(GS::mi_CheckpointMap(Vars(globalState)) == int32_t(CreditsSequence_C_EndMap), skips);
}

// Button 1 is the control: it must leave the credits running.
INSTANTIATE_TEST_SUITE_P(Buttons, CreditsSkip, testing::Values(0, 9, 1));

TEST_F(CreditsSequence, theFourLinesAtEachEndFadeAndEveryLineRisesHalfALineAStep) {
    std::vector<std::string> texts;
    for (int i = 0; i < 20; ++i) texts.push_back("line " + std::to_string(i));
    Start(texts);
    ASSERT_TRUE(FramesUntil([&] { return Shown() == 17; }, 40));
    for (int32_t line = 0; line < kLines; ++line) ASSERT_EQ(Line(line), texts[size_t(line)]) << "every line shows";
    // The step's frame (v = 0), then half way to the next (v = 0.5).
    const struct {
        float v;
        int32_t alpha[kLines];
    } frames[] = {
        {0.0f, {63, 127, 191, 255, 255, 255, 255, 255, 255, 255, 255, 255, 191, 127, 63, 0}},
        {0.5f, {31, 95, 159, 223, 255, 255, 255, 255, 255, 255, 255, 255, 223, 159, 95, 31}},
    };
    for (const auto &f : frames) {
        SCOPED_TRACE(f.v);
        // One frame is 0.25 s, half of a step, which brings v to 0.5.
        if (f.v > 0.0f) Frame();
        for (int32_t line = 0; line < kLines; ++line) {
            EXPECT_EQ(Colour(line) >> 24, uint32_t(f.alpha[line])) << line;
            const float *at = TextObj_GetStringVector(Text(), line);
            EXPECT_FLOAT_EQ(at[0], 0.5f);
            EXPECT_FLOAT_EQ(at[1], 0.125f - (f.v - 0.5f) * 0.05f + 0.05f * float(line)) << line;
            EXPECT_FLOAT_EQ(at[2], 0.2f);
        }
    }
}

TEST_F(CreditsSequence, aTextAfterABlankLineIsAHeading) {
    const std::vector<std::string> texts = {"Title", "", "Heading", "name", "", "Other", "last"};
    Start(texts);
    ASSERT_TRUE(FramesUntil([&] { return Shown() == 16; }, 40));
    // After fifteen steps line i + 1 shows text i.
    const struct {
        int32_t line;
        uint32_t colour;
    } want[] = {{1, kLine}, {3, kHeading}, {4, kLine}, {6, kHeading}, {7, kLine}};
    // "Heading" and "Other" each follow an empty text. "Title" has none before it, so as the first
    // text it keeps the ordinary colour.
    for (const auto &w : want) {
        SCOPED_TRACE(w.line);
        EXPECT_EQ(Line(w.line), texts[size_t(w.line - 1)]);
        EXPECT_EQ(Colour(w.line) & 0xffffffu, w.colour);
        EXPECT_EQ(TextObj_GetStringFlags(Text(), w.line), 5u);
    }
    EXPECT_EQ(Line(2), "");
    EXPECT_EQ(Line(8), "") << "past the file's end";
}

TEST_F(CreditsSequence, theCreditsFreezeTheGameAndBringItBackClearingTheirRequests) {
    BindKey(AIModel_C_Key_Global, nullptr); // no map change to disable the world again
    AI_tdst_Instance *state = Vars(globalState);
    GS::mi_QuitToTitle(state) = 1;
    GS::mi_CreditsRequested(state) = 1;
    // Two bits are set so that the end can be seen to clear the high one and leave the low one.
    GS::mi_StartFlags(state) = 0x10000001;
    Start({"one", "two"});
    // Makes sure the hero is placed beforehand, so that his absence after the frame is the
    // freeze's doing.
    ASSERT_TRUE(OBJ_IsPlaced(hero));
    Frame();

    EXPECT_EQ(SlotsGameInterfaceManager::mi_Deactivations(Vars(hud)), 1) << "the HUD goes off once";
    // A missing message must stop the test here, since the next line reads message 0.
    ASSERT_GE(AI_EvalFunc_MSGCount_C(menusStandIn), 1);
    const AI_tdst_Message *off = AI_EvalFunc_MSGGet_C(menusStandIn, 0);
    EXPECT_EQ(off->i_Id, 111);
    EXPECT_EQ(off->st_Sender.ul_Word, AIModel_Ref(credits));
    EXPECT_EQ(off->st_Second.ul_Word, 0u);
    EXPECT_FALSE(OBJ_IsPlaced(camera));
    EXPECT_TRUE(camera->ul_ControlFlags & 0x400000);
    EXPECT_FLOAT_EQ(VectorOps::PositionOf(camera).x, 100000.0f);
    EXPECT_EQ(AI_gi_TimePauseCount, 1);
    EXPECT_FALSE(OBJ_IsPlaced(hero)) << "the world is disabled";
    EXPECT_TRUE(OBJ_IsPlaced(credits)) << "but the credits run on";

    // The credits run to their own end, with no button pressed, and must then undo the freeze and
    // drop the requests that led to them.
    ASSERT_TRUE(FramesUntil([&] { return !Running(); }, 40));
    EXPECT_EQ(AI_gi_TimePauseCount, 0);
    EXPECT_TRUE(OBJ_IsPlaced(hero));
    EXPECT_EQ(GS::mi_QuitToTitle(state), 0);
    EXPECT_EQ(GS::mi_CreditsRequested(state), 0);
    EXPECT_EQ(GS::mi_StartFlags(state), 1) << "only the new-game bit goes";
}

TEST_F(CreditsSequence, theHudGoesOffEachFrameUntilTheFirstStep) {
    Start({"one"});
    // A last step 10 s ahead holds the first one back, as the three frames add up to only 0.75 s.
    C::mf_LastStep(Self()) = GameTime + 10.0f; // the first step waits
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(SlotsGameInterfaceManager::mi_Deactivations(Vars(hud)), 4) << "the freeze's and one a frame";
}

} // namespace credits_sequence_test
