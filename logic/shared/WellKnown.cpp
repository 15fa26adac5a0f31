#include "logic/shared/WellKnown.h"

#include <iterator>

#include "ai/AIref32.h"

namespace {

AIModel_tdst_WellKnown g_rows[] = {
    {"GlobalState", AIModel_C_Key_GlobalState, nullptr},
    {"Global", AIModel_C_Key_Global, nullptr},
    {"IOListManager", AIModel_C_Key_IOListManager, nullptr},
    {"Hero", AIModel_C_Key_Hero, nullptr},
};

} // namespace

bool AIModel_BindWellKnown(uint32_t key, OBJ_tdst_GameObject *object) {
    for (AIModel_tdst_WellKnown &row : g_rows)
        if (row.ul_Key == key) {
            row.pst_Object = object;
            return true;
        }
    return false;
}

void AIModel_UnbindWellKnown() {
    for (AIModel_tdst_WellKnown &row : g_rows) row.pst_Object = nullptr;
}

uint32_t AIModel_WellKnownWord(uint32_t key) {
    for (const AIModel_tdst_WellKnown &row : g_rows)
        if (row.ul_Key == key && row.pst_Object) return Ref32::Of(row.pst_Object).ul_Word;
    return 0;
}
