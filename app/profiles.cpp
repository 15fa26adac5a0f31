/*
 * Keeps the list of player profiles in memory and moves settings between their owners and
 * checksummed chunk files. PCHD_ScanProfiles fills g_profiles from disk, and most other calls look
 * an entry up there by name, so a scan or a creation has to come first. Saving walks kOwners, lets
 * each owner fill a buffer and frames it as a chunk; loading checks each chunk and hands its
 * payload to the owner with the same id. Selecting a profile only sets g_current: loading and
 * saving its file are separate calls.
 */
#include "app/profiles.h"

#include "app/app_state.h"
#include "app/codepage.h"
#include "base/crc32.h"
#include "app/game_settings.h"
#include "app/input/input_manager_pc.h"
#include "app/profile_bytes.h"
#include "base/log.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr char kProfileMagic[4] = {'Q', 'O', 'R', '4'};
// The header is 4 magic bytes plus 22 name bytes, 26 in all. The name field holds 11 UTF-16 units,
// that is 10 characters and a terminator; a chunk header is three 4-byte words.
constexpr uint32_t kProfileHeaderSize = 26, kNameBytes = 22, kChunkHeaderSize = 12;

// Entries are held by pointer so that their addresses stay the same when the vector grows;
// g_current and the results of PCHD_FindProfile rely on that.
std::vector<std::unique_ptr<PCHD_ProfileEntry>> g_profiles;
// Not owned: points at an entry of g_profiles or is null, and must be cleared before that entry is
// freed.
PCHD_ProfileEntry *g_current = nullptr;

// One owner per chunk id: its writer and its reader.
struct ChunkOwner {
    uint32_t id;
    void (*write)(ByteBuffer &buffer, uint32_t mask);
    void (*read)(ByteReader &reader);
};

// The table order is the order of the chunks in a saved file. Loading goes by id, so it accepts
// the chunks in any order. Each function does nothing when its manager does not exist, which on
// saving gives a chunk of size 0 that the loader skips.
const ChunkOwner kOwners[] = {
    {PCHD_kChunkInput, [](ByteBuffer &b, uint32_t) { if (g_pInputManager) g_pInputManager->SaveData(b); },
     [](ByteReader &r) { if (g_pInputManager) g_pInputManager->LoadData(r); }},
    {PCHD_kChunkVideo,
     [](ByteBuffer &b, uint32_t mask) {
         // The flag is true only when exactly video and audio are written (2 | 4 = 6), as
         // PCHD_WriteDefaultProfile does; a full player profile passes false.
         if (g_pGameSettings) g_pGameSettings->WriteVideoData(b, mask == (PCHD_kChunkVideo | PCHD_kChunkAudio));
     },
     [](ByteReader &r) { if (g_pGameSettings) g_pGameSettings->LoadVideoData(r); }},
    {PCHD_kChunkAudio, [](ByteBuffer &b, uint32_t) { if (g_pGameSettings) g_pGameSettings->WriteAudioData(b); },
     [](ByteReader &r) { if (g_pGameSettings) g_pGameSettings->LoadAudioData(r); }},
    {PCHD_kChunkGame, [](ByteBuffer &b, uint32_t) { if (g_pGameSettings) g_pGameSettings->WriteGameSettingsData(b); },
     [](ByteReader &r) { if (g_pGameSettings) g_pGameSettings->LoadGameSettingsData(r); }},
};

