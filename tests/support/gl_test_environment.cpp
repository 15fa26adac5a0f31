// The process-wide set-up every test program that opens a device links in:
// the GL driver kept loaded and the leak suppressions for what it keeps.
#include "platform/driver_allocations.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

// Mesa's software driver and SDL keep allocations until the process ends, and
// Mesa unloads the driver before the leak check, leaving its frames nameless:
// the driver is pinned here so the suppressions below can name it.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libSDL2\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\n";
}

namespace {
const int g_driverPinned = plat::PinGlDriver();

// Keeps SDL's OpenGL library loaded for the whole program: unloading it with
// the last window would unload the GL driver, whose own allocations would then
// show up as leaks under the address sanitizer.
class KeepGlLoaded : public ::testing::Environment {
public:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
    }
};
const ::testing::Environment *const g_keepGlLoaded = ::testing::AddGlobalTestEnvironment(new KeepGlLoaded);
} // namespace
