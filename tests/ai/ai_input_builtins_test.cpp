/*
 * Runs short script node lists against the input built-ins and checks what they leave on the
 * evaluation stack and in the input globals. The fixture puts the enable mask, the two setting
 * words and the button masks in a known state before a test. Each test then sets the globals it
 * needs, runs a list and reads the results by their depth from the top. The masks are reset again
 * on the way out because they are shared by the whole process.
 */
#include <gtest/gtest.h>

#include "ai/AIerror.h"
#include "sdk/INOut/INOjoystick.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

class InputBuiltIns : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        INO_gl_EnableMask = -1;
        INO_SetSettingA(1);
        INO_SetSettingB(1);
        INO_ButtonMask = {0, 0};
    }
    void TearDown() override {
        INO_gl_EnableMask = -1;
        INO_ButtonMask = {0, 0};
        ScriptFixture::TearDown();
    }
    // 7004, 7006 and 7007 for the pad and button, top last.
    void Buttons(int32_t pad, int32_t button) {
        Run(NodeListBuilder()
                .Int(pad).Int(button).Call(7004)
                .Int(pad).Int(button).Call(7006)
                .Int(pad).Int(button).Call(7007));
    }
};

TEST_F(InputBuiltIns, buttonsAreDownPressedAndReleasedFrameByFrame) {
    // Button numbers count modulo 32: 35 = 32 + 3 and 0x103 = 8 * 32 + 3 both read bit 3, mask
    // 0x8. Pad 1 reads 0 even with that bit set. Down answers 255, while pressed and released
    // answer 1.
    struct Frame {
        uint32_t current, previous;
        int32_t pad, button;
        int32_t down, pressed, released;
    } frames[] = {
        {0x8, 0x0, 0, 3, 255, 1, 0},  {0x8, 0x8, 0, 3, 255, 0, 0},  {0x0, 0x8, 0, 3, 0, 0, 1},
        {0x8, 0x0, 1, 3, 0, 0, 0},    {0x8, 0x0, 0, 35, 255, 1, 0}, {0x8, 0x0, 0, 0x103, 255, 1, 0},
        {0x8, 0x0, 0, 4, 0, 0, 0},
    };
    for (const Frame &f : frames) {
        SCOPED_TRACE(testing::Message() << "pad " << f.pad << " button " << f.button << " masks " << f.current << "/"
                                        << f.previous);
        INO_ButtonMask = {f.current, f.previous};
        Buttons(f.pad, f.button);
        EXPECT_EQ(StackInt(3), f.down);
        EXPECT_EQ(StackInt(2), f.pressed);
        EXPECT_EQ(StackInt(1), f.released);
    }
    INO_ButtonMask = {0x8, 0x0};
    Run(NodeListBuilder().Int(0).Call(7012));
    Buttons(0, 3);
    EXPECT_EQ(StackInt(2), 0) << "a flush clears both masks";
    EXPECT_EQ(StackInt(3), 0);
}

TEST_F(InputBuiltIns, wordTableTakesComplementsAndReturnsThem) {
    // The built-in stores the complement of its argument and returns the complement of the old
    // word: -1 gives 0.
    Run(NodeListBuilder().Int(0).Int(0x100).Call(7009));
    EXPECT_EQ(StackInt(), 0) << "nothing was disabled";
    EXPECT_EQ(INO_gl_EnableMask, ~0x100);
    Run(NodeListBuilder().Int(0).Int(0).Call(7009));
    EXPECT_EQ(StackInt(), 0x100);
    EXPECT_EQ(INO_gl_EnableMask, -1);
    // SetUp left 1 in this word, so ~1 comes back. Storing ~7 leaves 7, which 7016 then reads.
    Run(NodeListBuilder().Int(1).Int(~7).Call(7009).Call(7016));
    EXPECT_EQ(StackInt(2), ~1) << "word 1 is the script value";
    EXPECT_EQ(StackInt(1), 7);
    Run(NodeListBuilder().Int(2).Int(0).Call(7009));
    EXPECT_EQ(StackInt(), ~1) << "word 2 is the auxiliary value";
    EXPECT_EQ(INO_GetSettingB(), -1);
    uint32_t errors = AI_gul_ScriptErrorCount;
    Run(NodeListBuilder().Int(3).Int(5).Call(7009));
    EXPECT_EQ(StackInt(), 0);
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1) << "a word outside the table";
    EXPECT_EQ(INO_gl_EnableMask, -1);
}

TEST_F(InputBuiltIns, valuesCodesAndSticks) {
    Run(NodeListBuilder().Int(42).Call(7015).Call(7016).Int(0x300).Call(7000).Int(0x301).Call(7001));
    EXPECT_EQ(StackInt(3), 42);
    EXPECT_EQ(StackInt(2), 1) << "the current code byte is 0";
    EXPECT_EQ(StackInt(1), 0);
    Run(NodeListBuilder().Int(9).Call(7002).Call(7017).Int(1).Int(2).Call(7010).Int(0).Call(7008));
    EXPECT_EQ(AI_gi_StackLevel, 3);
    EXPECT_EQ(StackInt(3), 0);
    EXPECT_EQ(StackInt(2), 0);
    EXPECT_EQ(StackRow(), AI_C_Row_Vector);
    // Bit 24 is the enable bit that the stick read depends on.
    INO_gl_EnableMask = ~(1 << 24);
    Run(NodeListBuilder().Int(0).Call(7005));
    EXPECT_EQ(StackFloat(), 0.0f) << "a disabled stick reads zero";
}

} // namespace
