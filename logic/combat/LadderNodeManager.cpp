// The ladder node manager: finds its ladders' lines and node counts, keeps
// two nodes of each ladder near the hero 2.5 above and below his height, and
// records which lizard occupies a node (the node's flag bit 0 and the links
// into it, which the lizards' network searches and paths avoid).
#include <cstdio>

#include "LadderNodeManagerLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "logic/combat/VellKomodo.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace ladder_nodes {

using L = SlotsLadderNodeManager;

// kNearSq is compared with a squared distance, so a ladder counts as near within about 1.22 units,
// not 1.5. kNodes also bounds the two-entry side choice in Frame, so the two must change together.
constexpr int32_t kMostLadders = 10, kNodes = 2, kOccupied = 1, kLadderLines = 32, kSegment = 1;
constexpr float kBeside = 2.5f, kNearSq = 1.5f, kProbe = 0.3f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

// Holds one cached reference, the hero's. Frame refreshes it before reading entry 0.
RefCache<1> g_ladderRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_Hero}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
NET_tdst_Network *Network(AI_tdst_Instance *self) { return Mem_WordTo<NET_tdst_Network>(L::mo_Network(self)); }
OBJ_tdst_GameObject *NodeOf(AI_tdst_Instance *self, int32_t j, int32_t i) { return AIModel_ResolveRef(L::ao_Node(self, j, i)); }

// The ladder's line (one unit above the ladder object) gives its bottom and top heights.
void FindLine(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, int32_t i, OBJ_tdst_GameObject *ladder) {
    // The test point is raised one unit so that the probe starts above the ladder object's own
    // origin.
    const MATH_tdst_Vector above = VectorOps::Add(VectorOps::PositionOf(ladder), kUp);
    if (AI_EvalFunc_COLLineEvtTest_C(me, 0, &above, kProbe) == 0) {
        AIModel_Trace("LadderNodeManager : no line at a ladder");
        return;
    }
    // A negative index means that no segment was found. On this return, as on the one above, the
    // ladder's stored bottom and top stay as they were, and Init still counts the ladder.
    const int32_t m = AI_EvalFunc_COLLineEvtNearestGet_C(0, &above, kSegment, kLadderLines);
    if (m < 0) return;
    // The line must be turned upwards before its points are read: that is what makes point 0 the
    // bottom and point 1 the top.
    AI_EvalFunc_COLLineEvtOrientSet_C(0, m, &kUp);
    MATH_tdst_Vector p0{}, p1{};
    AI_EvalFunc_COLLineEvtPointGet_C(0, m, 0, &p0);
    AI_EvalFunc_COLLineEvtPointGet_C(0, m, 1, &p1);
    L::af_Bottom(self, i) = p0.z;
    L::af_Top(self, i) = p1.z;
}

int Init() {
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!L::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_AIByteSet_C(me, 100);
    int32_t i = 0;
    for (; i < kMostLadders; ++i) {
        // The list ends at the first entry that does not resolve, so ladders placed after a gap
        // are neither measured nor counted.
        OBJ_tdst_GameObject *ladder = AIModel_ResolveRef(L::mo_Ladder(self, i));
        if (!ladder) break;
        int32_t count = 0;
        while (count < kNodes && L::ao_Node(self, count, i)) ++count;
        // Counts the filled entries from the front, so a node behind an empty first entry is left
        // out and the count is 0.
        L::mi_NodeCount(self, i) = count;
        if (!count) AIModel_Trace("LadderNodeManager : a ladder has no nodes");
        FindLine(me, self, i, ladder);
    }
    // Written after the loop, when i is the number of ladders found. Frame and the occupant search
    // both stop at this count.
    L::mi_Ladders(self) = i;
    if (!i) AIModel_Trace("LadderNodeManager : no ladders");
    L::mo_Network(self) = Mem_PtrToWord(AI_EvalFunc_NETFirstGet_C(me));
    return AIModel_C_TrackDone;
}

// Keeps an unoccupied node 2.5 from the height on its side while the ladder reaches that far, else marks it
// occupied so no lizard heads for it.
void KeepNode(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, OBJ_tdst_GameObject *ladder, OBJ_tdst_GameObject *node,
              float room, float height) {
    // A node reference can be set and still resolve to nothing, since Init counts the stored words
    // and not the objects.
    if (!node) return;
    const bool flagged = AI_EvalFunc_OBJFlagsTest_C(node, kOccupied);
    if (room > kBeside) {
        // The flag test keeps the node's links from being rewritten on each frame; they change
        // just when the node passes from blocked to usable or back.
        if (flagged) LadderNodeManager_fn_SetNodeOccupant(me, Network(self), node, 0, nullptr);
        const MATH_tdst_Vector l = VectorOps::PositionOf(ladder), at{l.x, l.y, height};
        AI_EvalFunc_OBJPosSet_C(node, &at);
    } else if (!flagged) {
        LadderNodeManager_fn_SetNodeOccupant(me, Network(self), node, 1, nullptr);
    }
}

