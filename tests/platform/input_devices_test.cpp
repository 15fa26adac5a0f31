/*
 * Checks the input layer by feeding it made-up SDL events and a virtual joystick, then reading
 * back what the devices report. Pure conversions (key codes, axis scaling, hat angles) are tested
 * from tables without a device. Keyboard and mouse tests follow one path: create the device from
 * the system, set a buffer size, acquire, push events, pump, then drain the buffer. The joystick
 * is polled instead, and its state is read after each poll. The SDL event queue is shared by the
 * whole process, so a test pumps what it pushed before it reads.
 */
#include "platform/input/dik.h"
#include "platform/input/input_events.h"
#include "platform/input/input_system.h"
#include "platform/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

using plat::InputResult;

// Delivers every queued SDL event to the devices, as the window's pump does.
void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) plat::HandleInputEvent(event);
}

// Only the type, scancode and repeat flag are filled in. SDL copies the event into its queue, so
// the local variable may go out of scope before the pump.
void PushKey(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat;
    SDL_PushEvent(&event);
}

// The window ID stays 0, which the devices accept here because the fixture's system is created
// without a window.
void PushFocus(bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}

class InputDevices : public ::testing::Test {
protected:
    // A null window gives a system that is driven by events alone. A failed creation stops the
    // test before it can use the empty pointer.
    void SetUp() override { ASSERT_EQ(plat::InputSystem::Create(nullptr, m_system), InputResult::Ok); }
    std::unique_ptr<plat::InputSystem> m_system;
};