// Lowers ASCII and Latin-1 capitals, whose small forms lie 32 higher: 'A' 0x41 becomes 0x61, and
// 0xC9 becomes 0xE9. 0xD7 is the multiplication sign, which has no small form. Every other
// character is compared as it is.
char16_t FoldCase(char16_t c) {
    bool upper = (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    return upper ? char16_t(c + 32) : c;
}

bool SameName(const char16_t *a, const char16_t *b) {
    for (; *a && *b; ++a, ++b)
        if (FoldCase(*a) != FoldCase(*b)) return false;
    // The loop ends at the first terminator, so this holds only when both names end together:
    // "Bob" against "Bobby" compares 0 with 'b' and fails.
    return *a == *b;
}

// Lets a null name be treated as an empty one, since building a string from a null pointer is
// undefined.
std::u16string Wide(const char16_t *name) { return name ? std::u16string(name) : std::u16string(); }

// Name map: PCHD_ForEachFile = ForEachFile.
// Calls back with the full path of every regular file of FOLDER whose name starts with PREFIX and ends with SUFFIX.
template <typename Callback>
void ForEachFile(const std::string &folder, const char *prefix, const char *suffix, Callback callback) {
    std::vector<std::string> names, matches;
    if (!plat::ListFolder(folder, names)) return;
    for (const std::string &name : names) {
        size_t p = std::strlen(prefix), s = std::strlen(suffix);
        // The length test comes first: for a name shorter than the suffix, size() - s would wrap
        // around and compare would throw. It also stops prefix and suffix from sharing characters.
        if (name.size() < p + s || name.compare(0, p, prefix) != 0 || name.compare(name.size() - s, s, suffix) != 0)
            continue;
        std::string path = folder + "/" + name;
        if (!plat::IsFolder(path)) matches.push_back(path);
    }
    // Callbacks start only after the whole list has been gathered, because they may delete the
    // very files being listed.
    for (const std::string &path : matches) callback(path);
}

// Expects the file to stand just after the header. Chunks take effect one by one as they are read,
// so those before a bad chunk have already reached their owners when this returns false.
bool ParseChunks(std::FILE *file, uint64_t fileSize, uint32_t mask) {
    uint64_t position = kProfileHeaderSize;
    while (position < fileSize) {
        uint8_t header[kChunkHeaderSize];
        if (std::fread(header, 1, sizeof header, file) != sizeof header) {
            LOG_Printf("[Error] PCHD_ParseChunks() - Error while reading a chunk header\n");
            return false;
        }
        uint32_t id = ReadWordLE(header), size = ReadWordLE(header + 4), crc = ReadWordLE(header + 8);
        // Counted by hand against the file size: in a 58-byte file the first chunk header moves it
        // from 26 to 38, which leaves at most 20 bytes of payload.
        position += kChunkHeaderSize;
        // A size beyond the end of the file is refused before anything is allocated for it.
        if (size > fileSize - position) {
            LOG_Printf("[Error] PCHD_ParseChunks() - Chunk is not valid\n");
            return false;
        }
        position += size;
        // An empty chunk is neither checked against its CRC nor passed to a reader, so its owner
        // keeps the settings it has.
        if (size == 0) continue;
        std::vector<uint8_t> payload(size);
        size_t got = std::fread(payload.data(), 1, size, file);
        if (got != size && std::ferror(file)) {
            LOG_Printf("[Error] PCHD_ParseChunks() - Error while reading a chunk\n");
            return false;
        }
        // The checksum is tested before any owner is chosen, so damage in a chunk that the mask
        // excludes, or whose id is unknown, fails the load too.
        if (got != size || CRC32_Compute(CRC32_Table(), payload.data(), size) != crc) {
            LOG_Printf("[Error] PCHD_ParseChunks() - Chunk is not valid\n");
            return false;
        }
        for (const ChunkOwner &owner : kOwners) {
            // Unknown ids match no owner and are passed over; known ones are applied only when
            // their bit is in the mask.
            if (owner.id != id || !(mask & id)) continue;
            ByteReader reader(payload.data(), size);
            owner.read(reader);
        }
    }
    return true;
}

// The entry must be in the list, as erasing the end iterator is undefined. It is freed here, so
// the caller's pointer is dead afterwards.
void RemoveEntry(PCHD_ProfileEntry *entry) {
    if (g_current == entry) g_current = nullptr;
    g_profiles.erase(std::find_if(g_profiles.begin(), g_profiles.end(), [&](auto &e) { return e.get() == entry; }));
}

PCHD_ProfileEntry *AddEntry(const std::u16string &name, const std::string &folder) {
    auto entry = std::make_unique<PCHD_ProfileEntry>();
    std::fill(std::begin(entry->name), std::end(entry->name), u'\0');
    // At most 10 of the 11 units are copied, so the last one stays zero and the name is always
    // terminated.
    std::copy_n(name.begin(), std::min(name.size(), PCHD_kMaxName), entry->name);
    entry->folder = folder;
    g_profiles.push_back(std::move(entry));
    return g_profiles.back().get();
}

std::string ProfileFile(const PCHD_ProfileEntry *entry, const char *file) { return entry->folder + "/" + file; }

// A profile file that failed to load is about to be replaced by one of the
// current (default) settings: its bytes stay beside it, under the first free
// name of "<name>.BAD", "<name>1.BAD", ..., which no scan or load reads.
void KeepDamaged(const std::string &path) {
    // A load also fails when the file is simply missing, for instance before any
    // DefaultProfile.DAT was written; there is nothing to keep then.
    if (!plat::FileExists(path.c_str())) return;
    const std::string stem = path.substr(0, path.rfind('.'));
    std::string kept = stem + ".BAD";
    for (int n = 1; plat::FileExists(kept.c_str()); ++n) kept = stem + std::to_string(n) + ".BAD";
    if (std::rename(path.c_str(), kept.c_str()) == 0)
        LOG_Printf("[Error] The profile file '%s' cannot be read: it is kept as '%s'\n", path.c_str(), kept.c_str());
    else
        LOG_Printf("[Error] The profile file '%s' cannot be read nor kept aside (error %d)\n", path.c_str(), errno);
}

} // namespace

