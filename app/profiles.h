// Profiles: named sets of player settings kept on disk under the game folder's
// "Profiles" folder. "DefaultProfile.DAT" holds the video and audio settings
// read at start-up and written at shutdown; "SafeProfile.DAT" the video
// settings of safe mode; each player profile has a folder (its name in the
// Windows-1252 code page, at most 10 bytes) holding "Profile.DAT" and its
// saved games.
//
// A profile file is the magic "QOR4", the name in 22 bytes of UTF-16LE, then
// chunks {id, payload size, CRC of the payload} + payload. The chunk ids 1
// (input), 2 (video), 4 (audio) and 8 (game settings) are also the bits of the
// mask that selects what is written and applied; the payloads belong to the
// input manager and the game settings. Every file is written whole to a new
// file and renamed over the old one, so an interrupted write leaves the old
// file as it was. Names that could leave the "Profiles" folder (separators,
// "." and "..", control characters, characters outside the code page) are
// refused. The list of known profiles and the current one live here. Main
// thread only.
//
// Profile and save files are written to a new file and renamed over the old
// one.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t PCHD_kChunkInput = 1, PCHD_kChunkVideo = 2, PCHD_kChunkAudio = 4, PCHD_kChunkGame = 8;
constexpr uint32_t PCHD_kChunkAll = 0xFFFFFFFFu;
constexpr size_t PCHD_kMaxName = 10;

struct PCHD_ProfileEntry {
    char16_t name[PCHD_kMaxName + 1];
    std::string folder; // full path of the profile folder
};

// The folder name of a profile, or false when the name cannot be one.
bool PCHD_FolderName(const char16_t *name, std::string &folder);

const char *PCHD_GetProfilesFolder();
const char *PCHD_GetProfileFolder(const char16_t *name);
bool PCHD_CreateProfileFolder(const char16_t *name);
void PCHD_ScanProfiles();
PCHD_ProfileEntry *PCHD_FindProfile(const char16_t *name);
bool PCHD_ProfileExists(const char16_t *name);
int PCHD_GetProfileCount();
// The name of entry index of the list (in scan order, sorted by folder name), null outside it.
const char16_t *PCHD_GetProfileName(int index);
const char16_t *PCHD_GetCurrentProfileName();
bool PCHD_SelectProfile(const char16_t *name);

// False when the profile file cannot be read; a damaged file is then kept
// beside it as "Profile.BAD" (or "Profile1.BAD", ...: the first free name),
// so the settings written in its place never overwrite it. The default
// profile keeps a damaged "DefaultProfile.DAT" the same way.
bool PCHD_LoadProfile(const char16_t *name);
bool PCHD_SaveProfile(const char16_t *name, bool removeOnFailure);
bool PCHD_WriteProfile(const char16_t *name);
// Name map: PCHD_NewProfile = PCHD_CreateNewProfile.
int PCHD_CreateNewProfile(const char16_t *name);     // 0 done, 4 no folder, 5 not written
int PCHD_RecreateProfile(const char16_t *name);      // 2 for an empty name, else as PCHD_CreateNewProfile
int PCHD_EnsureProfile(const char16_t *name);        // 1 when known, else PCHD_RecreateProfile
void PCHD_RemoveProfile(const char16_t *name);
bool PCHD_DeleteProfile(const char16_t *name);
bool PCHD_ResolveProfile(const char16_t *name);

void PCHD_LoadDefaultProfile();
void PCHD_LoadSafeProfile();
void PCHD_WriteDefaultProfile();

bool PCHD_SaveProfileFile(const char *path, const char16_t *name, uint32_t mask);
bool PCHD_LoadProfileFile(const char *path, uint32_t mask);

// Writes the bytes to PATH through a new file renamed over it; false, with PATH untouched, on failure.
bool PCHD_WriteFileReplacing(const std::string &path, const void *bytes, size_t size);