TEST(Dik, ScancodesMapToKeyCodes) {
    struct Case { SDL_Scancode scancode; uint8_t code; } cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_1, 2},        {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_Q, 16},    {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_LSHIFT, 42},  {SDL_SCANCODE_C, 46},
        {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_SPACE, 57},   {SDL_SCANCODE_KP_1, 79},
        {SDL_SCANCODE_KP_0, 82},   {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_HOME, 199}, {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_LEFT, 203},  {SDL_SCANCODE_RIGHT, 205},  {SDL_SCANCODE_END, 207},
        {SDL_SCANCODE_DOWN, 208},  {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_F24, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(plat::DikFromScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
        // Code 0 stands for no key, and several scancodes share it, so only a non-zero code can be
        // turned back into its scancode.
        if (c.code) {
            EXPECT_EQ(plat::ScancodeFromDik(c.code), c.scancode);
        }
    }
    // One step outside either end of the scancode range must give 0 rather than index past the
    // table.
    EXPECT_EQ(plat::DikFromScancode(-1), 0);
    EXPECT_EQ(plat::DikFromScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(plat::ScancodeFromDik(0), SDL_SCANCODE_UNKNOWN);
}

// Every code the table names is reached from exactly the scancode that names it back.
TEST(Dik, TableIsConsistentBothWays) {
    // The walk starts at 1 because 0 means no key. Codes the table leaves out come back as
    // SDL_SCANCODE_UNKNOWN and are passed over.
    for (int code = 1; code < plat::kDikCount; ++code) {
        int scancode = plat::ScancodeFromDik(static_cast<uint8_t>(code));
        if (scancode != SDL_SCANCODE_UNKNOWN) {
            EXPECT_EQ(plat::DikFromScancode(scancode), code);
        }
    }
}

TEST(Dik, KeyNamesComeFromSdl) {
    EXPECT_EQ(plat::DikKeyName(57), "Space");
    EXPECT_EQ(plat::DikKeyName(1), "Escape");
    EXPECT_EQ(plat::DikKeyName(203), "Left");
    EXPECT_EQ(plat::DikKeyName(0), "");
    EXPECT_EQ(plat::DikKeyName(0xFF), "");
}

// Readings rescaled to -32768..32768 around a dead zone of 2500: inside it the
// centre, beyond it stretched so the edge reads 0 and full deflection the end.
TEST(JoystickAxis, DeadZoneAndRange) {
    // The dead zone is in ten-thousandths of the half range: 2500 puts its edge at 8192, so 8191
    // still reads as centre. Raw 20479 lies (20479 - 8192) / (32767 - 8192), about half, of the
    // way to the end and gives 16384. A dead zone of 10000 covers the whole travel, so even 32767
    // reads 0.
    struct Case { int raw; uint32_t deadZone; int32_t expected; } cases[] = {
        {0, 2500, 0},           {8191, 2500, 0},      {-8191, 2500, 0},
        {32767, 2500, 32768},   {-32768, 2500, -32768}, {20479, 2500, 16384},
        {-20479, 2500, -16384}, {16384, 0, 16384},    {32767, 0, 32768},
        {32767, 10000, 0},
    };
    // The tolerance of 1 absorbs rounding, as SDL's raw range is one step longer on the negative
    // side.
    for (const Case &c : cases)
        EXPECT_NEAR(plat::JoystickDevice::ScaleAxis(c.raw, c.deadZone, -32768, 32768), c.expected, 1) << c.raw;
    // Default range: the centre is the middle of 0..65535.
    EXPECT_NEAR(plat::JoystickDevice::ScaleAxis(0, 0, 0, 65535), 32768, 1);
}

TEST(JoystickHat, SdlBitsBecomeHundredthsOfDegrees) {
    // Angles run clockwise from up, 4500 for each eighth of a turn. Opposite directions held
    // together have no angle and read as centred.
    struct Case { uint8_t bits; uint32_t angle; } cases[] = {
        {SDL_HAT_CENTERED, plat::kHatCentred}, {SDL_HAT_UP, 0}, {SDL_HAT_RIGHTUP, 4500},
        {SDL_HAT_RIGHT, 9000}, {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
        {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
        {SDL_HAT_UP | SDL_HAT_DOWN, plat::kHatCentred},
    };
    for (const Case &c : cases) EXPECT_EQ(plat::JoystickDevice::HatAngle(c.bits), c.angle);
}

TEST_F(InputDevices, KeyboardBuffersEventsInOrderWhileAcquired) {
    std::unique_ptr<plat::KeyboardDevice> keyboard;
    ASSERT_EQ(m_system->CreateKeyboard(keyboard), InputResult::Ok);
    // Room for two events, so the third one pushed after the acquisition shows what a full buffer
    // does.
    ASSERT_EQ(keyboard->SetBufferSize(2), InputResult::Ok);
    PushKey(SDL_SCANCODE_A, true); // not acquired yet: dropped
    Pump();
    ASSERT_EQ(keyboard->Acquire(), InputResult::Ok);
    PushKey(SDL_SCANCODE_SPACE, true);
    PushKey(SDL_SCANCODE_SPACE, true, true); // auto-repeat: not an event
    PushKey(SDL_SCANCODE_SPACE, false);
    PushKey(SDL_SCANCODE_W, true); // beyond the buffer: dropped
    Pump();
    plat::KeyEvent events[8];
    // The count goes in as the room in the array and comes out as the number of events delivered,
    // so it is set again before each call.
    uint32_t count = 8;
    ASSERT_EQ(keyboard->GetEvents(events, count), InputResult::Ok);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(events[0].code, 57);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[1].code, 57);
    EXPECT_FALSE(events[1].down);
    count = 8;
    // The first read drained the buffer; an empty buffer is still Ok, with a count of 0.
    ASSERT_EQ(keyboard->GetEvents(events, count), InputResult::Ok);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(keyboard->SetBufferSize(0), InputResult::InvalidParam);
}

// Losing the focus unacquires: one InputLost, no acquisition until the focus returns.
TEST_F(InputDevices, FocusLossUnacquiresUntilRegained) {
    std::unique_ptr<plat::KeyboardDevice> keyboard;
    std::unique_ptr<plat::MouseDevice> mouse;
    ASSERT_EQ(m_system->CreateKeyboard(keyboard), InputResult::Ok);
    ASSERT_EQ(m_system->CreateMouse(mouse), InputResult::Ok);
    keyboard->SetBufferSize(16);
    mouse->SetBufferSize(16);
    ASSERT_EQ(keyboard->Acquire(), InputResult::Ok);
    ASSERT_EQ(mouse->Acquire(), InputResult::Ok);
    // The press is queued ahead of the focus loss, so it is already buffered when the loss arrives
    // and has to be discarded.
    PushKey(SDL_SCANCODE_A, true);
    PushFocus(false);
    Pump();
    plat::KeyEvent keys[4];
    uint32_t count = 4;
    // The first read after the loss reports it once; later reads say NotAcquired until the device
    // is acquired again.
    EXPECT_EQ(keyboard->GetEvents(keys, count), InputResult::InputLost);
    EXPECT_EQ(count, 0u);
    count = 4;
    EXPECT_EQ(keyboard->GetEvents(keys, count), InputResult::NotAcquired);
    // Acquiring is refused while the focus is elsewhere, which differs from never having asked.
    EXPECT_EQ(keyboard->Acquire(), InputResult::OtherHasPriority);
    plat::MouseEvent moves[4];
    count = 4;
    // Each device keeps its own notice of the loss: the keyboard's reads above have not used up
    // the mouse's.
    EXPECT_EQ(mouse->GetEvents(moves, count), InputResult::InputLost);
    PushFocus(true);
    Pump();
    // The focus coming back does not reacquire by itself; the caller has to ask again.
    EXPECT_EQ(keyboard->Acquire(), InputResult::Ok);
    count = 4;
    EXPECT_EQ(keyboard->GetEvents(keys, count), InputResult::Ok);
    EXPECT_EQ(count, 0u); // the press before the loss is gone
}

TEST_F(InputDevices, MouseReportsMotionWheelAndButtons) {
    std::unique_ptr<plat::MouseDevice> mouse;
    ASSERT_EQ(m_system->CreateMouse(mouse), InputResult::Ok);
    mouse->SetBufferSize(16);
    ASSERT_EQ(mouse->Acquire(), InputResult::Ok);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 3;
    event.motion.yrel = -2;
    SDL_PushEvent(&event);
    // The event is a union, so it is cleared before reuse; otherwise the motion fields would show
    // through as wheel fields.
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -1;
    SDL_PushEvent(&event);
    for (Uint8 button : {SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X2}) {
        event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = button;
        SDL_PushEvent(&event);
    }
    Pump();
    plat::MouseEvent events[16];
    uint32_t count = 16;
    ASSERT_EQ(mouse->GetEvents(events, count), InputResult::Ok);
    using Kind = plat::MouseEvent::Kind;
    // One motion event becomes two entries, X then Y. A wheel step counts 120, so -1 gives -120.
    // Buttons are renumbered from SDL's order: right 3 becomes 1, middle 2 stays 2 and X2 5
    // becomes 4.
    struct Expected { Kind kind; uint8_t button; int32_t value; } expected[] = {
        {Kind::X, 0, 3}, {Kind::Y, 0, -2}, {Kind::Wheel, 0, -120},
        {Kind::Button, 1, 1}, {Kind::Button, 2, 1}, {Kind::Button, 4, 1},
    };
    // The count is asserted first so the loop cannot run past the expected table.
    ASSERT_EQ(count, std::size(expected));
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].button, expected[i].button) << i;
        EXPECT_EQ(events[i].value, expected[i].value) << i;
    }
}

