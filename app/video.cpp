/*
 * Plays one movie at a time, stepped either by the main thread's frames or by a separate movie
 * thread. A request fills g_video and sets loadPending; VIDEO_Step then loads the movie, decodes
 * pictures as they fall due and cleans up at the end. On the movie thread, game values come from
 * g_sample, calls into the game are queued by VIDEO_Post, and pictures wait in g_frame.
 * VIDEO_MainThreadFrame does the main thread's share: it refreshes the samples, runs the queue and
 * draws.
 */
#include "app/video.h"

#include "app/video_env.h"
#include "base/log.h"
#include "platform/files.h"
#include "platform/video/movie_decoder.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Set by a request and cleared by VIDEO_Step when the movie ends or cannot be loaded. VIDEO_Close
// does not clear it.
std::atomic<bool> VIDEO_gb_Playing{false};
// While set, VIDEO_Close does not switch the loader back on.
std::atomic<bool> VIDEO_gb_NamedMoviePending{false};

// Owns its decoder; VIDEO_CloseMovie releases both.
struct VIDEO_Movie {
    plat::video::Movie *decoder;
};

namespace {

using Clock = std::chrono::steady_clock;

// A picture that stays away this long ends the movie as its last frame would;
// a sound that does not play out past the last picture is waited for as long.
constexpr double kMaxSecondsWithoutPicture = 2.0;

// One flag per thread, false until VIDEO_MarkMovieThread, so the main thread needs no marking.
thread_local bool t_onMovieThread = false;

struct PostedCalls {
    std::mutex lock;
    std::vector<std::function<void()>> calls;
};
PostedCalls g_posted;

// The decoded picture, shared between the stepping thread and the main thread's draw.
struct FrameCopy {
    std::mutex lock;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    int textureWidth = 0, textureHeight = 0;
    // The part of the texture that the picture covers: 640 pixels in a 1024 texture give 0.625.
    float uScale = 1.0f, vScale = 1.0f;
    bool hasPicture = false;
    // Set at load unless the screen is to be kept, and dropped after the first draw.
    bool clearFirst = false;
};
FrameCopy g_frame;

struct MovieState {
    VIDEO_Movie *movie = nullptr;
    // A movie opened ahead of its request, owned here until VIDEO_Load takes it or another
    // replaces it.
    VIDEO_Movie *handedIn = nullptr;
    char name[VIDEO_kMaxName + 1] = {};
    // A negative track lets VIDEO_Load choose by language.
    int track = -1;
    double framesPerSecond = 25.0;
    Clock::time_point clockStart;
    Clock::time_point lastCheck;
    Clock::time_point lastPicture;
    // Counted since the start or the last rewind; the next picture's due time is derived from it.
    long framesShown = 0;
    bool frameClock = false; // the movie runs on the fixed frame clock (Now)
    float startTime = 0.0f;
    std::vector<uint32_t> decodeBuffer;
    std::atomic<bool> loadPending{false};
    std::atomic<bool> stopped{false};
    std::atomic<bool> skippable{false};
    std::atomic<bool> loop{false};
    std::atomic<bool> suspended{false};
    std::atomic<bool> keepScreen{false};
    std::atomic<bool> textureFailed{false};
};
MovieState g_video;

// What the movie thread reads of the game, sampled by the main thread each
// frame (the game's own variables belong to the main thread).
struct GameSample {
    std::atomic<int> language{0};
    std::atomic<float> musicVolume{1.0f};
    std::atomic<bool> anySizeTextures{false};
    std::atomic<bool> skipButton{false};
    std::atomic<bool> paused{false};
    std::atomic<float> gameTime{0.0f};
    std::atomic<bool> loaderPresent{false};
};
GameSample g_sample;

// These seven read the live game on the main thread and the last sample on the movie thread, so
// code shared by both threads must use them and not VIDEOENV directly.
int Language() { return t_onMovieThread ? g_sample.language.load() : VIDEOENV_Language(); }
float MusicVolume() { return t_onMovieThread ? g_sample.musicVolume.load() : VIDEOENV_MusicVolume(); }
bool AnySizeTextures() { return t_onMovieThread ? g_sample.anySizeTextures.load() : VIDEOENV_AnySizeTextures(); }
bool SkipButtonDown() { return t_onMovieThread ? g_sample.skipButton.load() : VIDEOENV_SkipButtonDown(); }
bool GamePaused() { return t_onMovieThread ? g_sample.paused.load() : VIDEOENV_GamePaused(); }
float GameTime() { return t_onMovieThread ? g_sample.gameTime.load() : VIDEOENV_GameTime(); }
bool LoaderPresent() { return t_onMovieThread ? g_sample.loaderPresent.load() : VIDEOENV_LoaderPresent(); }

// The movie's clock. A movie the frames step while every frame steps a fixed
// time runs on that frame clock, so a run scripted by frame sees its pictures
// and its end on the same frames on any machine; the intro thread's movies,
// which play while the frames wait for a load, and every movie of a game on
// real time run on the real clock.
Clock::time_point Now() {
    double seconds = 0.0;
    // The frame clock's seconds are turned into a steady_clock point so that the arithmetic is the
    // same on either clock. frameClock is fixed at load, since points from the two clocks cannot
    // be compared.
    if (g_video.frameClock && VIDEOENV_FixedFrameClock(seconds))
        return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    return Clock::now();
}

// The list is swapped out under the lock and run without it, so the movie thread can go on posting
// during a long call. What it adds waits for the next frame.
void RunPosted() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> guard(g_posted.lock);
        calls.swap(g_posted.calls);
    }
    for (auto &call : calls) call();
}