int Frame() {
    g_ladderRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hero = g_ladderRefs.Object(0);
    if (!L::Fits(self) || !hero) return AIModel_C_TrackDone;
    // The hero's position is read once, so both sides of each ladder are measured from the same
    // height, one unit above his origin.
    const MATH_tdst_Vector h = VectorOps::PositionOf(hero);
    const float height = h.z + 1.0f;
    for (int32_t i = 0; i < L::mi_Ladders(self) && i < kMostLadders; ++i) {
        OBJ_tdst_GameObject *ladder = AIModel_ResolveRef(L::mo_Ladder(self, i));
        if (!ladder) continue;
        const MATH_tdst_Vector l = VectorOps::PositionOf(ladder);
        // The distance is horizontal, so the hero's height on the ladder does not matter. Nodes of
        // ladders he is not near stay where they were last put.
        if ((h.x - l.x) * (h.x - l.x) + (h.y - l.y) * (h.y - l.y) >= kNearSq) continue;
        const float above = L::af_Top(self, i) - height, below = height - L::af_Bottom(self, i);
        // The first node goes to the side with more room. With bottom 0, top 10 and the hero at 3,
        // height is 4, above is 6 and below is 4: node 0 goes above to 6.5 and node 1 below to
        // 1.5. With the hero at 1, below is 2, too short for 2.5, so node 1 is marked occupied
        // instead.
        const bool belowFirst = above < below;
        bool taken[2] = {false, false}; // below, above
        for (int32_t j = 0; j < L::mi_NodeCount(self, i) && j < kNodes; ++j) {
            bool goesBelow = taken[belowFirst ? 0 : 1] ? !belowFirst : belowFirst;
            // The side is claimed before the occupant test, so an occupied node still uses up its
            // side and the other node goes to the opposite one. The occupied node itself is not
            // moved.
            taken[goesBelow ? 0 : 1] = true;
            if (L::ao_Occupant(self, j, i)) continue;
            if (goesBelow)
                KeepNode(me, self, ladder, NodeOf(self, j, i), below, height - kBeside);
            else
                KeepNode(me, self, ladder, NodeOf(self, j, i), above, height + kBeside);
        }
    }
    return AIModel_C_TrackDone;
}

} // namespace ladder_nodes

using namespace ladder_nodes;

int LadderNodeManager_Init() { return ladder_nodes::Init(); }
int LadderNodeManager_Frame() { return ladder_nodes::Frame(); }

void LadderNodeManager_fn_SetNodeOccupant(OBJ_tdst_GameObject *manager, NET_tdst_Network *network,
                                          OBJ_tdst_GameObject *node, int32_t occupy, OBJ_tdst_GameObject *occupant) {
    if (!node) return;
    // The two masks are the bits to set and the bits to clear: occupying passes 1 and 0, freeing
    // passes 0 and 1, and other flags are left alone.
    AI_EvalFunc_OBJFlagsSetMask_C(node, occupy ? kOccupied : 0, occupy ? 0 : kOccupied);
    const int32_t links = network ? AI_EvalFunc_NETLinkCountGet_C(network, node) : 0;
    // The flag goes on the links that lead from each neighbour into the node, not on those leading
    // out, so an occupant can still leave.
    for (int32_t k = 0; k < links; ++k)
        if (OBJ_tdst_GameObject *linked = AI_EvalFunc_NETNextGet_C(node, network, node, 6, k))
            AI_EvalFunc_NETLinkFlagsSetMask_C(network, linked, node, occupy ? kOccupied : 0, occupy ? 0 : kOccupied);
    // Without a manager the node and link flags above still change, but no occupant is recorded.
    if (!manager) return;
    // The caller may be running as another object, so the manager's scope must be open before
    // Self() is read.
    L::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    if (!L::Fits(self)) return;
    for (int32_t i = 0; i < L::mi_Ladders(self) && i < kMostLadders; ++i)
        for (int32_t j = 0; j < kNodes; ++j)
            if (NodeOf(self, j, i) == node) {
                // Freeing stores 0, which lets Frame move the node again.
                L::ao_Occupant(self, j, i) = occupy ? AIModel_Ref(occupant) : 0;
                return;
            }
    char text[64];
    std::snprintf(text, sizeof text, "LadderNodeManager : node %08X is not a ladder node", AIModel_Ref(node));
    AIModel_Trace(text);
}
