/*
 * Brings down a chain of linked pieces after one hit. The message track empties the piece's queue
 * and, on a matching hurt, calls the collapse, which marks the piece and calls itself for the
 * neighbours within the same run. The state slot serves both as the piece's stage and as the mark
 * that stops the spread.
 */
#include "logic/objects/CollapseChain.h"

#include <iterator>

#include "IO_CollapseChainLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIarrays.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJmessages.h"

namespace {

using CC = SlotsIO_CollapseChain;

constexpr int32_t kChainCollapsed = 4, kChainStages = 4, kChainSides = 2, kChainHurt = 1;

} // namespace

void IO_CollapseChain_fn_Collapse(OBJ_tdst_GameObject *piece) {
    CC::Procedure scope(piece);
    AI_tdst_Instance *self = Self();
    int32_t &state = CC::mi_ChainState(self);
    if (state == kChainCollapsed) return;
    // Has to come before the state is overwritten. A state outside 0 to 3 plays no action, but the
    // piece still collapses.
    if (state >= 0 && state < kChainStages) AI_EvalFunc_ACTActionSet_C(piece, CC::mi_CollapseAction(self, state));
    // Marked before the neighbours are visited, or two pieces naming each other would call back
    // and forth without end.
    state = kChainCollapsed;
    // Only pieces of the chain's own model take the collapse on.
    for (int32_t stage = 0; stage < kChainStages; ++stage)
        for (int32_t side = 0; side < kChainSides; ++side) {
            // self was taken before the nested calls, so these stay this piece's slots.
            OBJ_tdst_GameObject *neighbour = AIModel_ResolveRef(CC::mo_Neighbour(self, stage, side));
            if (neighbour && neighbour != piece && AI_EvalFunc_AIModelIs_C(neighbour, self->pst_Model))
                IO_CollapseChain_fn_Collapse(neighbour);
        }
}

int IO_CollapseChain_MessageTrack() {
    OBJ_tdst_GameObject *piece = AI_gpst_CurrentGameObject;
    if (!CC::Fits(Self())) return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(piece) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(piece);
        if (message.i_Id != kChainHurt) continue;
        const int32_t kind = message.i_Int1;
        // 0x114 passes with 4, 1 and 1. So does 0x914, as the third field is three bits wide and
        // ignores bit 11.
        if (AI_BitFieldGet(kind, 0, 4) == 4 && AI_BitFieldGet(kind, 4, 4) == 1 && AI_BitFieldGet(kind, 8, 3) == 1)
            IO_CollapseChain_fn_Collapse(piece);
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kCollapseChainRows[] = {
    {IO_CollapseChain_C_MessageKey, IO_CollapseChain_MessageTrack},
};
AI_tdst_CompiledList g_collapseChainList{kCollapseChainRows, int32_t(std::size(kCollapseChainRows)), nullptr,
                                         CC::Info().ul_Words};

} // namespace

void IO_CollapseChain_RegisterTracks() { AI_RegisterCompiledList(&g_collapseChainList); }
