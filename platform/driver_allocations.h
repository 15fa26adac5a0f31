// The video and GL drivers that SDL loads keep some allocations after they are
// unloaded; they are not ours to free, so under the sanitizers the leak checker
// ignores what this thread allocates while a DriverAllocations lives.
// PinGlDriver keeps Mesa's driver loaded to the end: Mesa unloads it with the
// display, and what it keeps in its own globals for the process's life (the
// heap of its generated vertex code among them) would then look leaked, with
// frames the leak checker can no longer name.
#pragma once

#include <dlfcn.h>

#include <initializer_list>

#ifdef VANTOR_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

namespace plat {

struct DriverAllocations {
#ifdef VANTOR_SANITIZE
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#endif
};

// Answers how many of the driver's libraries it holds.
inline int PinGlDriver() {
    int pinned = 0;
    for (const char *path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0", "libGLX_mesa.so.0"})
        pinned += dlopen(path, RTLD_LAZY | RTLD_NODELETE) != nullptr;
    return pinned;
}

} // namespace plat