// Every name that becomes a path goes through here. Separators, the colon and the two dot names
// are refused, so the result is a single folder level under "Profiles".
bool PCHD_FolderName(const char16_t *name, std::string &folder) {
    std::u16string wide = Wide(name);
    if (wide.empty() || wide.size() > PCHD_kMaxName || wide == u"." || wide == u"..") return false;
    for (char16_t c : wide)
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':') return false;
    return CP1252_FromUtf16(wide, folder);
}

// The text lives in a static string that the next call rebuilds; copy it if it has to last longer.
const char *PCHD_GetProfilesFolder() {
    static std::string path;
    path = std::string(APP_GetWorkingDirectory()) + "/Profiles";
    return path.c_str();
}

// A refusal by PCHD_FolderName is ignored here, so check the name first as
// PCHD_CreateProfileFolder does. The returned pointer is valid until the next call.
const char *PCHD_GetProfileFolder(const char16_t *name) {
    static std::string path;
    std::string folder;
    PCHD_FolderName(name, folder);
    path = std::string(PCHD_GetProfilesFolder()) + "/" + CP1252_ToUtf8(folder);
    return path.c_str();
}

bool PCHD_CreateProfileFolder(const char16_t *name) {
    std::string folder;
    if (!PCHD_FolderName(name, folder)) {
        LOG_Printf("[Error] PCHD_CreateProfileFolder() - The profile name cannot name a folder\n");
        return false;
    }
    return plat::MakeFolder(PCHD_GetProfilesFolder()) && plat::MakeFolder(PCHD_GetProfileFolder(name));
}

