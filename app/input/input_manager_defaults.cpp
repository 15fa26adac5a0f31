// The default bindings: keyboard and mouse in slots 0 and 1 (every region), the
// first matching pad layout's codes in slot 2 (not in region 1).
#include "app/input/input_manager_pc.h"

#include "app/input/input_services.h"
#include "app/input/pc_device_joystick.h"
#include "app/input/pc_device_mouse.h"

namespace {

struct DefaultBinding {
    uint8_t action;
    uint8_t slot;
    uint8_t code;
};

constexpr DefaultBinding kKeyboardDefaults[] = {
    {0, 0, 57},  {0, 1, 157}, {1, 0, 46},  {1, 1, 79},  {3, 0, 18},  {4, 0, 16},  {4, 1, 207},
    {5, 0, 33},  {5, 1, 211}, {6, 0, 19},  {6, 1, 54},  {9, 0, 1},   {10, 0, 45}, {37, 0, 30},
    {37, 1, 203}, {38, 0, 32}, {38, 1, 205}, {39, 0, 17}, {39, 1, 200}, {40, 0, 31}, {40, 1, 208},
    {45, 0, 42}, {45, 1, 83},
};

constexpr DefaultBinding kMouseDefaults[] = {{2, 0, 0}, {7, 0, 1}};

// Action 3, slot 1: the third mouse button when there is one, else keypad 0.
constexpr DefaultBinding kThirdButtonDefault = {3, 1, 2};
constexpr uint8_t kThirdButtonFallbackKey = 82;

} // namespace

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
    for (const DefaultBinding &entry : kKeyboardDefaults) storeKey(entry.action, entry.slot, entry.code);
    for (const DefaultBinding &entry : kMouseDefaults) storeMouse(entry.action, entry.slot, entry.code);
    if (m_mouse && m_mouse->GetButtonCount() > 2)
        storeMouse(kThirdButtonDefault.action, kThirdButtonDefault.slot, kThirdButtonDefault.code);
    else
        storeKey(kThirdButtonDefault.action, kThirdButtonDefault.slot, kThirdButtonFallbackKey);
    if (Input_Services().getRegion() != 1) MakePadDefaults();
    m_sensitivity = 0.44f;
    m_savedBindings = m_bindings;
    m_savedSensitivity = m_sensitivity;
}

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
                Unbind(device, code);
                if (code < joystick.GetCodeCount()) Store(action, 2, device, code);
            }
            return;
        }
    }
}