// Accepts only names that stay below the movie folder: no leading slash, no colon and no part that
// is exactly "..". "Intersti\Inter_01.int" passes and "a/../b" fails at its second part, while
// "a..b" passes because its one part is four characters long.
bool NameIsSafe(const char *name) {
    size_t length = std::strlen(name);
    if (length == 0 || length > size_t(VIDEO_kMaxName)) return false;
    if (name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
    const char *part = name;
    while (*part) {
        size_t n = std::strcspn(part, "/\\");
        if (n == 2 && part[0] == '.' && part[1] == '.') return false;
        part += n;
        if (*part) ++part;
    }
    return true;
}

// The folder must bring its own trailing separator, as "Video\" does.
std::string GamePath(const char *name) { return std::string(VIDEOENV_MovieFolder()) + name; }

plat::video::Movie *OpenDecoder(const char *name, std::string *reason) {
    std::string path = plat::ResolveGamePath(GamePath(name).c_str());
    return plat::video::OpenMovie(path.c_str(), reason);
}

void LogRefused(const char *name, const char *reason) {
    LOG_Printf("[Error] VIDEO_Load() - Unable to open the movie \"%s\": %s\n", GamePath(name).c_str(), reason);
}

// Undoes the two pauses that VIDEO_Step posted when the movie was loaded.
void EndedMovie() {
    g_video.startTime = GameTime();
    VIDEO_Post(VIDEOENV_ResumeSounds);
    VIDEO_Post(VIDEOENV_ResumeScriptTime);
}

void DrawLatest() {
    // Held through the draw, so the movie thread cannot replace the pixels or sizes halfway.
    std::lock_guard<std::mutex> guard(g_frame.lock);
    if (!g_frame.hasPicture) return;
    VIDEO_Vertex quad[4];
    int width = 0, height = 0;
    VIDEOENV_ScreenSize(width, height);
    VIDEO_BuildQuad(quad, width, height);
    if (!VIDEOENV_Draw(g_frame.pixels.data(), g_frame.width, g_frame.height, g_frame.textureWidth,
                       g_frame.textureHeight, quad, g_frame.clearFirst)) {
        VIDEOENV_DebugOutput("VIDEO_Load(): Unable to create textures\n");
        // Only noted here; the next VIDEO_Step sees it and closes the movie.
        g_video.textureFailed = true;
    }
    g_frame.clearFirst = false;
}

} // namespace

