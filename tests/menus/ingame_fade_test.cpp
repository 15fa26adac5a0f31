// Fades, actions and conditions of the in-game menus.
#include <gtest/gtest.h>

#include <vector>

#include "ingame_fixture.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/log_capture.h"

namespace ingametest {
namespace {

// Fades run on the fixture's clock of 1000 ticks per second, so a duration of 0.1 is 100 ticks.
// The table handles returned by the OVL_Create calls are turned into objects by Fade and Element.
class FadeTest : public IngameTest {
protected:
    // An alpha fade (kind 0) on a fresh element, started at menu clock 0.
    CGameMenuFade *StartedFade(int from, int to, float duration, float delay, float end, int kind = 0) {
        CGameMenuFade *fade = Fade(OVL_CreateFade(1, kind, from, to, duration, delay, end));
        element = Element(OVL_CreateElement(1));
        // The element must be in the fade before Start, which applies the from value to the
        // elements it finds there.
        fade->AddElement(element);
        fade->Start();
        return fade;
    }
    // Moves the menu clock to `t` ticks after the first step and steps the fades.
    void StepAt(uint64_t t) {
        // A fade counts its time from its first step, not from Start, so a test calls StepAt(0)
        // before any later time.
        world.ticks = 1000 + t;
        FADE_StepAll();
    }
    CGameMenuElement *element = nullptr;
};

TEST_F(FadeTest, movesOverTheDurationAndStopsOnExactlyTheTarget) {
    CGameMenuFade *fade = StartedFade(10, 200, 0.1f, 0.0f, 0.0f);
    EXPECT_EQ(element->m_alpha, 10) << "Start applies the from value";
    StepAt(0);
    EXPECT_EQ(element->m_alpha, 10) << "the first step moves nothing";
    EXPECT_TRUE(fade->IsRunning());
    // Half of the 100 ticks have passed: 10 + (200 - 10) / 2 = 105.
    StepAt(50);
    EXPECT_EQ(element->m_alpha, 105);
    StepAt(99);
    EXPECT_TRUE(fade->IsRunning());
    StepAt(100);
    EXPECT_EQ(element->m_alpha, 200);
    EXPECT_FALSE(fade->IsActive());
    EXPECT_TRUE(Manager().m_runningFades.empty());
}

TEST_F(FadeTest, holdsJustShortOfTheTargetFromTheDurationToTheEnd) {
    // In ticks the delay is 50, the duration 100 and the end 300. The value moves from tick 50 to
    // 150, then holds at 254, and the fade ends at 50 + 300 = 350 with the full 255.
    CGameMenuFade *fade = StartedFade(0, 255, 0.1f, 0.05f, 0.3f);
    StepAt(0);
    StepAt(50);
    EXPECT_EQ(element->m_alpha, 0) << "still in the delay";
    StepAt(200);
    EXPECT_EQ(element->m_alpha, 254);
    StepAt(349);
    EXPECT_EQ(element->m_alpha, 254);
    StepAt(350);
    EXPECT_EQ(element->m_alpha, 255);
    EXPECT_FALSE(fade->IsActive());
}

// Kind 1 writes the highlight level, here half of 200 after half the time, and leaves the alpha at
// 0.
TEST_F(FadeTest, highlightFadesDriveTheHighlightLevel) {
    StartedFade(0, 200, 0.1f, 0.0f, 0.0f, 1);
    StepAt(0);
    StepAt(50);
    EXPECT_EQ(element->m_highlightLevel, 100);
    EXPECT_EQ(element->m_alpha, 0);
}

TEST_F(FadeTest, startOnAnActiveFadeAndStopOnAStoppedOneDoNothing) {
    CGameMenuFade *fade = StartedFade(0, 100, 0.1f, 0.0f, 0.0f);
    StepAt(0);
    StepAt(50);
    // A restart would put the alpha back to 0 and could list the fade twice among the running
    // ones; neither happens.
    fade->Start();
    EXPECT_EQ(element->m_alpha, 50) << "no second from value";
    EXPECT_EQ(Manager().m_runningFades.size(), 1u);
    fade->StopQuiet();
    EXPECT_EQ(element->m_alpha, 50) << "a quiet stop applies nothing";
    // Stop on a running fade would be free to apply the target of 100, so the alpha staying at 50
    // shows that the earlier StopQuiet already ended it.
    fade->Stop();
    EXPECT_EQ(element->m_alpha, 50) << "a stopped fade stays as it is";
    EXPECT_TRUE(Manager().m_runningFades.empty());
}

// Two seconds at this rate are 6,000,000,000 ticks, more than 32 bits can hold, so the fade times
// must be kept and compared in 64 bits.
TEST_F(FadeTest, longFadesAtProcessorRatesEndOnTime) {
    const uint64_t perSecond = 3'000'000'000ull;
    // The source always returns 0. The test writes m_clockNow itself and calls Step on the fade
    // directly, which lets it check one tick before the end and the end itself.
    OVL_SetTickSource([] { return uint64_t(0); }, perSecond, perSecond / 1000);
    CGameMenuFade *fade = Fade(OVL_CreateFade(1, 0, 0, 255, 2.0f, 0.0f, 0.0f));
    EXPECT_EQ(fade->m_duration, 2 * perSecond);
    CGameMenuElement *target = Element(OVL_CreateElement(1));
    fade->AddElement(target);
    fade->Start();
    fade->Step();
    Manager().m_clockNow = 2 * perSecond - 1;
    fade->Step();
    EXPECT_TRUE(fade->IsRunning());
    EXPECT_EQ(target->m_alpha, 254);
    Manager().m_clockNow = 2 * perSecond;
    fade->Step();
    EXPECT_FALSE(fade->IsActive());
    EXPECT_EQ(target->m_alpha, 255);
}

TEST_F(FadeTest, fadeListsStartOnOneElementAndStopQuietly) {
    OVL_FadeList list = {Fade(OVL_CreateFade(1, 0, 30, 90, 1.0f, 0.0f, 0.0f)),
                         Fade(OVL_CreateFade(1, 1, 40, 90, 1.0f, 0.0f, 0.0f))};
    CGameMenuElement *a = Element(OVL_CreateElement(1)), *b = Element(OVL_CreateElement(1));
    list[0]->AddElement(a);
    // Starting on b replaces the element list, so a drops out of the first fade. Both from values,
    // 30 for alpha and 40 for highlight, reach b at once.
    FADE_StartOnElement(list, b);
    EXPECT_EQ(list[0]->m_elements, OVL_Array<CGameMenuElement *>{b});
    EXPECT_EQ(b->m_alpha, 30);
    EXPECT_EQ(b->m_highlightLevel, 40);
    EXPECT_TRUE(FADE_AnyActive(list));
    FADE_StopAllQuiet(list);
    EXPECT_FALSE(FADE_AnyActive(list));
    EXPECT_EQ(b->m_alpha, 30);
}

TEST_F(FadeTest, aFadeKindOtherThanAlphaOrHighlightIsRefused) {
    LogCapture log;
    EXPECT_EQ(OVL_CreateFade(1, 2, 0, 255, 1.0f, 0.0f, 0.0f), -1);
    EXPECT_TRUE(Manager().m_fades.empty());
    EXPECT_NE(log.Text().find("no fade kind 2"), std::string::npos);
}

// Gives the actions an owner under the word 7 and the conditions a scripted pad, so that a test
// decides what both of them see.
class ActionTest : public IngameTest {
protected:
    void SetUp() override {
        IngameTest::SetUp();
        world.owners[7] = &owner;
        INO_gpst_ScriptedPads = &pads;
    }
    void TearDown() override {
        // The pads are a member of this test object, so the global pointer must be cleared before
        // the object goes away.
        INO_gpst_ScriptedPads = nullptr;
        IngameTest::TearDown();
    }
    // Sets stick 0 of pad 1, the pair the stick conditions in these tests are created with.
    void SetStick(float x, float y) {
        pads.af_Stick[1][0][0] = x;
        pads.af_Stick[1][0][1] = y;
    }
    FakeOwner owner;
    INO_tdst_ScriptedPads pads{};
};

TEST_F(ActionTest, aMessageActionPostsToItsOwnerWhileFewerThanFiveWait) {
    uint8_t message[OVL_C_MessageBytes] = {};
    message[48] = 50;
    CGameMenuAction *action = Action(OVL_CreateMessageAction(7, message));
    // Only the count is preset, while the message vector stays empty. The first post raises the
    // count to 5, so the second run finds the list full.
    owner.messageCount = 4;
    action->Run(nullptr);
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0][48], 50);
    action->Run(nullptr);
    EXPECT_EQ(owner.messages.size(), 1u) << "the sixth message is dropped";
    owner.messageCount = -1;
    action->Run(nullptr);
    EXPECT_EQ(owner.messages.size(), 1u) << "no message list, nothing posted";
    Action(OVL_CreateMessageAction(8, message))->Run(nullptr);
    EXPECT_EQ(owner.messages.size(), 1u) << "an owner word naming no object";
}

