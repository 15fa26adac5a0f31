/*
 * Checks how the input manager keeps bindings, sensitivity and their backup, and how pad layouts
 * from a data file become default bindings. An action has three slots, each holding a device and a
 * code; a key belongs to one action at a time, and slot 2 takes its defaults from the layout of an
 * attached pad. The binding tests use g_pInputManager from the shared fixture. The layout tests
 * build their own manager, because pads and file must be in place before Init().
 */
#include "app/input/pad_layout.h"
#include "input_test_base.h"

#include <cstring>

namespace {

using BindingsTest = InputManagerTest;

// Device 255 marks an empty slot; its code is not compared.
struct Binding {
    int action, slot;
    uint8_t device, code;
};

// ASSERT_TRUE leaves only this helper, so the calling test goes on with its next binding, and d
// and c are not compared when there is no binding.
void ExpectBinding(int action, int slot, int device, int code) {
    uint8_t d = 0, c = 0;
    if (device == kInputUnbound) {
        EXPECT_FALSE(g_pInputManager->GetBinding(action, slot, d, c)) << action << "/" << slot;
        return;
    }
    ASSERT_TRUE(g_pInputManager->GetBinding(action, slot, d, c)) << action << "/" << slot;
    EXPECT_EQ(d, device) << action << "/" << slot;
    EXPECT_EQ(c, code) << action << "/" << slot;
}

TEST_F(BindingsTest, Defaults) {
    const Binding expected[] = {
        {0, 0, 0, 57},  {0, 1, 0, 157}, {1, 0, 0, 46},  {1, 1, 0, 79},  {2, 0, 1, 0},   {2, 1, 255, 0},
        {3, 0, 0, 18},  {3, 1, 1, 2},   {4, 1, 0, 207}, {5, 1, 0, 211}, {6, 1, 0, 54},  {7, 0, 1, 1},
        {8, 0, 255, 0}, {9, 0, 0, 1},   {10, 0, 0, 45}, {37, 1, 0, 203}, {38, 0, 0, 32}, {39, 1, 0, 200},
        {40, 0, 0, 31}, {41, 0, 255, 0}, {45, 0, 0, 42}, {45, 1, 0, 83}, {0, 2, 255, 0}, {20, 0, 255, 0},
    };
    for (const Binding &b : expected) ExpectBinding(b.action, b.slot, b.device, b.code);
    EXPECT_FLOAT_EQ(g_pInputManager->GetSensitivity(), 0.44f);
    EXPECT_FALSE(g_pInputManager->HasChanged());
}

// Binding a key that another action uses moves it there.
TEST_F(BindingsTest, RebindingMovesTheKey) {
    // SetBinding() takes the slot first and then the action, GetBinding() the other way round.
    // This binds slot 1 of action 10.
    g_pInputManager->SetBinding(1, 10, kInputKeyboard, 57);
    ExpectBinding(0, 0, kInputUnbound, 0);
    ExpectBinding(10, 1, kInputKeyboard, 57);
    int action = -1, slot = -1;
    ASSERT_TRUE(g_pInputManager->FindBinding(kInputKeyboard, 57, action, slot));
    EXPECT_EQ(action, 10);
    EXPECT_EQ(slot, 1);
    inputtest::PushKey(57, true);
    Frame();
    EXPECT_EQ(Value(0), 0.0f);
    EXPECT_EQ(Value(10), 1.0f);
    EXPECT_FALSE(g_pInputManager->FindBinding(kInputKeyboard, 58, action, slot));
}

TEST_F(BindingsTest, RefusedBindingsChangeNothing) {
    // Refused in order: slot 3 is past the last, slot 2 is closed in region 1, keyboard code 255
    // and mouse code 10 are out of range, no joystick is attached, action 46 is past the last,
    // slot -1 is negative, and the unbound marker is no device.
    struct Case { int slot, action; uint8_t device, code; int region; } cases[] = {
        {3, 20, kInputKeyboard, 30, 0},   {2, 20, kInputKeyboard, 30, 1}, {0, 20, kInputKeyboard, 255, 0},
        {0, 20, kInputMouse, 10, 0},      {0, 20, kInputFirstJoystick, 0, 0}, {0, 46, kInputKeyboard, 30, 0},
        {-1, 20, kInputKeyboard, 30, 0},  {0, 20, kInputUnbound, 1, 0},
    };
    for (const Case &c : cases) {
        m_fake->region = c.region;
        g_pInputManager->SetBinding(c.slot, c.action, c.device, c.code);
        int action = -1, slot = -1;
        // Key 30 is bound to action 37 by default, so finding it is fine as long as it has not
        // moved to the refused action.
        EXPECT_FALSE(g_pInputManager->FindBinding(c.device, c.code, action, slot) && action == c.action)
            << c.slot << "/" << c.action;
    }
    m_fake->region = 1;
    g_pInputManager->SetBinding(1, 20, kInputKeyboard, 30); // slot 1 is fine in region 1
    ExpectBinding(20, 1, kInputKeyboard, 30);
}

TEST_F(BindingsTest, ClearingKeepsTheCodeByteButUnbinds) {
    g_pInputManager->ClearBinding(0, 0);
    ExpectBinding(0, 0, kInputUnbound, 0);
    inputtest::PushKey(57, true);
    Frame();
    EXPECT_EQ(Value(0), 0.0f);
    // Actions outside 0 to 45 are answered with 0.
    EXPECT_EQ(Value(-1), 0.0f);
    EXPECT_EQ(Value(46), 0.0f);
}

TEST_F(BindingsTest, OppositeActions) {
    // -1 marks an action without an opposite, for which the call returns false. Pairs up to 15 lie
    // two apart, those from 37 on are neighbours.
    struct Case { int action, opposite; } cases[] = {
        {12, 14}, {14, 12}, {13, 15}, {15, 13}, {37, 38}, {38, 37}, {39, 40}, {40, 39},
        {41, 42}, {42, 41}, {43, 44}, {44, 43}, {0, -1}, {45, -1},
    };
    for (const Case &c : cases) {
        int opposite = -1;
        EXPECT_EQ(InputManagerPC::GetOppositeAction(c.action, opposite), c.opposite >= 0) << c.action;
        if (c.opposite >= 0) {
            EXPECT_EQ(opposite, c.opposite);
        }
    }
}

TEST_F(BindingsTest, BackupSensitivityAndChanges) {
    g_pInputManager->SaveBackup();
    EXPECT_FALSE(g_pInputManager->HasChanged());
    g_pInputManager->SetSensitivity(0.5f);
    EXPECT_TRUE(g_pInputManager->HasChanged());
    g_pInputManager->RestoreBackup();
    EXPECT_FALSE(g_pInputManager->HasChanged());
    EXPECT_FLOAT_EQ(g_pInputManager->GetSensitivity(), 0.44f);
    g_pInputManager->SetBinding(0, 20, kInputKeyboard, 30);
    EXPECT_TRUE(g_pInputManager->HasChanged());
    // Values out of range are clamped to 0..1, not refused. The speed factor of 2.0 at sensitivity
    // 1 fits 1 + sensitivity, as does the 1.44 that scales the menu cursor at 0.44.
    g_pInputManager->SetSensitivity(-3.0f);
    EXPECT_EQ(g_pInputManager->GetSensitivity(), 0.0f);
    g_pInputManager->SetSensitivity(7.0f);
    EXPECT_EQ(g_pInputManager->GetSensitivity(), 1.0f);
    EXPECT_FLOAT_EQ(g_pInputManager->GetMouseSpeedFactor(), 2.0f);
}

// Without Init() the getters give 0 or false, SetBinding() leaves nothing behind, and the capture
// result is 1, the answer when no capture is running.
TEST(InputManagerIdle, AnswersNothingBeforeInit) {
    InputManagerPC manager;
    uint8_t device, code;
    int action, slot;
    EXPECT_EQ(manager.GetActionValue(0), 0.0f);
    EXPECT_EQ(manager.GetMouseX(), 0.0f);
    EXPECT_FALSE(manager.GetBinding(0, 0, device, code));
    EXPECT_FALSE(manager.FindBinding(0, 57, action, slot));
    manager.SetBinding(0, 0, kInputKeyboard, 57);
    manager.Poll();
    EXPECT_FALSE(manager.GetBinding(0, 0, device, code));
    EXPECT_EQ(manager.GetCaptureResult(device, code), 1);
}

// Pad layout records as "gamepads.dat" stores them.
std::vector<uint8_t> LayoutRecord(uint16_t vendor, uint16_t product, float scale,
                                  std::initializer_list<std::pair<int, uint8_t>> codes) {
    // 0xFF means no code, so a byte not listed leaves its action unbound. The ids are stored low
    // byte first, the scale as a float at offset 4 and the codes from offset 8. Offsets passed in
    // count from the start of the record.
    std::vector<uint8_t> record(PadLayout::kRecordSize, 0xFF);
    record[0] = vendor & 0xFF;
    record[1] = vendor >> 8;
    record[2] = product & 0xFF;
    record[3] = product >> 8;
    std::memcpy(&record[4], &scale, 4);
    for (auto [offset, code] : codes) record[offset] = code;
    return record;
}

// Installs the fakes but no manager, so a test can set up file and pads before its first Init().
class PadLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { m_fake = &inputtest::FakeNeighbours::Install(); }
    void TearDown() override { inputtest::FakeNeighbours::Uninstall(); }
    void SetFile(std::initializer_list<std::vector<uint8_t>> records, size_t extra = 0) {
        m_fake->hasDataPack = true;
        m_fake->gamepadsDat.clear();
        for (const auto &record : records) m_fake->gamepadsDat.insert(m_fake->gamepadsDat.end(), record.begin(), record.end());
        m_fake->gamepadsDat.insert(m_fake->gamepadsDat.end(), extra, 0x11);
    }
    inputtest::FakeNeighbours *m_fake = nullptr;
};