void VIDEO_MarkMovieThread() { t_onMovieThread = true; }

// The main thread runs the call at once. From the movie thread it runs later, so the call must not
// hold references to locals of the poster.
void VIDEO_Post(std::function<void()> call) {
    if (!t_onMovieThread) {
        call();
        return;
    }
    // Run at the main thread's next frame, in the order they were made.
    std::lock_guard<std::mutex> guard(g_posted.lock);
    g_posted.calls.push_back(std::move(call));
}

// The tracks are not in language order: German, 2, is track 4, Spanish is 2 and Italian 3. Other
// values fall back to track 0.
int VIDEO_LanguageTrack(int language) {
    // English, French, German, Spanish, Italian.
    static const int tracks[] = {0, 1, 4, 2, 3};
    return language >= 0 && language < 5 ? tracks[language] : 0;
}

// The side must be strictly larger than the picture: 640 gives 1024, and 512 gives 1024 as well.
// From 4096 up the answer is 0, which VIDEO_Load refuses.
int VIDEO_TextureSide(int side) {
    for (int p = 1; p <= 4096; p *= 2)
        if (p > side) return p;
    return 0;
}

void VIDEO_PlayByName(const char *name, bool skippable, bool loop, int track) {
    // A refused name leaves a movie already playing or pending as it was.
    if (!name || !NameIsSafe(name)) {
        LOG_Printf("[Error] VIDEO_PlayByName() - Refused movie name \"%.*s\"\n", VIDEO_kMaxName,
                   name ? name : "");
        return;
    }
    std::snprintf(g_video.name, sizeof g_video.name, "%s", name);
    g_video.track = track;
    // A loop does not end by itself, so it can be skipped whatever the caller asked.
    g_video.skippable = skippable || loop;
    g_video.loop = loop;
    g_video.stopped = false;
    // Set after the name, track and flags, because VIDEO_Step takes it as the sign that they are
    // complete.
    g_video.loadPending = true;
    VIDEO_gb_Playing = true;
}

bool VIDEO_PlayNumbered(int kind, int number, bool skippable, bool loop, int track) {
    static const char *const formats[] = {"Vis_%03d.int", "Cine_%03d.int", "Intersti\\Inter_%02d.int"};
    // Guards the table below. Kind 1 with number 7 becomes "Cine_007.int".
    if (kind < 0 || kind > 2) return false;
    char name[VIDEO_kMaxName + 1];
    std::snprintf(name, sizeof name, formats[kind], number);
    VIDEO_PlayByName(name, skippable, loop, track);
    return true;
}

int32_t VIDEO_RequestFile(const char *name, bool skippable, bool loop) {
    // The text language is used directly as the track, without VIDEO_LanguageTrack; the remainder
    // brings 6 to 1.
    VIDEO_PlayByName(name, skippable, loop, VIDEOENV_TextLanguage() % 5);
    return 1;
}

int32_t VIDEO_RequestNumbered(int kind, int number, bool skippable, bool loop) {
    constexpr int kCinematic = 1;
    // Only kind 1 follows the text language; the others play track 0.
    return VIDEO_PlayNumbered(kind, number, skippable, loop, kind == kCinematic ? VIDEOENV_TextLanguage() : 0) ? 1 : 0;
}

// The caller owns the result. Null covers both a refused name and a file that does not open, and
// neither is logged here.
VIDEO_Movie *PCVideoIntro::OpenMovie(const char *name) {
    if (!NameIsSafe(name)) return nullptr;
    std::string reason;
    plat::video::Movie *decoder = OpenDecoder(name, &reason);
    return decoder ? new VIDEO_Movie{decoder} : nullptr;
}

