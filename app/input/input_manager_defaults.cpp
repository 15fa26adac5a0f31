// The default bindings: keyboard and mouse in slots 0 and 1 (every region), the
// first matching pad layout's codes in slot 2 (not in region 1).
#include "app/input/input_manager_pc.h"

#include "app/input/input_defaults.h"
#include "app/input/input_services.h"
#include "app/input/pc_device_joystick.h"
#include "app/input/pc_device_mouse.h"

// Each helper unbinds a code before storing it, so a code listed twice ends up with its later
// entry. With no mouse the mouse rows are skipped and action 3's slot 1 gets the fallback key.
void InputManagerPC::SetDefaultBindings() {
    ClearTable();
    auto storeKey = [this](int action, int slot, uint8_t key) {
        Unbind(kInputKeyboard, key);
        Store(action, slot, kInputKeyboard, key);
    };
    auto storeMouse = [this](int action, int slot, uint8_t code) {
        if (!m_mouse || code >= m_mouse->GetCodeCount()) return;
        Unbind(kInputMouse, code);
        Store(action, slot, kInputMouse, code);
    };
    for (const InputDefaultBinding &entry : kInputKeyboardDefaults) storeKey(entry.action, entry.slot, entry.code);
    for (const InputDefaultBinding &entry : kInputMouseDefaults) storeMouse(entry.action, entry.slot, entry.code);
    if (m_mouse && m_mouse->GetButtonCount() > 2)
        storeMouse(kInputThirdButtonDefault.action, kInputThirdButtonDefault.slot, kInputThirdButtonDefault.code);
    else
        storeKey(kInputThirdButtonDefault.action, kInputThirdButtonDefault.slot, kInputThirdButtonFallbackKey);
    // Pad codes go into slot 2, which SlotLimit rules out in region 1. The backup is copied after
    // this step, so HasChanged answers false right after the defaults are set.
    if (Input_Services().getRegion() != 1) MakePadDefaults();
    m_sensitivity = 0.44f;
    m_savedBindings = m_bindings;
    m_savedSensitivity = m_sensitivity;
}

// The layouts form the outer loop, so their order decides which pad wins, not the order of the
// joysticks. The first match ends the search and only one pad gets defaults: a match at joystick
// index 1 is bound as device 3.
void InputManagerPC::MakePadDefaults() {
    for (const PadLayout &layout : m_padLayouts) {
        for (size_t i = 0; i < m_joysticks.size(); ++i) {
            const PCDeviceJoystick &joystick = *m_joysticks[i];
            if (joystick.GetVendor() != layout.vendor || joystick.GetProduct() != layout.product) continue;
            uint8_t device = static_cast<uint8_t>(kInputFirstJoystick + i);
            for (int index = 0; index < PadLayout::kCodeCount; ++index) {
                int action = PadLayout::ActionOfCode(index);
                uint8_t code = layout.codes[index];
                if (action < 0 || code == kInputUnbound) continue;
                // The look-stick codes go through the checked path; the others are stored directly.
                if (action >= 41 && action <= 44) {
                    SetBinding(2, action, device, code);
                    continue;
                }
                // If a layout repeats a code, the later action takes it from the earlier one.
                Unbind(device, code);
                if (code < joystick.GetCodeCount()) Store(action, 2, device, code);
            }
            return;
        }
    }
}
