// The mask layer as a fresh process has it: nothing latched, nothing pressed.
#include "sdk/INOut/INOjoystick.h"
#include "support/input_fixture.h"

#include <gtest/gtest.h>

namespace {

// The latch of bit 2 starts empty: no press shows while the clock is young.
TEST(InputStart, NoPhantomPressAtClockStart) {
    inputtest::FakeNeighbours &fake = inputtest::FakeNeighbours::Install();
    fake.now = 0.0f;
    INO_Init(nullptr);
    for (int frame = 0; frame < 40; ++frame) {
        fake.now = frame / 64.0f;
        INO_UpdateButtons();
        ASSERT_EQ(INO_ButtonMask.current, 0u) << "frame " << frame;
    }
    INO_Close();
    inputtest::FakeNeighbours::Uninstall();
}

} // namespace