void VIDEO_CloseMovie(VIDEO_Movie *movie) {
    if (!movie) return;
    plat::video::CloseMovie(movie->decoder);
    delete movie;
}

// Takes ownership and closes a movie still waiting; null just empties the place.
void VIDEO_SetOpenedMovie(VIDEO_Movie *movie) {
    VIDEO_CloseMovie(g_video.handedIn);
    g_video.handedIn = movie;
}

// Holds for one load: VIDEO_Load uses it and clears it.
void VIDEO_KeepScreen() { g_video.keepScreen = true; }
void VIDEO_SetLoop(bool loop) { g_video.loop = loop; }
void VIDEO_Suspend() { g_video.suspended = true; }
void VIDEO_Resume() { g_video.suspended = false; }

void VIDEO_OnDeviceReset() {
    if (VIDEO_gb_Playing && !t_onMovieThread) DrawLatest();
}

bool VIDEO_Load() {
    const int track = g_video.track >= 0 ? g_video.track : VIDEO_LanguageTrack(Language());
    VIDEO_Movie *movie = g_video.handedIn;
    // Emptied at once, so a later VIDEO_SetOpenedMovie cannot close the movie now being played.
    g_video.handedIn = nullptr;
    if (!movie) {
        std::string reason;
        plat::video::Movie *decoder = OpenDecoder(g_video.name, &reason);
        if (!decoder) {
            LogRefused(g_video.name, reason.c_str());
            return false;
        }
        movie = new VIDEO_Movie{decoder};
    }
    const plat::video::MovieInfo &info = plat::video::GetMovieInfo(movie->decoder);
    int textureWidth = info.width, textureHeight = info.height;
    // Without free texture sizes, 640 x 480 goes into 1024 x 512 and covers 0.625 by 0.9375 of it.
    if (!AnySizeTextures()) {
        textureWidth = VIDEO_TextureSide(info.width);
        textureHeight = VIDEO_TextureSide(info.height);
    }
    if (info.width <= 0 || info.height <= 0 || textureWidth == 0 || textureHeight == 0) {
        LogRefused(g_video.name, "the picture exceeds the texture limit");
        VIDEO_CloseMovie(movie);
        return false;
    }
    VIDEOENV_StartSound(movie->decoder, track, MusicVolume());
    g_video.movie = movie;
    g_video.framesPerSecond = info.framesPerSecond > 0 ? info.framesPerSecond : 25.0;
    double frameSeconds = 0.0;
    // Must be settled before the Now() below, which reads it to pick the clock.
    g_video.frameClock = !PCVideoIntro::IsThreadActive() && VIDEOENV_FixedFrameClock(frameSeconds);
    // Taken after the file and its sound are opened, so that time does not count as lateness.
    g_video.clockStart = g_video.lastCheck = g_video.lastPicture = Now();
    g_video.framesShown = 0;
    g_video.decodeBuffer.assign(size_t(info.width) * size_t(info.height), 0xFF000000u);
    g_video.textureFailed = false;
    {
        std::lock_guard<std::mutex> guard(g_frame.lock);
        g_frame.pixels = g_video.decodeBuffer;
        g_frame.width = info.width;
        g_frame.height = info.height;
        g_frame.textureWidth = textureWidth;
        g_frame.textureHeight = textureHeight;
        g_frame.uScale = float(info.width) / float(textureWidth);
        g_frame.vScale = float(info.height) / float(textureHeight);
        // Nothing is drawn until the first picture is decoded.
        g_frame.hasPicture = false;
        g_frame.clearFirst = !g_video.keepScreen;
    }
    g_video.keepScreen = false;
    return true;
}