// A virtual joystick from SDL's own API reads through the polled state.
TEST_F(InputDevices, VirtualJoystickStateIdsAndUnplug) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 3;
    desc.nbuttons = 4;
    desc.nhats = 1;
    desc.vendor_id = 0x1234;
    desc.product_id = 0xABCD;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // SDL's device index can shift as devices come and go, while the instance ID stays with this
    // one. The system lists and opens joysticks by ID.
    int32_t id = SDL_JoystickGetDeviceInstanceID(index);
    std::vector<int32_t> ids = m_system->EnumerateJoysticks();
    ASSERT_NE(std::find(ids.begin(), ids.end(), id), ids.end());

    std::unique_ptr<plat::JoystickDevice> joystick;
    ASSERT_EQ(m_system->CreateJoystick(id, joystick), InputResult::Ok);
    uint16_t vendor = 0, product = 0;
    ASSERT_EQ(joystick->GetIds(vendor, product), InputResult::Ok);
    EXPECT_EQ(vendor, 0x1234);
    EXPECT_EQ(product, 0xABCD);
    ASSERT_EQ(joystick->SetDeadZone(2500), InputResult::Ok);
    for (int axis = 0; axis < plat::kJoyAxisCount; ++axis)
        ASSERT_EQ(joystick->SetRange(axis, -32768, 32768), InputResult::Ok);
    // A range needs two different ends, and a dead zone may not exceed 10000, the whole travel.
    EXPECT_EQ(joystick->SetRange(0, 5, 5), InputResult::InvalidParam);
    EXPECT_EQ(joystick->SetDeadZone(10001), InputResult::InvalidParam);

    plat::JoyState state{};
    EXPECT_EQ(joystick->Poll(), InputResult::NotAcquired);
    ASSERT_EQ(joystick->Acquire(), InputResult::Ok);
    // This looks up a joystick that is already open and does not open one, so it has to come after
    // the device was created.
    SDL_Joystick *sdl = SDL_JoystickFromInstanceID(id);
    SDL_JoystickSetVirtualAxis(sdl, 0, 32767);
    SDL_JoystickSetVirtualAxis(sdl, 1, 4000);
    SDL_JoystickSetVirtualButton(sdl, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(sdl, 0, SDL_HAT_RIGHTUP);
    // Virtual inputs take effect at SDL's next joystick update, so the poll has to come between
    // setting them and reading the state.
    ASSERT_EQ(joystick->Poll(), InputResult::Ok);
    ASSERT_EQ(joystick->GetState(state), InputResult::Ok);
    EXPECT_EQ(state.axis[0], 32768);
    // 4000 is less than the dead zone's edge of 8192.
    EXPECT_EQ(state.axis[1], 0); // inside the dead zone
    EXPECT_EQ(state.axis[3], 0); // absent axis
    // A pressed button reads 0x80, a released one 0.
    EXPECT_EQ(state.buttons[2], 0x80);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.hat[0], 4500u);
    // The joystick has one hat; the second slot reads centred rather than 0, which would mean up.
    EXPECT_EQ(state.hat[1], plat::kHatCentred);

    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    // After the unplug the poll reports the loss, and acquiring again finds no device, unlike a
    // focus loss, which can be recovered from.
    EXPECT_EQ(joystick->Poll(), InputResult::InputLost);
    EXPECT_EQ(joystick->Acquire(), InputResult::NotFound);
}

