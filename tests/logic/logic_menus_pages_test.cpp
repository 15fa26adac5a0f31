// The in-game interface's pages: the page-item procedures (pages, items, the
// up and down ring, validated actions, the titled page's legend and back
// reaction) and the start-ups that build every page, message layout and item
// action, and the shutdown that removes them.
#include <cstring>
#include <vector>

#include "MenusLayout.h"
#include "ai/AIinterp.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/interface/Menus.h"
#include "logic/interface/MenusPageItems.h"
#include "logic/shared/AIModel.h"
#include "menus/ingame/CGameMenuManager.h"
#include "support/material_rig.h"
#include "support/menus_world.h"
#include "support/world_effects.h"

namespace menus_pages_test {

using S = SlotsMenus;

// Fills in by hand the conditions, sounds and close action that the page procedures look up in the
// instance's slots, so they can be tested without running a start-up. The helpers then turn
// handles into the manager's objects, whose reactions the tests take apart.
class MenusPages : public MenusWorld {
protected:
    void SetUp() override {
        MenusWorld::SetUp();
        // Objects made through the overlay carry this reference as their owner. It decides where
        // their messages go and lets the shutdown test count what is left.
        owner = int32_t(AIModel_Ref(menus));
        // Each condition's place in the array is also the number it is made with. The tests rely
        // on 0 for accept, 1 for back, 2 and 3 for up, and 4 and 5 for down.
        for (int32_t i = 0; i < 12; ++i) S::ai_Conditions(M(), i) = OVL_CreateButtonCondition(owner, 0, i);
        S::mi_NavigationSound(M()) = OVL_CreateSoundAction(owner, 2, 1);
        S::mi_SelectSound(M()) = OVL_CreateSoundAction(owner, 2, 2);
        S::mi_BackAction(M()) = OVL_CreateClosePageAction(owner, 1, -1, 0);
    }

    int32_t Page(float y = 0.2f, float spacing = 0.05f) {
        // Starts at -1, as in the item helper below, so a handle that was never written cannot
        // pass for a real one.
        int32_t page = -1;
        Menus_fn_PageCreate(menus, &page, 0, 3, 0.5f, y, spacing);
        return page;
    }
    int32_t Togglable() {
        int32_t item = -1;
        Menus_fn_PageAddTogglableItem(menus, &item, 0, {0x0b00411f, 1});
        return item;
    }
    static CGameMenuAction *Action(int32_t handle) { return Manager().Action(handle, "test"); }
    static CGameMenuItem *Item(int32_t handle) { return Manager().Item(handle, "test"); }
    CGameMenuCondition *Condition(int32_t i) const { return Manager().Condition(S::ai_Conditions(M(), i), "test"); }
    // The message a message action sends.
    static AI_tdst_Message Sent(const CGameMenuAction *action) {
        AI_tdst_Message message{};
        // For an action of another type the message stays all zero, so comparing its id with the
        // command id fails instead of reading foreign memory.
        if (auto *m = dynamic_cast<const CGameMenuMessageAction *>(action)) std::memcpy(&message, m->m_message, sizeof message);
        return message;
    }
    // The first message action among a reaction's actions.
    static const CGameMenuAction *MessageOf(const CGameMenuAction *reaction) {
        // Gives null both for an action that is not a list and for a list with no message in it,
        // as the navigation reactions are; callers skip those.
        auto *list = dynamic_cast<const CGameMenuActionList *>(reaction);
        if (!list) return nullptr;
        for (const CGameMenuAction *a : list->m_actions)
            if (dynamic_cast<const CGameMenuMessageAction *>(a)) return a;
        return nullptr;
    }
    // The commands (kind, parameter) an item sends when its reactions fire.
    static std::vector<std::pair<int32_t, int32_t>> Commands(int32_t item) {
        // The pairs come in the order the reactions were attached, with at most one for each
        // reaction. An item with two commands, such as a volume row, therefore yields two pairs,
        // and the order matters in comparisons.
        std::vector<std::pair<int32_t, int32_t>> out;
        if (CGameMenuItem *i = Item(item))
            for (const CGameMenuAction *reaction : i->m_actions)
                if (const CGameMenuAction *m = MessageOf(reaction)) {
                    const AI_tdst_Message sent = Sent(m);
                    if (sent.i_Id == Menus_C_CommandMessage) out.push_back({sent.i_Int1, sent.i_Int2});
                }
        return out;
    }
    void RunTrack(uint32_t key, int track) {
        // A track needs both its function and a starting node before the frame runs it. Whatever
        // the track held before is replaced.
        M()->apst_TrackFunction[track] = Bound(key);
        M()->apst_TrackNode[track] = AI_NativePosition();
        Frame();
    }
    void StartUp() {
        // The second start-up is put on its track before RunTrack is called, because that call
        // runs the frame at once. One frame thus builds the pages on track 0 and attaches the
        // actions to their items on track 2.
        M()->apst_TrackFunction[2] = Bound(Menus_C_StartUpActionsTrackKey);
        M()->apst_TrackNode[2] = AI_NativePosition();
        RunTrack(Menus_C_StartUpTrackKey, 0);
    }

