// Text banks; see TEXTload.h.
#include "engine/Text/TEXTload.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/WORld/WORsuperworld.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "engine/sound/SNDITFstart.h"

// Loads text lists, banks, ids and strings through the loader's pending references, for the
// language held here, and finds strings by bank key and index. A list's callback queues its banks,
// and a bank's callback queues the ids and strings of one language, so the pointers fill in as
// LOA_Resolve works through the queue. Use counts are raised after that, in RetainTable, and
// dropped in FreeTable. The language must be set before a load, because TEXT_ReadBank picks its
// entry by it; a change therefore frees both tables and loads again.
int TEXT_gi_Language = 0;

namespace {

constexpr uint32_t kTxgType = 0x6778742E; // ".txg" as stored
constexpr uint32_t kBraType = 0x6172622E; // ".bra" as stored
constexpr uint32_t kLanguageEntry = 16;
constexpr uint32_t kIdRecord = 68; // an id and its 64-byte label (normal layout)
// For lists, ids and strings, which have one owner and are freed with it. Banks are queued without
// KeepUnrecorded, since both tables may share them.
constexpr uint8_t kOwnCopy = LOA_C_Required | LOA_C_KeepUnrecorded;

// Names of the local settings, to this module's numbering.
struct LanguageName {
    const char *name;
    int language;
};
constexpr LanguageName kLanguageNames[] = {{"French", 1}, {"German", 4}, {"Spanish", 2}, {"Italian", 3}};

TEXT_tdst_Table *g_global = nullptr;
TEXT_tdst_Table *g_world = nullptr;
// Outlives TEXT_FreeTables, so that TEXT_SetLanguage can reload the same list in another language.
uint32_t g_worldTextKey = BIG_C_NoKey;


bool Valid(uint32_t key) { return key != 0 && key != BIG_C_NoKey; }

// The non-fatal "DOH" check: the file gives null.
void *Doh(int line) {
    LOG_Printf("Assertion failed: TEXTload(%d): DOH\n", line);
    return nullptr;
}

// Drops one use of each bank, so a bank the other table still holds survives. The table pointer is
// cleared, which makes a second call do nothing.
void FreeTable(TEXT_tdst_Table **table) {
    if (!*table) return;
    for (uint32_t i = 0; i < (*table)->ul_Count; ++i) TEXT_ReleaseBank((*table)->dpst_Banks[i]);
    LOA_DeleteAddress(*table);
    Mem_Free((*table)->dpst_Banks);
    Mem_Free(*table);
    *table = nullptr;
}

// Must run once per loaded table, after LOA_Resolve: the count can be clamped only when pst_Ids is
// filled in. A bank listed twice gains two uses, matching the two releases in FreeTable.
void RetainTable(TEXT_tdst_Table *table) {
    for (uint32_t i = 0; table && i < table->ul_Count; ++i)
        if (TEXT_tdst_Bank *bank = table->dpst_Banks[i]) {
            ++bank->l_UseCount;
            // The count from the bank file never passes the ids its ids file holds.
            uint32_t ids = bank->pst_Ids ? bank->pst_Ids->ul_Count : 0;
            bank->ul_Count = std::min(bank->ul_Count, ids);
        }
}

// Each load gets its own table record, so a list shared by two loads is never freed twice.
void LoadTextList(uint32_t key, TEXT_tdst_Table **table) {
    LOA_AddPendingRef(key, table, TEXT_ReadBankList, kOwnCopy);
    LOA_Resolve();
}

TEXT_tdst_Bank *FindBank(const TEXT_tdst_Table *table, uint32_t key) {
    for (uint32_t i = 0; table && i < table->ul_Count; ++i)
        if (table->dpst_Banks[i] && table->dpst_Banks[i]->ul_Key == key) return table->dpst_Banks[i];
    return nullptr;
}

} // namespace

void TEXT_InitLanguage(const char *languageName) {
    TEXT_FreeTables(1);
    g_worldTextKey = BIG_C_NoKey;
    TEXT_gi_Language = 0;
    for (const LanguageName &entry : kLanguageNames)
        if (languageName && std::strcmp(languageName, entry.name) == 0) TEXT_gi_Language = entry.language;
}

int TEXT_GetLanguage() { return TEXT_gi_Language; }
int TEXT_GetLanguageCount() { return TEXT_C_LanguageCount; }

// Packs bits 24-27 and the low 16 bits of the text key with language + 1 in bits 20-23; the other
// key bits are dropped. For example, 0x12345678 in language 1 gives 0xFD225678.
uint32_t TEXT_LoadKey(uint32_t textKey, int language) {
    return ((textKey >> 8) & 0xF0000) | (textKey & 0xFFFF) | (uint32_t(language + 1) << 20) | 0xFD000000u;
}

