/*
 * Keeps the current profile's save files: lists them, reads their headers, writes, loads and
 * deletes them, and holds the outcome that scripts and pages ask for afterwards. The calls share
 * g_list, and a save number means something only while that list stands, so a page builds the list
 * first and then passes numbers that Entry resolves. A finished save or load drops the list, and
 * so does a failed one through Fail, which also leaves the reason in g_status.
 */
#include "app/saves.h"

#include "base/crc32.h"
#include "app/frame_clock.h"
#include "app/profile_bytes.h"
#include "app/profiles.h"
#include "base/log.h"
#include "engine/world_change.h"
#include "platform/files.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Written low byte first, so the file opens with the bytes 53 41 56 34, the letters S A V 4.
constexpr uint32_t kSaveMagic = 0x34564153; // "SAV4"
// Offsets: magic 0, caller value 4, play time 8, date and time 12 to 27, CRC 28, block size 32.
// The writer, the list and the loader each use these numbers directly, so a change has to reach
// all three.
constexpr uint32_t kSaveHeaderSize = 36;

struct SaveEntry {
    uint8_t header[kSaveHeaderSize];
    std::string path;
    bool whole; // a whole header of this game's saves; a damaged file is listed without its fields
};

// Null means no list has been built, while an empty vector means one was built and found nothing.
// A deleted save leaves a null slot behind.
std::unique_ptr<std::vector<std::unique_ptr<SaveEntry>>> g_list;
int g_status = 0;
// 0 is no result, 1 success, 2 failure. Entry 3 is the load's.
int32_t g_results[4] = {0, 1, 1, 0};
uint32_t g_savePoint = 0;

// Counts live entries only: with slots a, null, b, number 1 gives b. The pointer belongs to g_list
// and dies with it.
SaveEntry *Entry(int n) {
    if (!g_list || n < 0) return nullptr;
    for (auto &entry : *g_list)
        if (entry && n-- == 0) return entry.get();
    return nullptr;
}

// Needs a current profile, which PCHD_SaveGame checks before it comes here.
std::string SlotPath(uint32_t k) {
    return std::string(PCHD_GetProfileFolder(PCHD_GetCurrentProfileName())) + "/Save" + std::to_string(k) + ".SAV";
}

// The braces fill PCHD_SaveTime by position, and there the weekday stands before the day.
PCHD_SaveTime LocalTimeNow() {
    plat::LocalTime t = plat::LocalTimeNow();
    return {t.year, t.month, t.weekday, t.day, t.hour, t.minute, t.second, t.millisecond};
}

// Frees the entries, so no SaveEntry pointer may be used after it. It returns false so that a
// caller can leave with it in one statement.
bool Fail(int status) {
    PCHD_FreeSaveList();
    g_status = status;
    return false;
}

} // namespace

void PCHD_BuildSaveList() {
    // A standing list is kept as it is; to see files added since, free it first.
    if (g_list || !PCHD_GetCurrentProfileName()) return;
    g_list = std::make_unique<std::vector<std::unique_ptr<SaveEntry>>>();
    std::string folder = PCHD_GetProfileFolder(PCHD_GetCurrentProfileName());
    std::vector<std::string> names;
    // A folder that cannot be listed leaves an empty list, so the count is 0 and further builds do
    // nothing until it is freed.
    if (!plat::ListFolder(folder, names)) return;
    for (const std::string &name : names) {
        // Eight characters are "Save" plus ".SAV". The length is tested first, since size() - 4
        // would wrap around on a shorter name.
        if (name.size() < 8 || name.compare(0, 4, "Save") != 0 || name.compare(name.size() - 4, 4, ".SAV") != 0) continue;
        auto entry = std::make_unique<SaveEntry>();
        entry->path = folder + "/" + name;
        std::FILE *file = std::fopen(entry->path.c_str(), "rb");
        if (!file) continue;
        // The fields are looked at only after a full 36 bytes were read. The size must be the
        // game's fixed block size here, while PCHD_LoadGame compares it with the size its caller
        // passes.
        entry->whole = std::fread(entry->header, 1, kSaveHeaderSize, file) == kSaveHeaderSize &&
                       ReadWordLE(entry->header) == kSaveMagic &&
                       ReadWordLE(entry->header + 32) == PCHD_kSaveBlockSize;
        std::fclose(file);
        // A damaged save stays in the list, so that loading it is refused in words.
        if (!entry->whole) std::memset(entry->header, 0, kSaveHeaderSize);
        g_list->push_back(std::move(entry));
    }
}

