// The sound table of contents: 256 buckets of 44-byte entries, each entry in
// the bucket of its name's key. Loaded from the project image, read-only after.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDthread.h"

#include <cstring>

namespace {

constexpr int kBuckets = 256;

// Lookups need both flags, loading only b_Initialised. A bucket without entries has a null pointer
// and a count of 0.
struct SndToc {
    bool b_Initialised;
    bool b_Loaded;
    uint32_t a_Count[kBuckets];
    SndTocEntry *a_Entries[kBuckets];
};

SndToc g_Toc;

void FreeBuckets() {
    for (int i = 0; i < kBuckets; ++i) {
        SND_fn_vFreeSnd(g_Toc.a_Entries[i]);
        g_Toc.a_Entries[i] = nullptr;
        g_Toc.a_Count[i] = 0;
    }
}

} // namespace

int32_t SND_fn_bInitSndTocSnd() {
    if (!g_Toc.b_Initialised) {
        g_Toc = {};
        g_Toc.b_Initialised = true;
    }
    return 1;
}

// The image holds, for each bucket in turn, a 4-byte count and that many entries: a count of 2
// moves on by 4 + 2 * 44 = 92 bytes. Loading replaces the previous table.
void SND_fn_vLoadSndTocSnd(uint32_t size, const void *image) {
    if (!g_Toc.b_Initialised) return;
    FreeBuckets();
    g_Toc.b_Loaded = false;
    const auto *bytes = static_cast<const uint8_t *>(image);
    uint32_t at = 0;
    for (int bucket = 0; bucket < kBuckets; ++bucket) {
        uint32_t count = 0;
        if (size - at >= 4) std::memcpy(&count, bytes + at, 4);
        // Dividing the bytes left avoids an overflow from multiplying an unchecked count. With 20
        // bytes left a count of 1 is refused, as 16 / 44 is 0. It also keeps at within size, so
        // size - at never wraps.
        if (size - at < 4 || count > (size - at - 4) / SND_C_SndTocEntrySize) {
            // A damaged image: what lies within it stays, the rest is empty.
            SND_fn_vDisplayErrorEx(13, "The sound table of contents runs past the end of its data.", 3);
            break;
        }
        at += 4;
        if (count == 0) continue;
        auto *entries = static_cast<SndTocEntry *>(SND_fn_pvMallocSnd_Real(count * SND_C_SndTocEntrySize, nullptr));
        // Leaves b_Loaded false, so lookups answer 0 even for the buckets already filled.
        if (!entries) return;
        std::memcpy(entries, bytes + at, size_t(count) * SND_C_SndTocEntrySize);
        // Forces a terminator, so that name comparisons stop inside the entry.
        for (uint32_t i = 0; i < count; ++i) entries[i].sz_Name[sizeof entries[i].sz_Name - 1] = 0;
        at += count * SND_C_SndTocEntrySize;
        g_Toc.a_Entries[bucket] = entries;
        g_Toc.a_Count[bucket] = count;
    }
    g_Toc.b_Loaded = true;
}

void SND_fn_vFreeSndTocSnd() {
    FreeBuckets();
    g_Toc.b_Initialised = g_Toc.b_Loaded = false;
}

// Answers 0 when the table is not ready or the name has no key, 1 for a localised entry, 2 for
// another, and 3 when the name is absent.
int32_t SND_fn_lFindInSndTocSnd(const char *name) {
    if (!g_Toc.b_Initialised || !g_Toc.b_Loaded) return 0;
    int32_t key = SND_fn_lGenerateSndTocKey(name);
    if (key < 0) return 0;
    for (uint32_t i = 0; i < g_Toc.a_Count[key]; ++i) {
        const SndTocEntry &entry = g_Toc.a_Entries[key][i];
        if (SND_fn_lStriCmp(entry.sz_Name, name) == 0) return entry.ul_Localised ? 1 : 2;
    }
    return 3;
}
