#include "input_test_base.h"
#include "sdk/INOut/INOjoystick.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

constexpr float kStep = 1.0f / 64; // exact in binary: frame times add up without rounding

// The mask layer keeps its latch for the process, so every test starts at a
// later time than the one before and lets earlier state run out.
class ButtonMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_fake = &inputtest::FakeNeighbours::Install();
        s_epoch += 100.0f;
        m_fake->now = s_epoch;
        INO_Init(nullptr);
        inputtest::Pump();
        INO_ResetButtons(0); // the walk key may still be held by an earlier test
        INO_ResetMasks();
        for (int i = 0; i < 12; ++i) Frame();
    }
    void TearDown() override {
        INO_Close();
        inputtest::FakeNeighbours::Uninstall();
    }
    void Frame() {
        m_fake->now += kStep;
        inputtest::Pump();
        INO_UpdateButtons();
    }
    static uint32_t Mask() { return INO_ButtonMask.current; }

    inputtest::FakeNeighbours *m_fake = nullptr;
    static inline float s_epoch = 0.0f;
};

// Each action's key sets its own bit of the mask, for as long as it is held.
TEST_F(ButtonMaskTest, ActionsMapToMaskBits) {
    struct Case { uint8_t key; int action; uint32_t bit; } cases[] = {
        {57, 0, 0x0001}, {46, 1, 0x0002}, {18, 3, 0x0008}, {19, 6, 0x0010}, {16, 4, 0x0040},
        {33, 5, 0x0080}, {1, 9, 0x0200},  {45, 10, 0x0400},
    };
    for (const Case &c : cases) {
        inputtest::PushKey(c.key, true);
        Frame();
        EXPECT_EQ(Mask(), c.bit) << int(c.key);
        EXPECT_TRUE(INO_IsButtonJustPressed(0, __builtin_ctz(c.bit)));
        inputtest::PushKey(c.key, false);
        Frame();
        EXPECT_EQ(Mask(), 0u);
        EXPECT_TRUE(INO_IsButtonJustReleased(0, __builtin_ctz(c.bit)));
    }
    // Bits 8 and 11..15 come from actions that have no default: bind them.
    const int actions[] = {8, 11, 12, 13, 14, 15};
    for (int i = 0; i < 6; ++i) g_pInputManager->SetBinding(0, actions[i], kInputKeyboard, 59 + i);
    for (int i = 0; i < 6; ++i) inputtest::PushKey(59 + i, true);
    Frame();
    EXPECT_EQ(Mask(), 0xF900u);
}

TEST_F(ButtonMaskTest, OneFramePressOfActionZeroLastsOneFrame) {
    inputtest::PushKey(57, true);
    Frame();
    EXPECT_TRUE(INO_IsButtonDown(0, 0));
    EXPECT_TRUE(INO_IsButtonDown(0, 32)); // button numbers are taken modulo 32
    EXPECT_TRUE(INO_IsButtonJustPressed(0, 0));
    inputtest::PushKey(57, false);
    Frame();
    EXPECT_FALSE(INO_IsButtonDown(0, 0));
    EXPECT_TRUE(INO_IsButtonJustReleased(0, 0));
    Frame();
    EXPECT_FALSE(INO_IsButtonJustReleased(0, 0));
}

// A one-frame press of action 2 holds bit 2 for half a second, then one clear
// frame; a held press keeps it without a gap.
TEST_F(ButtonMaskTest, ActionTwoIsLatchedForHalfASecond) {
    inputtest::PushMouseButton(1, true);
    Frame();
    inputtest::PushMouseButton(1, false);
    int set = 1;
    for (int frame = 1; frame < 60; ++frame) {
        Frame();
        if (!(Mask() & 4)) break;
        ++set;
    }
    EXPECT_EQ(set, 33); // 0.5 s of frames of 1/64 s, both ends included
    Frame();
    EXPECT_FALSE(INO_IsButtonDown(0, 2));

    inputtest::PushMouseButton(1, true);
    for (int frame = 0; frame < 100; ++frame) {
        Frame();
        ASSERT_TRUE(INO_IsButtonDown(0, 2)) << frame;
    }
    inputtest::PushMouseButton(1, false);
}

