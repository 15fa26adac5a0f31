// The start-up sequence on the menus world: the five message layouts it
// installs, the curtain, the waits on the front end's results, the movies in
// their order and the title map it requests, and the options word it applies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlobalStateLayout.h"
#include "StartupSequenceLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIinput.h"
#include "engine/Text/TEXTload.h"
#include "engine/world_change.h"
#include "logic/interface/StartupSequence.h"
#include "logic/shared/AIModel.h"
#include "menus/ingame/CGameMenuAction.h"
#include "menus/ingame/CGameMenuManager.h"
#include "menus/ingame/CGameMenuPage.h"
#include "support/menus_world.h"
#include "support/world_effects.h"

namespace startup_sequence_test {

using S = SlotsStartupSequence;
using GS = SlotsGlobalState;

constexpr uint32_t kOverlayKey = 0x0b0044f7;

// The two replaced links below are lambdas without captures, so they reach the test's data through
// these globals instead of through the fixture.
std::vector<std::string> g_movies;
// Indexed by the operation entry the sequence asks for, 0 to 5. The tests write the results here
// and then run frames.
int g_results[6];

// The tracks the tested ones change to, bound by key.
const struct {
    uint32_t key;
    AI_tdpfn_Native native;
} kTracks[] = {
    {StartupSequence_C_WaitResultKey, StartupSequence_WaitResultTrack},
    {StartupSequence_C_ResultBranchKey, StartupSequence_ResultBranchTrack},
    {StartupSequence_C_ProfilesKey, StartupSequence_ProfilesTrack},
    {StartupSequence_C_MoviesKey, StartupSequence_MoviesTrack},
};

class StartupSequence : public MenusWorld {
protected:
    void SetUp() override {
        MenusWorld::SetUp();
        // Saved before the two links are replaced, so that TearDown can put the whole set back.
        m_links = ENG_gst_AppLinks;
        g_movies.clear();
        // The globals outlive a single test, so results left by an earlier one would otherwise let
        // this one's waits pass at once.
        for (int &r : g_results) r = 0;
        // Records the name and answers 1 without playing anything, so the order of the requests is
        // what a test sees.
        ENG_gst_AppLinks.pfni_RequestMovieFile = [](const char *name, bool, bool) {
            g_movies.push_back(name);
            return 1;
        };
        // An entry outside 0 to 5 reads 0, the same as a result that has not come yet, and does
        // not index past the array.
        ENG_gst_AppLinks.pfni_GetOperationResult = [](int entry) { return entry >= 0 && entry < 6 ? g_results[entry] : 0; };
        overlay = NativeObject({});
        if (!AIModel_BindKey(kOverlayKey, AIModel_Ref(overlay))) ADD_FAILURE() << "the key table is full";
        for (const auto &track : kTracks) BindFunction(track.key, track.native);
        startup = ModelObject<S>(0);
        Frame(); // the new object's first pass starts its instance
        // Track 0 is set by hand, function and start position together. The function comes from
        // the binding made above, which is what lets the tests compare Current() with Bound().
        Q()->apst_TrackFunction[0] = Bound(StartupSequence_C_WaitResultKey);
        Q()->apst_TrackNode[0] = AI_NativePosition();
        m_language = TEXT_GetLanguage();
    }
    // The language and the INO value are reset too, because the options-word test changes both
    // outside the fixture.
    void TearDown() override {
        TEXT_SetLanguage(m_language);
        AI_EvalFunc_INOValueSet_C(0);
        ENG_gst_AppLinks = m_links;
        MenusWorld::TearDown();
    }
    AI_tdst_Instance *Q() const { return AI_InstanceOf(startup); }
    // The track function due to run next; null once the sequence has cleared it, which the frame
    // loops below use as their stop.
    AI_tdst_Function *Current() const { return Q()->apst_TrackFunction[0]; }

    OBJ_tdst_GameObject *startup = nullptr, *overlay = nullptr;

private:
    ENG_tdst_AppLinks m_links{};
    int m_language = 0;
};

// The answers of a layout's items, in item order; an item without an answer reads 0.
std::vector<int32_t> Answers(const CGameMenuPage *page) {
    std::vector<int32_t> answers;
    for (const CGameMenuItem *item : page->m_items) {
        // Starts at 0 for each item, and a later answer action in the same item overwrites an
        // earlier one. Answers are looked for inside action lists, not among the item's direct
        // actions.
        int32_t value = 0;
        for (const CGameMenuAction *reaction : item->m_actions)
            if (auto *list = dynamic_cast<const CGameMenuActionList *>(reaction))
                for (const CGameMenuAction *action : list->m_actions)
                    if (auto *answer = dynamic_cast<const CGameMenuAnswerAction *>(action)) value = answer->m_value;
        answers.push_back(value);
    }
    return answers;
}

TEST_F(StartupSequence, theLayoutsFillMessageSlotsZeroToFourOwnedByTheOverlayObject) {
    // The layouts run on track 1, which leaves the wait on track 0 undisturbed.
    Q()->apst_TrackFunction[1] = NativeFunction(StartupSequence_LayoutsTrack);
    Q()->apst_TrackNode[1] = AI_NativePosition();
    Frame();
    EXPECT_EQ(Q()->apst_TrackFunction[1], nullptr) << "the layouts are built once";
    // One inner list for each slot and one number for each item: slot 3 must hold three items
    // answering 1, 2 and 3, while slots 0 and 4 hold a single item that reads 0.
    const std::vector<int32_t> expected[5] = {{0}, {1}, {1, 2}, {1, 2, 3}, {0}};
    for (int slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(slot);
        const CGameMenuPage *page = Manager().m_slotPage[slot];
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_owner, int32_t(AIModel_Ref(overlay)));
        EXPECT_EQ(Answers(page), expected[slot]);
    }
    EXPECT_EQ(Manager().m_slotPage[5], nullptr) << "the menus model's pair layout is its own";
    EXPECT_EQ(S::mi_TextsFile(Q()), int32_t(0x0b00461d));
    for (int i = 0; i < 12; ++i) EXPECT_NE(Manager().Condition(S::ai_Conditions(Q(), i), "test"), nullptr) << i;
}