void PCHD_FreeSaveList() { g_list.reset(); }

int PCHD_GetSaveCount() {
    int count = 0;
    if (g_list)
        for (auto &entry : *g_list) count += entry != nullptr;
    return count;
}

// On false the three outputs are left untouched.
bool PCHD_GetSaveInfo(int n, uint32_t &callerValue, uint32_t &playTime, PCHD_SaveTime &time) {
    SaveEntry *entry = Entry(n);
    if (!entry) return false;
    callerValue = ReadWordLE(entry->header + 4);
    playTime = ReadWordLE(entry->header + 8);
    // Walks the eight members as one run of uint16_t, so their order in PCHD_SaveTime is the
    // file's order. Bytes E9 07 at 12 and 13 give 0x07E9, the year 2025.
    uint16_t *fields = &time.year;
    for (int i = 0; i < 8; ++i) fields[i] = uint16_t(entry->header[12 + 2 * i] | entry->header[13 + 2 * i] << 8);
    return true;
}

// Later saves move down by one: after deleting 0 of three, the old number 1 answers to 0. A number
// that names nothing changes nothing and also returns 1.
int PCHD_DeleteSave(int n) {
    if (SaveEntry *entry = Entry(n)) {
        plat::RemoveFile(entry->path);
        for (auto &slot : *g_list)
            if (slot.get() == entry) slot.reset();
    }
    return 1;
}

bool PCHD_SaveGame(int n, uint32_t callerValue, const void *data, uint32_t size) {
    g_status = 0;
    // -1 asks for a new file. Any other number must name a listed save, or the call ends with
    // status 1 before anything is written.
    SaveEntry *entry = n == -1 ? nullptr : Entry(n);
    if (n != -1 && !entry) return Fail(1);
    const char16_t *profile = PCHD_GetCurrentProfileName();
    if (!profile || !PCHD_ResolveProfile(profile)) return Fail(1);
    std::string path;
    if (entry) {
        path = entry->path;
    } else {
        // Takes the lowest free number, asking the disk and not the list: with Save0 and Save2
        // present the new file is Save1.
        uint32_t k = 0;
        while (plat::FileExists(SlotPath(k).c_str())) ++k;
        path = SlotPath(k);
    }
    // Tested ahead of the write so that a read-only file gets its own status, 2, where a failed
    // write gives 1.
    if (plat::IsReadOnlyFile(path)) {
        LOG_Printf("[Error] PCHD_SaveGame() - Unable to create the file ('%s')\n", path.c_str());
        return Fail(2);
    }
    std::vector<uint8_t> bytes;
    PCHD_SaveTime now = LocalTimeNow();
    AppendWordLE(bytes, kSaveMagic);
    AppendWordLE(bytes, callerValue);
    AppendWordLE(bytes, uint32_t(TIM_GetPlayTimeSeconds()));
    for (uint16_t field : {now.year, now.month, now.dayOfWeek, now.day, now.hour, now.minute, now.second, now.milliseconds}) {
        bytes.push_back(uint8_t(field));
        bytes.push_back(uint8_t(field >> 8));
    }
    // The sum covers the block alone, so a changed header field such as the play time does not
    // show in it.
    AppendWordLE(bytes, CRC32_Compute(CRC32_Table(), data, size));
    AppendWordLE(bytes, size);
    bytes.insert(bytes.end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + size);
    if (!PCHD_WriteFileReplacing(path, bytes.data(), bytes.size())) {
        LOG_Printf("[Error] PCHD_SaveGame() - Unable to write the file data ('%s')\n", path.c_str());
        return Fail(1);
    }
    // The list no longer matches the folder, so the next page has to build it anew.
    PCHD_FreeSaveList();
    return true;
}

