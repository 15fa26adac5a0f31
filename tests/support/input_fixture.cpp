/*
 * Lets tests drive the input layer from one side and watch it from the other. The Push functions
 * only queue SDL events; Pump hands them to the input devices, in the order they were queued. Pads
 * go through SDL's virtual joysticks, whose state also reaches the queue when SDL is pumped. On
 * the far side, Install points the service table at the one object that Fake returns, which
 * answers the layer's questions and records its calls.
 */
#include "support/input_fixture.h"

#include "app/input/input_services.h"
#include "platform/input/dik.h"
#include "platform/input/input_events.h"

#include <SDL2/SDL.h>

#include <stdexcept>

namespace inputtest {

// Turns the key code into an SDL scancode and fills in nothing else of the key. The event's
// modifier field stays zero, so a test that needs Shift sets it with SetShiftHeld.
void PushKey(uint8_t code, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(plat::ScancodeFromDik(code));
    SDL_PushEvent(&event);
}

// Fills in the relative motion alone; the event's absolute position stays at 0, 0.
void PushMouseMotion(int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    SDL_PushEvent(&event);
}

void PushMouseButton(int sdlButton, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = static_cast<Uint8>(sdlButton);
    SDL_PushEvent(&event);
}

void PushWheel(int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    SDL_PushEvent(&event);
}

void PushFocus(bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}

// Takes effect at once instead of waiting in the queue, so set it before the Pump that delivers
// the key. It replaces the whole modifier state, and false clears the other modifiers too.
void SetShiftHeld(bool held) { SDL_SetModState(held ? KMOD_LSHIFT : KMOD_NONE); }

// Polling also makes SDL update its joysticks, so what a test set on a VirtualPad turns into
// events here.
void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) plat::HandleInputEvent(event);
}

VirtualPad::VirtualPad(uint16_t vendor, uint16_t product, int axes, int buttons, int hats) {
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.vendor_id = vendor;
    desc.product_id = product;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) throw std::runtime_error(SDL_GetError());
    // A device index can shift when pads come and go, so the lasting instance id is kept for the
    // destructor.
    m_instanceId = SDL_JoystickGetDeviceInstanceID(index);
    m_joystick = SDL_JoystickOpen(index);
}

// Closes the pad before detaching it, and finds its present index again by instance id. SDL counts
// subsystem starts, so the last call balances the constructor's and leaves other users of the
// joystick subsystem running.
VirtualPad::~VirtualPad() {
    SDL_JoystickClose(static_cast<SDL_Joystick *>(m_joystick));
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == m_instanceId) SDL_JoystickDetachVirtual(i);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// The value is cut to 16 bits, so keep it within -32768 to 32767. The input layer hears of it at
// the next Pump.
void VirtualPad::SetAxis(int axis, int value) {
    SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick *>(m_joystick), axis, static_cast<Sint16>(value));
}

void VirtualPad::SetButton(int button, bool down) {
    SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick *>(m_joystick), button, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::SetHat(int hat, uint8_t bits) {
    SDL_JoystickSetVirtualHat(static_cast<SDL_Joystick *>(m_joystick), hat, bits);
}

FakeNeighbours &Fake() {
    static FakeNeighbours fake;
    return fake;
}

// Clears the fake first, so records and answers from an earlier test don't carry over; set its
// fields after this call. The lambdas capture nothing and reach the state through Fake().
FakeNeighbours &FakeNeighbours::Install() {
    Fake() = FakeNeighbours{};
    InputServices &s = Input_Services();
    s.pageCount = [] { return Fake().pageCount; };
    s.keyDown = [](uint32_t key, uint32_t ch) { Fake().menuEvents.push_back({"keydown", key, ch}); };
    s.keyUp = [](uint32_t key, uint32_t ch) { Fake().menuEvents.push_back({"keyup", key, ch}); };
    s.mouseDown = [](uint32_t kind, uint32_t pos) { Fake().menuEvents.push_back({"mousedown", kind, pos}); };
    s.mouseUp = [](uint32_t kind, uint32_t pos) { Fake().menuEvents.push_back({"mouseup", kind, pos}); };
    s.doubleClick = [](uint32_t kind, uint32_t pos) { Fake().menuEvents.push_back({"doubleclick", kind, pos}); };
    // Both a move and a set cursor update the stored position, so getCursor answers with whichever
    // came last.
    s.mouseMove = [](uint32_t buttons, uint32_t pos) {
        Fake().cursor = pos;
        Fake().menuEvents.push_back({"move", buttons, pos});
    };
    s.setCursor = [](uint32_t pos) {
        Fake().cursor = pos;
        Fake().menuEvents.push_back({"cursor", 0, pos});
    };
    s.getCursor = [] { return Fake().cursor; };
    s.isInMenu = [] { return Fake().inMenu; };
    s.requestScreenshot = [] { ++Fake().screenshots; };
    s.setLocalText = [](const char *section, const char *key, const char *value) {
        Fake().localTexts[std::string(section) + "/" + key] = value;
    };
    s.getRegion = [] { return Fake().region; };
    // Counts the read before checking it, so refused reads count too. A refusal leaves the
    // caller's bytes as they were.
    s.readDataPackEntry = [](const char *name, std::vector<uint8_t> &bytes) {
        ++Fake().dataPackReads;
        if (!Fake().hasDataPack || std::string(name) != "gamepads.dat") return false;
        bytes = Fake().gamepadsDat;
        return true;
    };
    s.clockSeconds = [] { return Fake().now; };
    s.setErrorCode = [](int code) { Fake().errorCode = code; };
    return Fake();
}

// Puts the whole default table back but keeps the records, which can still be read until the next
// Install.
void FakeNeighbours::Uninstall() { Input_Services() = Input_DefaultServices(); }

} // namespace inputtest
