// Sound data directories, file names and the sound table of contents.
// Bare file names of the project become paths through the master directory,
// the ordered partial directories and the current language directory, guided
// by the project's table of contents (SndToc), which tells for each known
// file whether it exists once per language. The directory setters take the
// sound lock; resolution and the table take none, so directories are set up
// before sounds load. Every path field holds at most 255 characters.
#pragma once

#include <cstdint>

constexpr uint32_t SND_C_PathSize = 256;
constexpr uint32_t SND_C_LanguageSize = 9;

// Directories.
void SND_fn_vSetMasterDirectory(const char *path);
int32_t SND_fn_bGetMasterDirectory(char *buffer, uint32_t size);
void SND_fn_vAddPartialDirectory(const char *path);
void SND_fn_vRemovePartialDirectory(const char *path);
int32_t SND_fn_bGetOnePartialDirectory(uint32_t n, char *buffer, uint32_t size);
// The number of partial directories plus one.
uint32_t SND_fn_ulGetNumberOfPartialDirectory();
void SND_fn_vPurgeAllDirectories();
int32_t SND_fn_bIsDataDirectory(const char *path);
void SND_fn_vSetSoftDirectory(const char *path);
const char *SND_fn_szGetSoftDirectory();
void SND_fn_vSetCurrentLanguage(const char *name);
void SND_fn_vSetCurrentLangDirectory(const char *name);
const char *SND_fn_szGetCurrentLangDirectory();

// File names.
void SND_fn_vResolveFileName(const char *name, char *out, uint32_t size);
void SND_fn_vResolveInMasterDirSnd(const char *name, char *out, uint32_t size);
// Bucket 0..255 of a name, -1 for null or a character outside 0..127 (reported).
int32_t SND_fn_lGenerateSndTocKey(const char *name);
int32_t SND_fn_bFileNameExist(const char *name);
int32_t SND_fn_bLoadDataInMem(void *destination, uint32_t size, const char *path, uint32_t offset);

// Table of contents.
struct SndTocEntry {
    char sz_Name[40];
    uint32_t ul_Localised;
};
constexpr uint32_t SND_C_SndTocEntrySize = 44;
static_assert(sizeof(SndTocEntry) == SND_C_SndTocEntrySize);
int32_t SND_fn_bInitSndTocSnd();
// Reads the image (256 buckets: a u32 count, then count entries of 44 bytes); a
// count running past the image stops the load at the end of the data, reported.
void SND_fn_vLoadSndTocSnd(uint32_t size, const void *image);
void SND_fn_vFreeSndTocSnd();
// 0 no table or no key, 1 localised entry, 2 plain entry, 3 not in the table.
int32_t SND_fn_lFindInSndTocSnd(const char *name);