TEST_F(ActionTest, aSoundActionPlaysOnItsOwnerWhenSoundIsOn) {
    CGameMenuAction *action = Action(OVL_CreateSoundAction(7, 2, 0x1234));
    action->Run(nullptr);
    world.soundOn = false;
    action->Run(nullptr);
    EXPECT_EQ(owner.sounds, (std::vector<std::pair<int, int>>{{2, 0x1234}}));
}

// Directions 0 to 3 are up, down, left and right. The limit of 0.3 is inclusive, and when both
// axes are equally far out the vertical one wins, so (0.3, 0.3) is up.
TEST_F(ActionTest, sticksHoldOneDirectionAtLeastThreeTenthsOut) {
    struct Case {
        float x, y;
        bool up, down, left, right;
    };
    const Case cases[] = {
        {0.2f, 0.2f, false, false, false, false}, {0.3f, 0.3f, true, false, false, false},
        {0.3f, -0.3f, false, true, false, false}, {-0.5f, 0.1f, false, false, true, false},
        {0.5f, -0.1f, false, false, false, true},
    };
    for (const Case &c : cases) {
        SetStick(c.x, c.y);
        const bool expected[4] = {c.up, c.down, c.left, c.right};
        for (int direction = 0; direction < 4; ++direction) {
            // A new condition for each check: the clock stands still here, and one that had
            // already fired would have to wait 300 ms before answering true again.
            CGameMenuStickCondition condition(1, 1, 0, direction);
            EXPECT_EQ(condition.Evaluate(), expected[direction]) << c.x << ", " << c.y << " direction " << direction;
        }
    }
}

