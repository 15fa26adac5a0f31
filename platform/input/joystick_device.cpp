// Joysticks and game controllers as polled devices. SDL's raw joystick view is
// used (not the game-controller mapping), since pad layouts name the device's
// own buttons and axes: SDL axes 0..5 are X, Y, Z, Rx, Ry, Rz, axes 6 and 7 the
// two sliders, hats 0..3 the point-of-view hats.
#include "platform/input/input_system.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
SDL_Joystick *Sdl(void *joystick) { return static_cast<SDL_Joystick *>(joystick); }
} // namespace

std::vector<int32_t> InputSystem::EnumerateJoysticks() const {
    std::vector<int32_t> ids;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) ids.push_back(SDL_JoystickGetDeviceInstanceID(i));
    return ids;
}

InputResult InputSystem::CreateJoystick(int32_t instanceId, std::unique_ptr<JoystickDevice> &out) {
    out.reset();
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) != instanceId) continue;
        SDL_Joystick *joystick = SDL_JoystickOpen(i);
        if (!joystick) return InputResult::Failed;
        out.reset(new JoystickDevice(joystick));
        // The device's own range until the owner sets another.
        std::fill(std::begin(out->m_min), std::end(out->m_min), 0);
        std::fill(std::begin(out->m_max), std::end(out->m_max), 65535);
        return InputResult::Ok;
    }
    return InputResult::NotFound;
}

JoystickDevice::~JoystickDevice() {
    Unacquire();
    SDL_JoystickClose(Sdl(m_joystick));
}

bool JoystickDevice::IsPresent() const { return SDL_JoystickGetAttached(Sdl(m_joystick)) == SDL_TRUE; }

InputResult JoystickDevice::SetDeadZone(uint32_t deadZone) {
    if (deadZone > 10000) return InputResult::InvalidParam;
    m_deadZone = deadZone;
    return InputResult::Ok;
}

InputResult JoystickDevice::SetRange(int axis, int32_t min, int32_t max) {
    if (axis < 0 || axis >= kJoyAxisCount || min >= max) return InputResult::InvalidParam;
    m_min[axis] = min;
    m_max[axis] = max;
    return InputResult::Ok;
}

InputResult JoystickDevice::GetIds(uint16_t &vendor, uint16_t &product) const {
    if (!IsPresent()) return InputResult::NotFound;
    vendor = SDL_JoystickGetVendor(Sdl(m_joystick));
    product = SDL_JoystickGetProduct(Sdl(m_joystick));
    return InputResult::Ok;
}

InputResult JoystickDevice::Poll() {
    InputResult state = TakeReadState();
    if (!Succeeded(state)) return state;
    SDL_JoystickUpdate();
    if (!IsPresent()) {
        Unacquire();
        m_lost = true;
        return InputResult::InputLost;
    }
    return InputResult::Ok;
}

// The reading becomes a position p in -1..1; inside the dead zone it is the
// centre, beyond it the rest of the travel is stretched over the whole half
// range, so the value grows from the centre without a jump at the dead zone's
// edge and reaches the range's end at full deflection.
int32_t JoystickDevice::ScaleAxis(int raw, uint32_t deadZone, int32_t min, int32_t max) {
    double p = std::clamp(raw / 32767.0, -1.0, 1.0);
    double d = std::min(deadZone, 10000u) / 10000.0;
    double magnitude = std::fabs(p) <= d ? 0.0 : (std::fabs(p) - d) / (1.0 - d);
    double q = p < 0 ? -magnitude : magnitude;
    double mid = (static_cast<double>(min) + max) / 2.0;
    double half = (static_cast<double>(max) - min) / 2.0;
    return static_cast<int32_t>(std::lround(mid + q * half));
}

uint32_t JoystickDevice::HatAngle(uint8_t sdlHat) {
    // Indexed by SDL's bits: 1 up, 2 right, 4 down, 8 left.
    static const uint32_t kAngle[16] = {
        kHatCentred, 0, 9000, 4500, 18000, kHatCentred, 13500, kHatCentred,
        27000, 31500, kHatCentred, kHatCentred, 22500, kHatCentred, kHatCentred, kHatCentred,
    };
    return kAngle[sdlHat & 15];
}

InputResult JoystickDevice::GetState(JoyState &state) const {
    if (!m_acquired) return InputResult::NotAcquired;
    if (!IsPresent()) return InputResult::NotFound;
    SDL_Joystick *joystick = Sdl(m_joystick);
    int axes = SDL_JoystickNumAxes(joystick);
    for (int i = 0; i < kJoyAxisCount; ++i)
        state.axis[i] = i < axes ? ScaleAxis(SDL_JoystickGetAxis(joystick, i), m_deadZone, m_min[i], m_max[i]) : 0;
    int hats = SDL_JoystickNumHats(joystick);
    for (int i = 0; i < 4; ++i) state.hat[i] = i < hats ? HatAngle(SDL_JoystickGetHat(joystick, i)) : kHatCentred;
    int buttons = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < 32; ++i) state.buttons[i] = (i < buttons && SDL_JoystickGetButton(joystick, i)) ? 0x80 : 0;
    return InputResult::Ok;
}

} // namespace plat
