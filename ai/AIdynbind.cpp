// Binding of the gathered nodes of script-defined functions; apart from the
// table so that a module faking the binding does not bring it in.
#include <algorithm>
#include <cstring>

#include "ai/AIdynfunc.h"
#include "ai/AIinterp.h"
#include "base/log.h"

void AI_ResolveDynamicCalls() {
    for (int stack = 0; stack < 2; ++stack) {
        for (int32_t i = 0; i < AI_gi_DynAINodeLevel[stack]; ++i) {
            AI_tdst_Node *node = AI_gpst_DynAINodeStack[stack][i];
            if (!node) {
                LOG_Printf("AI: CRASH Expected (AI_gpst_DynAINodeStack[%d][%d])\n", stack, int(i));
                continue;
            }
            // A parameter below the record count is an index, any other value an ID.
            int32_t param = node->w_Param;
            uint32_t id = param >= 0 && param < AI_gi_DynAIFunctionCount ? AI_gpast_DynAIFunctionTT[param].ul_FunctionId
                                                                        : uint32_t(param);
            AI_tdst_DynAIFunction *record = AI_FindDynAIFunction(id);
            if (!record) {
                LOG_Printf("AI: Unknown function ID Ref %d\n", int(param));
                if (stack == 1) node->w_Param = -1; // the call is then a script error, not a wrong call
                continue;
            }
            if (stack == 0) record->pst_Nodes = node;
            else node->w_Param = int16_t(record->ul_Index);
        }
    }
    std::memset(AI_gapst_FunctionStack, 0, sizeof(void *) * size_t(std::max(AI_gi_FunctionStackLevel, 0)));
    AI_gi_FunctionStackLevel = 0;
    AI_ClearDynNodeStacks();
}
