/*
 * Opens one joystick, copies its whole state once per poll and answers code values from that copy.
 * Init creates and sets up the device, then puts the current and the previous state at rest. Poll
 * moves the current state to the previous one before it reads, and capture compares the two to
 * find a control that has just moved. GetValue looks at the current state alone, so asking for
 * values between polls touches neither the device nor the capture.
 */
#include "app/input/pc_device_joystick.h"

#include "base/log.h"

#include <algorithm>

namespace {

constexpr uint32_t kDeadZone = 2500;
constexpr int32_t kAxisMin = -32768;
constexpr int32_t kAxisMax = 32768;

// Compares the low 16 bits, so 0xFFFF and 0xFFFFFFFF both count as centred.
bool IsCentred(uint32_t hat) { return (hat & 0xFFFF) == 0xFFFF; }

// The released state: no axis moved, no button down and every hat centred.
plat::JoyState RestState() {
    plat::JoyState state{};
    std::fill(std::begin(state.hat), std::end(state.hat), plat::kHatCentred);
    return state;
}

} // namespace

PCDeviceJoystick::PCDeviceJoystick(plat::InputSystem *input) : PCDevice(input) {}

PCDeviceJoystick::~PCDeviceJoystick() = default;

bool PCDeviceJoystick::Init(plat::Window *, int32_t instanceId) {
    m_device.reset();
    plat::InputResult result = m_input->CreateJoystick(instanceId, m_device);
    if (!plat::Succeeded(result)) {
        DBG_Printf("[Error] PCDeviceJoystick::Init() - CreateDevice() failed [%u]\n", static_cast<unsigned>(result));
        return false;
    }
    result = m_device->SetDeadZone(kDeadZone);
    if (!plat::Succeeded(result)) {
        DBG_Printf("[Error] PCDeviceJoystick::Init() - SetProperty() failed [%u]\n", static_cast<unsigned>(result));
        return false;
    }
    result = m_device->GetIds(m_vendor, m_product);
    if (!plat::Succeeded(result)) {
        DBG_Printf("[Error] PCDeviceJoystick::Init() - GetProperty() failed [%u]\n", static_cast<unsigned>(result));
        return false;
    }
    for (int axis = 0; axis < plat::kJoyAxisCount; ++axis) SetRange(axis);
    m_device->Acquire();
    // From rest, the first Poll sees a button that is already held as newly pressed.
    Reset(false);
    return true;
}

void PCDeviceJoystick::SetRange(int axis) {
    plat::InputResult result = m_device->SetRange(axis, kAxisMin, kAxisMax);
    if (!plat::Succeeded(result))
        DBG_Printf("[Error] PCDeviceJoystick::SetRange() - SetProperty() failed [%u]\n", static_cast<unsigned>(result));
}

bool PCDeviceJoystick::ReadState() {
    plat::InputResult result = m_device->Poll();
    // A lost device gets one acquire and one more try within the same poll; if that fails too, the
    // reset below releases everything, so no button stays held.
    if (result == plat::InputResult::InputLost || result == plat::InputResult::NotAcquired) {
        m_device->Acquire();
        result = m_device->Poll();
    }
    if (!plat::Succeeded(result)) {
        Reset(false);
        return false;
    }
    return plat::Succeeded(m_device->GetState(m_state));
}

void PCDeviceJoystick::Poll(bool capture, uint32_t &code, bool &captured) {
    if (!m_device) return;
    // Must come before ReadState overwrites m_state; afterwards both copies would be equal and
    // capture would find no change.
    m_previous = m_state;
    if (!ReadState()) return;
    if (!capture) return;
    captured = false;
    uint32_t found = FindCapturedCode();
    if (found < kCodeCount) {
        code = found;
        captured = true;
    }
}

// The first control that moved from rest: a button pressed, an axis leaving
// exactly 0, or hat 0 leaving the centre straight up, right, down or left.
uint32_t PCDeviceJoystick::FindCapturedCode() const {
    for (uint32_t button = 0; button < 32; ++button)
        if ((m_state.buttons[button] & 0x80) && !(m_previous.buttons[button] & 0x80)) return button;
    for (uint32_t axis = 0; axis < plat::kJoyAxisCount; ++axis) {
        // An axis already off 0 is skipped until it has been back at 0. From 0, X at -5000 gives
        // 32 and Y at 5000 gives 32 + 2 + 1 = 35.
        if (m_previous.axis[axis] != 0) continue;
        if (m_state.axis[axis] < 0) return kFirstAxisCode + 2 * axis;
        if (m_state.axis[axis] > 0) return kFirstAxisCode + 2 * axis + 1;
    }
    if (IsCentred(m_previous.hat[0])) {
        // A diagonal such as 4500 captures nothing, and as the hat has then left the centre, it
        // must return there before a direction counts.
        switch (m_state.hat[0]) {
        case 0: return kHatUp;
        case 9000: return kHatRight;
        case 18000: return kHatDown;
        case 27000: return kHatLeft;
        default: break;
        }
    }
    return kCodeCount;
}

// Both states go back to rest, hats centred: a zeroed hat would read as up.
void PCDeviceJoystick::Reset(bool) {
    m_state = RestState();
    m_previous = RestState();
}

float PCDeviceJoystick::GetValue(uint32_t code) const {
    if (code < 32) return (m_state.buttons[code] & 0x80) ? 1.0f : 0.0f;
    if (code < kHatUp) {
        uint32_t axis = (code - kFirstAxisCode) / 2;
        bool negative = (code & 1) == 0;
        // The wanted direction is made positive and the clamp turns the other into 0: X at -16384
        // with a scale of 1.5 gives 0.75 for code 32 and 0 for code 33.
        float value = static_cast<float>(negative ? -static_cast<int64_t>(m_state.axis[axis]) : m_state.axis[axis]);
        float scale = axis < 2 ? m_axisScale : 1.0f;
        return std::clamp(scale * value / 32768.0f, 0.0f, 1.0f);
    }
    uint32_t hat = m_state.hat[0];
    if (code >= kCodeCount || IsCentred(hat)) return 0.0f;
    bool on = false;
    // The sectors overlap so that a diagonal holds two codes: 4500 is below 5500 for up and
    // between 3500 and 14500 for right. Up spans the wrap at 0, so its two tests are joined by
    // "or".
    switch (code) {
    case kHatUp: on = hat > 30500 || hat < 5500; break;
    case kHatDown: on = hat > 12500 && hat < 23500; break;
    case kHatLeft: on = hat > 21500 && hat < 32500; break;
    default: on = hat > 3500 && hat < 14500; break;
    }
    return on ? 1.0f : 0.0f;
}

bool PCDeviceJoystick::GetOppositeCode(uint32_t code, uint32_t &opposite) const {
    if (code < kFirstAxisCode || code >= kCodeCount) return false;
    opposite = code ^ 1; // 32/33 ... 46/47, 48/49, 50/51
    return true;
}
