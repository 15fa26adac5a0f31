/*
 * Turns a batch of buffered mouse events into the frame's movement, wheel and button state, and
 * drives the menu cursor and clicks while a page is open. Movement and wheel are cleared at each
 * successful read and so last one frame; button bytes stay until an event or Reset changes them.
 * Poll calls MoveMenuCursor and Click in the order of the events. Capture turns those calls off
 * and ends the batch at the first button press or wheel turn.
 */
#include "app/input/pc_device_mouse.h"

#include "app/input/input_manager_pc.h"
#include "app/input/input_services.h"
#include "base/log.h"
#include "platform/input/input_system.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kMouseBufferSize = 256;
constexpr float kDoubleClickSeconds = 0.4f;
constexpr uint32_t kClickTravel = 5; // more movement than this cancels a double click
constexpr int kMenuWidth = 640;
constexpr int kMenuHeight = 480;

int Clamp(int value, int max) { return value < 0 ? 0 : value > max ? max : value; }

} // namespace

PCDeviceMouse::PCDeviceMouse(plat::InputSystem *input) : PCDevice(input) {}

PCDeviceMouse::~PCDeviceMouse() = default;

bool PCDeviceMouse::Init(plat::Window *) {
    m_device.reset();
    plat::InputResult result = m_input->CreateMouse(m_device);
    if (!plat::Succeeded(result)) {
        DBG_Printf("[Error] PCDeviceMouse::Init() - CreateDevice() failed [%u]\n", static_cast<unsigned>(result));
        return false;
    }
    result = m_device->SetBufferSize(kMouseBufferSize);
    if (!plat::Succeeded(result)) {
        DBG_Printf("[Error] PCDeviceMouse::Init() - SetProperty() failed [%u]\n", static_cast<unsigned>(result));
        return false;
    }
    m_device->Acquire();
    CenterCursor();
    Reset(false);
    return true;
}

uint32_t PCDeviceMouse::GetButtonCount() const { return m_device ? m_device->GetButtonCount() : 0; }

void PCDeviceMouse::Poll(bool capture, uint32_t &code, bool &captured) {
    if (!m_device) return;
    plat::MouseEvent events[kMouseBufferSize];
    uint32_t count = kMouseBufferSize;
    plat::InputResult result = m_device->GetEvents(events, count);
    if (!plat::Succeeded(result)) {
        // Runs before the second try, so buttons released while the device was lost do not stay
        // down. If that try fails as well, this rest state stands.
        Reset(false);
        if (result != plat::InputResult::InputLost && result != plat::InputResult::NotAcquired) return;
        if (!plat::Succeeded(m_device->Acquire())) return;
        count = kMouseBufferSize;
        if (!plat::Succeeded(m_device->GetEvents(events, count))) return;
    }
    if (capture) captured = false;
    m_dx = m_dy = m_dz = 0;
    bool menuOpen = Input_Services().pageCount() >= 1;
    float speed = g_pInputManager->GetMouseSpeedFactor();
    for (uint32_t i = 0; i < count; ++i) {
        const plat::MouseEvent &event = events[i];
        switch (event.kind) {
        case plat::MouseEvent::Kind::X:
            m_dx += event.value;
            // m_dx keeps the raw counts; the speed factor applies to the menu cursor alone.
            if (menuOpen && !capture) MoveMenuCursor(static_cast<int>(event.value * speed), 0);
            break;
        case plat::MouseEvent::Kind::Y:
            m_dy += event.value;
            if (menuOpen && !capture) MoveMenuCursor(0, static_cast<int>(event.value * speed));
            break;
        case plat::MouseEvent::Kind::Wheel:
            m_dz += event.value;
            if (capture && m_dz != 0) {
                // The sign of the running sum gives the direction: 120 reports code 8 and -120
                // reports code 9.
                code = m_dz < 0 ? kWheelDown : kWheelUp;
                captured = true;
                return;
            }
            break;
        case plat::MouseEvent::Kind::Button: {
            // m_buttons has eight bytes, so a higher button number would write past its end.
            if (event.button >= 8) break;
            bool pressed = event.value != 0;
            m_buttons[event.button] = pressed ? 0x80 : 0;
            if (capture && pressed) {
                code = event.button;
                captured = true;
                return;
            }
            if (!capture && menuOpen && event.button <= 1) Click(event.button, pressed);
            break;
        }
        }
    }
    // Adds the frame's net movement to that of earlier frames since the last click event. Steps of
    // 2, 2 and 2 reach 6, which is over the limit of 5, and the remembered presses are forgotten.
    m_travel += static_cast<uint32_t>(std::abs(m_dx) + std::abs(m_dy));
    if (m_travel > kClickTravel) m_clickTime[0] = m_clickTime[1] = 0.0f;
}

