// The video and GL drivers that SDL loads keep some allocations after they are
// unloaded; they are not ours to free, so under the sanitizers the leak checker
// ignores what this thread allocates while a DriverAllocations lives.
#pragma once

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

} // namespace plat