void TEXT_SetLanguage(int language) {
    if (language < 0 || language >= TEXT_C_LanguageCount) language = 0;
    if (language == TEXT_gi_Language) return;
    // The global table goes too, as its banks hold strings of the old language; TEXT_LoadBanks
    // reloads a global table that is null. The new language must be stored before that load.
    TEXT_FreeTables(1);
    TEXT_gi_Language = language;
    LOA_BeginLoadKey(TEXT_LoadKey(g_worldTextKey, language), 0);
    TEXT_LoadBanks(g_worldTextKey);
    LOA_EndLoadKey();
    SNDITF_SetLanguage();
}

void TEXT_LoadWorldText(uint32_t textKey) {
    if (textKey == BIG_C_NoKey) return;
    if (!WOR_gb_GameMode) {
        TEXT_LoadBanks(textKey);
        return;
    }
    LOA_BeginLoadKey(TEXT_LoadKey(textKey, TEXT_gi_Language), 0);
    TEXT_LoadBanks(textKey);
    LOA_EndLoadKey();
}

uint32_t TEXT_LoadBanks(uint32_t textKey) {
    g_worldTextKey = textKey;
    if (Valid(textKey)) {
        // The old table goes before the new load. Banks it shares with the global table stay alive
        // through their use count.
        FreeTable(&g_world);
        LoadTextList(textKey, &g_world);
    }
    // The global list only when the archive (or the stream) has it: a missing
    // required key would stop the game.
    if (!g_global && (BIG_HasRecord(TEXT_C_GlobalListKey) || LOA_IsStreaming())) {
        LoadTextList(TEXT_C_GlobalListKey, &g_global);
        // Inside the branch, because the global table outlives world loads: retaining it on each
        // one would raise its counts with no matching release.
        RetainTable(g_global);
    }
    RetainTable(g_world);
    // Counts slots, null ones included, not loaded banks.
    return g_world ? g_world->ul_Count : 0;
}

void TEXT_FreeTables(int includingGlobal) {
    if (includingGlobal) FreeTable(&g_global);
    FreeTable(&g_world);
}

void TEXT_ReleaseBank(TEXT_tdst_Bank *bank) {
    // A count of 1 or 0 frees the bank, so one that was never retained goes at its first release.
    // Ids and strings belong to the bank and go with it.
    if (!bank || --bank->l_UseCount > 0) return;
    LOA_DeleteAddress(bank->pst_Ids);
    Mem_Free(bank->pst_Ids);
    LOA_DeleteAddress(bank->pst_Strings);
    Mem_Free(bank->pst_Strings);
    LOA_DeleteAddress(bank);
    Mem_Free(bank);
}

void TEXT_Close() { TEXT_FreeTables(1); }

const TEXT_tdst_Table *TEXT_GetGlobalTable() { return g_global; }
const TEXT_tdst_Table *TEXT_GetWorldTable() { return g_world; }

void *TEXT_ReadBankList(uint32_t position) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    // Whole 8-byte entries only: 20 bytes give 2 entries, and the last 4 bytes are ignored.
    uint32_t count = data ? length / 8 : 0;
    auto *table = static_cast<TEXT_tdst_Table *>(Mem_Allocate(sizeof(TEXT_tdst_Table)));
    table->ul_Count = count;
    table->dpst_Banks =
        count ? static_cast<TEXT_tdst_Bank **>(Mem_Allocate(count * sizeof(TEXT_tdst_Bank *))) : nullptr;
    LOA_tdst_Cursor cursor = LOA_Cursor(data, count * 8);
    for (uint32_t i = 0; i < count; ++i) {
        // Entries that are not queued below stay null, which is why users of a table test each
        // slot. Queued references keep the slot's address, so the array must not move before they
        // are resolved.
        table->dpst_Banks[i] = nullptr;
        uint32_t key = LOA_ReadULong(&cursor, 0);
        uint32_t type = LOA_ReadULong(&cursor, 0);
        if (Valid(key) && (type == kTxgType || type == kBraType))
            LOA_AddPendingRef(key, &table->dpst_Banks[i], TEXT_ReadBank, LOA_C_Required);
    }
    return table;
}