    int32_t owner = 0;
};

// Up from an item focuses the one before it, down the one after it, with
// the navigation sound and the two conditions of each direction.
TEST_F(MenusPages, linkingMakesARingOfUpAndDownReactions) {
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        // A round with two or more items leaves the style at 4, so it is cleared to see what this
        // round's linking does.
        S::mi_TitleStyle(M()) = 0;
        Page();
        std::vector<int32_t> items;
        for (int i = 0; i < n; ++i) items.push_back(Togglable());
        // Linking works on the items listed so far, so it has to come after the last one is added;
        // an item added later would not be in the ring.
        Menus_fn_PageLinkItems(menus, 0);
        EXPECT_EQ(S::mi_TitleStyle(M()), n >= 2 ? 4 : 0);
        CGameMenuAction *sound = Action(S::mi_NavigationSound(M()));
        for (int i = 0; i < n; ++i) {
            CGameMenuItem *item = Item(items[size_t(i)]);
            ASSERT_NE(item, nullptr);
            if (n == 1) {
                EXPECT_TRUE(item->m_actions.empty()) << "a lone item has no navigation";
                continue;
            }
            ASSERT_EQ(item->m_actions.size(), 2u);
            // Both start at null and are filled in by the conditions of the reaction. A reaction
            // with other conditions, or two for the same direction, leaves one of them null and
            // fails the checks after the loop.
            CGameMenuItem *up = nullptr, *down = nullptr;
            for (CGameMenuAction *reaction : item->m_actions) {
                auto *list = dynamic_cast<CGameMenuActionList *>(reaction);
                ASSERT_TRUE(list && list->m_actions.size() == 2);
                auto *focus = dynamic_cast<CGameMenuSelectItemAction *>(list->m_actions[0]);
                ASSERT_NE(focus, nullptr);
                EXPECT_EQ(list->m_actions[1], sound);
                ASSERT_EQ(list->m_conditions.size(), 2u);
                if (list->m_conditions[0] == Condition(2) && list->m_conditions[1] == Condition(3))
                    up = focus->m_item;
                else if (list->m_conditions[0] == Condition(4) && list->m_conditions[1] == Condition(5))
                    down = focus->m_item;
            }
            // Adding n - 1 steps back without going below zero: of three items, item 0 goes up to
            // (0 + 2) % 3 = 2 and down to 1. With two items both directions lead to the other one.
            EXPECT_EQ(up, Item(items[size_t((i + n - 1) % n)])) << "item " << i;
            EXPECT_EQ(down, Item(items[size_t((i + 1) % n)])) << "item " << i;
        }
    }
}

TEST_F(MenusPages, itemsAndPagesMoveTheNextPositionDown) {
    Page(0.2f, 0.05f);
    EXPECT_FLOAT_EQ(S::mv_TextPosition(M()).y, 0.3f) << "a page moves it by 0.1";
    // The step is the index of the next free string in the text object. Three items take it from 4
    // to 7, one string each.
    EXPECT_EQ(S::mi_TextStep(M()), 4);
    for (int i = 0; i < 3; ++i) Togglable();
    EXPECT_NEAR(S::mv_TextPosition(M()).y, 0.45f, 1e-6f) << "each item by the spacing";
    EXPECT_EQ(S::mi_TextStep(M()), 7);
    EXPECT_EQ(S::mi_ItemCount(M()), 3);
    EXPECT_EQ(S::mi_LastItem(M()), S::ai_PageItems(M(), 2));
    int32_t line = -1;
    // A blank line takes part neither in the layout nor in the item list, so a page can hold more
    // items than the count shows.
    Menus_fn_PageAddBlankFadableItem(menus, &line, 0, 1);
    EXPECT_NE(line, -1);
    EXPECT_NEAR(S::mv_TextPosition(M()).y, 0.45f, 1e-6f) << "a plain line leaves the position";
    EXPECT_EQ(S::mi_ItemCount(M()), 3);
    Page(0.6f);
    EXPECT_FLOAT_EQ(S::mv_TextPosition(M()).y, 0.7f);
    EXPECT_EQ(S::mi_ItemCount(M()), 0) << "a new page starts its own list";
}