// With a window, the pump hands events to the devices; focus events of other
// windows do not touch the acquisition.
TEST(InputDevicesWithWindow, EventsArriveThroughThePump) {
    // Only the pump is needed here, not OpenGL: the dummy driver keeps the GL
    // stack (and what it never frees) out of this process.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    plat::Window *window = plat::CreateWindow("input", plat::WindowStyle::Borderless, 64, 64, plat::DefWindowProc);
    ASSERT_NE(window, nullptr);
    std::unique_ptr<plat::InputSystem> system;
    ASSERT_EQ(plat::InputSystem::Create(window, system), InputResult::Ok);
    std::unique_ptr<plat::KeyboardDevice> keyboard;
    ASSERT_EQ(system->CreateKeyboard(keyboard), InputResult::Ok);
    keyboard->SetBufferSize(8);
    ASSERT_EQ(keyboard->Acquire(), InputResult::Ok);
    PushKey(SDL_SCANCODE_E, true);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // An ID that is not this window's: the loss must be ignored, so the key pushed before it is
    // still delivered.
    focus.window.windowID = SDL_GetWindowID(plat::SdlWindowOf(window)) + 1000;
    SDL_PushEvent(&focus);
    plat::PumpMessages();
    plat::KeyEvent events[8];
    uint32_t count = 8;
    ASSERT_EQ(keyboard->GetEvents(events, count), InputResult::Ok);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(events[0].code, 18);

    // Back to the window's own ID, so the same event now does unacquire the keyboard.
    focus.window.windowID -= 1000;
    SDL_PushEvent(&focus);
    plat::PumpMessages();
    count = 8;
    EXPECT_EQ(keyboard->GetEvents(events, count), InputResult::InputLost);
    // Torn down in reverse order of creation: the device, then the system, then the window the
    // system was created with.
    keyboard.reset();
    system.reset();
    plat::DestroyWindow(window);
}

} // namespace
