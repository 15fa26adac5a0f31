// Not built: the built-ins whose rows in ai/AIfunctiontable.cpp point at AI_EvalFunc_NotAvailable, each with its name, until sound zones, portal zones and the modifier built-ins (the effect and material built-ins take their rows first). Each logs "built-in N (NAME) not available" once and leaves the track.
#include "ai/AItables.h"
#include "base/log.h"

AI_tdst_Node *AI_BuiltinNotAvailable(AI_tdst_Node *node, const char *name) {
    static bool s_logged[AI_C_MaxId + 1];
    uint32_t id = uint32_t(node->w_Param) < uint32_t(AI_C_NbFunctions) ? AI_gast_FunctionTable[node->w_Param].ul_Key & 0xFFFF : 0;
    if (!s_logged[id]) {
        s_logged[id] = true;
        LOG_Printf("built-in %u (%s) not available\n", id, name);
    }
    return AI_Code(AI_C_Code_LeaveTrack);
}