TEST_F(StartupSequence, theCurtainIsAnOpaqueBlackEffectThatBlocksTheInput) {
    Q()->apst_TrackFunction[1] = NativeFunction(StartupSequence_CurtainTrack);
    Q()->apst_TrackNode[1] = AI_NativePosition();
    Frame();
    const SpecialEffect *curtain = WorldEffect(1023);
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->c_Type, 25);
    EXPECT_EQ(AI_EvalFunc_GFXEffectIntGet_C(nullptr, 1023, 25100), int32_t(0xff000000u)) << "opaque black";
    EXPECT_EQ(Q()->apst_TrackFunction[1], nullptr);
}

TEST_F(StartupSequence, withoutTheStartResultNothingPlays) {
    // With every result at 0 the wait must still be the current track after ten frames, not merely
    // have requested no movie.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(g_movies.empty());
    EXPECT_EQ(Current(), Bound(StartupSequence_C_WaitResultKey));
}

TEST_F(StartupSequence, theMoviesPlayInOrderThenTheTitleMapIsRequested) {
    g_results[2] = 2; // failed or succeeded alike
    // Stops at the first frame that leaves track 0 empty; the limit of 12 keeps a sequence that
    // hangs from looping for ever.
    for (int i = 0; i < 12 && Current(); ++i) Frame();
    EXPECT_EQ(g_movies, (std::vector<std::string>{StartupSequence_gasz_Movies[0], StartupSequence_gasz_Movies[1],
                                                  StartupSequence_gasz_Movies[2], StartupSequence_gasz_Movies[3]}));
    // Masked, so other start flags may be set without failing the test.
    EXPECT_EQ(GS::mi_StartFlags(G()) & 2, 2);
    EXPECT_EQ(GS::mi_CheckpointMap(G()), StartupSequence_C_TitleMap);
    EXPECT_EQ(GS::mi_RequestedMap(G()), StartupSequence_C_TitleMap);
    EXPECT_EQ(GS::mi_CheckpointEntry(G()), -1);
    EXPECT_EQ(GS::mi_ChangeCountdown(G()), 3);
    EXPECT_EQ(Current(), nullptr) << "the sequence clears its track";
}

TEST_F(StartupSequence, aFailedProfileLoadIsTracedAndWaitsForTheStartResultAgain) {
    g_results[2] = 1;
    g_results[5] = 1;
    // A 2 in entry 1 is the failed load; with a 1 there, as in the second half, the sequence goes
    // on. Entries 2 and 5 stay at 1 throughout.
    g_results[1] = 2;
    Frame();
    Frame();
    EXPECT_EQ(Current(), Bound(StartupSequence_C_ProfilesKey));
    Frame();
    EXPECT_STREQ(AIModel_LastTrace(), "StartupSequence: the profiles failed to load");
    EXPECT_EQ(Current(), Bound(StartupSequence_C_WaitResultKey));
    EXPECT_TRUE(g_movies.empty());

    // Just this entry changes, so the second pass starts from the wait the failure went back to
    // and needs no new set-up.
    g_results[1] = 1;
    for (int i = 0; i < 12 && Current(); ++i) Frame();
    EXPECT_EQ(g_movies.size(), 4u) << "no profile to read: straight to the movies";
}

TEST_F(StartupSequence, theOptionsWordIsAppliedWholeAndABadLanguageIsKept) {
    const int other = TEXT_GetLanguageCount() - 1;
    // The language index sits from bit 4 upwards, between the low flags and 0x100. An index of 5,
    // for example, adds 0x50 and makes the word 0x15c.
    GS::mi_OptionsWord(G()) = int32_t(0x4 | 0x8 | 0x100 | (uint32_t(other) << 4));
    Menus_fn_ApplyOptionsWord(startup);
    // These two slots keep the masked bit itself, 4 and 8, not 1; the tutorials slot below holds 0
    // or 1.
    EXPECT_EQ(GS::mi_LookNotInverted(G()), 4);
    EXPECT_EQ(GS::mi_InvertCameraX(G()), 8);
    EXPECT_EQ(AI_EvalFunc_INOValueGet_C(), 0x100);
    EXPECT_EQ(GS::mi_TutorialsOn(G()), 1) << "bit 9 clear: tutorials on";
    EXPECT_EQ(TEXT_GetLanguage(), other);

    // The language count is the first index past the valid ones. Bit 9 is set and the 0x4 bit
    // clear, so the checks below show that the other options still apply when the language is
    // refused.
    GS::mi_OptionsWord(G()) = int32_t(0x200 | (uint32_t(TEXT_GetLanguageCount()) << 4));
    const uint32_t traces = AIModel_gul_TraceCount;
    Menus_fn_ApplyOptionsWord(startup);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Menus fn_UnpackLanguage: language out of range");
    EXPECT_EQ(TEXT_GetLanguage(), other);
    EXPECT_EQ(GS::mi_TutorialsOn(G()), 0);
    EXPECT_EQ(GS::mi_LookNotInverted(G()), 0);
}

} // namespace startup_sequence_test
