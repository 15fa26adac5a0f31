#include "video_env_fakes.h"

#include "app/video_env.h"

#include <algorithm>
#include <thread>

VideoFakes g_videoFakes;

namespace {

std::thread::id g_mainThread;

void Record(const char *name) {
    std::lock_guard<std::mutex> guard(g_videoFakes.lock);
    g_videoFakes.calls.push_back(name);
    if (std::this_thread::get_id() != g_mainThread) g_videoFakes.callOffMainThread = true;
}

VideoFakeWorld World() {
    std::lock_guard<std::mutex> guard(g_videoFakes.lock);
    return g_videoFakes.world;
}

} // namespace

void ResetVideoFakes(const VideoFakeWorld &world) {
    std::lock_guard<std::mutex> guard(g_videoFakes.lock);
    g_mainThread = std::this_thread::get_id();
    g_videoFakes.world = world;
    g_videoFakes.calls.clear();
    g_videoFakes.callOffMainThread = false;
    g_videoFakes.drawnColours.clear();
    g_videoFakes.lastDraw = {};
    g_videoFakes.soundTrack = -1;
    g_videoFakes.soundVolume = -1.0f;
    g_videoFakes.soundPaused = false;
    g_videoFakes.debugLines.clear();
}

int CountVideoCalls(const std::string &name) {
    std::lock_guard<std::mutex> guard(g_videoFakes.lock);
    return int(std::count(g_videoFakes.calls.begin(), g_videoFakes.calls.end(), name));
}

int VIDEOENV_Language() { return World().language; }
int VIDEOENV_TextLanguage() { return World().textLanguage; }
float VIDEOENV_MusicVolume() { return World().musicVolume; }
bool VIDEOENV_AnySizeTextures() { return World().anySizeTextures; }
bool VIDEOENV_SkipButtonDown() { return World().skipButton; }
bool VIDEOENV_GamePaused() { return World().paused; }
float VIDEOENV_GameTime() { return World().gameTime; }

bool VIDEOENV_FixedFrameClock(double &seconds) {
    VideoFakeWorld world = World();
    seconds = world.frameClock;
    return world.frameClock >= 0.0;
}

void VIDEOENV_ScreenSize(int &width, int &height) {
    VideoFakeWorld world = World();
    width = world.screenWidth;
    height = world.screenHeight;
}

const char *VIDEOENV_MovieFolder() { return g_videoFakes.world.movieFolder.c_str(); }
bool VIDEOENV_LoaderPresent() { return World().loader; }

void VIDEOENV_PauseSounds() { Record("PauseSounds"); }
void VIDEOENV_ResumeSounds() { Record("ResumeSounds"); }
void VIDEOENV_PlayLoopEndSound() { Record("PlayLoopEndSound"); }
void VIDEOENV_PauseScriptTime() { Record("PauseScriptTime"); }
void VIDEOENV_ResumeScriptTime() { Record("ResumeScriptTime"); }
void VIDEOENV_RestartScreenEffect() { Record("RestartScreenEffect"); }
void VIDEOENV_EnableLoader(bool enabled) { Record(enabled ? "EnableLoader" : "DisableLoader"); }
void VIDEOENV_FinishLoader() { Record("FinishLoader"); }
void VIDEOENV_ReleaseDraw() { Record("ReleaseDraw"); }

void VIDEOENV_StartSound(plat::video::Movie *, int track, float volume) {
    std::lock_guard<std::mutex> guard(g_videoFakes.lock);
    g_videoFakes.soundTrack = track;
    g_videoFakes.soundVolume = volume;
}

void VIDEOENV_FeedSound(plat::video::Movie *, bool paused) {
    std::lock_guard<std::mutex> guard(g_videoFakes.lock);
    g_videoFakes.soundPaused = paused;
}

bool VIDEOENV_SoundPlaying() { return World().soundPlaying; }

void VIDEOENV_StopSound() {}

bool VIDEOENV_Draw(const uint32_t *pixels, int width, int height, int textureWidth, int textureHeight,
                   const VIDEO_Vertex quad[4], bool) {
    Record("Draw");
    std::lock_guard<std::mutex> guard(g_videoFakes.lock);
    if (g_videoFakes.world.textureFails) return false;
    VideoFakeDraw &draw = g_videoFakes.lastDraw;
    draw.firstPixel = pixels[0];
    draw.width = width;
    draw.height = height;
    draw.textureWidth = textureWidth;
    draw.textureHeight = textureHeight;
    std::copy(quad, quad + 4, draw.quad);
    ++draw.count;
    auto &colours = g_videoFakes.drawnColours;
    if (colours.empty() || colours.back() != pixels[0]) colours.push_back(pixels[0]);
    return true;
}

void VIDEOENV_DebugOutput(const char *text) {
    std::lock_guard<std::mutex> guard(g_videoFakes.lock);
    g_videoFakes.debugLines.push_back(text);
}