// The item list holds ten and the text object 64 strings: past either the
// procedures trace and add nothing.
TEST_F(MenusPages, pastTenItemsOrTheLastTextStepNothingIsAdded) {
    const int32_t page = Page();
    for (int i = 0; i < 10; ++i) EXPECT_NE(Togglable(), -1);
    // This slot lies directly behind the ten entries of the item list. An eleventh item written
    // without a check would land here, so the mark of 77 shows whether it did.
    S::mi_TitleStep(M()) = 77;
    // The page's own list is compared as well, since a refused item must be missing there and not
    // only in the instance's count.
    const size_t items = Manager().Page(page, "test")->m_items.size();
    EXPECT_EQ(Togglable(), -1);
    EXPECT_STREQ(AIModel_LastTrace(), "Menus fn_PageAddTogglableItem: Too much items used in page");
    EXPECT_EQ(S::mi_ItemCount(M()), 10);
    EXPECT_EQ(S::mi_TitleStep(M()), 77) << "the word past the list is untouched";
    EXPECT_EQ(Manager().Page(page, "test")->m_items.size(), items);
    // A new page empties the item list, so that the refusal below comes from the text step and not
    // from the limit of ten items.
    Page();
    S::mi_TextStep(M()) = 64;
    // Starts at 0 and not at -1, so the -1 below shows that a refusal writes the result.
    int32_t item = 0;
    Menus_fn_PageAddFadableItem(menus, &item, 0, {1, 2}, 0);
    EXPECT_EQ(item, -1);
    EXPECT_STREQ(AIModel_LastTrace(), "Menus fn_PageAddFadableItem: Index of string too high");
    EXPECT_EQ(S::mi_TextStep(M()), 64);
    S::mi_TextStep(M()) = 63;
    Menus_fn_PageAddFadableItem(menus, &item, 0, {1, 2}, 0);
    EXPECT_NE(item, -1) << "step 63 is the last string";
}

