// The keyboard: 256 codes, the key codes of platform/input/dik.h. Buffered key
// events keep a byte per key (bit 7 while down), feed the menus' page stack while
// a page is open, mark the walk key and, in capture, report the first released
// key. During text entry the device is unacquired and reads nothing; keys then
// come as window messages through ForwardKey.
#pragma once

#include "app/input/pc_device.h"

#include <memory>
#include <string>

namespace plat { class KeyboardDevice; }

class PCDeviceKeyboard : public PCDevice {
public:
    static constexpr uint32_t kCodeCount = 256;
    static constexpr uint32_t kPrintScreen = 183;

    explicit PCDeviceKeyboard(plat::InputSystem *input);
    ~PCDeviceKeyboard() override;

    bool Init(plat::Window *window);
    void Poll(bool capture, uint32_t &code, bool &captured) override;
    void Reset(bool keepClicks) override;
    float GetValue(uint32_t code) const override;
    uint32_t GetCodeCount() const override { return kCodeCount; }
    bool GetOppositeCode(uint32_t, uint32_t &) const override { return false; }

    bool IsPrintScreenDown() const { return (m_keys[kPrintScreen] & 0x80) != 0; }
    static std::string GetKeyName(uint32_t code);
    void ForwardKey(uint32_t virtualKey);
    void SetTextEntry(bool on);
    bool IsTextEntry() const { return m_textEntry; }

    // The menu key event of a key code: false for keys the menus do not get.
    static bool MenuKeyOf(uint32_t code, uint32_t &key, uint32_t &character);

private:
    std::unique_ptr<plat::KeyboardDevice> m_device;
    bool m_textEntry = false;
    uint8_t m_keys[kCodeCount] = {};
};
