// The input manager's view of a device: a set of numbered codes, each with a
// value in 0..1, polled once a frame. While the controls page captures a binding
// a device reports the first new code; while a menu page is open the keyboard and
// mouse feed the menus. Devices are created and deleted by the input manager and
// run on the main thread.
#pragma once

#include <cstdint>

namespace plat {
class InputSystem;
struct Window;
} // namespace plat

class PCDevice {
public:
    explicit PCDevice(plat::InputSystem *input) : m_input(input) {}
    virtual ~PCDevice() = default;
    PCDevice(const PCDevice &) = delete;
    PCDevice &operator=(const PCDevice &) = delete;

    // captured is set when capture is on and the device reports code.
    virtual void Poll(bool capture, uint32_t &code, bool &captured) = 0;
    virtual void Reset(bool keepClicks) = 0;
    virtual float GetValue(uint32_t code) const = 0;
    virtual uint32_t GetCodeCount() const = 0;
    virtual bool GetOppositeCode(uint32_t code, uint32_t &opposite) const = 0;

protected:
    plat::InputSystem *m_input; // the interface that creates the device
};
