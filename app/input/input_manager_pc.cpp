/*
 * Turns device codes into action values through a flat table of (device, code) pairs, three to an
 * action. Init builds the devices and leaves the table empty, so SetDefaultBindings or LoadData
 * has to follow before an action can answer. Poll then refreshes the devices, and GetActionValue
 * reads them through the table. While a capture is active, Poll also looks for a new code, which
 * GetCaptureResult hands over once. Edits work on the live table, with a second copy kept for undo
 * and for detecting changes.
 */
#include "app/input/input_manager_pc.h"

#include "app/input/input_services.h"
#include "app/input/pc_device_joystick.h"
#include "app/input/pc_device_keyboard.h"
#include "app/input/pc_device_mouse.h"
#include "base/log.h"
#include "platform/input/input_system.h"

#include <memory>

// Made before start-up and never destroyed: shutdown closes it, and a process
// ending without that (a fatal error) must not tear devices down after the
// layers under them are gone.
InputManagerPC *g_pInputManager = new InputManagerPC;
// Poll reads this without clearing it, so a value is applied again on later polls until another
// event, Reset or the end of a capture replaces it.
int g_InputWalkKeyEvent = 0;

namespace {

constexpr float kWalkScale = 0.4f;
// 255 - 2 = 253 joysticks at most, so the last index, 252, becomes device 254 and cannot collide
// with the unbound marker.
constexpr size_t kMaxJoysticks = kInputUnbound - kInputFirstJoystick; // device bytes 2..254

// Action 45, slot 2 gives 45 * 3 + 2 = 137, the last of the 138 pairs. Nothing is checked here, so
// callers validate first with IsValid or stay within loop bounds.
int IndexOf(int action, int slot) { return action * kInputSlotCount + slot; }

bool IsValid(int action, int slot) {
    return action >= 0 && action < kInputActionCount && slot >= 0 && slot < kInputSlotCount;
}

} // namespace

// The tables have no initialisers in the class, so both are filled here before HasChanged or a
// lookup can read them.
InputManagerPC::InputManagerPC() {
    ClearTable();
    m_savedBindings = m_bindings;
}

InputManagerPC::~InputManagerPC() { Close(); }

// The device byte alone marks a pair as unbound. The code byte may differ: 255 here, 0 after
// Unbind, the old code after ClearBinding.
void InputManagerPC::ClearTable() { m_bindings.fill({kInputUnbound, kInputUnbound}); }

// Can be called again, since it closes the previous devices first. On failure the devices made so
// far stay until the next Close or Init, but m_initialised remains false, so Poll and the value
// getters do nothing.
bool InputManagerPC::Init(plat::Window *window) {
    Close();
    ClearTable();
    m_savedBindings = m_bindings;
    m_savedSensitivity = m_sensitivity;
    // An empty result is not remembered as read, so the next Init tries again.
    if (m_padLayouts.empty()) ReadPadLayouts();

    m_window = window;
    std::unique_ptr<plat::InputSystem> input;
    plat::InputResult result = plat::InputSystem::Create(window, input);
    if (!plat::Succeeded(result)) {
        DBG_Printf("[Error] InputManagerPC::Init() - DirectInput8Create() failed (%u)\n", static_cast<unsigned>(result));
        return false;
    }
    m_input = input.release();
    m_keyboard = new PCDeviceKeyboard(m_input);
    if (!m_keyboard->Init(window)) {
        DBG_Printf("[Error] InputManagerPC::Init() - Keyboard initialization failed\n");
        return false;
    }
    m_mouse = new PCDeviceMouse(m_input);
    if (!m_mouse->Init(window)) {
        DBG_Printf("[Error] InputManagerPC::Init() - Mouse initialization failed\n");
        return false;
    }
    for (int32_t id : m_input->EnumerateJoysticks()) {
        if (m_joysticks.size() == kMaxJoysticks) break;
        auto joystick = std::make_unique<PCDeviceJoystick>(m_input);
        // A joystick that fails to initialise is destroyed by its unique_ptr and takes no device
        // number; the ones after it move up.
        if (joystick->Init(window, id)) m_joysticks.push_back(joystick.release());
    }
    for (PCDeviceJoystick *joystick : m_joysticks) {
        float scale = 1.0f;
        // The first layout with matching ids decides the scale; a pad without a layout keeps 1.0.
        for (const PadLayout &layout : m_padLayouts) {
            if (layout.vendor != joystick->GetVendor() || layout.product != joystick->GetProduct()) continue;
            scale = layout.axisScale;
            break;
        }
        joystick->SetAxisScale(scale);
    }
    m_initialised = true;
    return true;
}