void PCHD_ScanProfiles() {
    // This frees every entry, so pointers obtained earlier become invalid and no profile is
    // current after a scan.
    g_profiles.clear();
    g_current = nullptr;
    std::string profiles = PCHD_GetProfilesFolder();
    std::vector<std::string> names;
    if (!plat::ListFolder(profiles, names)) return;
    // Sorting fixes the index order and decides which of two equal names wins: "Bob" sorts before
    // "bob" because 'B' is 0x42 and 'b' is 0x62, and the second is then skipped.
    std::sort(names.begin(), names.end());
    for (const std::string &bytes : names) {
        std::string folder = profiles + "/" + bytes;
        // Folders are named in UTF-8; one whose name is not UTF-8 was not made by the game.
        std::u16string name;
        if (bytes == "." || bytes == ".." || !plat::IsFolder(folder) || !UTF8_ToUtf16(bytes, name)) continue;
        // Only the name is cut to 10 units; the entry keeps the full folder path, so a longer
        // folder is still found on disk. Two folders that agree in their first 10 units count as
        // duplicates.
        name = name.substr(0, PCHD_kMaxName);
        if (PCHD_FindProfile(name.c_str())) continue;
        if (plat::FileExists((folder + "/Profile.DAT").c_str()) || plat::FileExists((folder + "/Profile.DA1").c_str()))
            AddEntry(name, folder);
    }
}

PCHD_ProfileEntry *PCHD_FindProfile(const char16_t *name) {
    for (auto &entry : g_profiles)
        if (SameName(entry->name, Wide(name).c_str())) return entry.get();
    return nullptr;
}

bool PCHD_ProfileExists(const char16_t *name) { return PCHD_FindProfile(name) != nullptr; }
int PCHD_GetProfileCount() { return int(g_profiles.size()); }
const char16_t *PCHD_GetProfileName(int index) {
    return index >= 0 && size_t(index) < g_profiles.size() ? g_profiles[size_t(index)]->name : nullptr;
}
const char16_t *PCHD_GetCurrentProfileName() { return g_current ? g_current->name : nullptr; }

// An empty or null name clears the selection. Anything else is refused while a profile is current,
// even the same one, so switching takes two calls: clear, then select.
bool PCHD_SelectProfile(const char16_t *name) {
    if (!name || !*name) {
        g_current = nullptr;
        return true;
    }
    PCHD_ProfileEntry *entry = PCHD_FindProfile(name);
    if (g_current || !entry) return false;
    g_current = entry;
    return true;
}

bool PCHD_LoadProfile(const char16_t *name) {
    PCHD_ProfileEntry *entry = PCHD_FindProfile(name);
    if (!entry) {
        LOG_Printf("[Error] PCHD_LoadProfile() - Unable to find the profile in the profile entries\n");
        return false;
    }
    // Profile.DAT is only ever replaced whole, so it is the good copy whenever it
    // exists; a Profile.DA1 is a leftover and is read only when nothing else is there.
    std::string path = ProfileFile(entry, "Profile.DAT");
    if (!plat::FileExists(path.c_str())) path = ProfileFile(entry, "Profile.DA1");
    // In safe mode every chunk except video is applied, which leaves the video settings in use
    // alone.
    uint32_t mask = APP_IsSafeMode() ? PCHD_kChunkAll & ~PCHD_kChunkVideo : PCHD_kChunkAll;
    if (PCHD_LoadProfileFile(path.c_str(), mask)) return true;
    LOG_Printf("[Error] PCHD_LoadProfile() - PCHD_LoadProfileFile() failed\n");
    KeepDamaged(path);
    return false;
}

bool PCHD_SaveProfile(const char16_t *name, bool removeOnFailure) {
    PCHD_ProfileEntry *entry = PCHD_FindProfile(name);
    if (!entry) {
        LOG_Printf("[Error] PCHD_SaveProfile() - Unable to find the profile in the profile entries\n");
        return false;
    }
    if (!PCHD_CreateProfileFolder(name)) {
        LOG_Printf("[Error] PCHD_SaveProfile() - Unable to create the profile directory\n");
        return false;
    }
    if (PCHD_SaveProfileFile(ProfileFile(entry, "Profile.DAT").c_str(), entry->name, PCHD_kChunkAll)) {
        // The leftover goes only after the new Profile.DAT is complete, so a failed write does not
        // cost the one readable copy.
        plat::RemoveFile(ProfileFile(entry, "Profile.DA1"));
        return true;
    }
    // Deletes the files but leaves the entry in the list; PCHD_CreateNewProfile takes it out
    // afterwards.
    if (removeOnFailure) PCHD_DeleteProfile(name);
    LOG_Printf("[Error] PCHD_SaveProfile() - Unable to write the profile file\n");
    return false;
}

