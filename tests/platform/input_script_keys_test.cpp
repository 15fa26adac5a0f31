// The input script's keys as typed text needs them: a scripted release
// reaches the window as WM_KEYUP with its virtual key, and a scripted Shift
// holds SDL's modifier state until it is released. The script is read once
// per process, so this program holds this test alone.
#include "platform/input/input_system.h"
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

std::vector<uintptr_t> g_keyUps;

intptr_t Record(plat::Window *window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (message == plat::WM_KEYUP) g_keyUps.push_back(wParam);
    if (message == plat::WM_GETMINMAXINFO) {
        auto *limits = reinterpret_cast<plat::MinMaxInfo *>(lParam);
        limits->minTrackWidth = 100;
        limits->minTrackHeight = 100;
        return 0;
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}

TEST(InputScriptKeys, ReleasesReachTheWindowAndShiftHoldsTheModifier) {
    namespace fs = std::filesystem;
    const fs::path script = fs::temp_directory_path() / ("vantor_script_keys_" + std::to_string(getpid()) + ".txt");
    std::ofstream(script) << "0 keydown Left Shift\n1 keydown A\n1 keyup A\n2 keyup Left Shift\n3 keydown 1\n"
                             "4 keyup 1\n";
    setenv("VANTOR_INPUT_SCRIPT", script.c_str(), 1);
    plat::Window *window = plat::CreateWindow("script keys", plat::WindowStyle::Captioned, 320, 200, Record);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::unique_ptr<plat::InputSystem> input;
    ASSERT_EQ(plat::InputSystem::Create(window, input), plat::InputResult::Ok);
    const struct {
        bool shift;
        std::vector<uintptr_t> keyUps; // after the frame
    } kFrames[] = {{true, {}}, {true, {'A'}}, {false, {'A', 16}}, {false, {'A', 16}}, {false, {'A', 16, '1'}}};
    for (const auto &frame : kFrames) {
        input->BeginFrame();
        EXPECT_EQ(plat::IsShiftDown(), frame.shift);
        EXPECT_EQ(g_keyUps, frame.keyUps);
    }
    input.reset();
    plat::DestroyWindow(window);
    unsetenv("VANTOR_INPUT_SCRIPT");
    fs::remove(script);
}

} // namespace
