// The in-game menu manager: message slots, layout, handles and owners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame_fixture.h"
#include "support/log_capture.h"
#include "support/overlay_frontend_fake.h"


namespace ingametest {
namespace {

using overlaytest::g_frontEnd;
using overlaytest::ToldMessage;

// Below 1024, so the panel effect belongs to list 0.
constexpr uint16_t kPanel = 900;

class ManagerTest : public IngameTest {
protected:
    void SetUp() override {
        IngameTest::SetUp();
        // The front end record is a global, so messages told in an earlier test would otherwise
        // still be in it.
        g_frontEnd = {};
        world.effectKinds[kPanel] = 23;
    }
    // A message page owned by `owner` bound to the slot: a frame item (title
    // on string 0, background on string 1, the panel) and three answer items
    // on strings 2 to 4 of the slot's text object.
    int SlotPage(int slot, int32_t owner = 1) {
        FakeText &text = texts[slot];
        const int page = OVL_CreatePage(owner);
        const int frame = TextItem(owner, text, 0, "title");
        CGameMenuElement *element = Item(frame)->ShownElement();
        const float position[3] = {0.5f, 0.5f, 0.0f}, size[3] = {1, 1, 0};
        element->AddStringPart(text.Object(), "", 1, -1, 0, 0, 0, position, size);
        element->AddEffectId(kPanel);
        // Items added with 1 stay out of the page's m_items, which holds those added with 0. The
        // answers therefore have the indexes 0 to 2, although the frame was added first.
        Page(page)->AddItem(Item(frame), 1, false);
        for (int i = 0; i < 3; ++i) Page(page)->AddItem(Item(TextItem(owner, text, 2 + i)), 0, false);
        // Bound last, when the frame and the answers are already on the page.
        OVL_SetSlotPage(slot, page);
        return page;
    }
    // Part 0 is the title and parts 1 to 3 are the answers. A missing text reads as "(none)", so
    // it can't pass for an emptied one.
    std::string SlotText(int slot, int part) {
        const char *s = Manager().m_slotTexts[slot][part]->GetText();
        return s ? s : "(none)";
    }
    FakeText texts[OVL_C_Slots];
};

TEST_F(ManagerTest, aMessageOnAnotherSlotClosesTheCurrentOne) {
    const int first = SlotPage(0), second = SlotPage(2);
    // Default index 1 picks the second answer item, the one on string 3 of the slot's text. State
    // 2 is an open page and 0 a closed one.
    EXPECT_EQ(OVL_ShowMessage("one", 0, 1, "yes", "no", nullptr), 1);
    EXPECT_EQ(Page(first)->m_state, 2);
    EXPECT_EQ(Page(first)->m_selectedItem, Page(first)->m_items[1]) << "the default item index";
    EXPECT_EQ(SlotText(0, 0), "one");
    EXPECT_EQ(OVL_ShowMessage("two", 2, 0, "ok", "", nullptr), 2);
    EXPECT_EQ(Page(first)->m_state, 0);
    EXPECT_EQ(Page(first)->m_messageId, 0);
    EXPECT_EQ(Page(second)->m_state, 2);
    EXPECT_EQ(Manager().m_currentSlot, 2);
    EXPECT_EQ(Manager().m_currentMessageId, 2);
    EXPECT_EQ(Manager().Top(), Page(second));
    // With nothing below it, the close leaves an empty stack and no current slot. Both slots then
    // have their four texts emptied, the first since the second message took over.
    EXPECT_EQ(OVL_CloseMessage(), 0);
    EXPECT_EQ(Page(second)->m_state, 0);
    EXPECT_EQ(Manager().m_currentSlot, OVL_C_NoSlot);
    EXPECT_EQ(Manager().Top(), nullptr);
    for (int slot : {0, 2})
        for (int part = 0; part < 4; ++part) EXPECT_EQ(SlotText(slot, part), "") << slot << " " << part;
    // Each entry is the message id, its title and its number of answers. The empty second answer
    // of "two" isn't counted, hence 1.
    EXPECT_EQ(g_frontEnd.messages, (std::vector<ToldMessage>{{1, "one", 2}, {2, "two", 1}}));
}

TEST_F(ManagerTest, anInterruptingMessageShowsOverTheCurrentOneAndGivesItBack) {
    const int current = SlotPage(1), interrupting = SlotPage(4);
    const uint16_t id = OVL_ShowMessage("current", 1, 0, "a", nullptr, nullptr);
    EXPECT_FALSE(OVL_IsOverlayMessageShown());
    // Slot 4 interrupts where slot 2 in the test before replaced: the current page closes but
    // keeps its message, and becomes the parent of the new page.
    OVL_ShowMessage("urgent", 4, 0, "b", nullptr, nullptr);
    EXPECT_TRUE(OVL_IsOverlayMessageShown());
    EXPECT_EQ(Page(current)->m_state, 0);
    EXPECT_EQ(Page(interrupting)->m_state, 2);
    EXPECT_EQ(Page(interrupting)->m_parent, Page(current));
    EXPECT_EQ(Manager().m_currentMessageId, id);
    // The answer to the interrupting message goes to its own field, so m_currentAnswer is still 0
    // when the first page reopens under its old id.
    Manager().AnswerMessage(Page(interrupting), 7);
    EXPECT_EQ(Manager().m_interruptAnswer, 7);
    EXPECT_EQ(Manager().m_currentAnswer, 0);
    EXPECT_FALSE(OVL_IsOverlayMessageShown());
    EXPECT_EQ(Page(interrupting)->m_state, 0);
    EXPECT_EQ(Page(current)->m_state, 2);
    EXPECT_EQ(Page(current)->m_messageId, id);
    EXPECT_EQ(Manager().Top(), Page(current));
    EXPECT_EQ(SlotText(1, 0), "current") << "the interrupted texts stay";
    Manager().AnswerMessage(Page(current), 3);
    EXPECT_EQ(Manager().m_currentAnswer, 3);
    EXPECT_EQ(Manager().m_currentSlot, OVL_C_NoSlot);
}

TEST_F(ManagerTest, onlyPresentNonEmptyAnswerTextsCount) {
    SlotPage(0);
    OVL_ShowMessage("t", 0, 0, "", nullptr, nullptr);
    // The gap doesn't end the count: "a" and "c" are both counted around the null.
    OVL_ShowMessage("t", 0, 0, "a", nullptr, "c");
    EXPECT_EQ(g_frontEnd.messages[0].answers, 0);
    EXPECT_EQ(g_frontEnd.messages[1].answers, 2);
}

TEST_F(ManagerTest, theSlotLayoutCentresTheTextsAndFitsThePanel) {
    SlotPage(3);
    FakeString &title = texts[3].strings[0];
    // The fake never copies a written vector back into x and y, so the title is measured exactly
    // as set here: 0.4 to 0.6 across and 0.1 to 1.0 down.
    title.x = 0.4f;
    title.y = 0.1f;
    title.boxMax[0] = 128.0f; // 0.2 of 640
    title.boxMax[1] = 432.0f; // 0.9 of 480
    // Leaves the title as the only text measured. The background on string 1 isn't part of it: its
    // record at y 0 would put the middle at 0.5 and the title would not move.
    for (int answer = 2; answer <= 4; ++answer) texts[3].strings[answer].exists = false;
    Manager().LayoutSlot(3);
    ASSERT_EQ(world.floats.size(), 2u);
    EXPECT_EQ(world.floats[0].parameter, 23002);
    EXPECT_FLOAT_EQ(world.floats[0].value, 0.5f) << "0.2 wide: the lower limit";
    EXPECT_EQ(world.floats[1].parameter, 23003);
    EXPECT_FLOAT_EQ(world.floats[1].value, 0.85f) << "0.9 high: the upper limit";
    EXPECT_FLOAT_EQ(texts[3].strings[1].vector[0], 0.7f);
    EXPECT_NEAR(texts[3].strings[1].vector[1], 0.858333f, 1e-6f);
    EXPECT_FLOAT_EQ(title.vector[1], 0.45f) << "moved by 0.5 - (0.1 + 1.0) / 2";
}

TEST_F(ManagerTest, aPanelOfAnotherKindKeepsItsSize) {
    SlotPage(3);
    // The size parameters belong to kind 23, so with kind 24 the layout sends no float at all.
    world.effectKinds[kPanel] = 24;
    Manager().LayoutSlot(3);
    EXPECT_TRUE(world.floats.empty());
}

TEST_F(ManagerTest, removedHandlesAreReusedFirst) {
    // The items get handles 0 to 4, and owner 2 has handle 3. Removing it leaves a gap that the
    // next item fills; with no gap left, the one after that is appended as 5.
    for (int32_t owner : {1, 1, 1, 2, 1}) OVL_CreateItem(owner);
    OVL_RemoveOwnerElements(2);
    EXPECT_EQ(OVL_CreateItem(1), 3);
    EXPECT_EQ(OVL_CreateItem(1), 5);
    // Allocating doesn't reserve: the entry stays null until an object is stored in it, so a
    // caller must fill it before asking for another handle.
    EXPECT_EQ(OVL_AllocHandle(OVL_C_TableSpare), 0);
    EXPECT_EQ(OVL_AllocHandle(OVL_C_TableSpare), 0) << "the null entry it added is the first free one";
    EXPECT_EQ(Manager().m_spare.size(), 1u);
}

TEST_F(ManagerTest, removingAnOwnerTakesItsPagesOffTheStackAndItsSlots) {
    const int kept = OVL_CreatePage(1), gone = OVL_CreatePage(2), top = OVL_CreatePage(1);
    for (int page : {kept, gone, top}) {
        // The items all belong to owner 1, so removing owner 2 takes the middle page but not the
        // item on it.
        Page(page)->AddItem(Item(OVL_CreateItem(1)), 0, false);
        Page(page)->Open(1, 2, nullptr);
        // One frame after each Open lets that page finish opening before the next one goes on top.
        Frame(0);
    }
    SlotPage(5, 2);
    const int fade = OVL_CreateFade(2, 0, 0, 255, 1.0f, 0.0f, 0.0f);
    Fade(fade)->Start();
    OVL_RemoveOwnerElements(2);
    // The stack closes up around the removed page, while the page table keeps a null entry so that
    // the handles after it stay valid.
    EXPECT_EQ(Manager().m_pageCount, 2);
    EXPECT_EQ(Manager().m_pageStack[0], Page(kept));
    EXPECT_EQ(Manager().m_pageStack[1], Page(top));
    EXPECT_EQ(Manager().m_pages[size_t(gone)], nullptr);
    EXPECT_EQ(Manager().m_slotPage[5], nullptr);
    EXPECT_TRUE(Manager().m_runningFades.empty());
    EXPECT_EQ(Page(top)->m_parent, nullptr) << "no link to a removed page stays";
}

// Owner 1 holds references to objects of owner 2 in each way tried here: page items, a default
// item, a shared element, a fade, a page to close, a listed action and a condition. Removing owner
// 2 must clear them all, or they would dangle.
TEST_F(ManagerTest, whatStaysForgetsTheObjectsOfARemovedOwner) {
    FakeText text;
    const int page = OVL_CreatePage(1), theirs = OVL_CreatePage(2);
    const int item = TextItem(2, text, 0), mine = OVL_CreateItem(1);
    Page(page)->AddItem(Item(item), 0, true);
    Page(page)->AddItem(Item(mine), 1, false);
    Item(mine)->SetElementA(Item(item)->ShownElement());
    const int fade = OVL_CreateFade(2, 0, 0, 1, 1.0f, 0.0f, 0.0f);
    Page(page)->AddFade(Fade(fade), 0);
    const int close = OVL_CreateClosePageAction(1, 1, theirs, 1);
    const int list = OVL_CreateActionList(1, close, OVL_CreateSoundAction(2, 0, 1));
    Action(list)->AddCondition(Manager().m_conditions[size_t(OVL_CreateButtonCondition(2, 0, 0))]);
    OVL_RemoveOwnerElements(2);
    // Owner 1's own item was added with 1 and so was never in m_items; the list is empty once the
    // other owner's item has gone.
    EXPECT_TRUE(Page(page)->m_items.empty());
    EXPECT_EQ(Page(page)->m_defaultItem, nullptr);
    EXPECT_TRUE(Page(page)->m_fadeLists[0].empty());
    EXPECT_EQ(Item(mine)->m_elementA, nullptr);
    EXPECT_EQ(static_cast<CGameMenuClosePageAction *>(Action(close))->m_target, nullptr);
    auto *actions = static_cast<CGameMenuActionList *>(Action(list));
    // The close action belongs to owner 1 and stays, even with no target left; only the sound
    // action goes.
    EXPECT_EQ(actions->m_actions.size(), 1u);
    EXPECT_TRUE(actions->m_conditions.empty());
}

TEST_F(ManagerTest, keyZeroEmptiesEverything) {
    SlotPage(0);
    OVL_ShowMessage("t", 0, 0, nullptr, nullptr, nullptr);
    OVL_CreateFade(3, 1, 0, 1, 1.0f, 0.0f, 0.0f);
    OVL_CreateStickCondition(3, 0, 0, 1);
    OVL_CreateAnswerAction(3, 1);
    // Key 0 matches every owner, here 1 and 3. The tables shrink to size 0, whereas removing a
    // single owner leaves null entries behind.
    OVL_RemoveOwnerElements(0);
    EXPECT_EQ(Manager().m_pageCount, 0);
    EXPECT_EQ(Manager().m_slotPage[0], nullptr);
    EXPECT_EQ(Manager().m_slotTexts[0][0], nullptr);
    EXPECT_EQ(Manager().m_currentMessageId, 0);
    for (size_t size : {Manager().m_pages.size(), Manager().m_items.size(), Manager().m_elements.size(),
                        Manager().m_fades.size(), Manager().m_conditions.size(), Manager().m_actions.size()})
        EXPECT_EQ(size, 0u);
    EXPECT_FALSE(Manager().Update());
}

TEST_F(ManagerTest, theUpdateAnswersWhetherAPageIsOpen) {
    EXPECT_FALSE(Manager().Update());
    const int page = OVL_CreatePage(1);
    Page(page)->AddItem(Item(OVL_CreateItem(1)), 0, false);
    // Open alone isn't enough to rely on state 2: the update that follows brings the page there.
    Page(page)->Open(1, 0, nullptr);
    EXPECT_TRUE(Manager().Update());
    EXPECT_EQ(Page(page)->m_state, 2);
    EXPECT_EQ(OVL_GetSelectedItem(1, page), 0);
    Page(page)->AddItem(Item(OVL_CreateItem(1)), 0, false);
    Page(page)->Select(Page(page)->m_items[1]);
    // The result is the item's index on the page, not its handle.
    EXPECT_EQ(OVL_GetSelectedItem(1, page), 1);
}

// A refused call changes nothing and logs a line. Those returning a handle answer -1, while
// OVL_ShowMessage answers 0, which is also the current id when no message is open.
TEST_F(ManagerTest, badHandlesAreRefusedWithALine) {
    LogCapture log;
    OVL_SetSlotPage(0, 99);
    EXPECT_EQ(OVL_CreateSelectItemAction(1, -1), -1);
    EXPECT_EQ(OVL_CreateActionList(1, 0, 0), -1);
    EXPECT_EQ(OVL_ShowMessage("t", 6, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(OVL_AllocHandle(7), -1);
    const std::string text = log.Text();
    for (const char *line : {"OVL_SetSlotPage refused: no page of handle 99", "no item of handle -1",
                             "no action of handle 0", "no message slot 6", "no table 7"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_TRUE(Manager().m_actions.empty());
}

TEST_F(ManagerTest, settlingTheStackForAMessageIsBoundedInTime) {
    LogCapture log;
    // With a running clock the wait can end by time. With one held still it never would, so the
    // second pass needs a limit that doesn't depend on the clock.
    for (uint64_t perRead : {uint64_t(1), uint64_t(0)}) {
        SCOPED_TRACE(perRead ? "a running clock" : "a clock held still, as on fixed frame steps");
        if (!perRead) {
            // Gives the second pass a new manager. The world object stays the same, so its tick
            // count carries on, and the elapsed time is measured from a start taken later.
            TearDown();
            SetUp();
        }
        SlotPage(0);
        const int slow = OVL_CreatePage(1);
        Page(slow)->AddItem(Item(OVL_CreateItem(1)), 0, false);
        // A fade of 5 seconds is 5000 ticks, beyond the 3000 allowed below, so the message has to
        // give up waiting and can't simply let the fade run out.
        Page(slow)->AddFade(Fade(OVL_CreateFade(1, 0, 0, 255, 5.0f, 0.0f, 0.0f)), 0);
        Page(slow)->Open(1, 0, nullptr);
        world.ticksPerRead = perRead;
        const uint64_t start = world.ticks;
        // The log is shared by both passes, so the search starts here and can't find the line
        // written by the first one.
        const size_t logged = log.Text().size();
        OVL_ShowMessage("t", 0, 0, nullptr, nullptr, nullptr);
        EXPECT_LT(world.ticks - start, 3000u) << "one second of clock at most";
        EXPECT_NE(log.Text().find("did not settle", logged), std::string::npos);
    }
}

} // namespace
} // namespace ingametest
