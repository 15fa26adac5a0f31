// Text banks: the loaded banks of the current language, in a global table
// and a per-world table, and the strings scripts and menus read from them.
// A bank's string block starts with one 32-bit offset per text (from the
// block's start), then the texts; its last byte is 0. Loading banks and
// switching languages are seams until the text banks are built.
#pragma once

#include <cstdint>

struct TEXT_tdst_Bank {
    uint32_t ul_Key;
    uint32_t ul_Count; // texts
    uint32_t *pul_Ids;
    char *pc_Strings;        // the string block, null when not loaded
    uint32_t ul_StringsSize; // bytes of the block, its final 0 included
    int32_t i_UseCount;
};

struct TEXT_tdst_Table {
    uint32_t ul_Count;
    TEXT_tdst_Bank **ppst_Banks; // null slots allowed
};
extern TEXT_tdst_Table TEXT_gst_GlobalTable;
extern TEXT_tdst_Table TEXT_gst_WorldTable;

void TEXT_InitLanguage();
void TEXT_Close();
void TEXT_SetLanguage(int language);
int TEXT_GetLanguage();
int TEXT_GetLanguageCount();

// The loaded bank of the key (global table first), or null.
TEXT_tdst_Bank *TEXT_FindBank(uint32_t key);
// The string of the index in the bank loaded for the key; null when the
// bank is not loaded, has no string data or the index lies outside it.
const char *TEXT_GetString(uint32_t key, uint32_t index);