// Trailing bytes that do not make a whole record add no record.
TEST_F(PadLayoutTest, OnlyWholeRecordsAreRead) {
    for (size_t extra : {0, 1, 30}) {
        SetFile({LayoutRecord(1, 2, 1.5f, {{8, 3}}), LayoutRecord(3, 4, 1.0f, {})}, extra);
        std::vector<PadLayout> layouts = PadLayout_Parse(m_fake->gamepadsDat);
        ASSERT_EQ(layouts.size(), 2u) << extra;
        EXPECT_EQ(layouts[0].vendor, 1);
        EXPECT_EQ(layouts[0].product, 2);
        EXPECT_EQ(layouts[0].axisScale, 1.5f);
        EXPECT_EQ(layouts[0].codes[0], 3);
        EXPECT_EQ(layouts[1].vendor, 3);
    }
    EXPECT_TRUE(PadLayout_Parse(std::vector<uint8_t>(30, 0)).empty());
    // A scale that is not a number would spoil any axis value it multiplies, so parsing replaces
    // it with 1.
    SetFile({LayoutRecord(1, 2, std::numeric_limits<float>::quiet_NaN(), {})});
    EXPECT_EQ(PadLayout_Parse(m_fake->gamepadsDat)[0].axisScale, 1.0f);
}

