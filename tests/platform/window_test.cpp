/*
 * Drives a headless window through SDL's event queue and checks which messages, hook calls and
 * timer calls come out. The window procedure, the hook and the timer callback append to global
 * vectors, because they are plain function pointers without a context argument. The fixture
 * empties those vectors and opens a fresh window for each test. Events and timers take effect only
 * when a test calls PumpMessages, so the usual order is push or wait, pump, then compare.
 */
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Message {
    unsigned message;
    uintptr_t wParam;
    bool operator==(const Message &other) const = default;
};
std::vector<Message> g_messages;
std::vector<uint32_t> g_hookTypes;
std::vector<uintptr_t> g_timerIds;

// Logs each message before handling it. The size-limit query is answered here by writing through
// lParam; everything else goes on to the default procedure.
intptr_t Record(plat::Window *window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    g_messages.push_back({message, wParam});
    if (message == plat::WM_GETMINMAXINFO) {
        auto *limits = reinterpret_cast<plat::MinMaxInfo *>(lParam);
        limits->minTrackWidth = 100;
        limits->minTrackHeight = 100;
        return 0;
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}

void Hook(const SDL_Event &event) { g_hookTypes.push_back(event.type); }
void OnTimer(plat::Window *, unsigned message, uintptr_t id, uint32_t) {
    EXPECT_EQ(message, plat::WM_TIMER);
    g_timerIds.push_back(id);
}

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        g_hookTypes.clear();
        g_timerIds.clear();
        window = plat::CreateWindow("Vantor of Quellar", plat::WindowStyle::Captioned, 320, 200, Record);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // Drains what creating the window queued, so that the log starts empty for the test body.
        plat::PumpMessages();
        g_messages.clear();
    }
    void TearDown() override {
        // A test that destroys the window itself must set the pointer to null, or it would be
        // destroyed twice.
        if (window) plat::DestroyWindow(window);
    }
    void Push(SDL_Event event) {
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    SDL_Event WindowEvent(Uint8 kind) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        event.window.windowID = SDL_GetWindowID(plat::SdlWindowOf(window));
        return event;
    }
    plat::Window *window = nullptr;
};

TEST_F(GameWindow, shouldOpenHeadlessWithTheMinimumSizeTheProcedureAsks) {
    int width = 0, height = 0;
    SDL_GetWindowSize(plat::SdlWindowOf(window), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    SDL_GetWindowMinimumSize(plat::SdlWindowOf(window), &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 100);
    EXPECT_FALSE(plat::HasDesktop());
    plat::DestroyWindow(window);
    window = nullptr;
    EXPECT_EQ(g_messages.back(), (Message{plat::WM_DESTROY, 0}));
}

TEST_F(GameWindow, shouldTurnSdlEventsIntoWindowMessagesAfterTheHooks) {
    plat::AddEventHook(Hook);
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.windowID = SDL_GetWindowID(plat::SdlWindowOf(window));
    // SDL gives the lower-case code 'q', while the expected message carries the upper-case 'Q'.
    key.key.keysym.sym = SDLK_q;
    Push(key);
    key.key.keysym.sym = SDLK_BACKSPACE;
    Push(key);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = key.key.windowID;
    Push(motion);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    plat::PumpMessages();
    plat::RemoveEventHook(Hook);

    std::vector<Message> expected = {
        {plat::WM_ACTIVATEAPP, 0}, {plat::WM_ACTIVATEAPP, 1}, {plat::WM_SYSCOMMAND, plat::SC_CLOSE},
        {plat::WM_KEYUP, 'Q'},     {plat::WM_KEYUP, 8},       {plat::WM_MOUSEMOVE, 0},
        {plat::WM_QUIT, 0},
    };
    // Paint messages are dropped because the expected list fixes only the order of the others.
    std::vector<Message> seen;
    for (const Message &m : g_messages)
        if (m.message != plat::WM_PAINT) seen.push_back(m);
    EXPECT_EQ(seen, expected);
    // Seven events were pushed; SDL may add its own, hence at least seven and not exactly seven.
    EXPECT_GE(g_hookTypes.size(), 7u) << "every event reaches the hooks";

    g_hookTypes.clear();
    Push(quit);
    plat::PumpMessages();
    EXPECT_TRUE(g_hookTypes.empty()) << "a removed hook sees nothing";
}

TEST_F(GameWindow, shouldFireTimersOnlyFromThePumpAndOncePerPump) {
    plat::SetTimer(window, 77, 10, OnTimer);
    // 60 ms covers several 10 ms periods, yet the pump that follows makes one call and does not
    // catch up on the missed ones.
    SDL_Delay(60);
    EXPECT_TRUE(g_timerIds.empty()) << "no pump, no timer";
    plat::PumpMessages();
    plat::PumpMessages(); // the next period has not come yet
    EXPECT_EQ(g_timerIds, std::vector<uintptr_t>{77});
    // 15 ms is longer than one period, so the next pump owes exactly one more call.
    SDL_Delay(15);
    plat::PumpMessages();
    EXPECT_EQ(g_timerIds.size(), 2u);
    plat::KillTimer(window, 77);
    SDL_Delay(15);
    plat::PumpMessages();
    EXPECT_EQ(g_timerIds.size(), 2u);
}

} // namespace
