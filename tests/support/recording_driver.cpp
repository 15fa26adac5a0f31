#include "tests/support/recording_driver.h"

#include <cstdio>

namespace {

RecordingDriver *g_recorder = nullptr;

template <typename... Args> void Log(const char *format, Args... args) {
    char line[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security" // every caller passes a literal
    std::snprintf(line, sizeof line, format, args...);
#pragma GCC diagnostic pop
    g_recorder->log.push_back(line);
}

} // namespace

RecordingDriver::RecordingDriver() { g_recorder = this; }
RecordingDriver::~RecordingDriver() {
    if (g_recorder == this) g_recorder = nullptr;
}

void RecordingDriver::Clear() {
    log.clear();
    matrices.clear();
    cameras.clear();
}

std::vector<std::string> RecordingDriver::Calls(const std::string &prefix) const {
    std::vector<std::string> out;
    for (const std::string &line : log)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

void RecordingDriver::Install(DisplayData *display) {
    DisplayDriver &d = display->st_Driver;
    d.CreateContext = [](DisplayData *) -> intptr_t {
        Log("CreateContext");
        return 7;
    };
    d.DestroyContext = [](intptr_t data) { Log("DestroyContext(%ld)", long(data)); };
    d.Init = [](void *, DisplayData *) {
        Log("Init");
        return g_recorder->initResult;
    };
    d.Close = [](DisplayData *) {
        Log("Close");
        return 0;
    };
    d.Reopen = [](void *, DisplayData *) {
        Log("Reopen");
        return g_recorder->reopenResult;
    };
    d.Clear = [](uint32_t flags, uint32_t colour) { Log("Clear(%u, %u)", flags, colour); };
    d.DrawRect = [](float x, float y, float w, float h, uint32_t colour, uint32_t blend) {
        Log("DrawRect(%g, %g, %g, %g, %08X, %u)", x, y, w, h, colour, blend);
    };
    d.Flip = [] { Log("Flip"); };
    d.SetMatrix = [](const MATH_tdst_Matrix *matrix) {
        Log("SetMatrix");
        g_recorder->matrices.push_back(*matrix);
    };
    d.SetCamera = [](const DisplayCamera *camera) {
        Log("SetCamera");
        g_recorder->cameras.push_back(*camera);
    };
    d.DrawElement = [](void *, const MATH_tdst_Vector *, const void *, int) { Log("DrawElement"); };
    d.Request = [](uint32_t id, intptr_t) -> intptr_t {
        Log("Request(%u)", id);
        return 0;
    };
    d.SetRenderFlags = [](int32_t, uint32_t, uint32_t) { Log("SetRenderFlags"); };
    d.DrawSprites = [](void *, const MATH_tdst_Vector *, int) { Log("DrawSprites"); };
    d.ReserveTextures = [](DisplayData *, int textures, int palettes) {
        Log("ReserveTextures(%d, %d)", textures, palettes);
        return 0;
    };
    d.LoadTexture = [](DisplayData *, void *, void *fileInfo, int number) {
        Log("LoadTexture(%d)", number);
        if (g_recorder->onLoadTexture) g_recorder->onLoadTexture(fileInfo);
        return 0;
    };
    d.LoadSecondaryTexture = [](DisplayData *, void *, void *, int number) {
        Log("LoadSecondaryTexture(%d)", number);
        return g_recorder->secondaryTextureResult;
    };
    d.LoadPalette = [](DisplayData *, void *, int number) {
        Log("LoadPalette(%d)", number);
        return 0;
    };
    d.SetTexturePalette = [](DisplayData *, int, int, int, int) { Log("SetTexturePalette"); };
    d.Reserved = [] { Log("Reserved"); };
    d.UnloadTexture = [](DisplayData *, int number) { Log("UnloadTexture(%d)", number); };
    d.UnloadPalette = [](DisplayData *, int number) { Log("UnloadPalette(%d)", number); };
    d.SetRenderTarget = [](int, int) { Log("SetRenderTarget"); };
    d.SetMatrixAlt = [](const MATH_tdst_Matrix *) { Log("SetMatrixAlt"); };
}
