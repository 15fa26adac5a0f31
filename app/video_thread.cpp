/*
 * Plays the start-up and loading movies on their own thread. StartThread plays the logo on the
 * first run and the looping loading movie on later ones, takes the first step itself and then
 * starts ThreadLoop, which steps until Stop sets the stop flag. A logo run then plays out and ends
 * with the closing movie on the thread, while a loading movie is closed by Stop once the thread
 * has ended. Both sides share one IntroState, made on first use.
 */
#include "app/video.h"

#include "app/video_env.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

struct IntroState {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> active{false};
    std::atomic<bool> logoPlaying{false};
    std::atomic<bool> threadDone{true};
    bool firstRun = true;
    std::atomic<bool> loadingMode{false};
    char namedName[VIDEO_kMaxName + 1] = {};
    // The movies here are opened in advance; each pointer is cleared when its movie is handed
    // over, and Delete closes those left.
    VIDEO_Movie *logo = nullptr;
    VIDEO_Movie *closing = nullptr;
    VIDEO_Movie *named = nullptr;
};

IntroState *g_intro = nullptr;

IntroState &Instance() {
    if (!g_intro) g_intro = new IntroState();
    return *g_intro;
}

void PauseThread(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void StepUntilEnd(IntroState &intro) {
    while (VIDEO_gb_Playing) {
        if (intro.active) VIDEO_Step();
        PauseThread(1);
    }
}

void ThreadLoop(IntroState *intro) {
    VIDEO_MarkMovieThread();
    while (!intro->stop) {
        if (intro->active) VIDEO_Step();
        PauseThread(intro->loadingMode ? 20 : 1);
    }
    if (VIDEO_gb_NamedMoviePending && VIDEOENV_LoaderPresent()) {
        VIDEO_Post([] {
            VIDEOENV_EnableLoader(false);
            VIDEOENV_FinishLoader();
        });
    }
    if (!intro->loadingMode) {
        // A movie that loops would keep StepUntilEnd from returning.
        VIDEO_SetLoop(false);
        StepUntilEnd(*intro);
        intro->logoPlaying = false;
        VIDEO_SetOpenedMovie(intro->closing);
        intro->closing = nullptr;
        VIDEO_KeepScreen();
        VIDEO_PlayByName("qor_out.int", false, false, -1);
        StepUntilEnd(*intro);
        intro->active = false;
    }
    intro->threadDone = true;
}

// The main thread keeps drawing the thread's pictures and running its posted
// calls until the thread has ended.
void WaitForThread(IntroState &intro) {
    while (!intro.threadDone) {
        VIDEO_MainThreadFrame();
        PauseThread(1);
    }
    if (intro.thread.joinable()) intro.thread.join();
    // Calls posted after the loop's last frame but before threadDone was set are still waiting.
    VIDEO_MainThreadFrame();
}

} // namespace

void PCVideoIntro::OpenLogoMovies() {
    IntroState &intro = Instance();
    intro.logo = OpenMovie("qorlogo.int");
    intro.closing = OpenMovie("qor_out.int");
}

void PCVideoIntro::SetNextMovie(int kind, int number) {
    IntroState &intro = Instance();
    // Kind 0 with number 7 gives Vis_007.int, kind 2 gives Intersti\Inter_07.int, and other kinds
    // take the Cine_ name.
    const char *format = kind == 0 ? "Vis_%03d.int" : kind == 2 ? "Intersti\\Inter_%02d.int" : "Cine_%03d.int";
    std::snprintf(intro.namedName, sizeof intro.namedName, format, number);
    VIDEO_gb_NamedMoviePending = true;
}

void PCVideoIntro::OpenNamedMovie() {
    IntroState &intro = Instance();
    VIDEO_CloseMovie(intro.named);
    intro.named = OpenMovie(intro.namedName);
}

VIDEO_Movie *PCVideoIntro::TakeNamedMovie() {
    IntroState &intro = Instance();
    VIDEO_Movie *movie = intro.named;
    intro.named = nullptr;
    return movie;
}

void PCVideoIntro::StartThread() {
    IntroState &intro = Instance();
    // Map changes call this every frame: one run at a time.
    if (intro.active) return;
    // A logo run that ended by itself leaves its finished thread.
    if (intro.thread.joinable()) intro.thread.join();
    intro.active = true;
    if (intro.firstRun) {
        VIDEO_SetOpenedMovie(intro.logo);
        intro.logo = nullptr;
        VIDEO_KeepScreen();
        VIDEO_PlayByName("qorlogo.int", false, false, -1);
        // Its first picture shows on the frame the run starts, not whenever
        // the thread gets its first turn: the world is no longer drawn.
        VIDEO_Step();
        intro.firstRun = false;
        intro.logoPlaying = true;
    } else {
        intro.loadingMode = true;
        VIDEO_SetOpenedMovie(OpenMovie("loading.int"));
        VIDEO_PlayByName("loading.int", false, true, -1);
        VIDEO_Step();
        if (VIDEO_gb_NamedMoviePending) OpenNamedMovie();
    }
    // The thread reads these samples, so they must be fresh before it starts.
    VIDEO_SampleGame();
    intro.stop = false;
    // Cleared before the thread exists; afterwards it could wipe out the true of a thread that had
    // already ended, and Stop would wait forever.
    intro.threadDone = false;
    intro.thread = std::thread(ThreadLoop, &intro);
}

// Blocks until the thread has ended, which in a logo run means until the closing movie has played
// out.
void PCVideoIntro::Stop() {
    IntroState &intro = Instance();
    if (!intro.active) return;
    intro.stop = true;
    WaitForThread(intro);
    if (intro.loadingMode) {
        VIDEO_Close();
        if (intro.active) VIDEO_Step();
    }
    intro.loadingMode = true;
    intro.active = false;
}

void PCVideoIntro::Delete() {
    if (!g_intro) return;
    Stop();
    // Stop returns early when a logo run has already cleared active, and destroying a std::thread
    // that is still joinable ends the program.
    if (g_intro->thread.joinable()) g_intro->thread.join();
    VIDEO_CloseMovie(g_intro->logo);
    VIDEO_CloseMovie(g_intro->closing);
    VIDEO_CloseMovie(g_intro->named);
    delete g_intro;
    g_intro = nullptr;
}

bool PCVideoIntro::IsThreadActive() { return g_intro && g_intro->active; }
