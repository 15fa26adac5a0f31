// Full-screen movies: one movie at a time, decoded frame by frame into a
// CPU copy that the main thread uploads and draws as a screen-filling quad,
// game sounds and script time paused meanwhile. The movie thread
// (PCVideoIntro) steps the logo and loading movies while the game loads;
// everything it would call in the engine (sounds, script time, the screen
// effect, the world loader) is posted to the main thread, which runs the
// posted calls and draws the latest frame once a frame (VIDEO_MainThreadFrame)
// and while Stop waits for the thread. One thread steps the movie at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

extern std::atomic<bool> VIDEO_gb_Playing; // a movie is active

struct VIDEO_Movie; // a movie opened in advance

// A pre-transformed quad vertex (28 bytes): position, rhw, colour, u, v.
struct VIDEO_Vertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(VIDEO_Vertex) == 28);

constexpr int VIDEO_kMaxName = 63;

void VIDEO_Step();
bool VIDEO_Load();
// 0 when there is no movie or a movie that does not loop stands at its end.
bool VIDEO_DecodeFrame();
void VIDEO_DrawFrame();
void VIDEO_Close();
void VIDEO_BuildQuad(VIDEO_Vertex quad[4], int screenWidth, int screenHeight);
// Name map: VIDEO_SetCurrentMovie = VIDEO_SetOpenedMovie, VIDEO_SetBink = VIDEO_SetOpenedMovie.
// The next movie played is this one, opened in advance (PCVideoIntro::OpenMovie).
void VIDEO_SetOpenedMovie(VIDEO_Movie *movie);
// Movie requests by name (relative to the movie folder) or by kind and number,
// with the audio track to play (below 0: the language's track). Names that
// leave the movie folder or exceed VIDEO_kMaxName, and kinds above 2, are
// refused (logged, nothing plays).
void VIDEO_PlayByName(const char *name, bool skippable, bool loop, int track);
// False (nothing plays) for a kind above 2.
bool VIDEO_PlayNumbered(int kind, int number, bool skippable, bool loop, int track);
// The scripts' requests, 1 when made: a file plays the text language's track
// (modulo 5); a numbered movie (0 vision, 1 cinematic, 2 interstitial) track
// 0, a cinematic the text language's. Another kind answers 0, nothing plays.
int32_t VIDEO_RequestFile(const char *name, bool skippable, bool loop);
int32_t VIDEO_RequestNumbered(int kind, int number, bool skippable, bool loop);
void VIDEO_Suspend();
void VIDEO_Resume();
void VIDEO_KeepScreen();
void VIDEO_SetLoop(bool loop);
// Name map: VIDEO_RestoreQuad = VIDEO_OnDeviceReset.
// After a device reset: the playing movie is drawn again at once (every draw
// builds the quad for the current back-buffer size).
void VIDEO_OnDeviceReset();
// The audio track of a language (PCLocalSettings::GetLanguage's order).
int VIDEO_LanguageTrack(int language);
// Texture side for a movie side without textures of any size: the first power
// of two above it, 0 above 4096.
int VIDEO_TextureSide(int side);

// Set by the movie thread on itself: its engine calls are then posted.
void VIDEO_MarkMovieThread();
// An engine call: made at once on the main thread, posted from the movie thread.
void VIDEO_Post(std::function<void()> call);
// A movie named by kind and number waits to play after the loading movie.
extern std::atomic<bool> VIDEO_gb_NamedMoviePending;

// Main thread: samples what the movie thread reads of the game (settings,
// buttons, pause, game time, the world loader).
void VIDEO_SampleGame();
// Main thread, once a frame: samples the game, runs the movie thread's posted
// calls and draws the frame it decoded last.
void VIDEO_MainThreadFrame();

void VIDEO_CloseMovie(VIDEO_Movie *movie);

class PCVideoIntro {
public:
    // Opens a movie of the movie folder in advance, or null (VIDEO_Load then
    // opens it itself and logs why it fails).
    static VIDEO_Movie *OpenMovie(const char *name);
    static void OpenLogoMovies();
    // Opens the movie SetNextMovie named, replacing one opened before.
    static void OpenNamedMovie();
    static void StartThread();
    static void Stop();
    // The movie opened while the loading movie played (null when none); the player forgets it.
    static VIDEO_Movie *TakeNamedMovie();
    // Names the movie opened while the loading movie plays.
    static void SetNextMovie(int kind, int number);
    static void Delete();
    static bool IsThreadActive(); // the movie thread steps the movie itself
};