bool PCHD_WriteProfile(const char16_t *name) { return PCHD_SaveProfile(name, false); }

int PCHD_CreateNewProfile(const char16_t *name) {
    if (!PCHD_CreateProfileFolder(name)) {
        LOG_Printf("[Error] PCHD_CreateNewProfile() - Path creation failed\n");
        return 4;
    }
    // The entry has to exist before the save, because PCHD_SaveProfile finds its target by name in
    // the list. If the save fails it is taken out again.
    PCHD_ProfileEntry *entry = AddEntry(Wide(name), PCHD_GetProfileFolder(name));
    if (PCHD_SaveProfile(name, true)) return 0;
    RemoveEntry(entry);
    return 5;
}

int PCHD_RecreateProfile(const char16_t *name) {
    if (PCHD_ProfileEntry *entry = PCHD_FindProfile(name)) {
        // Files first, entry second: the deletion reads the folder path from the entry.
        PCHD_DeleteProfile(name);
        RemoveEntry(entry);
    }
    if (!name || !*name) return 2;
    return PCHD_CreateNewProfile(name);
}

int PCHD_EnsureProfile(const char16_t *name) { return PCHD_ProfileExists(name) ? 1 : PCHD_RecreateProfile(name); }

void PCHD_RemoveProfile(const char16_t *name) {
    PCHD_DeleteProfile(name);
    if (PCHD_ProfileEntry *entry = PCHD_FindProfile(name)) RemoveEntry(entry);
}

// Removes the profile's files and then its folder, while the list entry stays for the caller to
// drop. An unknown profile counts as already deleted, hence true.
bool PCHD_DeleteProfile(const char16_t *name) {
    PCHD_ProfileEntry *entry = PCHD_FindProfile(name);
    if (!entry) {
        LOG_Printf("[Warning] PCHD_DeleteProfile() - Profile was not found\n");
        return true;
    }
    plat::RemoveFile(ProfileFile(entry, "Profile.DAT"));
    plat::RemoveFile(ProfileFile(entry, "Profile.DA1"));
    ForEachFile(entry->folder, "Save", ".SAV", [](const std::string &path) { plat::RemoveFile(path); });
    // The empty prefix matches every name, so any file ending in ".new" goes, whichever profile or
    // save file it was meant for.
    ForEachFile(entry->folder, "", ".new", [](const std::string &path) { plat::RemoveFile(path); });
    ForEachFile(entry->folder, "Profile", ".BAD", [](const std::string &path) { plat::RemoveFile(path); });
    plat::RemoveFolder(entry->folder);
    return true;
}

bool PCHD_ResolveProfile(const char16_t *name) {
    PCHD_ProfileEntry *entry = PCHD_FindProfile(name);
    if (!entry) {
        LOG_Printf("[Error] PCHD_ResolveProfile() - Unable to find the profile in the profile entries\n");
        return false;
    }
    if (plat::FileExists(ProfileFile(entry, "Profile.DAT").c_str())) return true;
    // With no Profile.DAT, one is written from the settings in use at this moment.
    return PCHD_CreateProfileFolder(name) && PCHD_SaveProfile(name, false);
}

void PCHD_LoadDefaultProfile() {
    std::string path = std::string(PCHD_GetProfilesFolder()) + "/DefaultProfile.DAT";
    // Safe mode takes only the audio from here; its video settings come from PCHD_LoadSafeProfile.
    uint32_t mask = APP_IsSafeMode() ? PCHD_kChunkAudio : PCHD_kChunkVideo | PCHD_kChunkAudio;
    if (PCHD_LoadProfileFile(path.c_str(), mask)) return;
    LOG_Printf("[Error] Error while loading the default profile\n");
    // The unreadable file must be moved aside before the next call writes a new one under the same
    // path.
    KeepDamaged(path);
    PCHD_WriteDefaultProfile();
}