void InputManagerPC::ReadPadLayouts() {
    std::vector<uint8_t> bytes;
    if (!Input_Services().readDataPackEntry("gamepads.dat", bytes) || bytes.empty()) return;
    m_padLayouts = PadLayout_Parse(bytes);
}

// Devices go before the layer that made them.
void InputManagerPC::Close() {
    for (PCDeviceJoystick *joystick : m_joysticks) delete joystick;
    m_joysticks.clear();
    delete m_mouse;
    m_mouse = nullptr;
    delete m_keyboard;
    m_keyboard = nullptr;
    delete m_input;
    m_input = nullptr;
    ClearTable();
    m_savedBindings = m_bindings;
    m_window = nullptr;
    m_initialised = false;
}

// The devices are asked in the order keyboard, mouse, joysticks, and the first captured code ends
// the poll. The later devices, the walk scale and the screenshot are then skipped for that call.
void InputManagerPC::Poll() {
    if (!m_initialised) return;
    m_input->BeginFrame();
    bool capture = m_capture.active;
    uint32_t code = 0;
    bool captured = false;
    m_keyboard->Poll(capture, code, captured);
    if (capture && captured) {
        m_capture.device = kInputKeyboard;
        m_capture.code = static_cast<uint8_t>(code);
        // Code 1 gives 1, code 14 gives 2 and other codes give 3. Print Screen gives 0, which
        // GetCaptureResult reads as still waiting, so that key cannot be bound by a capture.
        m_capture.result = code == 1 ? 1 : code == 14 ? 2 : code == PCDeviceKeyboard::kPrintScreen ? 0 : 3;
        return;
    }
    captured = false;
    m_mouse->Poll(capture, code, captured);
    if (capture && captured) {
        m_capture.device = kInputMouse;
        m_capture.code = static_cast<uint8_t>(code);
        m_capture.result = 3;
        return;
    }
    for (size_t i = 0; i < m_joysticks.size(); ++i) {
        captured = false;
        m_joysticks[i]->Poll(capture, code, captured);
        if (capture && captured) {
            m_capture.device = static_cast<uint8_t>(kInputFirstJoystick + i);
            m_capture.code = static_cast<uint8_t>(code);
            m_capture.result = 3;
            return;
        }
    }
    if (g_InputWalkKeyEvent == 1) m_walkScale = kWalkScale;
    if (g_InputWalkKeyEvent == 2) m_walkScale = 1.0f;
    if (m_keyboard->IsPrintScreenDown()) Input_Services().requestScreenshot();
    // While a menu page is open, every completed poll ends in a reset, which also puts the walk
    // scale back to 1.
    if (Input_Services().pageCount() >= 1) Reset(true);
}

// Device 3 maps to joystick index 1. A number past the last joystick gives null, as does 255, so
// callers test the result.
PCDevice *InputManagerPC::DeviceOf(uint8_t device) const {
    if (device == kInputKeyboard) return m_keyboard;
    if (device == kInputMouse) return m_mouse;
    size_t index = static_cast<size_t>(device) - kInputFirstJoystick;
    return device != kInputUnbound && index < m_joysticks.size() ? m_joysticks[index] : nullptr;
}

