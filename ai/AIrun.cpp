/*
 * Runs script nodes at three levels: a bare node list, one function on a track position, and the
 * tracks of an instance. AI_RunInstance calls AI_RunFunction for each track that is due, and the
 * result, a track code or a node, decides whether the track keeps its place, rewinds or ends the
 * pass. The runners share the value-stack counters and current-track globals, so each sets them
 * before running nodes or restores them afterwards.
 */
#include "ai/AIrun.h"

#include "ai/AIdecode.h"
#include "ai/AIinterp.h"
#include "ai/AIkeywords.h"
#include "ai/AItables.h"
#include "engine/frame_time.h"

float AI_FrameTime() { return TIM_gf_FrameDelta; }

void AI_RunNodes(AI_tdst_Node *node) {
    // A list that opens with keyword 2054 and value 0 starts two nodes on, past the keyword and
    // the node after it. The category is tested first because w_Param is a keyword row only in a
    // keyword node.
    if (node->l_Value == 0 && node->uc_Category == AI_C_CategRow_Keyword &&
        uint16_t(node->w_Param) < AI_C_NbKeywords && (AI_gast_KeywordTable[node->w_Param].ul_Key & 0xFFFF) == 2054)
        node += 2;
    for (;;) {
        node = AI_RunInline(node);
        // The code test comes first: a track code is a small number, not an address, so
        // uc_Category cannot be read through it.
        if (AI_IsCode(node) || node->uc_Category == AI_C_Category_End) break;
        node = AI_RunNode(node);
    }
}

// How far the event player's nested run raises the value stack.
constexpr int32_t kNestedEntries = 128;

uint32_t AI_RunNodesNested(AI_tdst_Node *first, bool *left) {
    uint32_t offset = AI_gul_StackOffset;
    int32_t level = AI_gi_StackLevel;
    if (uint32_t(level + kNestedEntries) >= AI_C_StackEntries) AI_StackFull("value stack");
    // The byte offset and the entry count must move together, 128 cells and 128 levels, or later
    // pushes and drops would disagree about the top.
    AI_gul_StackOffset = offset + kNestedEntries * AI_C_StackCellSize;
    AI_gi_StackLevel = level + kNestedEntries;
    uint32_t *base = reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(AI_gast_StackCells) + AI_gul_StackOffset);
    *base = 0;
    AI_RunNodes(first);
    uint32_t result = *base;
    // Read before the level is put back, since the comparison needs the level the list ended on.
    if (left) *left = AI_gi_StackLevel > level + kNestedEntries;
    AI_gul_StackOffset = offset;
    AI_gi_StackLevel = level;
    return result;
}

AI_tdst_Node *AI_StartNode(const AI_tdst_Function *function) {
    if (!function) return nullptr;
    // The native mark is given only when no nodes are loaded. A function with both starts at its
    // nodes, yet AI_RunFunction still runs it natively while compiled functions are in use.
    if (!function->pst_Nodes && AI_gul_UseCompiledFunctions && function->pfn_Native) return AI_NativePosition();
    return function->pst_Nodes;
}

AI_tdst_Node *AI_RunFunction(AI_tdst_Function *function, AI_tdst_Node **position, uint32_t localFrame,
                             uint32_t stackOffset) {
    AI_gul_SizeLocalStack = 0;
    AI_gul_PushOffset = 0;
    AI_gi_PushLevel = 0;
    AI_gul_SizeLocalFrame = 0;
    AI_gpul_CurrentTrack = position;
    AI_gpst_CurrentFunction = function;
    // The native path neither reads *position nor applies localFrame and stackOffset. Its int
    // result is carried as a pointer: 0 to 6 are track codes, and 1000 counts as a normal end.
    if (AI_gul_UseCompiledFunctions && function->pfn_Native)
        return reinterpret_cast<AI_tdst_Node *>(intptr_t(function->pfn_Native()));

    AI_gul_SizeLocalStack = localFrame;
    AI_gul_StackOffset = stackOffset;
    AI_tdst_Node *node = *position;
    if (node == AI_NativePosition()) node = function->pst_Nodes; // bound earlier, run interpreted now
    if (!AI_IsCode(node)) {
        for (;;) {
            AI_tdst_Node *from = node;
            node = AI_RunInline(node, function->pst_Decoded);
            // A nested AI_RunFunction leaves this global at its own position, so it is set again
            // whenever nodes have run.
            if (node != from) AI_gpul_CurrentTrack = position;
            if (AI_IsCode(node) || node->uc_Category == AI_C_Category_End) break;
            AI_gpul_CurrentTrack = position;
            // A body met in the list is stepped over, not run; the end-node test stops the search
            // when no body end follows.
            if (node->uc_Category == AI_C_CategRow_BodyStart) {
                while (node->uc_Category != AI_C_CategRow_BodyEnd && node->uc_Category != AI_C_Category_End) ++node;
                if (node->uc_Category == AI_C_CategRow_BodyEnd) ++node;
                continue;
            }
            node = AI_RunNode(node);
            if (AI_IsCode(node)) break;
        }
    }
    AI_gul_SizeLocalStack -= localFrame;
    AI_gul_StackOffset = stackOffset;
    return node;
}

int AI_RunInstance(AI_tdst_Instance *instance) {
    if (!instance || !instance->pst_Model) return 1;
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = instance;
    AI_gi_ExecuteDepth = 0;
    for (int t = 0; t < AI_C_NbTracks; ++t) {
        AI_ClearStackCounters();
        AI_gul_SizeLocalFrame = 0;
        AI_gi_FunctionStackLevel = 0;
        AI_gi_CurrentTrackIndex = t;
        float &timer = instance->af_TrackTimer[t];
        // With a frame of 0.02, a timer of 0.05 drops to 0.03 and the track waits; a timer of 0.01
        // is clamped to 0 and the track runs in this same frame.
        if (timer > 0.0f) {
            timer -= AI_FrameTime();
            if (timer < 0.0f) timer = 0.0f;
            if (timer > 0.0f) continue;
        }
        AI_tdst_Function *function = instance->apst_TrackFunction[t];
        if (!function) continue;
        uintptr_t code = reinterpret_cast<uintptr_t>(AI_RunFunction(function, &instance->apst_TrackNode[t], 0, 0));
        if (code == AI_C_Code_Abort) return 1;
        // Every result that gets here except Suspend rewinds the track, even Stop. The function is
        // read again because the run may have put another one on the track.
        if (code != AI_C_Code_Suspend) {
            if (AI_tdst_Function *now = instance->apst_TrackFunction[t])
                *AI_gpul_CurrentTrack = AI_gul_UseCompiledFunctions && now->pfn_Native ? AI_NativePosition()
                                                                                       : now->pst_Nodes;
        }
        if (code == AI_C_Code_Stop) return 1;
        if (code == AI_C_Code_Destroyed) return 0;
        // Cancels the loop's ++t, so the same track goes again in this frame, beginning with its
        // timer.
        if (code == AI_C_Code_Rerun) --t;
    }
    return 1;
}
