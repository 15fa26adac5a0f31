// Recording stand-ins for what the movie module reads and calls outside
// itself: the movie tests compile the module against these. Every engine call
// is recorded with whether it ran on the test's (main) thread.
#pragma once

#include "app/video.h"

#include <mutex>
#include <string>
#include <vector>

struct VideoFakeWorld {
    int language = 0;
    int textLanguage = 0;
    float musicVolume = 1.0f;
    bool anySizeTextures = true;
    bool skipButton = false;
    bool paused = false;
    float gameTime = 0.0f;
    double frameClock = -1.0; // the fixed frame clock's seconds; below 0: frames step the real time
    int screenWidth = 640, screenHeight = 480;
    std::string movieFolder; // with its trailing separator
    bool loader = false;
    bool textureFails = false;
    bool soundPlaying = false; // the movie's fed audio has not all gone to the device
};

struct VideoFakeDraw {
    uint32_t firstPixel = 0;
    int width = 0, height = 0, textureWidth = 0, textureHeight = 0;
    VIDEO_Vertex quad[4] = {};
    int count = 0;
};

struct VideoFakes {
    std::mutex lock;
    VideoFakeWorld world;
    std::vector<std::string> calls;  // engine calls, in order
    bool callOffMainThread = false;  // an engine call ran on another thread
    std::vector<uint32_t> drawnColours; // first pixel of every draw, repeats folded
    VideoFakeDraw lastDraw;
    int soundTrack = -1;
    float soundVolume = -1.0f;
    bool soundPaused = false; // the last feed of the movie's sound stood still
    std::vector<std::string> debugLines;
};

extern VideoFakes g_videoFakes;

// Clears the records and installs WORLD; the calling thread becomes the main thread.
void ResetVideoFakes(const VideoFakeWorld &world);
// Engine calls named NAME so far.
int CountVideoCalls(const std::string &name);
