// The fixture shared by the input manager's tests: the fake neighbours in place,
// the global input manager started with its defaults, one frame = pump + poll.
#pragma once

#include "app/input/input_manager_pc.h"
#include "support/input_fixture.h"

#include <gtest/gtest.h>

class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_fake = &inputtest::FakeNeighbours::Install();
        ASSERT_TRUE(g_InputManagerPC.Init(nullptr));
        g_InputManagerPC.SetDefaultBindings();
        inputtest::Pump(); // events left by an earlier test go nowhere
        g_InputManagerPC.Reset(false);
    }
    void TearDown() override {
        g_InputManagerPC.Close();
        inputtest::FakeNeighbours::Uninstall();
    }
    static void Frame() {
        inputtest::Pump();
        g_InputManagerPC.Poll();
    }
    static float Value(int action) { return g_InputManagerPC.GetActionValue(action); }

    inputtest::FakeNeighbours *m_fake = nullptr;
};
