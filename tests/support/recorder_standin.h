// A time recorder for tests, in place of the engine's: it plays back while
// the test says so and lists the objects registered with it and forgotten.
// A test binary that links recorder_standin.cpp gets it instead of the
// engine's recorder.
#pragma once

#include <vector>

struct OBJ_tdst_GameObject;

namespace recorder_standin {
extern bool g_PlayingBack;
extern std::vector<const OBJ_tdst_GameObject *> g_Added, g_Removed;
} // namespace recorder_standin
