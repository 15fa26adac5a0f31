// Acquisition, the keyboard and mouse buffers, and the routing of SDL events.
// The layer keeps the list of live devices and whether the game's window has the
// input focus; it assumes the focus until SDL says otherwise, since a headless
// window never receives a focus event.
#include "platform/input/input_system.h"

#include "platform/input/dik.h"
#include "platform/input/input_events.h"
#include "platform/window.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace plat {
namespace {

// The pointers are borrowed: each device adds itself in its constructor and takes itself out in
// its destructor. A keyboard or mouse is in two lists, devices for focus loss and its own for
// events.
struct LayerState {
    bool focused = true;
    uint32_t windowId = 0; // 0: focus events of any window count
    std::vector<InputDevice *> devices;
    std::vector<KeyboardDevice *> keyboards;
    std::vector<MouseDevice *> mice;
};

// Never destroyed: devices owned by static objects may go after it at exit.
LayerState &Layer() {
    static LayerState &state = *new LayerState;
    return state;
}

template <typename T> void Remove(std::vector<T *> &list, const void *item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

void SetFocus(bool focused) {
    LayerState &layer = Layer();
    layer.focused = focused;
    // Gaining the focus acquires nothing; the owner has to call Acquire again.
    if (!focused)
        for (InputDevice *device : layer.devices) device->LoseAcquisition();
}

} // namespace

InputDevice::InputDevice() { Layer().devices.push_back(this); }

InputDevice::~InputDevice() { Remove(Layer().devices, this); }

InputResult InputDevice::Acquire() {
    if (!IsPresent()) return InputResult::NotFound;
    if (!Layer().focused) return InputResult::OtherHasPriority;
    // A device already acquired just answers Ok, so OnAcquired runs only on a real change.
    if (!m_acquired) {
        m_acquired = true;
        OnAcquired(true);
    }
    m_lost = false;
    return InputResult::Ok;
}

void InputDevice::Unacquire() {
    if (m_acquired) OnAcquired(false);
    m_acquired = false;
    // A deliberate release is not a loss, so the next read reports NotAcquired rather than
    // InputLost.
    m_lost = false;
}

void InputDevice::LoseAcquisition() {
    if (!m_acquired) return;
    Unacquire();
    // Must follow Unacquire, which clears the flag.
    m_lost = true;
}

InputResult InputDevice::TakeReadState() {
    if (m_acquired) return InputResult::Ok;
    bool lost = m_lost;
    m_lost = false;
    return lost ? InputResult::InputLost : InputResult::NotAcquired;
}

KeyboardDevice::KeyboardDevice() { Layer().keyboards.push_back(this); }

KeyboardDevice::~KeyboardDevice() { Remove(Layer().keyboards, this); }


MouseDevice::MouseDevice() { Layer().mice.push_back(this); }

MouseDevice::~MouseDevice() {
    // Has to happen in this destructor, while the virtual call still reaches
    // MouseDevice::OnAcquired and gives the pointer back. In ~InputDevice it would reach the empty
    // base version.
    Unacquire();
    Remove(Layer().mice, this);
}


// An exclusive mouse hides the pointer and reports relative motion.
void MouseDevice::OnAcquired(bool acquired) {
    // Relative mode belongs to SDL's video subsystem, so it is left alone when video isn't
    // running.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(acquired ? SDL_TRUE : SDL_FALSE);
    if (!acquired) m_queue.clear();
}

InputResult InputSystem::Create(Window *window, std::unique_ptr<InputSystem> &out) {
    // Destroys a system already held in out first, so its hook and its hold on the SDL subsystems
    // are gone before new ones are taken. On failure out stays empty.
    out.reset();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK) != 0) return InputResult::Failed;
    LayerState &layer = Layer();
    layer.focused = true;
    layer.windowId = window ? SDL_GetWindowID(SdlWindowOf(window)) : 0;
    AddEventHook(HandleInputEvent);
    out.reset(new InputSystem());
    return InputResult::Ok;
}

InputSystem::~InputSystem() {
    RemoveEventHook(HandleInputEvent);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
}

InputResult InputSystem::CreateKeyboard(std::unique_ptr<KeyboardDevice> &out) {
    // The new device is unacquired and has a capacity of 0, so Queue drops every event until the
    // owner has called both SetBufferSize and Acquire.
    out.reset(new KeyboardDevice());
    return InputResult::Ok;
}

InputResult InputSystem::CreateMouse(std::unique_ptr<MouseDevice> &out) {
    out.reset(new MouseDevice());
    return InputResult::Ok;
}

bool IsShiftDown() { return (SDL_GetModState() & KMOD_SHIFT) != 0; }

void HandleInputEvent(const SDL_Event &event) {
    LayerState &layer = Layer();
    switch (event.type) {
    case SDL_WINDOWEVENT:
        // Only focus events are matched against the window; key and mouse events are taken from
        // any.
        if (layer.windowId && event.window.windowID != layer.windowId) break;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uint8_t code = DikFromScancode(event.key.keysym.scancode);
        // Autorepeat is dropped, so a held key queues a single press. Code 0 means the key has no
        // entry in the table.
        if (event.key.repeat || code == 0) break;
        for (KeyboardDevice *keyboard : layer.keyboards) keyboard->Queue({code, event.type == SDL_KEYDOWN});
        break;
    }
    case SDL_MOUSEMOTION:
        for (MouseDevice *mouse : layer.mice) {
            // Each axis takes its own place in the buffer, and an axis that didn't move takes
            // none: a motion of (5, 0) queues one X event.
            if (event.motion.xrel) mouse->Queue({MouseEvent::Kind::X, 0, event.motion.xrel});
            if (event.motion.yrel) mouse->Queue({MouseEvent::Kind::Y, 0, event.motion.yrel});
        }
        break;
    case SDL_MOUSEWHEEL: {
        // SDL reverses the sign for a flipped wheel; negating it again keeps up positive. Two
        // notches up are queued as 240, one down as -120.
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches == 0) break;
        for (MouseDevice *mouse : layer.mice) mouse->Queue({MouseEvent::Kind::Wheel, 0, notches * 120});
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL numbers left 1, middle 2, right 3, then the side buttons.
        static const uint8_t kButton[] = {0xFF, 0, 2, 1, 3, 4};
        uint8_t sdlButton = event.button.button;
        // The table swaps middle and right: SDL's 2 becomes 2 and its 3 becomes 1. Index 0 is no
        // SDL button, and numbers from 6 up lie past the table; both are ignored.
        if (sdlButton >= sizeof(kButton) || kButton[sdlButton] == 0xFF) break;
        int32_t pressed = event.type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
        for (MouseDevice *mouse : layer.mice) mouse->Queue({MouseEvent::Kind::Button, kButton[sdlButton], pressed});
        break;
    }
    default: break;
    }
}

} // namespace plat
