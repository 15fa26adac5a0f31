// File-name resolution, the table-of-contents key and direct file reads.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDfiles_local.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDthread.h"

#include <cstdio>
#include <cstring>

namespace {

// The permutation the key hashes through.
constexpr uint8_t kKeyTable[256] = {
    0,   61,  166, 19,  71,  94,  66,  252, 84,  238, 45,  219, 9,   3,   161, 127, 73,  205, 25,  118, 167, 248,
    171, 202, 144, 12,  225, 20,  79,  251, 22,  6,   8,   147, 134, 169, 186, 102, 100, 10,  230, 57,  220, 141,
    245, 160, 98,  241, 62,  133, 60,  227, 99,  109, 191, 92,  101, 55,  24,  153, 177, 115, 210, 13,  173, 68,
    193, 216, 46,  195, 114, 107, 39,  135, 123, 129, 28,  214, 226, 145, 132, 30,  91,  187, 2,   37,  29,  229,
    32,  85,  165, 174, 130, 93,  206, 113, 7,   59,  217, 106, 194, 97,  244, 188, 126, 203, 104, 192, 121, 181,
    53,  90,  34,  200, 1,   152, 209, 157, 136, 49,  143, 35,  122, 207, 117, 235, 213, 253, 255, 5,   86,  232,
    211, 75,  15,  254, 40,  164, 21,  76,  111, 116, 240, 231, 204, 112, 182, 16,  70,  125, 81,  131, 78,  17,
    146, 103, 148, 87,  58,  233, 67,  224, 222, 221, 33,  184, 69,  168, 26,  89,  239, 249, 159, 110, 51,  11,
    52,  175, 41,  156, 74,  142, 137, 96,  201, 50,  197, 208, 247, 48,  236, 185, 72,  176, 243, 189, 140, 23,
    199, 128, 31,  212, 138, 158, 234, 47,  162, 18,  154, 163, 190, 150, 223, 172, 64,  228, 44,  80,  54,  77,
    95,  250, 82,  149, 63,  242, 83,  215, 88,  183, 65,  179, 178, 151, 42,  218, 120, 105, 108, 170, 27,  38,
    119, 56,  139, 4,   198, 155, 124, 237, 246, 196, 43,  36,  14,  180,
};

// dir, then the language and a separator when asked, then the name; false
// when it would not fit the path field.
bool Build(const char *dir, const char *name, bool language, char *out) {
    // No separator is put between the directory and the name, so the directory has to end with its
    // own.
    int written = language ? std::snprintf(out, SND_C_PathSize, "%s%s%c%s", dir, SND_fn_szGetCurrentLangDirectory(),
                                           SND_fn_cGetDirectorySeparator(), name)
                           : std::snprintf(out, SND_C_PathSize, "%s%s", dir, name);
    // snprintf answers the length the full text needs, so a value equal to the buffer size already
    // means the terminator did not fit and the path was cut.
    return written >= 0 && uint32_t(written) < SND_C_PathSize;
}

// A found candidate is answered as the disks hold it: lower case, '/' separators.
bool Found(const char *candidate, char *out, uint32_t size) {
    char diskName[SND_C_DiskNameSize];
    if (!SND_fn_bTestFileExistSnd(candidate) || !SND_fn_bDiskNameSnd(candidate, true, diskName)) return false;
    SND_fn_vStrncpy(out, diskName, size);
    return true;
}

// Missing lets a search go on to the next place; Refused means the path was too long to build and
// ends the search, just as Found does.
enum class Step { Found, Refused, Missing };

Step Try(const char *dir, const char *name, bool language, char *out, uint32_t size) {
    char candidate[SND_C_PathSize];
    if (!Build(dir, name, language, candidate)) return Step::Refused;
    return Found(candidate, out, size) ? Step::Found : Step::Missing;
}

// Every partial directory in order; the first found answers.
Step TryPartials(const char *name, bool language, char *out, uint32_t size) {
    // A null cursor starts the walk at the first directory, and a null directory ends it.
    const void *cursor = nullptr;
    while (const char *dir = SND_fn_szGetPartialDirectorySnd(&cursor)) {
        Step step = Try(dir, name, language, out, size);
        if (step != Step::Missing) return step;
    }
    return Step::Missing;
}

// Used when the table of contents has settled whether the name lies under the language directory,
// so only that one form is tried.
bool ResolveKnown(const char *name, bool language, char *out, uint32_t size) {
    Step step = TryPartials(name, language, out, size);
    if (step != Step::Missing) return step == Step::Found;
    // The master directory answers without an existence test.
    char candidate[SND_C_PathSize];
    if (!Build(SND_fn_szGetMasterDirectorySnd(), name, language, candidate)) return false;
    // Copied as built, without the lower case and '/' folding a found candidate gets.
    SND_fn_vStrncpy(out, candidate, size);
    return true;
}

// Used when the place is not known: partial directories plain, then with the language, then the
// master directory in the same two forms. The language forms are skipped when no language
// directory is set. Unlike ResolveKnown, the master directory must really hold the file. Each
// later step runs only after Missing, so a path that is too long stops the whole search.
bool ResolveUnknown(const char *name, char *out, uint32_t size) {
    bool language = SND_fn_szGetCurrentLangDirectory()[0] != 0;
    Step step = TryPartials(name, false, out, size);
    if (step == Step::Missing && language) step = TryPartials(name, true, out, size);
    if (step == Step::Missing) step = Try(SND_fn_szGetMasterDirectorySnd(), name, false, out, size);
    if (step == Step::Missing && language) step = Try(SND_fn_szGetMasterDirectorySnd(), name, true, out, size);
    return step == Step::Found;
}

// Reports error 12 and answers the bare name, so the caller's buffer holds the name it asked for
// rather than a half-built path.
void Failure(const char *name, char *out, uint32_t size) {
    SND_fn_vDisplayErrorEx(12, SND_fn_szFormatStringSnd("File %s cannot be found in any DataDirectory", name), 3);
    SND_fn_vStrncpy(out, name, size);
}

// Tests by really opening the file and closing it again, so the name goes through the rules of
// SND_fn_hOpenFileReadSnd, which keeps backslashes as they are.
bool OpensInDirectory(const char *dir, const char *name) {
    char candidate[SND_C_PathSize];
    if (!Build(dir, name, false, candidate)) return false;
    SND_tdhFile file = SND_fn_hOpenFileReadSnd(candidate);
    if (file == SND_C_InvalidFile) return false;
    SND_fn_vCloseFileSnd(file);
    return true;
}

} // namespace

