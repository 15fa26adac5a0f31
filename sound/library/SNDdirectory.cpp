// Data directories: the master directory, the ordered partial directories,
// the language directory and the library's own (soft) directory.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDfiles_local.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDproject.h"
#include "sound/library/SNDthread.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps the directories in which sound data may lie: one master path, a doubly linked list of
// partial paths in the order they were added, a language name and a separate soft path. Master and
// partial paths are normalised and must end with a separator, because the language name is
// appended to them directly. The master has to be set before a partial directory is accepted.
// Functions that change the list hold the sound lock, which has to be re-entrant, since adding a
// directory calls SND_fn_bIsDataDirectory with the lock already held.
struct PartialDirectory {
    char sz_Path[SND_C_PathSize];
    PartialDirectory *p_Next;
    PartialDirectory *p_Previous;
};

char g_szMaster[SND_C_PathSize];
char g_szSoft[SND_C_PathSize];
char g_szLanguage[SND_C_LanguageSize];
PartialDirectory *g_pFirst = nullptr;
PartialDirectory *g_pLast = nullptr;
uint32_t g_ulPartialCount = 0;

// A copy of the path with every separator made '/'; refused (null, reported)
// when it does not end with one. The copy is the caller's to free.
char *Normalised(const char *path, const char *who) {
    size_t length = std::strlen(path);
    auto *copy = static_cast<char *>(SND_fn_pvMallocSnd_Real(uint32_t(length + 1), nullptr));
    if (!copy) {
        SND_fn_vDisplayErrorEx(47, SND_fn_szFormatStringSnd("Error in %s : Memory Allocation failed", who), 3);
        return nullptr;
    }
    // Running to length inclusive copies the terminating zero as well.
    for (size_t i = 0; i <= length; ++i) copy[i] = path[i] == '\\' ? SND_fn_cGetDirectorySeparator() : path[i];
    // An empty path passes and comes back as an empty copy; the length test also keeps the index
    // from going below 0.
    if (length && copy[length - 1] != SND_fn_cGetDirectorySeparator()) {
        SND_fn_vDisplayErrorEx(47, SND_fn_szFormatStringSnd("Error in %s : path string must include final \\ or /.", who), 3);
        SND_fn_vFreeSnd(copy);
        return nullptr;
    }
    return copy;
}

// dir + language + separator equals the path (the language directory of dir).
int32_t IsLanguageDirectory(const char *dir, const char *path) {
    // With no language set, the candidate would be dir plus a lone separator, so the answer is no
    // straight away. Otherwise \"data/\" and \"French\" are compared as \"data/French/\". The
    // result has three values: 1 for a match, 0 for none, -1 for a dir of 244 characters or more,
    // which is reported.
    if (!g_szLanguage[0]) return 0;
    if (std::strlen(dir) + 12 > 255) {
        SND_fn_vDisplayErrorEx(10, "Invalid size of path.", 3);
        return -1;
    }
    char candidate[SND_C_PathSize];
    std::snprintf(candidate, sizeof candidate, "%s%s%c", dir, g_szLanguage, SND_fn_cGetDirectorySeparator());
    return SND_fn_lStriCmp(candidate, path) == 0;
}

} // namespace

void SND_fn_vSetMasterDirectory(const char *path) {
    if (!path) {
        SND_fn_vDisplayErrorEx(47, "Error in SND_fn_vSetMasterDirectory : Game send us a NULL pointer string", 3);
        return;
    }
    // Allocation and error reports happen before the lock is taken, so it is held just for the
    // copy into g_szMaster.
    char *copy = Normalised(path, "SND_fn_vSetMasterDirectory");
    if (!copy) return;
    {
        SND_tdstSoundLock hold;
        SND_fn_vStrncpy(g_szMaster, copy, SND_C_PathSize);
    }
    SND_fn_vFreeSnd(copy);
}

int32_t SND_fn_bGetMasterDirectory(char *buffer, uint32_t size) {
    if (!buffer) {
        SND_fn_vDisplayErrorEx(47, "Error in SND_fn_vGetMasterDirectory : the function receive a NULL pointer string", 3);
        return 0;
    }
    // Succeeds even when no master has been set; the buffer then receives an empty string.
    SND_tdstSoundLock hold;
    SND_fn_vStrncpy(buffer, g_szMaster, size);
    return 1;
}

void SND_fn_vAddPartialDirectory(const char *path) {
    if (!path) {
        SND_fn_vDisplayErrorEx(47, "Error in SndFile:SND_fn_vAddPartialDirectory : Game send us a NULL pointer string", 3);
        return;
    }
    if (!g_szMaster[0]) {
        SND_fn_vDisplayErrorEx(47, "Error in SndFile:SND_fn_vAddPartialDirectory : Game has not set the Master Directory.", 3);
        return;
    }
    char *copy = Normalised(path, "SND_fn_vAddPartialDirectory");
    if (!copy) return;
    {
        SND_tdstSoundLock hold;
        // The check and the insertion share one lock, so no other thread can add the same path in
        // between. The master, a listed partial directory and their language directories are
        // passed over without an error.
        if (!SND_fn_bIsDataDirectory(copy)) {
            auto *record = static_cast<PartialDirectory *>(SND_fn_pvMallocSnd_Real(sizeof(PartialDirectory), nullptr));
            if (record) {
                SND_fn_vStrncpy(record->sz_Path, copy, SND_C_PathSize);
                record->p_Next = nullptr;
                // New records go to the tail, because the order of the list is the order in which
                // SND_fn_szGetPartialDirectorySnd hands the paths out.
                record->p_Previous = g_pLast;
                (g_pLast ? g_pLast->p_Next : g_pFirst) = record;
                g_pLast = record;
                ++g_ulPartialCount;
            }
        }
    }
    SND_fn_vFreeSnd(copy);
}