bool PCHD_LoadGame(int n, void *buffer, uint32_t size) {
    g_status = 0;
    SaveEntry *entry = Entry(n);
    // With no such entry the path stays empty and the file null, so a wrong number ends like a
    // file that does not open, with status 3.
    std::string path = entry ? entry->path : std::string();
    std::FILE *file = entry ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!file) {
        LOG_Printf("[Error] PCHD_LoadGame() - Unable to open '%s'\n", path.c_str());
        return Fail(3);
    }
    uint8_t header[kSaveHeaderSize];
    std::vector<uint8_t> scratch;
    int status = 0;
    // A short read is status 3 only on a read error; at the end of the file it falls to the feof
    // test and becomes 4. A file of exactly 36 bytes passes both, since no read has yet gone past
    // its end, and is caught when the block is read.
    if (std::fread(header, 1, kSaveHeaderSize, file) != kSaveHeaderSize && std::ferror(file)) {
        LOG_Printf("[Error] PCHD_LoadGame() - Error while reading the file header ('%s')\n", path.c_str());
        status = 3;
    } else if (std::feof(file) || ReadWordLE(header) != kSaveMagic) {
        LOG_Printf("[Error] PCHD_LoadGame() - Invalid save game file ('%s')\n", path.c_str());
        status = 4;
    } else if (ReadWordLE(header + 32) != size) {
        LOG_Printf("[Error] PCHD_LoadGame() - Invalid game data size ('%s')\n", path.c_str());
        // The buffer is sized inside the condition, so it is allocated only once the stored size
        // has matched the caller's.
        status = 4;
    } else if (scratch.resize(size), std::fread(scratch.data(), 1, size, file) != size) {
        // A file that ends before its block is damaged, not unreadable.
        const bool cut = !std::ferror(file);
        LOG_Printf(cut ? "[Error] PCHD_LoadGame() - Invalid game data size ('%s')\n"
                       : "[Error] PCHD_LoadGame() - Error while reading the saved buffer ('%s')\n",
                   path.c_str());
        status = cut ? 4 : 3;
    } else if (CRC32_Compute(CRC32_Table(), scratch.data(), size) != ReadWordLE(header + 28)) {
        LOG_Printf("[Error] PCHD_LoadGame() - Invalid game data ('%s')\n", path.c_str());
        status = 4;
    }
    std::fclose(file);
    if (status) return Fail(status);
    std::memcpy(buffer, scratch.data(), size);
    PCHD_FreeSaveList();
    return true;
}

// Tells of the last save or load, as both set it back to 0 when they begin.
int PCHD_GetSaveStatus() { return g_status; }

void PCHD_RefuseLoadedGame() {
    g_status = 4;
    PCHD_SetOperationResult(3, false);
}
// Entries 1 and 2 keep their values.
void PCHD_ResetOperationResults() { g_results[0] = g_results[3] = 0; }
void PCHD_SetOperationResult(int i, bool ok) {
    if (i >= 0 && i < 4) g_results[i] = ok ? 1 : 2;
}
// Entries 4 and 5 (the storage's readiness the scripts ask about) always read 1 here.
int PCHD_GetOperationResult(int i) {
    if (i == 4 || i == 5) return 1;
    // A number outside the table reads as 0, the same as no result.
    return i >= 0 && i < 4 ? g_results[i] : 0;
}
void PCHD_SetSavePointIndex(uint32_t index) { g_savePoint = index; }
uint32_t PCHD_GetSavePointIndex() { return g_savePoint; }

void PCHD_LinkScriptSaves() {
    ENG_gst_AppLinks.pfnb_SaveGame = PCHD_SaveGame;
    ENG_gst_AppLinks.pfnb_LoadGame = PCHD_LoadGame;
    ENG_gst_AppLinks.pfnv_RefuseLoadedGame = PCHD_RefuseLoadedGame;
    ENG_gst_AppLinks.pfnv_SetOperationResult = PCHD_SetOperationResult;
    ENG_gst_AppLinks.pfni_GetOperationResult = PCHD_GetOperationResult;
    ENG_gst_AppLinks.pfnll_GetPlayTimeSeconds = TIM_GetPlayTimeSeconds;
    ENG_gst_AppLinks.pfnv_SetPlayTimeSeconds = TIM_SetPlayTimeSeconds;
}
