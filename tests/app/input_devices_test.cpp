/*
 * Feeds synthetic keyboard, mouse and joystick events to the input manager and checks what reaches
 * the game's actions and what reaches the menus. The push helpers queue events, Frame() lets the
 * manager take them in, and the results are read through Value(), the manager's getters or the
 * events recorded in m_fake. m_fake->pageCount picks the route and must be set before Frame():
 * with a page open input becomes menu events, without one it becomes action values and mouse
 * movement. Joystick tests add a virtual pad through their own fixture.
 */
#include "app/input/input_services.h"
#include "app/render_links.h"
#include "graphics/pc/pc_links.h"
#include "input_test_base.h"

namespace {

using inputtest::MenuEvent;
using inputtest::PushKey;

using InputDevicesTest = InputManagerTest;

// A key arrives either as a key number or as a character, with the other field 0: code 2 gives
// character '1', code 14 gives key 8. Codes such as 11 and 30 must send nothing, not an event with
// two zeros.
TEST_F(InputDevicesTest, KeysReachTheMenusThroughTheMenuKeyTable) {
    m_fake->pageCount = 1;
    struct Case { uint8_t code; uint32_t key; uint32_t character; bool sent; } cases[] = {
        {1, 27, 0, true},    {2, 0, '1', true},   {6, 0, '5', true},   {10, 0, '9', true},
        {11, 0, 0, false},   {14, 8, 0, true},    {28, 13, 0, true},   {57, 32, 0, true},
        {199, 36, 0, true},  {200, 38, 0, true},  {203, 37, 0, true},  {205, 39, 0, true},
        {207, 35, 0, true},  {208, 40, 0, true},  {211, 127, 0, true}, {30, 0, 0, false},
    };
    for (const Case &c : cases) {
        m_fake->menuEvents.clear();
        PushKey(c.code, true);
        PushKey(c.code, false);
        Frame();
        std::vector<MenuEvent> expected;
        if (c.sent) expected = {{"keydown", c.key, c.character}, {"keyup", c.key, c.character}};
        EXPECT_EQ(m_fake->menuEvents, expected) << "key code " << int(c.code);
    }
}

// With a page open the devices feed the menus and then read as released;
// without one nothing goes to the menus and the key reads as held.
TEST_F(InputDevicesTest, AnOpenPageTakesTheInput) {
    PushKey(57, true);
    Frame();
    EXPECT_EQ(Value(0), 1.0f);
    EXPECT_TRUE(m_fake->menuEvents.empty() || m_fake->menuEvents.back().kind == "cursor");
    m_fake->pageCount = 1;
    // The release gives the open page a fresh keydown to report. The key is still down when the
    // frame ends, so the 0 from Value(0) is due to the page and not to a released key.
    PushKey(57, false);
    PushKey(57, true);
    Frame();
    EXPECT_EQ(Value(0), 0.0f);
    ASSERT_FALSE(m_fake->menuEvents.empty());
    EXPECT_EQ(m_fake->menuEvents.back(), (MenuEvent{"keydown", 32, 0}));
}

// ForwardKey takes virtual key codes, not the codes PushKey uses, and delivers both keydown and
// keyup during the call, without a Frame(). Letters follow the shift state ('A' arrives as 'a'
// without it), digits do not, and 46 becomes 127, the key number that code 211 gives in the table
// test.
TEST_F(InputDevicesTest, ForwardedKeysDuringTextEntry) {
    struct Case { uint32_t vk; bool shift; uint32_t key; uint32_t character; bool sent; } cases[] = {
        {8, false, 8, 0, true},     {13, false, 13, 0, true},   {27, false, 27, 0, true},
        {32, false, 32, 0, true},   {40, false, 40, 0, true},   {46, false, 127, 0, true},
        {'A', false, 0, 'a', true}, {'Z', true, 0, 'Z', true},  {'0', false, 0, '0', true},
        {'9', true, 0, '9', true},  {41, false, 0, 0, false},   {112, false, 0, 0, false},
    };
    m_fake->pageCount = 1;
    g_pInputManager->SetTextEntry(true);
    ASSERT_TRUE(g_pInputManager->IsTextEntry());
    for (const Case &c : cases) {
        m_fake->menuEvents.clear();
        inputtest::SetShiftHeld(c.shift);
        g_pInputManager->ForwardKey(c.vk);
        std::vector<MenuEvent> expected;
        if (c.sent) expected = {{"keydown", c.key, c.character}, {"keyup", c.key, c.character}};
        EXPECT_EQ(m_fake->menuEvents, expected) << "virtual key " << c.vk;
    }
    inputtest::SetShiftHeld(false);

    // The keyboard device reads nothing meanwhile.
    PushKey(57, true);
    Frame();
    EXPECT_EQ(Value(0), 0.0f);

    // Forwarding needs both a page and text entry.
    m_fake->menuEvents.clear();
    // Each call fails one condition: the first has text entry but no page, the second a page but
    // no text entry.
    m_fake->pageCount = 0;
    g_pInputManager->ForwardKey('A');
    m_fake->pageCount = 1;
    g_pInputManager->SetTextEntry(false);
    g_pInputManager->ForwardKey('A');
    EXPECT_TRUE(m_fake->menuEvents.empty());
}

// A second press within 0.4 s and at most 5 counts of travel is a double click;
// a third quick press is a plain one; the first press of all never is one.
TEST_F(InputDevicesTest, DoubleClicks) {
    m_fake->pageCount = 1;
    // 0.30 comes 0.20 s after 0.10 and is a double click. 0.35 follows even sooner but is plain,
    // because a double click uses up its pair; 0.70 then pairs with 0.35. Travel of 5 still passes
    // at 2.10, 6 does not at 3.10, and 4.41 is 0.41 s after 4.00, just too late.
    struct Step { float time; int travel; int sdlButton; const char *expected; } steps[] = {
        {0.10f, 0, 1, "mousedown"},   {0.30f, 0, 1, "doubleclick"}, {0.35f, 0, 1, "mousedown"},
        {0.70f, 0, 1, "doubleclick"}, {2.00f, 0, 1, "mousedown"},   {2.10f, 5, 1, "doubleclick"},
        {3.00f, 0, 1, "mousedown"},   {3.10f, 6, 1, "mousedown"},   {4.00f, 0, 1, "mousedown"},
        {4.41f, 0, 1, "mousedown"},   {5.00f, 0, 3, "mousedown"},   {5.20f, 0, 3, "doubleclick"},
    };
    for (const Step &step : steps) {
        m_fake->now = step.time;
        if (step.travel) {
            // The motion gets its own frame and the list is cleared after it, so the move does not
            // show up among the events compared below.
            inputtest::PushMouseMotion(step.travel, 0);
            Frame();
        }
        m_fake->menuEvents.clear();
        inputtest::PushMouseButton(step.sdlButton, true);
        inputtest::PushMouseButton(step.sdlButton, false);
        Frame();
        uint32_t kind = step.sdlButton == 1 ? 1 : 2;
        std::vector<MenuEvent> expected = {{step.expected, kind, m_fake->cursor}, {"mouseup", kind, m_fake->cursor}};
        EXPECT_EQ(m_fake->menuEvents, expected) << "press at " << step.time;
    }
}

TEST_F(InputDevicesTest, MenuCursorMovesWithinTheMenuSpace) {
    EXPECT_EQ(m_fake->cursor, Input_PositionWord(320, 240)); // centred by the mouse set-up
    m_fake->pageCount = 1;
    // Positions add up from case to case, so the order matters. Counts are scaled by 1.44 at the
    // default sensitivity of 0.44: 100 counts move the cursor 144 units, from 320 to 464. The next
    // case would pass 640 and is held there; then -10 counts give 625.6, expected as 626.
    struct Case { int dx, dy; int x, y; } cases[] = {
        {100, 0, 464, 240}, {1000, 0, 640, 240}, {0, -1000, 640, 0}, {-10, 10, 626, 14}, {-2000, 2000, 0, 480},
    };
    for (const Case &c : cases) {
        inputtest::PushMouseMotion(c.dx, c.dy);
        Frame();
        EXPECT_EQ(Input_PositionX(m_fake->cursor), c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(Input_PositionY(m_fake->cursor), c.y) << c.dx << "," << c.dy;
    }
    // The move carries the buttons held: bit 0 the first, bit 1 the second.
    inputtest::PushMouseButton(3, true);
    // The button is pushed before the motion so that the move sees it held.
    inputtest::PushMouseMotion(0, -1);
    Frame();
    EXPECT_EQ(m_fake->menuEvents.back().kind, "move");
    EXPECT_EQ(m_fake->menuEvents.back().a, 2u);
}

TEST_F(InputDevicesTest, MouseMovementAndWheel) {
    inputtest::PushMouseMotion(50, 20);
    inputtest::PushWheel(1);
    Frame();
    EXPECT_FLOAT_EQ(g_pInputManager->GetMouseX(), 9 * 0.44f + 1);
    EXPECT_FLOAT_EQ(g_pInputManager->GetMouseY(), 1.44f);
    // Mouse codes 8 and 9 are the wheel turned up and down. The bindings are made after the frame
    // and still read the wheel turn it took in.
    g_pInputManager->SetBinding(0, 20, kInputMouse, 8);
    g_pInputManager->SetBinding(0, 21, kInputMouse, 9);
    EXPECT_EQ(Value(20), 1.0f);
    EXPECT_EQ(Value(21), 0.0f);
    Frame(); // movement counts for one frame
    EXPECT_EQ(g_pInputManager->GetMouseX(), 0.0f);
    // The wheel has no release event, so its value must fall back to 0 with the next frame.
    EXPECT_EQ(Value(20), 0.0f);
}

// The renderer tells the screen size through its link after every device
// creation and reset.
TEST_F(InputDevicesTest, ADeviceResetDropsTheMouseMovementAndCentresTheCursor) {
    APP_InstallRenderLinks();
    m_fake->pageCount = 1; // an open page moves the menu cursor
    inputtest::PushMouseMotion(50, 20);
    Frame();
    ASSERT_NE(m_fake->cursor, Input_PositionWord(320, 240));
    // One frame cannot set up both values: with the page open the motion moves the cursor, without
    // it the motion feeds GetMouseX(). The ASSERT_NE lines make sure that both have left their
    // resting values, or the checks after the notice would prove nothing.
    m_fake->pageCount = 0;
    inputtest::PushMouseMotion(50, 20);
    Frame();
    ASSERT_NE(g_pInputManager->GetMouseX(), 0.0f);
    PCRender_gst_Links.NotifyScreenSize(1024, 768);
    // No frame runs before these checks, since a frame without motion would zero the movement by
    // itself. The centre stays 320 by 240 on a 1024 by 768 screen because menu space does not
    // follow the screen size.
    EXPECT_EQ(g_pInputManager->GetMouseX(), 0.0f);
    EXPECT_EQ(g_pInputManager->GetMouseY(), 0.0f);
    EXPECT_EQ(m_fake->cursor, Input_PositionWord(320, 240));
}

TEST_F(InputDevicesTest, FocusLossReleasesEverythingUntilRegained) {
    PushKey(17, true);
    Frame();
    EXPECT_EQ(Value(39), 1.0f);
    // Key 17 gets no release event, so the focus loss alone must release action 39.
    inputtest::PushFocus(false);
    PushKey(30, true); // while unfocused: never seen
    Frame();
    EXPECT_EQ(Value(39), 0.0f);
    EXPECT_EQ(Value(37), 0.0f);
    inputtest::PushFocus(true);
    Frame();
    // Key 30 has to be pressed anew: the press made without focus was dropped, not kept for later.
    PushKey(30, true);
    Frame();
    EXPECT_EQ(Value(37), 1.0f);
}

TEST_F(InputDevicesTest, WalkKeyAndPrintScreen) {
    uint8_t code = 0;
    ASSERT_TRUE(g_pInputManager->GetWalkKey(0, code));
    EXPECT_EQ(code, 42);
    PushKey(42, true);
    Frame();
    EXPECT_EQ(g_pInputManager->GetWalkScale(), 0.4f);
    Frame(); // the event stays until something clears it
    EXPECT_EQ(g_pInputManager->GetWalkScale(), 0.4f);
    PushKey(42, false);
    Frame();
    EXPECT_EQ(g_pInputManager->GetWalkScale(), 1.0f);

    PushKey(183, true);
    Frame();
    Frame();
    EXPECT_EQ(m_fake->screenshots, 2); // every frame while held
    PushKey(183, false);
    Frame();
    EXPECT_EQ(m_fake->screenshots, 2);
}

TEST_F(InputDevicesTest, KeyNamesGoToTheLocalSettings) {
    EXPECT_EQ(m_fake->localTexts["Keys/IOD_0_57"], "Space");
    EXPECT_EQ(m_fake->localTexts["KeysLong/IOD_0_57"], "Space");
    EXPECT_EQ(m_fake->localTexts["Keys/IOD_0_1"], "Escape");
    EXPECT_EQ(m_fake->localTexts["KeysLong/IOD_0_200"], "Up");
    // count() is used because indexing a standard map would itself add the missing entry.
    EXPECT_EQ(m_fake->localTexts.count("Keys/IOD_0_0"), 0u); // no key: the file's text stays
}

// One input and what the capture must report for it. Result 3 is a captured code, 2 is backspace
// and 1 is escape; 0 means still waiting, and 1 also comes back once the capture is over. act is a
// plain function pointer, so its lambdas cannot capture variables.
struct CaptureCase {
    const char *what;
    void (*act)();
    int result;
    uint8_t device;
    uint8_t code;
};

TEST_F(InputDevicesTest, CaptureReportsTheFirstNewCode) {
    const CaptureCase cases[] = {
        {"key released", [] { PushKey(30, true); PushKey(30, false); }, 3, kInputKeyboard, 30},
        {"escape", [] { PushKey(1, true); PushKey(1, false); }, 1, kInputKeyboard, 1},
        {"backspace", [] { PushKey(14, true); PushKey(14, false); }, 2, kInputKeyboard, 14},
        {"wheel up", [] { inputtest::PushWheel(1); }, 3, kInputMouse, 8},
        {"wheel down", [] { inputtest::PushWheel(-2); }, 3, kInputMouse, 9},
        {"right button", [] { inputtest::PushMouseButton(3, true); }, 3, kInputMouse, 1},
    };
    for (const CaptureCase &c : cases) {
        g_pInputManager->StartCapture();
        // 0xEE matches no device or code in the table, so an output left unwritten cannot pass for
        // a result.
        uint8_t device = 0xEE, code = 0xEE;
        EXPECT_EQ(g_pInputManager->GetCaptureResult(device, code), 0) << c.what;
        c.act();
        Frame();
        EXPECT_EQ(g_pInputManager->GetCaptureResult(device, code), c.result) << c.what;
        EXPECT_EQ(device, c.device) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(g_pInputManager->GetCaptureResult(device, code), 1) << c.what; // capture over
        inputtest::PushMouseButton(3, false);
        Frame();
    }
}

// A key is captured on release; Print Screen is ignored and the capture goes on.
TEST_F(InputDevicesTest, CaptureWaitsForReleaseAndIgnoresPrintScreen) {
    g_pInputManager->StartCapture();
    uint8_t device = 0, code = 0;
    PushKey(30, true);
    Frame();
    EXPECT_EQ(g_pInputManager->GetCaptureResult(device, code), 0);
    PushKey(183, true);
    PushKey(183, false);
    Frame();
    EXPECT_EQ(g_pInputManager->GetCaptureResult(device, code), 0);
    // Key 30 was held throughout the Print Screen press; its own release is what ends the capture.
    PushKey(30, false);
    Frame();
    EXPECT_EQ(g_pInputManager->GetCaptureResult(device, code), 3);
    EXPECT_EQ(code, 30);
}

// Runs the manager with one virtual pad, which is device kInputFirstJoystick. Changes made through
// m_pad show in Value() after the next Frame().
class JoystickTest : public InputManagerTest {
protected:
    void SetUp() override {
        // The pad must exist before the base class set-up, after which the manager is expected to
        // count it.
        m_pad = std::make_unique<inputtest::VirtualPad>(0x1234, 0x5678);
        InputManagerTest::SetUp();
        ASSERT_EQ(g_pInputManager->GetJoystickCount(), 1u);
    }
    void TearDown() override {
        // Reverse order of SetUp(), so the pad outlives the base class clean-up.
        InputManagerTest::TearDown();
        m_pad.reset();
    }
    std::unique_ptr<inputtest::VirtualPad> m_pad;
};

TEST_F(JoystickTest, HatDirectionsIncludeDiagonals) {
    const uint8_t codes[] = {48, 49, 50, 51}; // up, down, left, right
    for (int i = 0; i < 4; ++i) g_pInputManager->SetBinding(0, 20 + i, kInputFirstJoystick, codes[i]);
    // The bits are 1 up, 2 right, 4 down and 8 left, which is not the order of the codes. Value 3
    // is up and right together, so codes 48 and 51 both read 1.
    struct Case { uint8_t bits; float up, down, left, right; } cases[] = {
        {0, 0, 0, 0, 0},  {1, 1, 0, 0, 0},  {3, 1, 0, 0, 1},  {2, 0, 0, 0, 1},  {6, 0, 1, 0, 1},
        {4, 0, 1, 0, 0},  {12, 0, 1, 1, 0}, {8, 0, 0, 1, 0},  {9, 1, 0, 1, 0},
    };
    for (const Case &c : cases) {
        m_pad->SetHat(0, c.bits);
        Frame();
        EXPECT_EQ(Value(20), c.up) << int(c.bits);
        EXPECT_EQ(Value(21), c.down) << int(c.bits);
        EXPECT_EQ(Value(22), c.left) << int(c.bits);
        EXPECT_EQ(Value(23), c.right) << int(c.bits);
    }
}

TEST_F(JoystickTest, AxesAndButtonsReadThroughTheDeadZone) {
    g_pInputManager->SetBinding(0, 20, kInputFirstJoystick, 32); // X negative
    g_pInputManager->SetBinding(0, 21, kInputFirstJoystick, 33); // X positive
    g_pInputManager->SetBinding(0, 22, kInputFirstJoystick, 5);
    // The expected values fit a dead zone of 8191 with the remaining travel stretched to 0..1:
    // 20479 gives (20479 - 8191) / (32767 - 8191) = 12288 / 24576 = 0.5, and 8000 still reads 0.
    // The side the stick is not on reads 0.
    struct Case { int raw; float negative, positive; } cases[] = {
        {0, 0, 0}, {8000, 0, 0}, {-8000, 0, 0}, {20479, 0, 0.5f}, {-32768, 1, 0}, {32767, 0, 1},
    };
    for (const Case &c : cases) {
        m_pad->SetAxis(0, c.raw);
        Frame();
        EXPECT_NEAR(Value(20), c.negative, 1e-4) << c.raw;
        EXPECT_NEAR(Value(21), c.positive, 1e-4) << c.raw;
    }
    m_pad->SetButton(5, true);
    Frame();
    EXPECT_EQ(Value(22), 1.0f);
    uint8_t opposite = 0;
    // Opposites are the two ends of one axis, hat left and right, or wheel up and down. Buttons
    // and keys have none, and the call returns false.
    EXPECT_TRUE(g_pInputManager->GetOppositeCode(kInputFirstJoystick, 32, opposite));
    EXPECT_EQ(opposite, 33);
    EXPECT_TRUE(g_pInputManager->GetOppositeCode(kInputFirstJoystick, 50, opposite));
    EXPECT_EQ(opposite, 51);
    EXPECT_FALSE(g_pInputManager->GetOppositeCode(kInputFirstJoystick, 5, opposite));
    EXPECT_TRUE(g_pInputManager->GetOppositeCode(kInputMouse, 9, opposite));
    EXPECT_EQ(opposite, 8);
    EXPECT_FALSE(g_pInputManager->GetOppositeCode(kInputKeyboard, 30, opposite));
}

TEST_F(JoystickTest, CaptureOfButtonsAxesAndHat) {
    uint8_t device = 0, code = 0;
    // The frame before act() lets the capture see the pad at rest, so that act() makes the change
    // to be found. device and code are captured by reference, so the checks below read what the
    // latest call wrote.
    auto captureAfter = [&](auto act) {
        g_pInputManager->StartCapture();
        Frame();
        act();
        Frame();
        return g_pInputManager->GetCaptureResult(device, code);
    };
    EXPECT_EQ(captureAfter([&] { m_pad->SetButton(3, true); }), 3);
    EXPECT_EQ(device, kInputFirstJoystick);
    EXPECT_EQ(code, 3);
    m_pad->SetButton(3, false);

    // Resting inside the dead zone reads 0, so the axis can be captured.
    m_pad->SetAxis(1, 4000);
    EXPECT_EQ(captureAfter([&] { m_pad->SetAxis(1, -32768); }), 3);
    // Axis codes start at 32 with two per axis, negative side first, so axis 1 negative is 34.
    EXPECT_EQ(code, 34);
    m_pad->SetAxis(1, 0);

    EXPECT_EQ(captureAfter([&] { m_pad->SetHat(0, 2); }), 3);
    EXPECT_EQ(code, 51);
    m_pad->SetHat(0, 0);
    EXPECT_EQ(captureAfter([&] { m_pad->SetHat(0, 3); }), 0); // diagonal: not a direction to capture
    m_pad->SetHat(0, 0);
    Frame();

    // An axis resting outside the dead zone is not captured until it read exactly 0.
    m_pad->SetAxis(0, 20000);
    Frame();
    g_pInputManager->StartCapture();
    Frame();
    Frame();
    EXPECT_EQ(g_pInputManager->GetCaptureResult(device, code), 0);
    m_pad->SetAxis(0, 0);
    Frame();
    m_pad->SetAxis(0, 20000);
    Frame();
    EXPECT_EQ(g_pInputManager->GetCaptureResult(device, code), 3);
    EXPECT_EQ(code, 33);
}

// A reset leaves the hats centred: no direction reads as held after it.
TEST_F(JoystickTest, ResetLeavesNothingHeld) {
    g_pInputManager->SetBinding(0, 20, kInputFirstJoystick, 48);
    m_pad->SetHat(0, 1);
    Frame();
    EXPECT_EQ(Value(20), 1.0f);
    // The virtual hat is still pushed up and no frame follows, so the 0 has to come from Reset()
    // itself.
    g_pInputManager->Reset(false);
    EXPECT_EQ(Value(20), 0.0f);
}

} // namespace
