/*
 * Finds the text that names the control behind a prompt letter. KEY_GetPromptText maps the letter
 * to an action, takes that action's first bound slot and asks the local settings for the code's
 * name. The letter M stands apart: it covers four actions and yields either their key names or a
 * text slot. A single space is the answer when the letter is unknown or nothing is bound.
 */
#include "app/input/key_prompt.h"

#include "app/input/input_manager_pc.h"
#include "app/local_settings.h"
#include "graphics/display.h"

#include <cstring>

namespace {

constexpr const char *kNothing = " ";

// Case matters: 'l' is action 4 and 'L' is action 6.
int ActionOf(char letter) {
    static const struct {
        char letter;
        int action;
    } table[] = {{'A', 0}, {'B', 1}, {'C', 2}, {'D', 3}, {'l', 4}, {'r', 5}, {'L', 6}, {'R', 7}};
    for (const auto &row : table)
        if (row.letter == letter) return row.action;
    return -1;
}

const char *LongName(uint8_t device, uint8_t code) { return g_pLocalSettings->GetKeyName(device, code, false); }

// The lowest bound slot wins, so under the defaults action 0 shows key 57 and not 157.
const char *ActionText(int action) {
    for (int slot = 0; slot < kInputSlotCount; ++slot) {
        uint8_t device = kInputUnbound, code = 0;
        if (g_pInputManager->GetBinding(action, slot, device, code) && device != kInputUnbound)
            return LongName(device, code);
    }
    return kNothing;
}

bool HasKeyboardBinding(int action, uint8_t code) {
    for (int slot = 0; slot < kInputSlotCount; ++slot) {
        uint8_t device = kInputUnbound, bound = 0;
        if (g_pInputManager->GetBinding(action, slot, device, bound) && device == kInputKeyboard && bound == code)
            return true;
    }
    return false;
}

// The four movement keys' long names joined by ", " when movement keeps its
// keyboard keys; otherwise the graphics kit's text slot 2.
const char *MovementText() {
    static const struct {
        int action;
        uint8_t code;
    } movement[] = {{39, 17}, {37, 30}, {40, 31}, {38, 32}};
    // One movement action without its listed key, in whichever slot, is enough to give up the key
    // list.
    for (const auto &key : movement)
        if (!HasKeyboardBinding(key.action, key.code)) {
            const char *slot = GFX_GetTextSlot(2);
            return slot ? slot : kNothing;
        }
    // Static so that the pointer outlives the call; the next 'M' prompt overwrites it.
    static char text[256];
    text[0] = 0;
    for (const auto &key : movement) {
        size_t used = std::strlen(text);
        // strncat adds a terminating zero beyond its count, hence the 1 held back; names that do
        // not fit are cut short.
        if (used != 0) std::strncat(text, ", ", sizeof text - 1 - used);
        used = std::strlen(text);
        std::strncat(text, LongName(kInputKeyboard, key.code), sizeof text - 1 - used);
    }
    return text;
}

} // namespace

const char *KEY_GetPromptText(char letter) {
    // The helpers use both globals unchecked and rely on this test.
    if (!g_pInputManager || !g_pLocalSettings) return kNothing;
    if (letter == 'M') return MovementText();
    int action = ActionOf(letter);
    return action < 0 ? kNothing : ActionText(action);
}