// A pause request gives one fresh press of the pause button, even while it is
// held, then ten frames of nothing.
TEST_F(ButtonMaskTest, PauseRequestGivesOnePressThenQuietFrames) {
    inputtest::PushKey(1, true);
    inputtest::PushKey(57, true);
    Frame();
    Frame();
    ASSERT_TRUE(INO_IsButtonDown(0, 9));
    INO_RequestPause();
    Frame();
    EXPECT_EQ(Mask(), 0x0200u);
    EXPECT_TRUE(INO_IsButtonJustPressed(0, 9));
    for (int frame = 0; frame < 10; ++frame) {
        Frame();
        EXPECT_EQ(Mask(), 0u) << frame;
        EXPECT_EQ(INO_ButtonMask.previous, 0u) << frame;
    }
    Frame();
    EXPECT_EQ(Mask(), 0x0201u);
}

TEST_F(ButtonMaskTest, AnOpenMenuGivesMaskZero) {
    inputtest::PushKey(57, true);
    m_fake->inMenu = true;
    Frame();
    EXPECT_EQ(Mask(), 0u);
    INO_RequestPause(); // still delivered through the menu
    Frame();
    EXPECT_EQ(Mask(), 0x0200u);
    m_fake->inMenu = false;
    for (int frame = 0; frame < 11; ++frame) Frame();
    EXPECT_EQ(Mask(), 0x0001u);
}

TEST_F(ButtonMaskTest, OtherPadsAnswerNothing) {
    inputtest::PushKey(57, true);
    inputtest::PushKey(17, true);
    Frame();
    ASSERT_TRUE(INO_IsButtonDown(0, 0));
    EXPECT_EQ(INO_IsButtonDown(1, 0), 0);
    EXPECT_FALSE(INO_IsButtonJustPressed(1, 0));
    EXPECT_FALSE(INO_IsButtonJustReleased(1, 0));
    MATH_tdst_Vector stick = {9, 9, 9};
    INO_ReadStick(1, &stick, 0);
    EXPECT_EQ(stick.x, 0.0f);
    EXPECT_EQ(stick.y, 0.0f);
    EXPECT_EQ(stick.z, 0.0f);
    INO_ReadStick(0, &stick, 0);
    EXPECT_EQ(stick.y, 1.0f);
    INO_ReadStick(0, &stick, 2);
    EXPECT_EQ(stick.y, 0.0f);
}

TEST_F(ButtonMaskTest, SticksWalkScaleAndEnableBits) {
    inputtest::PushKey(17, true); // W: up
    inputtest::PushKey(32, true); // D: right
    Frame();
    MATH_tdst_Vector move, look;
    INO_ReadStick(0, &move, 0);
    EXPECT_EQ(move.x, 1.0f);
    EXPECT_EQ(move.y, 1.0f);
    inputtest::PushKey(42, true); // walk
    Frame();
    INO_ReadStick(0, &move, 0);
    EXPECT_FLOAT_EQ(move.x, 0.4f);
    EXPECT_FLOAT_EQ(move.y, 0.4f);

    // The look stick: mouse movement, unclamped and inverted.
    inputtest::PushMouseMotion(100, -40);
    Frame();
    INO_ReadStick(0, &look, 1);
    EXPECT_FLOAT_EQ(look.x, -2 * (9 * 0.44f + 1));
    EXPECT_FLOAT_EQ(look.y, 2 * 1.44f);
    EXPECT_EQ(look.z, 0.0f);

    INO_gl_EnableMask = ~(1 << 24) & ~1;
    inputtest::PushKey(57, true);
    inputtest::PushMouseMotion(50, 0);
    Frame();
    INO_ReadStick(0, &move, 0);
    INO_ReadStick(0, &look, 1);
    EXPECT_EQ(move.x, 0.0f);
    EXPECT_EQ(move.y, 0.0f);
    EXPECT_LT(look.x, 0.0f);
    EXPECT_FALSE(INO_IsButtonDown(0, 0));
    INO_ResetMasks();
    EXPECT_EQ(INO_gl_EnableMask, -1);
    Frame();
    INO_ReadStick(0, &move, 0);
    EXPECT_FLOAT_EQ(move.x, 0.4f);
    EXPECT_TRUE(INO_IsButtonDown(0, 0));
}