TEST_F(MenusPages, aTitledPageAddsItsLegendLinesInOrderAndItsBackReaction) {
    // A line's text index is the first index of its file plus a fixed offset: 1000 + 9 gives 1009
    // and 2000 + 49 gives 2049. Different files and bases make a mix-up of the two visible.
    S::mi_TextSlotsFile(M()) = 100;
    S::mi_TextSlotsFirst(M()) = 1000;
    S::mi_OptionTextsFile(M()) = 200;
    S::mi_OptionTextsFirst(M()) = 2000;
    // Each flag adds one line, in the order 1, 2, 8, 16 whatever else is set. Flag 4 has a line of
    // its own, 1010, but gives way when flag 2 is set, so 2 | 4 shows only 1008.
    struct Case {
        int32_t flags;
        std::vector<std::pair<int32_t, int32_t>> lines;
    } cases[] = {
        {0, {}},
        {1 | 2 | 8 | 16, {{100, 1009}, {100, 1008}, {100, 1013}, {200, 2049}}},
        {4, {{100, 1010}}},
        {2 | 4, {{100, 1008}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        int32_t page = -1;
        Menus_fn_PageCreateWithTitle(menus, &page, 0, {300, 5}, 2, 0.5f, 0.2f, 0.05f, c.flags);
        CGameMenuPage *p = Manager().Page(page, "test");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(S::mi_TitleStep(M()), 2);
        EXPECT_EQ(p->m_fixedItems[0], Item(S::mi_TitleItem(M())));
        // The title is the first fixed item. The legend lines are parts of a single second item,
        // which is left out altogether when there is no line.
        ASSERT_EQ(p->m_fixedItems.size(), c.lines.empty() ? 1u : 2u);
        EXPECT_EQ(S::mi_TextStep(M()), 3 + int32_t(c.lines.size())) << "one step a line, one for the page";
        if (!c.lines.empty()) {
            const CGameMenuElement *legend = p->m_fixedItems[1]->ShownElement();
            ASSERT_NE(legend, nullptr);
            ASSERT_EQ(legend->m_parts.size(), c.lines.size());
            for (size_t i = 0; i < c.lines.size(); ++i) {
                auto *part = dynamic_cast<const CGameMenuTextRefPart *>(legend->m_parts[i]);
                ASSERT_NE(part, nullptr);
                EXPECT_EQ(part->m_reference.l_FileKey, c.lines[i].first) << "line " << i;
                EXPECT_EQ(part->m_reference.l_Index, c.lines[i].second) << "line " << i;
                // The title has string 2, so the lines start at 3. With four lines they use 3 to
                // 6, and the step stands at 7 for the first item.
                EXPECT_EQ(part->m_stringIndex, 3 + int32_t(i));
                // Positions grow downwards, so the lines stack upwards from the bottom: 0.925,
                // 0.87, 0.815 and 0.76.
                EXPECT_NEAR(part->m_position[1], 0.925f - 0.055f * float(i), 1e-6f);
            }
        }
        // Flag 1 does two things: it adds its legend line and gives the page its back reaction.
        // The other flags only add text.
        if (!(c.flags & 1)) {
            EXPECT_TRUE(p->m_actions.empty()) << "no back reaction";
            continue;
        }
        ASSERT_EQ(p->m_actions.size(), 1u);
        auto *back = dynamic_cast<CGameMenuActionList *>(p->m_actions[0]);
        // Back closes the page, plays the sound and sends command 7 with the page's handle, from
        // which the message track can tell which page was left.
        ASSERT_TRUE(back && back->m_actions.size() == 3);
        EXPECT_EQ(back->m_actions[0], Action(S::mi_BackAction(M())));
        EXPECT_EQ(back->m_actions[1], Action(S::mi_SelectSound(M())));
        ASSERT_EQ(back->m_conditions.size(), 1u);
        EXPECT_EQ(back->m_conditions[0], Condition(1));
        const AI_tdst_Message sent = Sent(back->m_actions[2]);
        EXPECT_EQ(sent.i_Id, Menus_C_CommandMessage);
        EXPECT_EQ(sent.i_Int1, 7);
        EXPECT_EQ(sent.i_Int2, page);
        EXPECT_EQ(back->m_actions[2]->m_owner, owner) << "sent to the owner";
    }
}

TEST_F(MenusPages, anItemActionFiresOnTheAcceptButtonWithTheSelectSound) {
    Page();
    const int32_t item = Togglable();
    const int32_t action = OVL_CreateAnswerAction(owner, 2);
    int32_t reaction = -1;
    // The procedure wraps the given action in a new list with the sound and the accept condition,
    // and returns the handle of that list, not of the action.
    Menus_fn_ItemAddAction(menus, &reaction, 0, action, item);
    auto *list = dynamic_cast<CGameMenuActionList *>(Action(reaction));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_actions.size(), 2u);
    // The action itself comes first and the sound second. The start-up tests below rely on this
    // when they read the first entry of a reaction.
    EXPECT_EQ(list->m_actions[0], Action(action));
    EXPECT_EQ(list->m_actions[1], Action(S::mi_SelectSound(M())));
    ASSERT_EQ(list->m_conditions.size(), 1u);
    EXPECT_EQ(list->m_conditions[0], Condition(0));
    ASSERT_EQ(Item(item)->m_actions.size(), 1u);
    EXPECT_EQ(Item(item)->m_actions[0], list);
}

// Layouts 1-3 answer through their buttons, layout 5 through two page-wide
// reactions on its own two conditions; 0 and 4 have no buttons.
TEST_F(MenusPages, startUpOneBuildsThePagesAndTheSixMessageLayouts) {
    RunTrack(Menus_C_StartUpTrackKey, 1);
    EXPECT_EQ(Track(1), nullptr) << "it runs once";
    for (int32_t page : {S::mi_PausePage(M()), S::mi_PauseListPage(M()), S::mi_SoundPage(M()), S::mi_TutorialsPage(M()),
                         S::mi_GameOptionsPage(M()), S::mi_ControllerPage(M()), S::mi_StatePage(M()),
                         S::mi_SavePage(M()), S::mi_LanguagePage(M()), S::mi_ExtraOptionsPage(M())})
        EXPECT_NE(Manager().Page(page, "test"), nullptr) << page;
    EXPECT_EQ(Manager().Page(S::mi_SavePage(M()), "test")->m_items.size(), 10u);
    EXPECT_EQ(Manager().Page(S::mi_PausePage(M()), "test")->m_items.size(), 4u);
    EXPECT_EQ(Manager().Page(S::mi_PausePage(M()), "test")->m_actions.size(), 1u) << "back leaves the pause page";
    EXPECT_TRUE(Manager().Page(S::mi_StatePage(M()), "test")->m_actions.empty()) << "but not the game-over page";
    // How many buttons each layout has, by its number. The 0 of layout 5 is never compared, as
    // that layout is checked apart after the loop.
    const int32_t buttons[6] = {0, 1, 2, 3, 0, 0};
    for (int layout = 0; layout < 6; ++layout) {
        SCOPED_TRACE(layout);
        CGameMenuPage *page = Manager().m_slotPage[layout];
        ASSERT_NE(page, nullptr);
        if (layout == 5) continue;
        ASSERT_EQ(page->m_items.size(), size_t(buttons[layout]));
        for (int i = 0; i < buttons[layout]; ++i) {
            ASSERT_FALSE(page->m_items[size_t(i)]->m_actions.empty());
            // The answer is the last reaction, because linked buttons also carry their up and down
            // reactions. In a layout with one button it is the only one.
            auto *reaction = dynamic_cast<CGameMenuActionList *>(page->m_items[size_t(i)]->m_actions.back());
            ASSERT_NE(reaction, nullptr);
            auto *answer = dynamic_cast<CGameMenuAnswerAction *>(reaction->m_actions[0]);
            ASSERT_NE(answer, nullptr);
            // Answers count from 1, so the first button of a layout gives 1 and not 0.
            EXPECT_EQ(answer->m_value, i + 1);
        }
    }
    CGameMenuPage *pair = Manager().m_slotPage[5];
    ASSERT_EQ(pair->m_actions.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto *reaction = dynamic_cast<CGameMenuActionList *>(pair->m_actions[size_t(i)]);
        ASSERT_NE(reaction, nullptr);
        EXPECT_EQ(dynamic_cast<CGameMenuAnswerAction *>(reaction->m_actions[0])->m_value, i + 1);
        EXPECT_EQ(reaction->m_actions[1], Action(S::mi_SelectSound(M())));
        EXPECT_EQ(reaction->m_conditions.at(0), Manager().Condition(S::ai_PairConditions(M(), i), "test"));
    }
}

TEST_F(MenusPages, startUpTwoAttachesTheCommandsAndHandsOverToTheInterfaceTracks) {
    // The object has to be in its slot and own a material before the start-up runs, since that is
    // when the particle effect is created on it.
    S::ao_OverlayParticles(M(), 0) = AIModel_Ref(hud);
    GiveLayeredMaterial(hud, 1, 1); // the particle effect redraws its object's visual
    StartUp();
    EXPECT_EQ(Track(2), Bound(Menus_C_FrameTrackKey));
    EXPECT_EQ(Track(0), Bound(Menus_C_MessageTrackKey));
    // The save page's rows send command 20 with their own number, the same message that starts a
    // save on the message track.
    for (int32_t row = 0; row < 10; ++row)
        EXPECT_EQ(Commands(S::ai_SaveRowElements(M(), row)), (std::vector<std::pair<int32_t, int32_t>>{{20, row}}));
    using Sent = std::vector<std::pair<int32_t, int32_t>>;
    // The table is filled after the start-up because it reads the item and page handles made
    // there. The kinds are those the message track takes: 0 quits, 1 sets a language, 2 is an
    // option row and 3 opens a page. Rows with two commands list the raising one first: 1 before
    // -1, 6 before 7.
    struct Case {
        const char *name;
        int32_t item;
        Sent commands;
    } cases[] = {
        {"quit from the pause", S::mi_QuitPauseItem(M()), {{0, 0x0e00016c}}},
        {"quit from the state page", S::mi_QuitItem(M()), {{0, 0x0e00016c}}},
        {"retry", S::mi_RetryItem(M()), {{6, 0}}},
        {"sound page", S::mi_SoundItem(M()), {{3, S::mi_SoundPage(M())}}},
        {"tutorials page", S::mi_TutorialsItem(M()), {{3, S::mi_TutorialsPage(M())}}},
        {"game options page", S::mi_GameOptionsItem(M()), {{3, S::mi_GameOptionsPage(M())}}},
        {"controller page", S::mi_ControllerItem(M()), {{3, S::mi_ControllerPage(M())}}},
        {"language page", S::mi_LanguageItem(M()), {{3, S::mi_LanguagePage(M())}}},
        {"extra options page", S::mi_ExtraOptionsItem(M()), {{3, S::mi_ExtraOptionsPage(M())}}},
        {"first language", S::ai_LanguageItems(M(), 0), {{1, 0}}},
        {"fifth language", S::ai_LanguageItems(M(), 4), {{1, 4}}},
        {"debug switch", S::mi_DebugFlagItem(M()), {{2, 1000}}},
        {"music row", S::mi_MusicRow(M()), {{2, 1}, {2, -1}}},
        {"effects row", S::mi_EffectsRow(M()), {{2, 3}, {2, -3}}},
        {"insert row", S::mi_InsertItem(M()), {{2, 6}, {2, 7}}},
        {"tutorials", S::mi_TutorialsToggleItem(M()), {{2, 9}}},
        {"first inversion", S::ai_InversionItems(M(), 0), {{2, 4}}},
        {"second inversion", S::ai_InversionItems(M(), 1), {{2, 5}}},
    };
    for (const Case &c : cases) EXPECT_EQ(Commands(c.item), c.commands) << c.name;
    // This item opens its page with an action of its own instead of sending command 3, so it would
    // yield no command and is checked apart from the table.
    auto *open = dynamic_cast<CGameMenuActionList *>(Item(S::mi_OptionsItem(M()))->m_actions.back());
    ASSERT_NE(open, nullptr);
    auto *opens = dynamic_cast<CGameMenuOpenPageAction *>(open->m_actions[0]);
    ASSERT_NE(opens, nullptr);
    EXPECT_EQ(opens->m_page, Manager().Page(S::mi_PauseListPage(M()), "test"));
    EXPECT_EQ(S::mi_OverlayEffect(M()), 93);
    const SpecialEffect *particles = WorldEffect(87);
    ASSERT_NE(particles, nullptr) << "the overlay's particle effect";
    EXPECT_EQ(particles->pst_Owner, hud) << "on its object";
    // The list is looked up first and tested, so that a missing effect ends in the failed
    // assertion below and not in a call on a null list.
    const MATH_tdst_Vector *place = AI_EffectListOfKey(87) ? Effect_GetVectorParam(AI_EffectListOfKey(87), 87, 17200) : nullptr;
    ASSERT_NE(place, nullptr);
    EXPECT_FLOAT_EQ(place->y, -14.0f) << "and placed";
    EXPECT_EQ(S::ai_VolumeGaugeEffects(M(), 2), 72);
}

TEST_F(MenusPages, theShutdownLeavesNothingOwnedByTheMenusObject) {
    StartUp();
    // Counts over all six tables of the manager. Empty places in a table are null and are skipped,
    // and objects of other owners do not count.
    auto owned = [&] {
        int n = 0;
        auto count = [&](const auto &table) {
            for (const auto *object : table)
                if (object && object->m_owner == owner) ++n;
        };
        count(Manager().m_pages);
        count(Manager().m_conditions);
        count(Manager().m_actions);
        count(Manager().m_items);
        count(Manager().m_fades);
        count(Manager().m_elements);
        return n;
    };
    // Makes sure that there was plenty to remove; if the start-up had built nothing, the 0 after
    // the shutdown would mean nothing.
    EXPECT_GT(owned(), 100);
    // Runs on track 3 because the start-ups have left the interface's own functions on tracks 0
    // and 2.
    RunTrack(Menus_C_ShutdownTrackKey, 3);
    EXPECT_EQ(owned(), 0);
    EXPECT_EQ(Track(3), nullptr);
}

} // namespace menus_pages_test