// Reads g_frame without taking its lock. DrawLatest calls it with the lock held, and locking again
// here would hang.
void VIDEO_BuildQuad(VIDEO_Vertex quad[4], int screenWidth, int screenHeight) {
    // With no movie loaded the quad covers the whole screen.
    int width = 640, height = 480;
    float u = 1.0f, v = 1.0f;
    if (g_frame.width > 0) {
        width = g_frame.width;
        height = g_frame.height;
        u = g_frame.uScale;
        v = g_frame.vScale;
    }
    // Movies above 640 x 480 fill the screen rather than spill past it.
    const auto mx = float(width < 640 ? (640 - width) / 2 : 0);
    const auto my = float(height < 480 ? (480 - height) / 2 : 0);
    const auto W = float(screenWidth), H = float(screenHeight);
    quad[0] = {mx, my, 0.0f, 1.0f, 0, 0.0f, 0.0f};
    quad[1] = {W - mx, my, 0.0f, 1.0f, 0, u, 0.0f};
    quad[2] = {W - mx, H - my, 0.0f, 1.0f, 0, u, v};
    quad[3] = {mx, H - my, 0.0f, 1.0f, 0, 0.0f, v};
}

// True means the movie goes on, even when no new picture was due; false means it is over, could
// not rewind or was not there.
bool VIDEO_DecodeFrame() {
    VIDEO_Movie *movie = g_video.movie;
    if (!movie) return false;
    const Clock::time_point now = Now();
    if (g_video.suspended || GamePaused()) {
        // The movie's clock stands still with it.
        g_video.clockStart += now - g_video.lastCheck;
        // Shifted as well, or a pause of over two seconds would count as a missing picture and end
        // the movie.
        g_video.lastPicture += now - g_video.lastCheck;
        g_video.lastCheck = now;
        VIDEOENV_FeedSound(movie->decoder, true);
        return true;
    }
    g_video.lastCheck = now;
    // At 25 pictures a second the eleventh, with 10 shown, is due at 0.4 seconds. A call decodes
    // one picture at most, so a late movie catches up one step at a time.
    const double due = double(g_video.framesShown) / g_video.framesPerSecond;
    if (std::chrono::duration<double>(now - g_video.clockStart).count() < due) return true;
    const plat::video::MovieInfo &info = plat::video::GetMovieInfo(movie->decoder);
    plat::video::FrameResult result = plat::video::DecodeMovieFrame(
        movie->decoder, reinterpret_cast<uint8_t *>(g_video.decodeBuffer.data()), info.width * 4);
    VIDEOENV_FeedSound(movie->decoder, false);
    // A shorter failure leaves framesShown alone, so the same picture is tried again at the next
    // step.
    if (result == plat::video::FrameResult::Failed &&
        std::chrono::duration<double>(now - g_video.lastPicture).count() >= kMaxSecondsWithoutPicture)
        result = plat::video::FrameResult::End;
    switch (result) {
    case plat::video::FrameResult::Frame: {
        ++g_video.framesShown;
        g_video.lastPicture = now;
        std::lock_guard<std::mutex> guard(g_frame.lock);
        // Decoding was done in a private buffer, so a draw waits only for this copy.
        g_frame.pixels = g_video.decodeBuffer;
        g_frame.hasPicture = true;
        return true;
    }
    case plat::video::FrameResult::Failed: return true; // the last picture stays
    case plat::video::FrameResult::End: break;
    }
    // The movie ends with its sound: audio that a late thread fed behind the
    // picture plays out (a device that stops taking it is not waited for).
    // On the frame clock it ends with its last picture: the device's pace
    // is the real time's.
    if (!g_video.loop)
        return !g_video.frameClock && VIDEOENV_SoundPlaying() &&
               std::chrono::duration<double>(now - g_video.lastPicture).count() < kMaxSecondsWithoutPicture;
    if (!plat::video::RewindMovie(movie->decoder)) return false;
    // The clock and the count restart together, as due times are measured from both.
    g_video.clockStart = g_video.lastPicture = now;
    g_video.framesShown = 0;
    return true;
}

