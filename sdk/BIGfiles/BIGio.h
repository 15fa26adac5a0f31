// Low-level access to the main archive file, the archive's byte-order switch,
// the one fatal stop every archive and key-loader failure goes through, and the
// links to the modules built above the archive.
//
// The archive is one C stdio file opened read-only. Every read seeks to an
// absolute position first; a short read or a failed seek is fatal. While a
// stream group is open, BIG_fread serves the group's decoded bytes instead.
//
// Integers in the archive are little-endian. BIG_gb_SwapBytes, off unless a
// caller turns it on, reverses every 16- and 32-bit field the archive readers
// and typed readers take (big-endian archives).
//
// The fatal stop shows the fatal error box and ends the process. A fatal hook,
// installed only by harnesses (the fuzz target), is called instead and must not
// return (it throws or jumps); after it, BIG_Close, LOA_EndLoadKey and LOA_Close
// bring the module back to a clean closed state.
//
// The archive sits below the engine, so its calls upward go through
// BIG_gst_Links, which the upper modules fill at start. Tests and the demo
// build archives with tools/datakit's ArchiveWriter and StreamGroupWriter;
// tools/bigdump lists and extracts them.
#pragma once

#include <cstdint>
#include <cstdio>

extern bool BIG_gb_SwapBytes;

inline uint32_t BIG_Swap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint16_t BIG_Swap16(uint16_t v) { return __builtin_bswap16(v); }
// A 32-bit or 16-bit archive field in the host order (swapped when the switch is on).
inline uint32_t BIG_Order32(uint32_t v) { return BIG_gb_SwapBytes ? BIG_Swap32(v) : v; }
inline uint16_t BIG_Order16(uint16_t v) { return BIG_gb_SwapBytes ? BIG_Swap16(v) : v; }
// Reads an archive field from unaligned bytes.
uint32_t BIG_Get32(const void *bytes);
uint16_t BIG_Get16(const void *bytes);

// Reads exactly size bytes; 1 when all were read. Serves the stream while one is open.
int BIG_fread(void *buffer, uint32_t size, FILE *file);
// The C runtime seek; 0 on success.
int BIG_fseek(FILE *file, long position, int origin);

[[noreturn]] void BIG_Fatal(const char *message, const char *detail = nullptr);
// BIG_Fatal with a printf-formed message and no detail.
[[noreturn]] void BIG_FatalF(const char *format, ...) __attribute__((format(printf, 1, 2)));

using BIG_tdpfnv_FatalHook = void (*)(const char *message, const char *detail);
void BIG_SetFatalHook(BIG_tdpfnv_FatalHook hook);

// Calls from the archive and the key loader into modules built above them. Each
// module installs its function when it starts; an absent one does nothing.
struct BIG_tdst_Links {
    // The world loader's time-slice check: may suspend the loader thread.
    void (*pfnv_CheckTimeSlice)(const char *label, uint32_t step);
    // A stream group opened: the sound interface's load flag goes to 1.
    void (*pfnv_StreamOpened)();
    // The application's quit request.
    bool (*pfnb_QuitRequested)();
};
extern BIG_tdst_Links BIG_gst_Links;
