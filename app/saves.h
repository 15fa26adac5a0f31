// Saved games: "Save<N>.SAV" files in the current profile's folder, each a
// 36-byte header (magic "SAV4", caller value, play time, local date and time
// as eight u16, CRC of the block, block size) followed by the script-state
// block. The save list (the "Save<N>.SAV" files of the current profile,
// built on demand by the save and load pages) exists between
// PCHD_BuildSaveList and the next save, load or PCHD_FreeSaveList; save n is
// its n-th entry not dropped. A damaged file (shorter than a header, another
// magic or block size) is listed with zero fields, so that loading it is
// refused like any damaged save: status 4, "Invalid ..." in the log and the
// front end's invalid-data box; so is a file that ends before its block.
// A save is written to a new file renamed over the slot, so a failed write
// keeps the old save; a load reads into scratch memory and copies into the
// caller's block only once the whole file checked out. Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t PCHD_kSaveBlockSize = 36220;

struct PCHD_SaveTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

void PCHD_BuildSaveList();
void PCHD_FreeSaveList();
int PCHD_GetSaveCount();
bool PCHD_GetSaveInfo(int n, uint32_t &callerValue, uint32_t &playTime, PCHD_SaveTime &time);
int PCHD_DeleteSave(int n);
bool PCHD_SaveGame(int n, uint32_t callerValue, const void *data, uint32_t size);
bool PCHD_LoadGame(int n, void *buffer, uint32_t size);
// Name map: PCHD_GetLastError = PCHD_GetSaveStatus.
int PCHD_GetSaveStatus(); // 0 done, 1 not written, 2 read-only, 3 not read, 4 not a valid save
// The scripts found the last loaded block unusable (it names no map): the
// load is recorded as failed on invalid data (status 4, load result 2).
void PCHD_RefuseLoadedGame();

void PCHD_ResetOperationResults();
void PCHD_SetOperationResult(int i, bool ok);
int PCHD_GetOperationResult(int i);
void PCHD_SetSavePointIndex(uint32_t index);
// Gives the script engine's save built-ins the save files and the play time
// (their fields of ENG_gst_AppLinks).
void PCHD_LinkScriptSaves();
uint32_t PCHD_GetSavePointIndex();