void VIDEO_DrawFrame() {
    // The movie thread leaves its pictures to the main thread's frame.
    if (!t_onMovieThread) DrawLatest();
}

// Main thread only, since it reads the game directly. The movie thread sees these values until the
// next frame.
void VIDEO_SampleGame() {
    g_sample.language = VIDEOENV_Language();
    g_sample.musicVolume = VIDEOENV_MusicVolume();
    g_sample.anySizeTextures = VIDEOENV_AnySizeTextures();
    g_sample.skipButton = VIDEOENV_SkipButtonDown();
    g_sample.paused = VIDEOENV_GamePaused();
    g_sample.gameTime = VIDEOENV_GameTime();
    g_sample.loaderPresent = VIDEOENV_LoaderPresent();
}

void VIDEO_MainThreadFrame() {
    VIDEO_SampleGame();
    RunPosted();
    // Only movies of the thread are drawn here; one stepped by the frames was drawn by its own
    // VIDEO_Step.
    if (VIDEO_gb_Playing && PCVideoIntro::IsThreadActive()) DrawLatest();
}

void VIDEO_Close() {
    // When the call comes from outside VIDEO_Step, this makes the next step finish the ending
    // without closing again.
    g_video.stopped = true;
    // Happens even with no movie open, and reads the pending flag before it is cleared below.
    if (!VIDEO_gb_NamedMoviePending && LoaderPresent()) VIDEO_Post([] { VIDEOENV_EnableLoader(true); });
    if (!g_video.movie) return;
    // The sound was started on this decoder, so it stops before the decoder is closed.
    VIDEOENV_StopSound();
    VIDEO_CloseMovie(g_video.movie);
    g_video.movie = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_frame.lock);
        // Keeps DrawLatest from drawing the old picture once the draw resources are released.
        g_frame.hasPicture = false;
        g_frame.width = g_frame.height = 0;
    }
    VIDEO_Post(VIDEOENV_ReleaseDraw);
    VIDEO_gb_NamedMoviePending = false;
}

void VIDEO_Step() {
    if (g_video.loadPending) {
        // Game sounds pause before the file is opened. A failed load resumes them here, a
        // successful one in EndedMovie.
        VIDEO_Post(VIDEOENV_PauseSounds);
        g_video.loadPending = false;
        if (VIDEO_Load()) {
            g_video.startTime = GameTime();
            VIDEO_Post(VIDEOENV_PauseScriptTime);
        } else {
            VIDEO_gb_Playing = false;
            VIDEO_Post(VIDEOENV_ResumeSounds);
        }
    }
    if (!VIDEO_gb_Playing) return;
    // The button counts only after one second of game time, so a press held over from before the
    // movie does not end it.
    const bool skipped = g_video.skippable && GameTime() - g_video.startTime >= 1.0f &&
                         SkipButtonDown();
    if (g_video.stopped || g_video.textureFailed || skipped) {
        VIDEO_gb_Playing = false;
        if (!g_video.stopped) VIDEO_Close();
        g_video.stopped = false;
        EndedMovie();
        if (g_video.loop) VIDEO_Post(VIDEOENV_PlayLoopEndSound);
    } else if (VIDEO_DecodeFrame()) {
        VIDEO_DrawFrame();
        return;
    } else if (g_video.loop) {
        // A loop that could not rewind stays playing, and the next step tries again.
        return;
    } else {
        VIDEO_gb_Playing = false;
        VIDEO_Close();
        EndedMovie();
    }
    // Reached only when a loaded movie has ended, been stopped or been skipped. The first name
    // must match whole and the second by its start, so "Vis_012.int" leaves the effect alone and
    // "Cine_001.int" restarts it.
    if (std::strcmp(g_video.name, "qor_in") != 0 && std::strncmp(g_video.name, "Vis_", 4) != 0)
        VIDEO_Post(VIDEOENV_RestartScreenEffect);
}