TEST_F(PadLayoutTest, ReadOncePerProcessWhenPresent) {
    InputManagerPC manager;
    ASSERT_TRUE(manager.Init(nullptr)); // no data pack: nothing read, asked again next time
    EXPECT_TRUE(manager.GetPadLayouts().empty());
    SetFile({LayoutRecord(1, 2, 1.0f, {})}, 7);
    // This second Init() finds the file because a missing data pack was not remembered as read.
    // The third keeps the one layout and adds no read.
    ASSERT_TRUE(manager.Init(nullptr));
    EXPECT_EQ(manager.GetPadLayouts().size(), 1u);
    int reads = m_fake->dataPackReads;
    ASSERT_TRUE(manager.Init(nullptr));
    EXPECT_EQ(m_fake->dataPackReads, reads);
    manager.Close();
}

TEST_F(PadLayoutTest, FirstMatchingLayoutGivesSlotTwoAndTheAxisScale) {
    inputtest::VirtualPad other(0x0AAA, 0x0001);
    inputtest::VirtualPad pad(0x1234, 0x0002);
    // The first record shares product 1 with the other pad but not its vendor, so it fits neither
    // pad. The second fits pad, which is device 3. The third has the same ids and must be ignored,
    // or action 0 would get code 4. Offsets do not follow action numbers throughout: 15 is action
    // 7, but 23 is action 39.
    SetFile({LayoutRecord(0x9999, 0x0001, 3.0f, {{8, 9}}),
             LayoutRecord(0x1234, 0x0002, 2.0f,
                          {{8, 0}, {15, 7}, {18, 9}, {19, 48}, {23, 35}, {26, 32}, {27, 37}, {30, 38}, {16, 1}}),
             LayoutRecord(0x1234, 0x0002, 5.0f, {{8, 4}})});
    InputManagerPC manager;
    ASSERT_TRUE(manager.Init(nullptr));
    ASSERT_EQ(manager.GetJoystickCount(), 2u);
    manager.SetDefaultBindings();
    uint8_t device = 0, code = 0;
    const Binding expected[] = {
        {0, 2, 3, 0}, {7, 2, 3, 7}, {9, 2, 3, 9}, {12, 2, 3, 48}, {39, 2, 3, 35}, {37, 2, 3, 32},
        {43, 2, 3, 37}, {41, 2, 3, 38}, {1, 2, 255, 0}, {8, 2, 255, 0},
    };
    for (const Binding &b : expected) {
        bool bound = manager.GetBinding(b.action, b.slot, device, code);
        EXPECT_EQ(bound, b.device != kInputUnbound) << b.action;
        if (bound) {
            EXPECT_EQ(device, b.device) << b.action;
            EXPECT_EQ(code, b.code) << b.action;
        }
    }
    // The X axis reads through the layout's scale of 2, the Z axis without it.
    manager.SetBinding(0, 20, 3, 33);
    manager.SetBinding(0, 21, 3, 37);
    // On the Z axis (12287 - 8191) / 24576 gives 0.1667; the scale of 2 makes it 0.333 on the X
    // axis.
    pad.SetAxis(0, 12287); // a quarter of the travel past the dead zone
    pad.SetAxis(2, 12287);
    manager.Poll();
    EXPECT_NEAR(manager.GetActionValue(20), 0.333f, 0.01);
    EXPECT_NEAR(manager.GetActionValue(21), 0.1667f, 0.01);
    pad.SetAxis(0, 32767);
    manager.Poll();
    EXPECT_EQ(manager.GetActionValue(20), 1.0f); // clamped

    // Region 1: no pad defaults at all.
    m_fake->region = 1;
    // This call must also empty slot 2, which the earlier one filled for actions 0 and 41.
    manager.SetDefaultBindings();
    EXPECT_FALSE(manager.GetBinding(0, 2, device, code));
    EXPECT_FALSE(manager.GetBinding(41, 2, device, code));
    manager.Close();
}

} // namespace
