// Test support for the input layer: SDL events pushed as the window would
// receive them, virtual pads from SDL's virtual-joystick API, and a fake of the
// input layer's neighbours (menus, clock, local settings, data pack...) that
// records what the layer sends them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace inputtest {

void PushKey(uint8_t code, bool down); // code: keyboard key code
void PushMouseMotion(int dx, int dy);
void PushMouseButton(int sdlButton, bool down); // 1 left, 2 middle, 3 right
void PushWheel(int notches);
void PushFocus(bool gained);
void SetShiftHeld(bool held);
// Delivers every pending SDL event to the input devices.
void Pump();

// A virtual pad; the SDL hat bits are 1 up, 2 right, 4 down, 8 left.
class VirtualPad {
public:
    VirtualPad(uint16_t vendor, uint16_t product, int axes = 6, int buttons = 16, int hats = 1);
    ~VirtualPad();
    VirtualPad(const VirtualPad &) = delete;
    VirtualPad &operator=(const VirtualPad &) = delete;
    void SetAxis(int axis, int value);
    void SetButton(int button, bool down);
    void SetHat(int hat, uint8_t bits);

private:
    int32_t m_instanceId;
    void *m_joystick;
};

struct MenuEvent {
    std::string kind; // "keydown", "keyup", "mousedown", "mouseup", "doubleclick", "move", "cursor"
    uint32_t a;       // key, click kind or buttons
    uint32_t b;       // character or position word
    bool operator==(const MenuEvent &) const = default;
};

struct FakeNeighbours {
    uint32_t pageCount = 0;
    uint32_t cursor = 0;
    bool inMenu = false;
    std::vector<MenuEvent> menuEvents;
    int screenshots = 0;
    std::map<std::string, std::string> localTexts; // "section/key" -> value
    int region = 0;
    bool hasDataPack = false;
    std::vector<uint8_t> gamepadsDat;
    int dataPackReads = 0;
    float now = 0.0f;
    int errorCode = 0;

    // Puts the fake in place of the real neighbours, cleared; Uninstall restores them.
    static FakeNeighbours &Install();
    static void Uninstall();
};

FakeNeighbours &Fake();

} // namespace inputtest