void PCDeviceMouse::Reset(bool keepClicks) {
    m_dx = m_dy = m_dz = 0;
    std::memset(m_buttons, 0, sizeof m_buttons);
    // With keepClicks a pending double click survives, because its press time and travel are left
    // alone.
    if (keepClicks) return;
    m_travel = 0;
    m_clickTime[0] = m_clickTime[1] = 0.0f;
}

float PCDeviceMouse::GetValue(uint32_t code) const {
    if (code < 8) return (m_buttons[code] & 0x80) ? 1.0f : 0.0f;
    // The wheel codes follow the frame's total, so 120 and -120 in one frame leave both at 0.
    if (code == kWheelUp) return m_dz > 0 ? 1.0f : 0.0f;
    if (code == kWheelDown) return m_dz < 0 ? 1.0f : 0.0f;
    return 0.0f;
}

bool PCDeviceMouse::GetOppositeCode(uint32_t code, uint32_t &opposite) const {
    if (code != kWheelUp && code != kWheelDown) return false;
    opposite = code == kWheelUp ? kWheelDown : kWheelUp;
    return true;
}

void PCDeviceMouse::MoveMenuCursor(int dx, int dy) {
    uint32_t cursor = Input_Services().getCursor();
    // The clamp includes its limits: x runs from 0 to 640 and y from 0 to 480.
    int x = Clamp(Input_PositionX(cursor) + dx, kMenuWidth);
    int y = Clamp(Input_PositionY(cursor) + dy, kMenuHeight);
    // Bit 0 stands for button 0 and bit 1 for button 1, so both held give 3. Click names its
    // buttons with the same values, 1 and 2.
    uint32_t buttons = ((m_buttons[0] & 0x80) ? 1u : 0u) | ((m_buttons[1] & 0x80) ? 2u : 0u);
    Input_Services().mouseMove(buttons, Input_PositionWord(x, y));
}

// A press is a double click only when an earlier press of the same button is
// on record (a time of 0 means none), so the first press after the clock starts
// is never taken for one.
void PCDeviceMouse::Click(int button, bool pressed) {
    float now = Input_Services().clockSeconds();
    // Presses and releases both restart the travel count.
    m_travel = 0;
    uint32_t kind = button == 0 ? 1 : 2;
    uint32_t position = Input_Services().getCursor();
    if (!pressed) {
        Input_Services().mouseUp(kind, position);
        return;
    }
    float &last = m_clickTime[button];
    if (last != 0.0f && now - last <= kDoubleClickSeconds) {
        // Clearing the time keeps a third press from pairing with the second: presses at 10.0,
        // 10.3 and 10.5 s send mouseDown, doubleClick and mouseDown.
        last = 0.0f;
        Input_Services().doubleClick(kind, position);
        return;
    }
    last = now;
    Input_Services().mouseDown(kind, position);
}

void PCDeviceMouse::CenterCursor() { Input_Services().setCursor(Input_PositionWord(kMenuWidth / 2, kMenuHeight / 2)); }
