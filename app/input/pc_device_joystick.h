// A joystick or game controller: 52 codes read from the polled standard state.
// Codes 0..31 are the buttons, 32..47 the two directions of the eight axes
// (X, Y, Z, Rx, Ry, Rz, two sliders; even the negative, odd the positive one),
// 48..51 hat 0 up, down, left and right. Axes use the range -32768..32768 with a
// dead zone of 2500; the pad layout's scale multiplies the X and Y codes.
#pragma once

#include "app/input/pc_device.h"
#include "platform/input/input_system.h"

#include <memory>

class PCDeviceJoystick : public PCDevice {
public:
    static constexpr uint32_t kCodeCount = 52;
    static constexpr uint32_t kFirstAxisCode = 32;
    static constexpr uint32_t kHatUp = 48, kHatDown = 49, kHatLeft = 50, kHatRight = 51;

    explicit PCDeviceJoystick(plat::InputSystem *input);
    ~PCDeviceJoystick() override;

    bool Init(plat::Window *window, int32_t instanceId);
    void SetRange(int axis);
    void Poll(bool capture, uint32_t &code, bool &captured) override;
    void Reset(bool keepClicks) override;
    float GetValue(uint32_t code) const override;
    uint32_t GetCodeCount() const override { return kCodeCount; }
    bool GetOppositeCode(uint32_t code, uint32_t &opposite) const override;

    uint16_t GetVendor() const { return m_vendor; }
    uint16_t GetProduct() const { return m_product; }
    void SetAxisScale(float scale) { m_axisScale = scale; }

private:
    bool ReadState();
    uint32_t FindCapturedCode() const;

    std::unique_ptr<plat::JoystickDevice> m_device;
    plat::JoyState m_state{};
    plat::JoyState m_previous{};
    float m_axisScale = 1.0f;
    uint16_t m_vendor = 0, m_product = 0;
};
