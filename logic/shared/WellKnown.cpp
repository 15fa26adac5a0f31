/*
 * Keeps two fixed tables that answer a key with a word: named rows bound to objects, and free
 * slots bound to plain words. A lookup tries the objects first and turns the bound one into its
 * reference word. Both tables are shared by the whole program and keep their bindings until
 * unbound.
 */
#include "logic/shared/WellKnown.h"

#include <iterator>

#include "ai/AIref32.h"

namespace {

AIModel_tdst_WellKnown g_rows[] = {
    {"GlobalState", AIModel_C_Key_GlobalState, nullptr},
    {"Global", AIModel_C_Key_Global, nullptr},
    {"IOListManager", AIModel_C_Key_IOListManager, nullptr},
    {"Hero", AIModel_C_Key_Hero, nullptr},
    {"Menus", AIModel_C_Key_Interface, nullptr},
    {"GameInterfaceManager", AIModel_C_Key_Hud, nullptr},
    {"Camera", AIModel_C_Key_Camera, nullptr},
    {"CAM_Manager", AIModel_C_Key_CameraManager, nullptr},
    {"VCR_Manager", AIModel_C_Key_RewindManager, nullptr},
    {"Sector_Manager", AIModel_C_Key_SectorManager, nullptr},
    {"FeedbackRelay", AIModel_C_Key_FeedbackRelay, nullptr},
    {"Actor_Manager", AIModel_C_Key_ActorManager, nullptr},
    {"CombatManager", AIModel_C_Key_CombatManager, nullptr},
    {"HintManager", AIModel_C_Key_HintManager, nullptr},
};

struct Bound {
    uint32_t ul_Key;
    uint32_t ul_Word;
};
// Key 0 marks a free slot.
Bound g_bound[80];

} // namespace

bool AIModel_BindKey(uint32_t key, uint32_t word) {
    // Slots fill from the front and are only cleared all together, so a free slot proves that the
    // key is not further on. Binding a key again replaces its word.
    for (Bound &b : g_bound)
        if (b.ul_Key == key || b.ul_Key == 0) {
            b = {key, word};
            return true;
        }
    return false;
}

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
    for (Bound &b : g_bound) b = {0, 0};
}

uint32_t AIModel_WellKnownWord(uint32_t key) {
    // A row without an object does not end the search; its key may still have a word below.
    for (const AIModel_tdst_WellKnown &row : g_rows)
        if (row.ul_Key == key && row.pst_Object) return Ref32::Of(row.pst_Object).ul_Word;
    for (const Bound &b : g_bound)
        if (b.ul_Key == key && key) return b.ul_Word;
    return 0;
}
