// The device layer the input manager is written against: one interface object
// that creates a keyboard, a mouse and joysticks, in the shape of DirectInput 8.
//
// Keyboard and mouse are buffered: SDL events reaching the window (through
// HandleInputEvent, called by the event pump) are queued on each acquired
// device and read back in order. Joysticks are polled: their state is read from
// SDL when asked, with axes rescaled to a set range around a dead zone, hats in
// hundredths of a degree clockwise from up and buttons as bytes with bit 7.
// Every device is acquired only while the window has the input focus; losing it
// unacquires every device and empties its buffer, and the next read reports the
// loss so the owner can acquire again. Main thread only.
#pragma once

#include <cstdint>
#include <algorithm>
#include <memory>
#include <vector>

namespace plat {

struct Window;

enum class InputResult : uint32_t {
    Ok = 0,
    InputLost = 0x8007001E,      // acquisition lost since the last read
    NotAcquired = 0x8007000C,    // the device is not acquired
    OtherHasPriority = 0x80070005, // the window does not have the input focus
    InvalidParam = 0x80070057,
    NotFound = 0x80070002,       // no such device, or it was unplugged
    Failed = 0x80004005,
};

constexpr bool Succeeded(InputResult result) { return result == InputResult::Ok; }

struct KeyEvent {
    uint8_t code; // key code (platform/input/dik.h)
    bool down;
};

struct MouseEvent {
    enum class Kind : uint8_t { X, Y, Wheel, Button };
    Kind kind;
    uint8_t button; // 0 left, 1 right, 2 middle, 3 and 4 the side buttons
    int32_t value;  // movement for X, Y and Wheel (120 a notch, up positive); 1 pressed, 0 released
};

constexpr uint32_t kHatCentred = 0xFFFFFFFFu;
constexpr int kJoyAxisCount = 8; // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1

// The standard joystick state (80 bytes).
struct JoyState {
    int32_t axis[kJoyAxisCount];
    uint32_t hat[4];      // hundredths of a degree clockwise from up, kHatCentred when centred
    uint8_t buttons[32];  // 0x80 while down
};
static_assert(sizeof(JoyState) == 80);

class InputDevice {
public:
    virtual ~InputDevice();
    InputDevice(const InputDevice &) = delete;
    InputDevice &operator=(const InputDevice &) = delete;

    InputResult Acquire();
    void Unacquire();
    bool IsAcquired() const { return m_acquired; }
    // Called by the layer when the window loses the focus.
    void LoseAcquisition();

protected:
    InputDevice();
    virtual bool IsPresent() const { return true; }
    virtual void OnAcquired(bool) {}
    // Ok while acquired; otherwise InputLost once after a loss, then NotAcquired.
    InputResult TakeReadState();

    bool m_acquired = false;
    bool m_lost = false; // acquisition was taken away; reported once by the next read
};

// A device that keeps its events in a bounded buffer until they are read.
template <typename Event> class BufferedDevice : public InputDevice {
public:
    // Sets the number of events kept (the rest are dropped until the next read).
    InputResult SetBufferSize(uint32_t events) {
        if (events == 0) return InputResult::InvalidParam;
        m_capacity = events;
        return InputResult::Ok;
    }
    // Moves up to count queued events to out, oldest first; count becomes the number moved.
    InputResult GetEvents(Event *out, uint32_t &count) {
        InputResult state = TakeReadState();
        if (!Succeeded(state)) {
            count = 0;
            m_queue.clear();
            return state;
        }
        uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(m_queue.size()));
        std::copy_n(m_queue.begin(), n, out);
        m_queue.erase(m_queue.begin(), m_queue.begin() + n);
        count = n;
        return InputResult::Ok;
    }
    void Queue(const Event &event) {
        if (m_acquired && m_queue.size() < m_capacity) m_queue.push_back(event);
    }

protected:
    BufferedDevice() = default;

    std::vector<Event> m_queue;
    uint32_t m_capacity = 0;
};

class KeyboardDevice : public BufferedDevice<KeyEvent> {
public:
    ~KeyboardDevice() override;

private:
    friend class InputSystem;
    KeyboardDevice();
};

class MouseDevice : public BufferedDevice<MouseEvent> {
public:
    ~MouseDevice() override;
    // SDL knows five buttons: left, right, middle and two side buttons.
    uint32_t GetButtonCount() const { return 5; }

private:
    friend class InputSystem;
    MouseDevice();
    void OnAcquired(bool acquired) override;
};

class JoystickDevice : public InputDevice {
public:
    ~JoystickDevice() override;
    // Dead zone of every axis in units of 1/10000 of the travel from centre to end.
    InputResult SetDeadZone(uint32_t deadZone);
    // Range of one axis (index 0..7); min must be below max.
    InputResult SetRange(int axis, int32_t min, int32_t max);
    InputResult GetIds(uint16_t &vendor, uint16_t &product) const;
    InputResult Poll();
    InputResult GetState(JoyState &state) const;

    // One SDL axis reading (-32768..32767) rescaled like the device does it.
    static int32_t ScaleAxis(int raw, uint32_t deadZone, int32_t min, int32_t max);
    // SDL's hat bits as hundredths of a degree.
    static uint32_t HatAngle(uint8_t sdlHat);

private:
    friend class InputSystem;
    explicit JoystickDevice(void *joystick) : m_joystick(joystick) {}
    bool IsPresent() const override;
    void *m_joystick; // the open SDL joystick
    uint32_t m_deadZone = 0;
    int32_t m_min[kJoyAxisCount];
    int32_t m_max[kJoyAxisCount];
};

// Whether a Shift key is held at this moment.
bool IsShiftDown();

class InputSystem {
public:
    // Starts SDL's joystick and event subsystems and takes the window's events
    // through the pump's hook. window: the game's window or null; only its focus
    // events count when given.
    static InputResult Create(Window *window, std::unique_ptr<InputSystem> &out);
    ~InputSystem();
    InputSystem(const InputSystem &) = delete;
    InputSystem &operator=(const InputSystem &) = delete;

    InputResult CreateKeyboard(std::unique_ptr<KeyboardDevice> &out);
    InputResult CreateMouse(std::unique_ptr<MouseDevice> &out);
    // Instance ids of the attached joysticks and game controllers, in SDL's order.
    std::vector<int32_t> EnumerateJoysticks() const;
    InputResult CreateJoystick(int32_t instanceId, std::unique_ptr<JoystickDevice> &out);

    // Once a frame before the devices are read: feeds the events the input
    // script (VANTOR_INPUT_SCRIPT) holds for this frame.
    void BeginFrame();

private:
    InputSystem() = default;
    uint32_t m_frame = 0;
};

} // namespace plat
