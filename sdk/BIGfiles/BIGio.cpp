/*
 * Reads fields and bytes for the archive code and carries its fatal stop. BIG_fread switches
 * between the open stream group and the C file, and BIG_FatalF formats its text and passes it to
 * BIG_Fatal, which prefers an installed hook to the error box.
 */
#include "sdk/BIGfiles/BIGio.h"

#include "base/log.h"
#include "sdk/BIGfiles/BIGcomp.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

bool BIG_gb_SwapBytes = false;
BIG_tdst_Links BIG_gst_Links = {};

namespace {

BIG_tdpfnv_FatalHook g_fatalHook = nullptr;

} // namespace

uint32_t BIG_Get32(const void *bytes) {
    uint32_t v;
    // Copied byte by byte because fields may lie at addresses not aligned for a direct load.
    std::memcpy(&v, bytes, 4);
    return BIG_Order32(v);
}

uint16_t BIG_Get16(const void *bytes) {
    uint16_t v;
    std::memcpy(&v, bytes, 2);
    return BIG_Order16(v);
}

int BIG_fread(void *buffer, uint32_t size, FILE *file) {
    // While a group is open, file is ignored and its position doesn't move.
    if (LOA_IsStreaming()) {
        LOA_CopyFromStream(buffer, size);
        return 1;
    }
    return std::fread(buffer, 1, size, file) == size ? 1 : 0;
}

int BIG_fseek(FILE *file, long position, int origin) { return std::fseek(file, position, origin); }

void BIG_SetFatalHook(BIG_tdpfnv_FatalHook hook) { g_fatalHook = hook; }

void BIG_Fatal(const char *message, const char *detail) {
    if (g_fatalHook) {
        g_fatalHook(message, detail);
        std::abort(); // a hook must not return
    }
    ERR_AssertFailed(0, __FILE__, __LINE__, "", message, detail, 1);
}

void BIG_FatalF(const char *format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 511 characters.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    BIG_Fatal(message);
}
