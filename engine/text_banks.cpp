// Finding a text in the loaded banks. Every offset of a string block is
// checked against the block, so a damaged bank gives null, never a read
// outside it.
#include "engine/text.h"

#include <cstring>

TEXT_tdst_Table TEXT_gst_GlobalTable = {0, nullptr};
TEXT_tdst_Table TEXT_gst_WorldTable = {0, nullptr};

static TEXT_tdst_Bank *FindIn(const TEXT_tdst_Table &table, uint32_t key) {
    for (uint32_t i = 0; i < table.ul_Count; ++i)
        if (table.ppst_Banks[i] && table.ppst_Banks[i]->ul_Key == key) return table.ppst_Banks[i];
    return nullptr;
}

TEXT_tdst_Bank *TEXT_FindBank(uint32_t key) {
    if (TEXT_tdst_Bank *bank = FindIn(TEXT_gst_GlobalTable, key)) return bank;
    return FindIn(TEXT_gst_WorldTable, key);
}

const char *TEXT_GetString(uint32_t key, uint32_t index) {
    const TEXT_tdst_Bank *bank = TEXT_FindBank(key);
    if (!bank || !bank->pc_Strings || index >= bank->ul_Count) return nullptr;
    if ((uint64_t(index) + 1) * 4 > bank->ul_StringsSize || bank->pc_Strings[bank->ul_StringsSize - 1] != 0)
        return nullptr;
    uint32_t offset;
    std::memcpy(&offset, bank->pc_Strings + uint64_t(index) * 4, 4);
    return offset < bank->ul_StringsSize ? bank->pc_Strings + offset : nullptr;
}
