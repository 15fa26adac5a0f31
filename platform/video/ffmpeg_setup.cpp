/*
 * Resolves FFmpeg's functions at run time into the table ff. LoadLibraries runs Open a single
 * time, and Open loads each library, looks up every listed function and publishes the table only
 * when it is complete.
 */
#include "platform/video/ffmpeg_setup.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace plat::video {

FFmpeg ff;

namespace {

// The sonames of the versions the headers describe.
const char *const kLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
};

// Fills ff; answers why it could not, or nothing.
std::string Open() {
    std::vector<void *> handles;
    for (const char *library : kLibraries) {
        void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *why = dlerror();
            return std::string("FFmpeg cannot be loaded: ") + (why ? why : library);
        }
        // The handles are not closed on leaving, since the addresses kept in ff need the libraries
        // to stay loaded.
        handles.push_back(handle);
    }
    auto find = [&handles](const char *name) -> void * {
        for (void *handle : handles)
            if (void *address = dlsym(handle, name))
                return address;
        return nullptr;
    };
    // Filled locally first, so a missing function leaves ff with its null pointers.
    FFmpeg loaded;
#define VANTOR_FFMPEG_FIND(name)                                                                \
    if (!(loaded.name = reinterpret_cast<decltype(loaded.name)>(find(#name))))                  \
        return "FFmpeg's libraries have no " #name;
    // Expands to one lookup per listed function; the first one missing returns from Open with its
    // name.
    VANTOR_FFMPEG_FUNCTIONS(VANTOR_FFMPEG_FIND)
#undef VANTOR_FFMPEG_FIND
    ff = loaded;
    ff.av_log_set_level(AV_LOG_QUIET);
    return {};
}

} // namespace

bool LoadLibraries(std::string *reason) {
    static std::once_flag once;
    static std::string failure;
    // Concurrent first callers wait here for the result. A failure is kept as well, so later calls
    // give the same reason without trying again.
    std::call_once(once, [] { failure = Open(); });
    if (!failure.empty() && reason)
        *reason = failure;
    return failure.empty();
}

} // namespace plat::video
