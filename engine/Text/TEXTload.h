// Text banks: the game's texts (subtitles, messages) by language.
//
// Two tables of loaded banks: the global table (the text list of key 1,
// loaded once) and the per-world table (the text list the current main world
// names, reloaded with each world list and each language change). A bank
// holds its texts' ids and one block of strings; banks are shared between the
// tables through a use count. Five languages, numbered here 0 English,
// 1 French, 2 Spanish, 3 Italian, 4 German (the local settings number them
// otherwise; only their names are read here). Loads run on the thread running
// the key loader (main or world loader, never both).
//
// Bad data gives a logged error, never a read outside a file: an ids file
// shorter than a word is refused ("DOH"), a bank's text count is clamped to
// the ids its file holds, and the strings block always ends with a NUL.
//
// tools/datakit's text_writer writes banks, ids and strings files;
// world_archive builds archives of worlds and lists, also as stream groups.
#pragma once

#include <cstdint>

constexpr int TEXT_C_LanguageCount = 5;
constexpr uint32_t TEXT_C_GlobalListKey = 1;

struct TEXT_tdst_Ids {
    uint32_t ul_Count;
    uint32_t aul_Ids[1]; // ul_Count ids
};

struct TEXT_tdst_Strings {
    uint32_t ul_Size; // bytes before the final NUL
    char ac_Data[1];  // ul_Size bytes and a NUL
};

struct TEXT_tdst_Bank {
    uint32_t ul_Key;
    uint32_t ul_Count;
    TEXT_tdst_Ids *pst_Ids;
    TEXT_tdst_Strings *pst_Strings;
    int32_t l_UseCount;
};

struct TEXT_tdst_Table {
    uint32_t ul_Count;
    TEXT_tdst_Bank **dpst_Banks; // null slots for entries that are no bank
};

extern int TEXT_gi_Language;

// Clears both tables and takes the language from the local settings' name
// ("French", "German", "Spanish", "Italian"; anything else is English).
void TEXT_InitLanguage(const char *languageName);
int TEXT_GetLanguage();
int TEXT_GetLanguageCount();
// Out of range gives 0; the same language reloads nothing.
void TEXT_SetLanguage(int language);
// The key of the keyed load that holds the texts of key in the language.
uint32_t TEXT_LoadKey(uint32_t textKey, int language);
void TEXT_LoadWorldText(uint32_t textKey);
uint32_t TEXT_LoadBanks(uint32_t textKey);
void TEXT_FreeTables(int includingGlobal);
void TEXT_ReleaseBank(TEXT_tdst_Bank *bank);
void TEXT_Close();
const TEXT_tdst_Table *TEXT_GetGlobalTable();
const TEXT_tdst_Table *TEXT_GetWorldTable();

// Loader callbacks.
void *TEXT_ReadBankList(uint32_t position);
void *TEXT_ReadBank(uint32_t position);
void *TEXT_ReadIds(uint32_t position);
void *TEXT_ReadStrings(uint32_t position);

// The loaded bank of the key, the per-world table first; null when none.
TEXT_tdst_Bank *TEXT_FindBank(uint32_t key);
// The string of the index in the bank of the key (the per-world table first):
// the index-th NUL-ended string of its block; null when the bank is not
// loaded, has no strings or the index lies outside them.
const char *TEXT_GetString(uint32_t key, int32_t index);
