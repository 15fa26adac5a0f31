// The sound library's platform layer: file access over the two sound disks
// ("sound/sound" and its localised twin "sound/soundlocal", opened together
// on first need and kept open), asynchronous block reads for streamed sounds,
// and memory. A file handle is one file of a disk with its current read
// request (length and bytes consumed); -1 (SND_C_InvalidFile) is a failure.
// The functions take no lock: callers hold the sound lock or, on the
// renderer's tick, the tool lock. The open functions look names up in lower
// case (back-slashes turned to '/' where said) on a copy: the caller's text
// is left alone.
#pragma once

#include <cstdint>

struct SND_tdst_DiskFile;

struct SND_tdst_File {
    SND_tdst_DiskFile *p_File;
    uint32_t ul_RequestStart; // offset in the file of the current request
    uint32_t ul_RequestLength;
    uint32_t ul_Consumed;
};
using SND_tdhFile = SND_tdst_File *;

struct SND_tdst_StreamAsync {
    SND_tdst_File st_File;
    uint8_t uc_NonBlocking;
};
using SND_tdhStreamAsync = SND_tdst_StreamAsync *;

inline SND_tdst_File *const SND_C_InvalidFile = reinterpret_cast<SND_tdst_File *>(intptr_t(-1));
inline SND_tdst_StreamAsync *const SND_C_InvalidStream = reinterpret_cast<SND_tdst_StreamAsync *>(intptr_t(-1));

// Files.
constexpr uint32_t SND_C_DiskNameSize = 512;
// The name as the disks hold it: lower case, back-slashes made '/' when asked;
// false when it does not fit SND_C_DiskNameSize.
bool SND_fn_bDiskNameSnd(const char *name, bool slashes, char *out);
SND_tdhFile SND_fn_hOpenFileReadSnd(const char *name);
int32_t SND_fn_bTestFileExistSnd(const char *name);
uint32_t SND_fn_ulReadFileSnd(SND_tdhFile file, uint32_t count, void *buffer);
// Origin 0 start, 1 current position, 2 end; -1 (0xFFFFFFFF) for a null file or another origin.
uint32_t SND_fn_ulSeekFileSnd(SND_tdhFile file, int32_t offset, int32_t origin);
void SND_fn_vCloseFileSnd(SND_tdhFile file);
char SND_fn_cGetDirectorySeparator();

// Asynchronous streams.
int32_t SND_fn_bInitStreamAsyncSnd(int32_t maxStreams, float readAhead);
// A cache size of -2 is a blocking stream with a 102,400-byte cache.
SND_tdhStreamAsync SND_fn_hCreateStreamAsyncSnd(const char *name, int32_t cacheSize);
void SND_fn_vStartStreamAsyncSnd(SND_tdhStreamAsync stream, uint32_t offset, uint32_t length);
// 0 delivered, more to come; 1 delivered, the request ended exactly; 2 short
// read (blocking); 3 the end came before the count; 4 not ready, nothing copied.
int32_t SND_fn_eSynchStreamAsyncSnd(SND_tdhStreamAsync stream, uint32_t count, void *buffer, uint32_t *got);
int32_t SND_fn_bIsLastStreamAsyncDoneSnd(SND_tdhStreamAsync stream);
// The size of the stream's file (the loaders check stored counts against it).
uint32_t SND_fn_ulGetStreamAsyncSizeSnd(SND_tdhStreamAsync stream);
void SND_fn_vAbortLastStreamAsyncSnd(SND_tdhStreamAsync stream);
void SND_fn_vDestroyStreamAsyncSnd(SND_tdhStreamAsync stream);

// Memory, from the engine's default allocator; failures report error 10 and give null.
void *SND_fn_pvMallocSnd_Real(uint32_t size, void *unused);
void *SND_fn_pvReAllocSnd(void *block, uint32_t size);
void SND_fn_vFreeSnd(void *block);
// Aligned blocks keep their size and the raw block's address in the pointer-sized words before them.
void *SND_fn_pvMallocSndAligned(uint32_t size, uint32_t alignment);
void *SND_fn_pvReAllocSndAligned(void *block, uint32_t size, uint32_t alignment);
void SND_fn_vFreeSndAligned(void *block, uint32_t alignment);
void SND_fn_vMemCopySnd(void *destination, const void *source, uint32_t count);
void SND_fn_vMemsetSnd(void *destination, int32_t value, uint32_t count);
void SND_fn_vMemMoveSnd(void *destination, const void *source, uint32_t count);
int32_t SND_fn_bInitMallocSnd();
void SND_fn_vDesInitMallocSnd();