// The slots compete rather than add up: values of 0.3 and 0.8 give 0.8. Because best starts at 0,
// a negative device value never gets through.
float InputManagerPC::GetActionValue(int action) const {
    if (!m_initialised || action < 0 || action >= kInputActionCount) return 0.0f;
    float best = 0.0f;
    for (int slot = 0; slot < kInputSlotCount; ++slot) {
        const Pair &pair = m_bindings[IndexOf(action, slot)];
        const PCDevice *device = DeviceOf(pair.device);
        if (!device) continue;
        float value = device->GetValue(pair.code);
        if (value > best) best = value;
    }
    return best;
}

float InputManagerPC::GetMouseX() const {
    if (!m_initialised) return 0.0f;
    // Over the 0 to 1 range sensitivity scales this axis from 1 to 10, against 1 to 2 for the
    // vertical one. At 0.44 the factor is 4.96, so a movement of 50 returns 4.96.
    return (static_cast<float>(m_mouse->GetDX()) / 50.0f) * (9.0f * m_sensitivity + 1.0f);
}

float InputManagerPC::GetMouseY() const {
    if (!m_initialised) return 0.0f;
    return (static_cast<float>(m_mouse->GetDY()) / 20.0f) * (m_sensitivity + 1.0f);
}

void InputManagerPC::Reset(bool keepClicks) {
    if (!m_initialised) return;
    m_walkScale = 1.0f;
    // A leftover press event would make the next Poll set the walk scale back to 0.4.
    g_InputWalkKeyEvent = 0;
    m_keyboard->Reset(keepClicks);
    m_mouse->Reset(keepClicks);
    for (PCDeviceJoystick *joystick : m_joysticks) joystick->Reset(keepClicks);
}

int InputManagerPC::SlotLimit() const { return Input_Services().getRegion() == 1 ? 2 : kInputSlotCount; }

// Writes without any check; the caller vouches for action, slot and code.
void InputManagerPC::Store(int action, int slot, uint8_t device, uint8_t code) {
    m_bindings[IndexOf(action, slot)] = {device, code};
}

// The slot comes before the action here, the reverse of GetBinding and Store. Keyboard codes are
// stored without a range check, while a mouse or joystick code must lie below its device's code
// count or nothing is stored. The old pair is unbound before that test.
void InputManagerPC::SetBinding(int slot, int action, uint8_t device, uint8_t code) {
    if (!m_initialised || slot < 0 || slot >= SlotLimit() || !IsValid(action, slot) || code == kInputUnbound) return;
    Unbind(device, code); // a code is bound to at most one pair
    if (device == kInputKeyboard) {
        Store(action, slot, device, code);
        return;
    }
    const PCDevice *target = device == kInputUnbound ? nullptr : DeviceOf(device);
    if (target && code < target->GetCodeCount()) Store(action, slot, device, code);
}

// On false the outputs are left as they were, so callers should set them beforehand if they read
// them regardless.
bool InputManagerPC::GetBinding(int action, int slot, uint8_t &device, uint8_t &code) const {
    if (!m_initialised || !IsValid(action, slot)) return false;
    const Pair &pair = m_bindings[IndexOf(action, slot)];
    if (pair.device == kInputUnbound) return false;
    device = pair.device;
    code = pair.code;
    return true;
}

bool InputManagerPC::FindBinding(uint8_t device, uint8_t code, int &action, int &slot) const {
    if (!m_initialised) return false;
    for (int a = 0; a < kInputActionCount; ++a)
        for (int s = 0; s < kInputSlotCount; ++s) {
            const Pair &pair = m_bindings[IndexOf(a, s)];
            if (pair.device != device || pair.code != code) continue;
            action = a;
            slot = s;
            return true;
        }
    return false;
}

// Does nothing before Init has succeeded, although Store still writes then.
void InputManagerPC::Unbind(uint8_t device, uint8_t code) {
    if (!m_initialised) return;
    for (Pair &pair : m_bindings)
        if (pair.device == device && pair.code == code) pair = {kInputUnbound, 0};
}

// Clears by position and, unlike Unbind, also works without initialised devices.
void InputManagerPC::ClearBinding(int slot, int action) {
    if (IsValid(action, slot)) m_bindings[IndexOf(action, slot)].device = kInputUnbound;
}

