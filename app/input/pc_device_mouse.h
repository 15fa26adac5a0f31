// The mouse: codes 0..7 its buttons, 8 the wheel turned up, 9 down. Buffered
// events give the frame's movement and button bytes; while a menu page is open
// they also move the menu cursor (640 x 480) and send clicks, a second press of
// a button within 0.4 s and less than 6 counts of travel being a double click.
#pragma once

#include "app/input/pc_device.h"

#include <memory>

namespace plat { class MouseDevice; }

class PCDeviceMouse : public PCDevice {
public:
    static constexpr uint32_t kCodeCount = 10;
    static constexpr uint32_t kWheelUp = 8;
    static constexpr uint32_t kWheelDown = 9;

    explicit PCDeviceMouse(plat::InputSystem *input);
    ~PCDeviceMouse() override;

    bool Init(plat::Window *window);
    void Poll(bool capture, uint32_t &code, bool &captured) override;
    void Reset(bool keepClicks) override;
    float GetValue(uint32_t code) const override;
    uint32_t GetCodeCount() const override { return kCodeCount; }
    bool GetOppositeCode(uint32_t code, uint32_t &opposite) const override;

    uint32_t GetButtonCount() const;
    int32_t GetDX() const { return m_dx; }
    int32_t GetDY() const { return m_dy; }
    void MoveMenuCursor(int dx, int dy);
    void Click(int button, bool pressed);
    void CenterCursor();

private:
    std::unique_ptr<plat::MouseDevice> m_device;
    int32_t m_dx = 0, m_dy = 0, m_dz = 0;
    uint8_t m_buttons[8] = {};
    float m_clickTime[2] = {}; // time of the last press of buttons 0 and 1; 0 = none
    uint32_t m_travel = 0;     // movement since the last click
};