void *TEXT_ReadBank(uint32_t position) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    bool compact = LOA_IsStreaming();
    uint32_t table = data ? length : 0;
    // In a stream the file ends with one extra word, the ids length, which is not part of the
    // entries: 84 bytes leave 80, or 5 entries.
    if (compact) table = table >= 4 ? table - 4 : 0;
    uint32_t entries = table / kLanguageEntry;
    LOA_tdst_Cursor cursor = LOA_Cursor(data, entries * kLanguageEntry);
    uint32_t chosenIds = BIG_C_NoKey, chosenStrings = BIG_C_NoKey, firstIds = BIG_C_NoKey, firstStrings = BIG_C_NoKey;
    int language = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t ids = LOA_ReadULong(&cursor, 0);
        // The second and fourth words are unused but must be read to keep the cursor on the
        // 16-byte entries.
        LOA_ReadULong(&cursor, 0);
        uint32_t strings = LOA_ReadULong(&cursor, 0);
        LOA_ReadULong(&cursor, 0);
        if (!Valid(ids)) continue;
        if (firstIds == BIG_C_NoKey) firstIds = ids, firstStrings = strings;
        // The language number counts only entries with a valid ids key. With entries valid,
        // invalid, valid, language 1 takes the third.
        if (language++ == TEXT_gi_Language) chosenIds = ids, chosenStrings = strings;
    }
    // A bank without an entry for the language falls back to its first valid one.
    if (chosenIds == BIG_C_NoKey) chosenIds = firstIds, chosenStrings = firstStrings;
    auto *bank = static_cast<TEXT_tdst_Bank *>(Mem_Allocate(sizeof(TEXT_tdst_Bank)));
    std::memset(bank, 0, sizeof *bank);
    bank->ul_Key = LOA_GetCurrentRefKey();
    // No valid entry leaves an empty bank with its key set. Past this point data is not null,
    // since a key was read from it.
    if (chosenIds == BIG_C_NoKey) return bank;
    uint32_t idsLength = 0;
    if (compact) {
        LOA_tdst_Cursor word = LOA_Cursor(static_cast<const uint8_t *>(data) + entries * kLanguageEntry, 4);
        idsLength = LOA_ReadULong(&word, 0);
    } else if (BIG_HasRecord(chosenIds)) {
        idsLength = BIG_ReadLengthAtPos(BIG_FindKeyIndex(chosenIds));
    }
    // Both layouts divide by 68, so the stream's word counts labels too, though the streamed ids
    // file has none: 680 gives 10 texts.
    bank->ul_Count = idsLength / kIdRecord;
    LOA_AddPendingRef(chosenIds, &bank->pst_Ids, TEXT_ReadIds, kOwnCopy);
    if (Valid(chosenStrings)) LOA_AddPendingRef(chosenStrings, &bank->pst_Strings, TEXT_ReadStrings, kOwnCopy);
    return bank;
}

void *TEXT_ReadIds(uint32_t position) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    if (!data) return Doh(67);
    if (length < 4) return Doh(64);
    bool compact = LOA_IsStreaming();
    // Streamed ids are bare 4-byte words; otherwise a 64-byte label follows each id and is skipped
    // below.
    uint32_t record = compact ? 4 : kIdRecord;
    uint32_t count = length / record;
    auto *ids = static_cast<TEXT_tdst_Ids *>(Mem_Allocate(sizeof(TEXT_tdst_Ids) + count * 4));
    ids->ul_Count = count;
    LOA_tdst_Cursor cursor = LOA_Cursor(data, count * record);
    for (uint32_t i = 0; i < count; ++i) {
        ids->aul_Ids[i] = LOA_ReadULong(&cursor, 0);
        LOA_ReadData(&cursor, nullptr, record - 4, 0);
    }
    return ids;
}

void *TEXT_ReadStrings(uint32_t position) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    if (!data) length = 0;
    // The last byte is forced to NUL: an empty file gives an empty block.
    uint32_t size = length ? length - 1 : 0;
    // The struct already holds one character, which makes room for the NUL beyond size.
    auto *strings = static_cast<TEXT_tdst_Strings *>(Mem_Allocate(sizeof(TEXT_tdst_Strings) + size));
    strings->ul_Size = size;
    if (size) std::memcpy(strings->ac_Data, data, size);
    strings->ac_Data[size] = 0;
    return strings;
}

TEXT_tdst_Bank *TEXT_FindBank(uint32_t key) {
    TEXT_tdst_Bank *bank = FindBank(g_world, key);
    return bank ? bank : FindBank(g_global, key);
}

const char *TEXT_GetString(uint32_t key, int32_t index) {
    const TEXT_tdst_Bank *bank = TEXT_FindBank(key);
    if (!bank || !bank->pst_Strings || index < 0 || uint32_t(index) >= bank->ul_Count) return nullptr;
    const char *p = bank->pst_Strings->ac_Data, *end = p + bank->pst_Strings->ul_Size;
    for (int32_t i = 0; i < index; ++i) {
        p += std::strlen(p) + 1;
        // At p == end the last string is empty but valid, as the final NUL stands there. Beyond it
        // the block has run out, even if ul_Count allows the index.
        if (p > end) return nullptr;
    }
    return p;
}