// The pairs work both ways: 12 gives 14 and 14 gives 12. An action outside the list returns false
// and leaves opposite untouched.
bool InputManagerPC::GetOppositeAction(int action, int &opposite) {
    static const int kPairs[][2] = {{12, 14}, {13, 15}, {37, 38}, {39, 40}, {41, 42}, {43, 44}};
    for (const auto &pair : kPairs) {
        if (pair[0] == action) opposite = pair[1];
        else if (pair[1] == action) opposite = pair[0];
        else continue;
        return true;
    }
    return false;
}

bool InputManagerPC::GetOppositeCode(uint8_t device, uint8_t code, uint8_t &opposite) const {
    const PCDevice *target = device == kInputUnbound ? nullptr : DeviceOf(device);
    uint32_t found;
    if (!target || !target->GetOppositeCode(code, found)) return false;
    opposite = static_cast<uint8_t>(found);
    return true;
}

// Clamps to 0..1, so 1.3 becomes 1.0. LoadData assigns the field directly and does not pass
// through here.
void InputManagerPC::SetSensitivity(float sensitivity) {
    m_sensitivity = sensitivity < 0.0f ? 0.0f : sensitivity > 1.0f ? 1.0f : sensitivity;
}

void InputManagerPC::SaveBackup() {
    m_savedBindings = m_bindings;
    m_savedSensitivity = m_sensitivity;
}

void InputManagerPC::RestoreBackup() {
    m_bindings = m_savedBindings;
    m_sensitivity = m_savedSensitivity;
}

// Compares raw bytes, code included, and the sensitivity exactly. Setting a value and then setting
// it back therefore counts as unchanged.
bool InputManagerPC::HasChanged() const {
    for (size_t i = 0; i < m_bindings.size(); ++i)
        if (m_bindings[i].device != m_savedBindings[i].device || m_bindings[i].code != m_savedBindings[i].code)
            return true;
    return m_sensitivity != m_savedSensitivity;
}

// Drops any earlier capture; result 0 means that nothing has arrived yet.
void InputManagerPC::StartCapture() { m_capture = {true, 0, 0, 0}; }

int InputManagerPC::GetCaptureResult(uint8_t &device, uint8_t &code) {
    if (!m_capture.active) return 1;
    if (m_capture.result == 0) return 0;
    device = m_capture.device;
    code = m_capture.code;
    m_capture.active = false;
    // Keeps a walk-key press made during the capture from slowing the player on the next Poll.
    g_InputWalkKeyEvent = 0;
    return m_capture.result;
}

void InputManagerPC::SetTextEntry(bool on) {
    // The keyboard exists only between Init and Close, so a call outside that span is ignored.
    if (m_keyboard) m_keyboard->SetTextEntry(on);
}

bool InputManagerPC::IsTextEntry() const { return m_keyboard && m_keyboard->IsTextEntry(); }

void InputManagerPC::ForwardKey(uint32_t virtualKey) {
    if (m_keyboard) m_keyboard->ForwardKey(virtualKey);
}

void InputManagerPC::CenterCursor() {
    if (m_mouse) m_mouse->CenterCursor();
}

// The menu cursor lives in a fixed 640 x 480 space: a new or reset device
// drops the movement the mouse gathered across the change and puts the
// cursor back in the middle.
void InputManagerPC::NotifyScreenSize(uint32_t, uint32_t) {
    if (m_mouse) m_mouse->Reset(false);
    CenterCursor();
}

// Answers only for a keyboard pair. After the defaults slot 0 gives 42 and slot 1 gives 83; a slot
// holding a pad code returns false.
bool InputManagerPC::GetWalkKey(int slot, uint8_t &code) const {
    if (!IsValid(kInputWalkAction, slot)) return false;
    const Pair &pair = m_bindings[IndexOf(kInputWalkAction, slot)];
    if (pair.device != kInputKeyboard) return false;
    code = pair.code;
    return true;
}
