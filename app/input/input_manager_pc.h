// The input manager turns the devices' codes into the game's 46 numbered
// actions. Every action has three binding slots, each a (device, code) pair:
// device 0 keyboard, 1 mouse, 2 + i joystick i, 255 unbound. It owns the device
// layer, the keyboard, the mouse and the joysticks (in enumeration order), the
// pad layouts of "gamepads.dat" (read once per process), the defaults, the
// capture of a new binding for the controls page and the input chunk of the
// profile file. One global instance lives for the process; everything runs on
// the main thread.
#pragma once

#include "app/input/pad_layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteBuffer;
class ByteReader;
class PCDevice;
class PCDeviceJoystick;
class PCDeviceKeyboard;
class PCDeviceMouse;
namespace plat {
class InputSystem;
struct Window;
} // namespace plat

constexpr int kInputActionCount = 46;
constexpr int kInputSlotCount = 3;
constexpr uint8_t kInputUnbound = 255;
constexpr uint8_t kInputKeyboard = 0;
constexpr uint8_t kInputMouse = 1;
constexpr uint8_t kInputFirstJoystick = 2;
constexpr int kInputWalkAction = 45;
constexpr uint16_t kInputChunkVersion = 256;

// The walk-key event the keyboard leaves for the manager: 0 none, 1 pressed, 2 released.
extern int g_InputWalkKeyEvent;

class InputManagerPC {
public:
    InputManagerPC();
    ~InputManagerPC();

    bool Init(plat::Window *window);
    void Close();
    void SetDefaultBindings();
    bool IsInitialised() const { return m_initialised; }

    void Poll();
    float GetActionValue(int action) const;
    float GetMouseX() const;
    float GetMouseY() const;
    void Reset(bool keepClicks);
    float GetWalkScale() const { return m_walkScale; }

    void SetBinding(int slot, int action, uint8_t device, uint8_t code);
    bool GetBinding(int action, int slot, uint8_t &device, uint8_t &code) const;
    bool FindBinding(uint8_t device, uint8_t code, int &action, int &slot) const;
    void Unbind(uint8_t device, uint8_t code);
    void ClearBinding(int slot, int action);
    static bool GetOppositeAction(int action, int &opposite);
    bool GetOppositeCode(uint8_t device, uint8_t code, uint8_t &opposite) const;
    float GetSensitivity() const { return m_sensitivity; }
    void SetSensitivity(float sensitivity);
    void SaveBackup();
    void RestoreBackup();
    bool HasChanged() const;

    void StartCapture();
    // 1 when no capture runs, 0 while nothing was captured, else the result
    // (1 Escape, 2 Backspace, 3 a code) with the device and code; the capture ends.
    int GetCaptureResult(uint8_t &device, uint8_t &code);

    void SetTextEntry(bool on);
    bool IsTextEntry() const;
    void ForwardKey(uint32_t virtualKey);
    void CenterCursor();
    // The back buffer's size, told by the renderer after creating or resetting
    // its device: the gathered movement is dropped and the cursor centred.
    void NotifyScreenSize(uint32_t width, uint32_t height);
    float GetMouseSpeedFactor() const { return m_sensitivity + 1.0f; }
    bool GetWalkKey(int slot, uint8_t &code) const;

    void SaveData(ByteBuffer &buffer) const;
    void LoadData(ByteReader &reader);

    size_t GetJoystickCount() const { return m_joysticks.size(); }
    const std::vector<PadLayout> &GetPadLayouts() const { return m_padLayouts; }

private:
    struct Pair {
        uint8_t device;
        uint8_t code;
    };
    using Table = std::array<Pair, kInputActionCount * kInputSlotCount>;

    PCDevice *DeviceOf(uint8_t device) const;
    int SlotLimit() const;
    void Store(int action, int slot, uint8_t device, uint8_t code);
    void ClearTable();
    void ReadPadLayouts();
    void MakePadDefaults();

    plat::Window *m_window = nullptr;
    // Owned; made by Init, deleted by Close. Plain pointers keep the class
    // declarable without its devices.
    plat::InputSystem *m_input = nullptr;
    bool m_initialised = false;
    float m_sensitivity = 0.44f;
    float m_walkScale = 1.0f;
    PCDeviceKeyboard *m_keyboard = nullptr;
    PCDeviceMouse *m_mouse = nullptr;
    std::vector<PCDeviceJoystick *> m_joysticks;
    Table m_bindings;
    Table m_savedBindings;
    float m_savedSensitivity = 0.44f;
    std::vector<PadLayout> m_padLayouts;
    struct {
        bool active = false;
        uint8_t device = 0;
        uint8_t code = 0;
        int result = 0;
    } m_capture;
};

// The one instance, constructed before start-up.
extern InputManagerPC *g_pInputManager;
