/*
 * Lists the demo's default controls as text, one line per shown action. For each action it gathers
 * the matching entries of the two binding tables, turns their codes into names and pads the result
 * into a column. The action and mouse button names come from DemoLocalTexts, which also fills the
 * game's own settings file.
 */
#include "tools/mkdemo/demo_controls.h"

#include <cstdio>
#include <vector>

#include "app/input/pc_device_keyboard.h"
#include "tools/mkdemo/demo_folder.h"

namespace mkdemo {

namespace {

// Move, walk, jump, strike, guard, rewind and the pause menu.
constexpr int kShownActions[] = {39, 37, 40, 38, 45, 0, 2, 7, 6, 9};

// A text that is missing comes back as its own key, so a gap shows up in the output instead of
// leaving it blank.
std::string Text(const std::vector<datakit::LocalSettingsSection> &texts, const std::string &section,
                 const std::string &key) {
    for (const datakit::LocalSettingsSection &s : texts)
        if (s.name == section)
            for (const auto &[name, text] : s.keys)
                if (name == key) return text;
    return key;
}

std::string Line(const std::string &name, const std::string &inputs) {
    char line[128];
    std::snprintf(line, sizeof line, "  %-16s %s\n", name.c_str(), inputs.empty() ? "(unbound)" : inputs.c_str());
    return line;
}

} // namespace

std::string DemoControlsText(std::span<const InputDefaultBinding> keys, std::span<const InputDefaultBinding> mouse) {
    const std::vector<datakit::LocalSettingsSection> texts = DemoLocalTexts();
    std::string out = "Controls (keyboard and mouse; Options > Controls changes them):\n";
    for (int action : kShownActions) {
        std::string inputs;
        // Slot goes before device: the key and the mouse button of slot 0 come first, then those
        // of slot 1.
        for (int slot = 0; slot < 2; ++slot) {
            for (const InputDefaultBinding &b : keys)
                if (b.action == action && b.slot == slot)
                    inputs += (inputs.empty() ? "" : ", ") + PCDeviceKeyboard::GetKeyName(b.code);
            // Code 0 looks up "IOD_1_0", "Left mouse button"; a code without a text, such as 3,
            // prints as "IOD_1_3".
            for (const InputDefaultBinding &b : mouse)
                if (b.action == action && b.slot == slot)
                    inputs += (inputs.empty() ? "" : ", ") + Text(texts, "KeysLong", "IOD_1_" + std::to_string(b.code));
        }
        out += Line(Text(texts, "Actions", "Action_" + std::to_string(action)), inputs);
    }
    out += Line("Camera", "moving the mouse");
    out += Line("Screenshot", PCDeviceKeyboard::GetKeyName(PCDeviceKeyboard::kPrintScreen));
    return out;
}

} // namespace mkdemo
