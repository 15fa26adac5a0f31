// What the soldier (and other models) ask of other objects: the combat
// manager's targets, rings, tokens and busy words, the matrix layout's last
// placement and the next node of a waypoint network from its root. Each
// procedure runs under the context of the object it is handed (the manager
// or the root) and reads that object's block.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;
struct NET_tdst_Network;

// The option bits of CombatMgr_fn_FindBestTarget.
enum : int32_t {
    C_FindTarget_WithinReach = 0x1,
    C_FindTarget_Visible = 0x2,
    C_FindTarget_InAngle = 0x4,
    C_FindTarget_Counted = 0x8,
    C_FindTarget_Uncounted = 0x10,
    C_FindTarget_Nearest = 0x20,
    C_FindTarget_Farthest = 0x40,
    C_FindTarget_Hidden = 0x80,
    C_FindTarget_LayoutFree = 0x100,
    C_FindTarget_NotHero = 0x200,
    C_FindTarget_NotCompanion = 0x400,
    C_FindTarget_PlainCell = 0x800,
    C_FindTarget_InHeight = 0x1000,
    C_FindTarget_Unlocked = 0x2000,
};

// Mode 2: the fighter nearest point + vector. Mode 1: one of the two layout
// targets that passes the option bits' rules (nearest, farthest or the last
// one). The reference code, 0 for none.
void CombatMgr_fn_FindBestTarget(OBJ_tdst_GameObject *manager, uint32_t *out, int32_t mode, uint32_t asking,
                                 const MATH_tdst_Vector *point, const MATH_tdst_Vector *vector, float angleLimit,
                                 float lowest, float highest, int32_t options);
// 1 when the target's layout is full (the companion's: anyone in it), 0 free, -1 for an invalid index.
void CombatMgr_fn_IsTargetLayoutTaken(OBJ_tdst_GameObject *manager, int32_t *out, int32_t target, int32_t layout);
// The distance from the target to its nearest ring-0 occupant other than the blocking one and the actor;
// 9999 for none, -1 for index -1.
void CombatMgr_fn_GetNearestOccupantDistance(OBJ_tdst_GameObject *manager, float *out, int32_t target,
                                             uint32_t actor);
// Resets the selection and empties the actor's ring-0 slots around the target.
void CombatMgr_fn_LeaveLayout(OBJ_tdst_GameObject *manager, uint32_t target, uint32_t actor);
// A main target (priority 128 or more) with attackers, or attacked within the last 25 s.
void CombatMgr_fn_IsTargetEngaged(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t candidate);
// The candidate to fight of two: the free one of an engaged pair member, else by the main actors' attackers.
void CombatMgr_fn_ChooseTarget(OBJ_tdst_GameObject *manager, uint32_t *out, uint32_t first, uint32_t second);
// Marks the actor's slot around the target as attacking and gives the target its token back.
void CombatMgr_fn_ReleaseAttackToken(OBJ_tdst_GameObject *manager, uint32_t actor, uint32_t target);
// More than 2 s since the layout target was last attacked.
void CombatMgr_fn_WasTargetLeftAlone(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target);
// The attack start's availability check: the target may be attacked now once it was left alone.
inline constexpr auto &CombatManager_fn_bIsTargetAvailable = CombatMgr_fn_WasTargetLeftAlone;
void CombatMgr_fn_SetBusy(OBJ_tdst_GameObject *manager);
void CombatMgr_fn_IncrementCounters(OBJ_tdst_GameObject *manager);
// Reads the target's cell and answers 0 whatever it holds.
void CombatMgr_fn_TargetCellTest(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target);
void MatrixLayout_fn_GetPlacedSlotIndex(OBJ_tdst_GameObject *manager, int32_t *out);
void MatrixLayout_fn_GetPlacedSide(OBJ_tdst_GameObject *manager, float *out);
void MatrixLayout_fn_GetPlacedValue(OBJ_tdst_GameObject *manager, float *out);
void MatrixLayout_fn_GetPlacedRatio(OBJ_tdst_GameObject *manager, float *out);
// The two points of the last placement (zero without a manager).
void CombatMgr_fn_GetLayoutPoint1(OBJ_tdst_GameObject *manager, MATH_tdst_Vector *out);
// The flyers' name of it: the point of the layout's last placement.
inline constexpr auto &Layout_fn_GetPoint = CombatMgr_fn_GetLayoutPoint1;
void CombatMgr_fn_GetLayoutPoint2(OBJ_tdst_GameObject *manager, MATH_tdst_Vector *out);
// Name map: Layout_fn_GetRow = MatrixLayout_fn_GetPlacedSlotIndex.
// Name map: Layout_fn_GetValue = MatrixLayout_fn_GetPlacedValue, Layout_fn_GetValue2 = MatrixLayout_fn_GetPlacedSide.
// Name map: Layout_fn_GetOffset = MatrixLayout_fn_GetPlacedRatio (the caller takes the centre off).
// Name map: Layout_fn_GetFirstPoint = Layout_fn_GetPoint = CombatMgr_fn_GetLayoutPoint1.
// Name map: Layout_fn_Query = CombatMgr_fn_TargetCellTest.
// The layout target's attackers per slot of its ring (integer division), half a slot less for behaviour codes
// 220 and 230 (never below 0); 0 for a target without a layout.
void CombatMgr_fn_GetTargetPressure(OBJ_tdst_GameObject *manager, float *out, uint32_t target, int32_t behaviour);

// Clears the entry holding the actor in the spawner's list of forty children; nothing for an actor
// that resolves to no object.
void Spawner_fn_RemoveActor(OBJ_tdst_GameObject *spawner, uint32_t actor);
// 1 while the spawner's path word (172) holds anything.
void Spawner_fn_bHoldsActor(OBJ_tdst_GameObject *spawner, int32_t *out);
// 1 when the path word resolves to no object or the spawner is in mode 2.
void Spawner_fn_bLetsActorGo(OBJ_tdst_GameObject *spawner, int32_t *out);

// Name map: NetworkRoot_fn_GetNextNode = Network_fn_GetNextNode.
// The node after the current one that a walker takes, by the root's mode and
// switch and the flags of the links out of the current node.
void Network_fn_GetNextNode(OBJ_tdst_GameObject *root, OBJ_tdst_GameObject **out, OBJ_tdst_GameObject *current);
// The network's root as Network_fn_GetNextNode takes it: null when the
// network has none, or its root runs no script (binding left it without
// its instance, AI_BindInstance) or one whose block is too short for a
// root's words (logged once).
OBJ_tdst_GameObject *Network_fn_Root(NET_tdst_Network *network);
// The flags of the link from one node to the other; 0 unless the root's mode is 0.
void Network_fn_GetLinkFlags(OBJ_tdst_GameObject *root, int32_t *out, OBJ_tdst_GameObject *from,
                             OBJ_tdst_GameObject *to);
// The antagonist's mode word (7): 128 in his introduction, 8 while the hero may finish him, else 0.
void VellEnemy_fn_GetState(OBJ_tdst_GameObject *object, int32_t *out);