void PCHD_LoadSafeProfile() {
    std::string path = std::string(PCHD_GetProfilesFolder()) + "/SafeProfile.DAT";
    if (!PCHD_LoadProfileFile(path.c_str(), PCHD_kChunkVideo))
        LOG_Printf("[Error] Error while loading the safe mode profile\n");
}

void PCHD_WriteDefaultProfile() {
    std::string path = std::string(PCHD_GetProfilesFolder()) + "/DefaultProfile.DAT";
    plat::MakeFolder(PCHD_GetProfilesFolder());
    if (!PCHD_SaveProfileFile(path.c_str(), u"Default", PCHD_kChunkVideo | PCHD_kChunkAudio))
        LOG_Printf("[Error] Error while writing the default profile\n");
}

// Name map: PCHD_WriteChunks = the chunk loop of PCHD_SaveProfileFile.
bool PCHD_SaveProfileFile(const char *path, const char16_t *name, uint32_t mask) {
    std::vector<uint8_t> bytes(kProfileMagic, kProfileMagic + 4);
    std::u16string wide = Wide(name).substr(0, PCHD_kMaxName);
    // Fills all 11 units, low byte first, with zeros after the name: 'Q' is stored as 51 00 in
    // hexadecimal.
    for (size_t i = 0; i < kNameBytes / 2; ++i) {
        char16_t c = i < wide.size() ? wide[i] : u'\0';
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
    }
    ByteBuffer payload;
    for (const ChunkOwner &owner : kOwners) {
        if (!(mask & owner.id)) continue;
        // One buffer serves all chunks, so it is emptied before each owner writes; otherwise a
        // chunk would also carry the previous payloads.
        payload.Clear();
        owner.write(payload, mask);
        AppendWordLE(bytes, owner.id);
        AppendWordLE(bytes, payload.GetSize());
        AppendWordLE(bytes, CRC32_Compute(CRC32_Table(), payload.GetData(), payload.GetSize()));
        bytes.insert(bytes.end(), payload.GetData(), payload.GetData() + payload.GetSize());
    }
    if (PCHD_WriteFileReplacing(path, bytes.data(), bytes.size())) return true;
    LOG_Printf("[Error] PCHD_SaveProfileFile() - Unable to create the profile file [%u]\n", unsigned(errno));
    return false;
}

bool PCHD_LoadProfileFile(const char *path, uint32_t mask) {
    std::FILE *file = std::fopen(path, "rb");
    if (!file) {
        LOG_Printf("[Error] PCHD_LoadProfileFile() - Unable to open the profile file\n");
        return false;
    }
    uint64_t fileSize = plat::OpenFileSize(file);
    uint8_t header[kProfileHeaderSize];
    size_t got = std::fread(header, 1, sizeof header, file);
    bool ok = false;
    // A short read without a stream error means the file is under 26 bytes, which is reported as
    // invalid by the next branch instead. The name stored in the header is not compared with
    // anything.
    if (got != sizeof header && std::ferror(file)) {
        LOG_Printf("[Error] PCHD_LoadProfileFile() - Unable to read the profile file header\n");
    } else if (got != sizeof header || std::memcmp(header, kProfileMagic, 4) != 0) {
        LOG_Printf("[Error] PCHD_LoadProfileFile() - Invalid profile file\n");
    } else if (!(ok = ParseChunks(file, fileSize, mask))) {
        LOG_Printf("[Error] PCHD_LoadProfileFile() - Error while reading the file\n");
    }
    std::fclose(file);
    return ok;
}

bool PCHD_WriteFileReplacing(const std::string &path, const void *bytes, size_t size) {
    return plat::ReplaceFile(path, bytes, size);
}
