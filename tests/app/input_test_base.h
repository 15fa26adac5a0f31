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
        ASSERT_TRUE(g_pInputManager->Init(nullptr));
        g_pInputManager->SetDefaultBindings();
        inputtest::Pump(); // events left by an earlier test go nowhere
        g_pInputManager->Reset(false);
    }
    void TearDown() override {
        g_pInputManager->Close();
        inputtest::FakeNeighbours::Uninstall();
    }
    static void Frame() {
        inputtest::Pump();
        g_pInputManager->Poll();
    }
    static float Value(int action) { return g_pInputManager->GetActionValue(action); }

    inputtest::FakeNeighbours *m_fake = nullptr;
};
