// A display driver that records every call it gets, for the graphics kit's
// tests: each call appends one line ("Clear(3, 0)", "SetMatrix", ...) to the
// log, and the matrices handed to SetMatrix and the cameras handed to
// SetCamera are kept. Init and Reopen answer what the test sets. The slots
// are plain functions, so one recorder serves at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "graphics/display.h"

struct RecordingDriver {
    std::vector<std::string> log;
    std::vector<MATH_tdst_Matrix> matrices;
    std::vector<DisplayCamera> cameras;
    int initResult = 0;
    int reopenResult = 0;
    int secondaryTextureResult = 0; // LoadSecondaryTexture's answer
    // Called by LoadTexture with the texture file descriptor, when set.
    std::function<void(const void *fileInfo)> onLoadTexture;

    RecordingDriver();
    ~RecordingDriver();
    // Fills every slot of the display's table with the recording bodies.
    void Install(DisplayData *display);
    // The log lines that start with the prefix, in order.
    std::vector<std::string> Calls(const std::string &prefix) const;
    void Clear();
};