void SND_fn_vRemovePartialDirectory(const char *path) {
    if (!path) return;
    SND_tdstSoundLock hold;
    // The path is compared as given, without a pass through Normalised, while the stored one was
    // normalised when added.
    for (PartialDirectory *record = g_pFirst; record; record = record->p_Next) {
        if (SND_fn_lStriCmp(record->sz_Path, path) != 0) continue;
        (record->p_Previous ? record->p_Previous->p_Next : g_pFirst) = record->p_Next;
        (record->p_Next ? record->p_Next->p_Previous : g_pLast) = record->p_Previous;
        --g_ulPartialCount;
        SND_fn_vFreeSnd(record);
        // Leaving here is required: the loop step would read p_Next from the freed record.
        return;
    }
}

int32_t SND_fn_bGetOnePartialDirectory(uint32_t n, char *buffer, uint32_t size) {
    if (!buffer) {
        SND_fn_vDisplayErrorEx(8, "Invalid string pointer.", 3);
        return 0;
    }
    SND_tdstSoundLock hold;
    // n counts from 0. This test is what lets the walk below follow p_Next without checking for
    // null.
    if (n >= g_ulPartialCount) {
        SND_fn_vDisplayErrorEx(
            8, "Partial directory element number is bigger than current number of PArtial directories.", 3);
        return 0;
    }
    PartialDirectory *record = g_pFirst;
    while (n--) record = record->p_Next;
    SND_fn_vStrncpy(buffer, record->sz_Path, size);
    return 1;
}

uint32_t SND_fn_ulGetNumberOfPartialDirectory() {
    SND_tdstSoundLock hold;
    // One more than the number of records, so 1 for an empty list. SND_fn_bGetOnePartialDirectory
    // accepts n only below the record count itself, so this result is not the bound for its n.
    return g_ulPartialCount + 1;
}

void SND_fn_vPurgeAllDirectories() {
    SND_tdstSoundLock hold;
    // The soft path and the language name are kept. Until a new master is set,
    // SND_fn_vAddPartialDirectory refuses every path.
    g_szMaster[0] = 0;
    while (PartialDirectory *record = g_pFirst) {
        // The head moves on before the record is freed, since its p_Next cannot be read
        // afterwards.
        g_pFirst = record->p_Next;
        SND_fn_vFreeSnd(record);
    }
    // A stale tail would make the next addition link itself to a freed record.
    g_pLast = nullptr;
    g_ulPartialCount = 0;
}

int32_t SND_fn_bIsDataDirectory(const char *path) {
    SND_tdstSoundLock hold;
    if (SND_fn_lStriCmp(g_szMaster, path) == 0) return 1;
    int32_t language = IsLanguageDirectory(g_szMaster, path);
    // A nonzero answer ends the search: 1 becomes yes, and -1, already reported, becomes no.
    if (language) return language > 0;
    for (PartialDirectory *record = g_pFirst; record; record = record->p_Next) {
        if (SND_fn_lStriCmp(record->sz_Path, path) == 0) return 1;
        language = IsLanguageDirectory(record->sz_Path, path);
        if (language) return language > 0;
    }
    return 0;
}

void SND_fn_vSetSoftDirectory(const char *path) {
    SND_tdstSoundLock hold;
    SND_fn_vStrncpy(g_szSoft, path, SND_C_PathSize);
}

// Hands out the shared buffer and not a copy, so the text changes with the next
// SND_fn_vSetSoftDirectory.
const char *SND_fn_szGetSoftDirectory() { return g_szSoft; }

void SND_fn_vSetCurrentLanguage(const char *name) {
    SND_tdstSoundLock hold;
    if (SND_fn_lStriCmp(name, g_szLanguage) == 0) return;
    // Noted before the copy overwrites it. The first language set only stores the name; a later
    // change also reloads the localised project, after the new name is in place.
    bool hadLanguage = g_szLanguage[0] != 0;
    SND_fn_vStrncpy(g_szLanguage, name, SND_C_LanguageSize);
    if (hadLanguage) SND_fn_vReloadLocalisedProjectSnd();
}

// Writes the same name as SND_fn_vSetCurrentLanguage but does not compare it or reload anything.
void SND_fn_vSetCurrentLangDirectory(const char *name) { SND_fn_vStrncpy(g_szLanguage, name, SND_C_LanguageSize); }

const char *SND_fn_szGetCurrentLangDirectory() { return g_szLanguage; }

// Walks the partial directories in order for the resolution.
const char *SND_fn_szGetPartialDirectorySnd(const void **cursor) {
    // Start with *cursor null. At the end both the cursor and the result are null, so one more
    // call begins again at the first record. The cursor points into the list, so the list must not
    // change during a walk.
    auto *record = *cursor ? static_cast<const PartialDirectory *>(*cursor)->p_Next : g_pFirst;
    *cursor = record;
    return record ? record->sz_Path : nullptr;
}

const char *SND_fn_szGetMasterDirectorySnd() { return g_szMaster; }
