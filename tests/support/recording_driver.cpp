/*
 * Fills a display's driver table with functions that log their calls. The table's slots are plain
 * functions and cannot carry a recorder, so they find it through g_recordingDriver, which the
 * constructor sets. A RecordingDriver must therefore be alive whenever an installed slot is
 * called. What a slot answers is either fixed or read from the recorder's fields at the time of
 * the call.
 */
#include "tests/support/recording_driver.h"

#include <cstdio>

namespace {

// Not owned; the recorder constructed last is the one that gets the calls.
RecordingDriver *g_recordingDriver = nullptr;

template <typename... Args> void RecordCall(const char *format, Args... args) {
    // A line keeps at most 127 characters; snprintf cuts the rest and still ends the string.
    char line[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security" // every caller passes a literal
    std::snprintf(line, sizeof line, format, args...);
#pragma GCC diagnostic pop
    g_recordingDriver->log.push_back(line);
}

} // namespace

RecordingDriver::RecordingDriver() { g_recordingDriver = this; }
RecordingDriver::~RecordingDriver() {
    // Only the current recorder clears the pointer: if B was made after A, destroying A leaves B
    // recording.
    if (g_recordingDriver == this) g_recordingDriver = nullptr;
}

// Empties what was recorded but keeps the answers and onLoadTexture as the test set them.
void RecordingDriver::Clear() {
    log.clear();
    matrices.clear();
    cameras.clear();
}

// The match is on text, not on whole names: "SetMatrix" also finds the "SetMatrixAlt" lines, while
// "Clear(" finds only Clear.
std::vector<std::string> RecordingDriver::Calls(const std::string &prefix) const {
    std::vector<std::string> out;
    for (const std::string &line : log)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

void RecordingDriver::Install(DisplayData *display) {
    DisplayDriver &d = display->st_Driver;
    d.CreateContext = [](DisplayData *) -> intptr_t {
        RecordCall("CreateContext");
        // A fixed nonzero context, so a caller that hands it back logs "DestroyContext(7)".
        return 7;
    };
    // The cast makes the argument fit %ld whatever type intptr_t is.
    d.DestroyContext = [](intptr_t data) { RecordCall("DestroyContext(%ld)", long(data)); };
    d.Init = [](void *, DisplayData *) {
        RecordCall("Init");
        return g_recordingDriver->initResult;
    };
    d.Close = [](DisplayData *) {
        RecordCall("Close");
        return 0;
    };
    d.Reopen = [](void *, DisplayData *) {
        RecordCall("Reopen");
        return g_recordingDriver->reopenResult;
    };
    d.Clear = [](uint32_t flags, uint32_t colour) { RecordCall("Clear(%u, %u)", flags, colour); };
    d.DrawRect = [](float x, float y, float w, float h, uint32_t colour, uint32_t blend) {
        // %g drops trailing zeros and the colour takes eight hex digits, as in "DrawRect(0, 0,
        // 64.5, 32, FF00FF00, 1)".
        RecordCall("DrawRect(%g, %g, %g, %g, %08X, %u)", x, y, w, h, colour, blend);
    };
    d.Flip = [] { RecordCall("Flip"); };
    d.SetMatrix = [](const MATH_tdst_Matrix *matrix) {
        RecordCall("SetMatrix");
        // Copied by value, so the test can compare it after the caller has changed its own matrix.
        g_recordingDriver->matrices.push_back(*matrix);
    };
    d.SetCamera = [](const DisplayCamera *camera) {
        RecordCall("SetCamera");
        g_recordingDriver->cameras.push_back(*camera);
    };
    d.DrawElement = [](void *, const MATH_tdst_Vector *, const void *, int) { RecordCall("DrawElement"); };
    d.Request = [](uint32_t id, intptr_t) -> intptr_t {
        RecordCall("Request(%u)", id);
        return 0;
    };
    d.SetRenderFlags = [](int32_t, uint32_t, uint32_t) { RecordCall("SetRenderFlags"); };
    d.DrawSprites = [](void *, const MATH_tdst_Vector *, int) { RecordCall("DrawSprites"); };
    d.ReserveTextures = [](DisplayData *, int textures, int palettes) {
        RecordCall("ReserveTextures(%d, %d)", textures, palettes);
        return 0;
    };
    d.LoadTexture = [](DisplayData *, void *, void *fileInfo, int number) {
        RecordCall("LoadTexture(%d)", number);
        // The call is logged first, so the callback already finds its line in the log. An empty
        // std::function would throw if called, hence the test.
        if (g_recordingDriver->onLoadTexture) g_recordingDriver->onLoadTexture(fileInfo);
        return 0;
    };
    d.LoadSecondaryTexture = [](DisplayData *, void *, void *, int number) {
        RecordCall("LoadSecondaryTexture(%d)", number);
        return g_recordingDriver->secondaryTextureResult;
    };
    d.LoadPalette = [](DisplayData *, void *, int number) {
        RecordCall("LoadPalette(%d)", number);
        return 0;
    };
    d.SetTexturePalette = [](DisplayData *, int, int, int, int) { RecordCall("SetTexturePalette"); };
    d.Reserved = [] { RecordCall("Reserved"); };
    d.UnloadTexture = [](DisplayData *, int number) { RecordCall("UnloadTexture(%d)", number); };
    d.UnloadPalette = [](DisplayData *, int number) { RecordCall("UnloadPalette(%d)", number); };
    d.SetRenderTarget = [](int, int) { RecordCall("SetRenderTarget"); };
    // Only logged: matrices holds what SetMatrix was given, not these.
    d.SetMatrixAlt = [](const MATH_tdst_Matrix *) { RecordCall("SetMatrixAlt"); };
}
