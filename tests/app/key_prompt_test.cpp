// Prompt texts from the current bindings and the local settings' key names.
#include "app/input/key_prompt.h"
#include "app/local_settings.h"
#include "graphics/text/text_object.h"
#include "input_test_base.h"

#include <string>

namespace {

// Checks which text KEY_GetPromptText gives for a letter, by way of the key bindings and the key
// names in the settings. Set-up installs six key names and empties actions 0 to 2, leaving the
// other bindings at their defaults. The letter M takes another path: it answers with four movement
// keys or with a text slot of the graphics kit.
class KeyPromptTest : public InputManagerTest {
protected:
    void SetUp() override {
        InputManagerTest::SetUp();
        g_pLocalSettings = &m_texts;
        const char *names[][2] = {{"IOD_0_17", "Forward"}, {"IOD_0_30", "Left"},      {"IOD_0_31", "Back"},
                                  {"IOD_0_32", "Right"},   {"IOD_0_57", "Space bar"}, {"IOD_0_58", "A key named far too long"}};
        for (const auto &name : names) m_texts.SetText("KeysLong", name[0], name[1]);
        for (int action : {0, 1, 2})
            for (int slot = 0; slot < kInputSlotCount; ++slot) g_pInputManager->ClearBinding(slot, action);
    }
    void TearDown() override {
        // The settings object is a member of the fixture, so the global pointer is cleared before
        // the object dies.
        g_pLocalSettings = nullptr;
        InputManagerTest::TearDown();
    }
    PCLocalSettings m_texts;
};

TEST_F(KeyPromptTest, shouldNameTheFirstBoundSlotOfTheLetterAction) {
    // The slot comes first and the action second: this is slot 1 of action 0, which letter A asks
    // for.
    g_pInputManager->SetBinding(1, 0, kInputKeyboard, 57);
    g_pInputManager->SetBinding(2, 0, kInputKeyboard, 58);
    g_pInputManager->SetBinding(2, 2, kInputKeyboard, 58);
    const struct {
        char letter;
        const char *text;
    } cases[] = {
        {'A', "Space bar"},        // slot 0 is empty, slot 1 answers
        {'B', " "},                // nothing bound
        {'C', "A key named f.."},  // a long name is cut to 13 characters and ".."
        {'x', " "},                // no action has this letter
        {'M', "Forward, Left, Back, Right"},
    };
    for (const auto &c : cases) EXPECT_STREQ(KEY_GetPromptText(c.letter), c.text) << c.letter;
}

TEST_F(KeyPromptTest, shouldFallBackForMovementBoundToOtherKeys) {
    std::string keys = KEY_GetPromptText('M');
    EXPECT_EQ(keys, "Forward, Left, Back, Right");
    // Action 37 is one of those behind M: once it holds key 75, the list of names gives way to
    // text slot 2.
    for (int slot = 0; slot < kInputSlotCount; ++slot) g_pInputManager->ClearBinding(slot, 37);
    g_pInputManager->SetBinding(0, 37, kInputKeyboard, 75);
    TextObj_SetSlotString(2, "Left stick");
    EXPECT_STREQ(KEY_GetPromptText('M'), "Left stick") << "the graphics kit's text slot 2";
    TextObj_SetSlotString(2, "");
    g_pLocalSettings = nullptr;
    EXPECT_STREQ(KEY_GetPromptText('A'), " ");
}

} // namespace
