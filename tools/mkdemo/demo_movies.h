// The demo's start-up movies in "Video": the logo "qorlogo.int", the closing
// movie "qor_out.int" and the loading loop "loading.int". Each lasts a second
// at a low resolution, one solid colour a frame, with a tone per language
// track (English, French, Spanish, Italian, German).
#pragma once

#include <cstdint>
#include <string>

namespace mkdemo {

struct DemoMovie {
    const char *name;       // in "Video"
    uint32_t colour;        // A8R8G8B8 of every frame
    double tones[5];        // Hz, by audio track
};

constexpr DemoMovie kDemoMovies[] = {
    {"qorlogo.int", 0xFFC03020, {440.0, 523.0, 587.0, 659.0, 698.0}},
    {"qor_out.int", 0xFF2040C0, {784.0, 880.0, 988.0, 1047.0, 1175.0}},
    {"loading.int", 0xFF208040, {262.0, 294.0, 330.0, 349.0, 392.0}},
};
constexpr int kDemoMovieWidth = 160, kDemoMovieHeight = 120, kDemoMovieFrames = 10;

// Writes them under folder + "/Video"; false when one cannot be written.
bool WriteDemoMovies(const std::string &folder);

// The title-start demo's intro movies, under the names the start-up
// sequence requests: one picture of a sixtieth of a second each (on the real
// clock the game's frames go on counting while they play: the shorter they
// are, the fewer frames they take), one colour each, the tones of the logo.
constexpr int kDemoIntroFrames = 1, kDemoIntroFramesPerSecond = 60;
constexpr uint32_t kDemoIntroColours[5] = {0xFF803020, 0xFF308020, 0xFF203080, 0xFF808020, 0xFF208080};
bool WriteDemoIntroMovies(const std::string &folder);

} // namespace mkdemo