TEST_F(ButtonMaskTest, ResetButtonsClearsBothMasks) {
    inputtest::PushKey(57, true);
    Frame();
    Frame();
    INO_ResetButtons(3);
    EXPECT_EQ(INO_ButtonMask.current, 0u);
    EXPECT_EQ(INO_ButtonMask.previous, 0u);
    EXPECT_EQ(g_pInputManager->GetActionValue(0), 0.0f);
}

// The tests' scripted pads: sticks of pads 0 and 1 in place of the devices
// (pad 0's enable bits still apply), pad 1's buttons, cleared by a flush.
TEST_F(ButtonMaskTest, ScriptedPadsStandInForTheDevices) {
    inputtest::PushKey(17, true); // W: the device's stick would read up
    Frame();
    INO_tdst_ScriptedPads pads{};
    pads.af_Stick[0][0][0] = 0.25f;
    pads.af_Stick[1][1][1] = -2.0f;
    pads.st_Pad1 = {0x4, 0x1};
    INO_gpst_ScriptedPads = &pads;
    MATH_tdst_Vector v;
    INO_ReadStick(0, &v, 0);
    EXPECT_EQ(v.x, 0.25f);
    EXPECT_EQ(v.y, 0.0f) << "the scripted reading, not the key";
    INO_ReadStick(1, &v, 1);
    EXPECT_EQ(v.y, -2.0f);
    INO_ReadStick(1, &v, 2);
    EXPECT_EQ(v.y, 0.0f) << "no third stick";
    INO_gl_EnableMask = ~(1 << 24);
    INO_ReadStick(0, &v, 0);
    EXPECT_EQ(v.x, 0.0f) << "pad 0's stick switched off";
    INO_ResetMasks();
    EXPECT_TRUE(INO_IsButtonJustPressed(1, 2));
    EXPECT_TRUE(INO_IsButtonJustReleased(1, 0));
    EXPECT_EQ(INO_IsButtonDown(1, 0), 0);
    EXPECT_FALSE(INO_IsButtonJustPressed(0, 2)) << "pad 0 keeps its own mask";
    INO_ResetButtons(-1);
    EXPECT_EQ(pads.st_Pad1.current, 0u);
    EXPECT_EQ(pads.st_Pad1.previous, 0u);
    INO_gpst_ScriptedPads = nullptr;
    INO_ReadStick(1, &v, 1);
    EXPECT_EQ(v.y, 0.0f) << "without them pad 1 answers nothing again";
    EXPECT_FALSE(INO_IsButtonJustPressed(1, 2));
}

TEST(InputCode, OnlyCodesWithLowByteZeroAreCurrent) {
    struct Case { int code; int expected; } cases[] = {
        {0x100, 1}, {0x41, 0}, {0, 1}, {0xFF00, 1}, {1, 0}, {-256, 1}, {-1, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(INO_IsCurrentCode(c.code), c.expected) << c.code;
}

TEST(InputSettings, ScriptSettingsAreStored) {
    EXPECT_EQ(INO_GetSettingA(), 1);
    INO_SetSettingA(7);
    EXPECT_EQ(INO_GetSettingA(), 7);
    INO_SetSettingA(1);
}

} // namespace