TEST_F(ActionTest, aHeldStickFiresAtOnceAfter300MsAndThenEvery50Ms) {
    CGameMenuStickCondition condition(1, 1, 0, 0);
    SetStick(0.0f, 1.0f);
    std::vector<uint64_t> fired;
    // One tick is one millisecond on this clock, so the loop samples the held stick every 10 ms.
    for (uint64_t ms = 0; ms <= 420; ms += 10) {
        world.ticks = ms;
        if (condition.Evaluate()) fired.push_back(ms);
    }
    EXPECT_EQ(fired, (std::vector<uint64_t>{0, 300, 350, 400}));
    SetStick(0.0f, 0.0f);
    world.ticks = 430;
    EXPECT_FALSE(condition.Evaluate());
    SetStick(0.0f, 1.0f);
    // Without the release at 430 the next repeat would be due at 450, so firing at 440 shows that
    // letting go resets the wait.
    world.ticks = 440;
    EXPECT_TRUE(condition.Evaluate()) << "released and pushed again fires at once";
}

// A press is a bit set in current and clear in previous; a release is the reverse. Moving the bit
// from one word to the other turns the first into the second.
TEST_F(ActionTest, buttonConditionsFollowTheButtonEdges) {
    CGameMenuButtonCondition press(1, 1, 3);
    CGameMenuButtonReleaseCondition release(1, 1, 3);
    pads.st_Pad1.current = 1u << 3;
    EXPECT_TRUE(press.Evaluate());
    EXPECT_FALSE(release.Evaluate());
    pads.st_Pad1.previous = 1u << 3;
    pads.st_Pad1.current = 0;
    EXPECT_FALSE(press.Evaluate());
    EXPECT_TRUE(release.Evaluate());
}

// A page that records where it is told to navigate.
class RecordingPage : public CGameMenuPage {
public:
    using CGameMenuPage::CGameMenuPage;
    // Replaces the page's own navigation, so a run leaves just the list of directions to compare.
    void Navigate(int direction) override { directions.push_back(direction); }
    std::vector<int> directions;
};

TEST_F(ActionTest, aNavigateActionInAListNavigatesByEachStickConditionOfTheList) {
    const int up = OVL_CreateStickCondition(1, 1, 0, 0), down = OVL_CreateStickCondition(1, 1, 0, 1);
    const int navigate = OVL_CreateNavigateAction(1);
    // The same navigate action is in the list twice, so each run of the list navigates two times
    // over.
    const int list = OVL_CreateActionList(1, navigate, navigate);
    Action(list)->AddCondition(Manager().m_conditions[size_t(up)]);
    Action(list)->AddCondition(Manager().m_conditions[size_t(down)]);
    RecordingPage page(1);
    Action(list)->Run(&page);
    EXPECT_TRUE(page.directions.empty()) << "no condition has fired: the list is not ready";
    SetStick(0.0f, 1.0f);
    Manager().m_conditions[size_t(up)]->Evaluate();
    // The stick points up, so this condition doesn't fire, yet its direction 1 is still expected.
    // One fired condition makes the list ready, and each navigate action then goes through both
    // stick conditions, giving 0, 1, 0, 1.
    Manager().m_conditions[size_t(down)]->Evaluate();
    Action(list)->Run(&page);
    EXPECT_EQ(page.directions, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(ActionTest, anActionWithoutConditionsIsAlwaysReady) {
    RecordingPage page(1);
    const int item = OVL_CreateItem(1);
    Action(OVL_CreateSelectItemAction(1, item))->Run(&page);
    EXPECT_EQ(page.m_selectedItem, Item(item));
    CGameMenuAction *answer = Action(OVL_CreateAnswerAction(1, 3));
    // The button condition has not been evaluated, so the action isn't ready; the select action
    // above has no condition and runs at once.
    answer->AddCondition(Manager().m_conditions[size_t(OVL_CreateButtonCondition(1, 1, 0))]);
    EXPECT_FALSE(answer->IsReady());
}

} // namespace
} // namespace ingametest
