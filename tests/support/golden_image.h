// Golden images for drawing tests: a read-back frame is compared with a small
// PNG under tests/golden/, channel by channel with a tolerance (software
// rasterizers differ by a step of rounding here and there, and edges may move
// by a pixel). With VANTOR_UPDATE_GOLDENS=1 in the environment the PNG is
// written from the frame instead and the check passes; otherwise a mismatch
// leaves the frame beside the test as "<name>.actual.png" for a look. A test
// program that compiles golden_image.cpp names the source tree's tests/golden
// as VANTOR_GOLDEN_DIR in its "test_paths.h" (see vantor_test_paths).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

// Pixels are D3DCOLOR words (0xAARRGGBB), rows top first.
struct Frame {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

struct Tolerance {
    int channel = 6;               // largest difference of one channel that still matches
    double mismatchedShare = 0.01; // share of pixels allowed beyond it
    bool alpha = false;            // compare alpha too
};

// Goldens are small: 64 x 64 up to 160 x 120, a whole scene's up to 320 x 240.
::testing::AssertionResult MatchesGolden(const std::string &name, const Frame &frame, Tolerance tolerance = {});

// PNG files in and out (RGBA), for the comparison and for tests that make their own.
bool ReadPng(const std::string &path, Frame &frame);
bool WritePng(const std::string &path, const Frame &frame);

} // namespace golden