void SND_fn_vResolveFileName(const char *name, char *out, uint32_t size) {
    if (!out || size == 0) return;
    out[0] = 0;
    bool resolved = false;
    // Answer 1 means the file lies under the language directory, 2 that it does not, 3 that the
    // place must be searched for. Other answers go straight to the failure report.
    switch (SND_fn_lFindInSndTocSnd(name)) {
    case 1: resolved = ResolveKnown(name, true, out, size); break;
    case 2: resolved = ResolveKnown(name, false, out, size); break;
    case 3: resolved = ResolveUnknown(name, out, size); break;
    default: break;
    }
    if (!resolved) Failure(name ? name : "", out, size);
}

void SND_fn_vResolveInMasterDirSnd(const char *name, char *out, uint32_t size) {
    if (!out || size == 0) return;
    out[0] = 0;
    // Neither the partial directories nor the language directory are tried, and the file must
    // exist on the main disk.
    if (Try(SND_fn_szGetMasterDirectorySnd(), name, false, out, size) != Step::Found) Failure(name, out, size);
}

// Answers a key in 0..255, or -1 for a null name or one with a character above 127; only the
// latter is reported. Hashing a lower-case copy makes the key independent of case, and the 37-byte
// copy limits how much of a long name counts.
int32_t SND_fn_lGenerateSndTocKey(const char *name) {
    if (!name) return -1;
    char copy[37];
    SND_fn_vStrncpy(copy, name, sizeof copy);
    SND_fn_lStrLwr(copy);
    auto invalid = [name] {
        SND_fn_vDisplayErrorEx(12, SND_fn_szFormatStringSnd("Filename %s contains an invalid character for SNDTOC.", name), 3);
        return -1;
    };
    // Read as signed so that bytes from 128 up turn negative and are refused.
    int c0 = static_cast<signed char>(copy[0]);
    if (c0 < 0) return invalid();
    int h1 = c0, h2 = c0 + 1;
    // The first character already seeds the hash, so the loop starts at the second; an empty name
    // stays on its terminator. The name "a" never enters the loop and gives key 98, its code 97
    // plus one.
    for (const char *c = copy + (c0 != 0); *c; ++c) {
        int value = static_cast<signed char>(*c);
        if (value < 0) return invalid();
        h1 = kKeyTable[(h1 ^ value) & 0xFF];
        h2 = kKeyTable[(h2 ^ value) & 0xFF];
    }
    return (h1 * 256 + h2) % 256;
}

// Looks in the master directory first and then in the partial ones, the reverse of name
// resolution, and never under the language directory.
int32_t SND_fn_bFileNameExist(const char *name) {
    if (OpensInDirectory(SND_fn_szGetMasterDirectorySnd(), name)) return 1;
    const void *cursor = nullptr;
    while (const char *dir = SND_fn_szGetPartialDirectorySnd(&cursor))
        if (OpensInDirectory(dir, name)) return 1;
    return 0;
}

// Succeeds only when all the bytes asked for were read. From a file of 100 bytes, 20 bytes at
// offset 90 answer 0, although 10 bytes may already have been written to the destination.
int32_t SND_fn_bLoadDataInMem(void *destination, uint32_t size, const char *path, uint32_t offset) {
    SND_tdhFile file = SND_fn_hOpenFileReadSnd(path);
    if (file == SND_C_InvalidFile) return 0;
    // The seek answers the clamped position, so an offset past the end does not match. Neither
    // does one of 2^31 or more, which turns negative and is clamped to 0.
    bool read = SND_fn_ulSeekFileSnd(file, int32_t(offset), 0) == offset &&
                SND_fn_ulReadFileSnd(file, size, destination) == size;
    SND_fn_vCloseFileSnd(file);
    return read;
}
