// Golden-image comparison (see golden_image.h).
#include "support/golden_image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <cstring>

#include "test_paths.h"

#ifndef VANTOR_GOLDEN_DIR
#error "VANTOR_GOLDEN_DIR names the folder of the golden images"
#endif

namespace golden {

namespace {

std::string GoldenPath(const std::string &name) { return std::string(VANTOR_GOLDEN_DIR) + "/" + name + ".png"; }

// Only the exact text "1" asks for a rewrite; an unset variable, "0" or "true" leaves
// MatchesGolden comparing.
bool UpdateRequested() {
    const char *value = std::getenv("VANTOR_UPDATE_GOLDENS");
    return value && std::strcmp(value, "1") == 0;
}

// The result is signed so that two channels can be subtracted either way round; 0xFF336699 with
// shift 8 gives 0x66.
int Channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }

} // namespace

bool ReadPng(const std::string &path, Frame &frame) {
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes the loader expand the image to RGBA, so p[3] below exists even
    // for a PNG stored without alpha.
    unsigned char *data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) return false;
    frame.width = uint32_t(w);
    frame.height = uint32_t(h);
    frame.pixels.resize(size_t(w) * h);
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        const unsigned char *p = data + i * 4;
        // File bytes 12 34 56 FF become 0xFF123456; the casts come before the shifts so that the
        // alpha byte is not shifted into an int's sign bit.
        frame.pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(data);
    return true;
}

bool WritePng(const std::string &path, const Frame &frame) {
    std::vector<unsigned char> rgba(frame.pixels.size() * 4);
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        uint32_t c = frame.pixels[i];
        rgba[i * 4 + 0] = uint8_t(c >> 16), rgba[i * 4 + 1] = uint8_t(c >> 8), rgba[i * 4 + 2] = uint8_t(c);
        rgba[i * 4 + 3] = uint8_t(c >> 24);
    }
    return stbi_write_png(path.c_str(), int(frame.width), int(frame.height), 4, rgba.data(), int(frame.width) * 4) !=
           0;
}

::testing::AssertionResult MatchesGolden(const std::string &name, const Frame &frame, Tolerance tolerance) {
    // Checked ahead of the update branch, so a frame of the wrong size cannot be written as a
    // golden either.
    if (frame.width < 64 || frame.height < 64 || frame.width > 320 || frame.height > 240)
        return ::testing::AssertionFailure() << name << ": goldens are 64 x 64 to 320 x 240, not " << frame.width
                                             << " x " << frame.height;
    // A shorter vector would make WritePng's encoder read past its end, and a longer one would run
    // the comparison past the golden's pixels.
    if (frame.pixels.size() != size_t(frame.width) * frame.height)
        return ::testing::AssertionFailure() << name << ": the frame holds " << frame.pixels.size() << " pixels";
    std::string path = GoldenPath(name);
    if (UpdateRequested()) {
        if (!WritePng(path, frame)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "rewrote " << path;
    }
    Frame expected;
    if (!ReadPng(path, expected))
        return ::testing::AssertionFailure() << "no golden " << path << " (VANTOR_UPDATE_GOLDENS=1 writes it)";
    if (expected.width != frame.width || expected.height != frame.height)
        return ::testing::AssertionFailure() << name << ": golden is " << expected.width << " x " << expected.height
                                             << ", frame " << frame.width << " x " << frame.height;
    size_t mismatched = 0, firstBad = frame.pixels.size();
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        for (int shift = tolerance.alpha ? 24 : 16; shift >= 0; shift -= 8) {
            // With the default tolerance of 6, 0x80 against 0x86 matches and 0x87 does not; the
            // break counts a pixel once however many of its channels differ.
            if (std::abs(Channel(frame.pixels[i], shift) - Channel(expected.pixels[i], shift)) > tolerance.channel) {
                if (mismatched++ == 0) firstBad = i;
                break;
            }
        }
    }
    // At the default share a 64 x 64 frame of 4096 pixels has a limit of 40.96, so 40 mismatches
    // pass and 41 fail.
    if (double(mismatched) <= tolerance.mismatchedShare * double(frame.pixels.size()))
        return ::testing::AssertionSuccess();
    // With a share of zero or more, at least one pixel differs here, so firstBad is a real index;
    // in a frame 100 wide, index 250 prints as (50, 2).
    std::string actual = name + ".actual.png";
    WritePng(actual, frame);
    char first[96];
    std::snprintf(first, sizeof first, "first at (%zu, %zu): 0x%08X, golden 0x%08X", firstBad % frame.width,
                  firstBad / frame.width, frame.pixels[firstBad], expected.pixels[firstBad]);
    return ::testing::AssertionFailure() << name << ": " << mismatched << " pixels differ; " << first << "; frame in "
                                         << actual;
}

} // namespace golden
