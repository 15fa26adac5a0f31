// The climbing lizard (model VellKomodo) and the ladder node manager. The
// lizard lives on the ladders and columns that event lines mark: a spawner
// puts it on a network node, it fastens itself to the nearest line, climbs
// toward the hero, bites him from its column and jumps along the column
// network toward his column. Hit in a jump or killed it falls, lies and gets
// up at the place it fell from with its life restored, unless it is
// finished off; then it dies for good and is removed. The ladder node
// manager keeps two network nodes of each of its ladders beside the hero's
// height and records which lizard occupies which node.
//
// Name map (the names the lizard's other callers use):
//   VellKomodo_fn_FindColumn         = VellKomodo_fn_AttachToLine
//   VellKomodo_fn_HeroReachable      = VellKomodo_fn_IsHeroOnClimb
//   VellKomodo_fn_Update             = VellKomodo_fn_ApplyDamage
//   VellKomodo_fn_UpdateZones        = VellKomodo_fn_UpdateHeroCollision
//   VellKomodo_fn_GetState           = VellKomodo_fn_GetCombatMode
//   VellKomodo_Track665              = VellKomodo_Lying (0x0a00076d)
//   NodeRegistry_fn_SetOccupant      = LadderNodeManager_fn_SetNodeOccupant
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct NET_tdst_Network;

constexpr uint32_t VellKomodo_C_ModelKey = 0x33000a8d, VellKomodo_C_InitKey = 0x33000a8a,
                   VellKomodo_C_FrameKey = 0x0a0006b2, VellKomodo_C_MessagesKey = 0x0a0006b3,
                   VellKomodo_C_EmptyKey = 0x0a00073a, VellKomodo_C_LyingKey = 0x0a00076d,
                   VellKomodo_C_FinalDeathKey = 0x0a000773, VellKomodo_C_ClimbKey = 0x0a0006af,
                   VellKomodo_C_AttackKey = 0x0a0006bc, VellKomodo_C_FallKey = 0x0a0006c4,
                   VellKomodo_C_ExpireKey = 0x0a0006c5, VellKomodo_C_RemoveKey = 0x0a0006c6,
                   VellKomodo_C_JumpKey = 0x0a0006f9, VellKomodo_C_IdleKey = 0x0a000709;
constexpr uint32_t LadderNodeManager_C_InitKey = 0x0a00071e, LadderNodeManager_C_FrameKey = 0x0a000722;

// Tracks of the lizard's first share.
int VellKomodo_Init();
// Own position and sight kept, then the message track's result.
int VellKomodo_Frame();
int VellKomodo_Messages();
int VellKomodo_Empty();
// Lying on the ground: getting up 5 s after the fall, or the final death when finished off.
int VellKomodo_Lying();
int VellKomodo_FinalDeath();
// Tracks of its climbing share.
int VellKomodo_Climb();
int VellKomodo_Attack();
int VellKomodo_Fall();
int VellKomodo_Expire();
int VellKomodo_Remove();
int VellKomodo_Jump();
int VellKomodo_Idle();

// Level events 213, 214 (collision-element flag 8 on, off) and 550 (the spawn order).
void VellKomodo_fn_ProcessLevelEvent(OBJ_tdst_GameObject *lizard, int32_t *out, const AI_tdst_Message *message);
// Records the hurt; it is applied at the next VellKomodo_fn_ApplyDamage.
void VellKomodo_fn_ProcessHurt(OBJ_tdst_GameObject *lizard, int32_t *out, const AI_tdst_Message *message);
// The pending hurt: life lost, the fall when none is left, else the hurt action.
void VellKomodo_fn_ApplyDamage(OBJ_tdst_GameObject *lizard);
// The hero on a column node of the network, or on the lizard's own line within its reach.
void VellKomodo_fn_IsHeroOnClimb(OBJ_tdst_GameObject *lizard, int32_t *out);
// Collisions with the hero off while he is in state 9, on again after.
void VellKomodo_fn_UpdateHeroCollision(OBJ_tdst_GameObject *lizard);
// Fastens the lizard to the nearest climbing line within 1 m; out whether there was one.
void VellKomodo_fn_AttachToLine(OBJ_tdst_GameObject *lizard, int32_t *out);
// The line kind (ladder or column) and the action set that goes with it.
void VellKomodo_fn_DetectClimbKind(OBJ_tdst_GameObject *lizard);
void VellKomodo_fni_Action_ActionInterraction(OBJ_tdst_GameObject *lizard, int32_t *out, int32_t type);
// Bites what meets the lizard at its weapon point, each object once an attack, at most three; out the count.
void VellKomodo_fn_CheckForWeaponCollision(OBJ_tdst_GameObject *lizard, int32_t *out);
void VellKomodo_fn_ResetHitList(OBJ_tdst_GameObject *lizard);
void VellKomodo_fn_GetCombatMode(OBJ_tdst_GameObject *lizard, int32_t *out);
// A new attack: the hit list emptied, then the action.
void VellKomodo_fn_Attack(OBJ_tdst_GameObject *lizard, int32_t action);

inline constexpr auto &VellKomodo_fn_FindColumn = VellKomodo_fn_AttachToLine;
inline constexpr auto &VellKomodo_fn_HeroReachable = VellKomodo_fn_IsHeroOnClimb;
inline constexpr auto &VellKomodo_fn_Update = VellKomodo_fn_ApplyDamage;
inline constexpr auto &VellKomodo_fn_UpdateZones = VellKomodo_fn_UpdateHeroCollision;
inline constexpr auto &VellKomodo_fn_GetState = VellKomodo_fn_GetCombatMode;
inline constexpr auto &VellKomodo_Track665 = VellKomodo_Lying;

int LadderNodeManager_Init();
int LadderNodeManager_Frame();
// Occupies (flag 1) or releases (0) the node: its flag bit 0, the links into it, and the occupant entry of the
// manager's table (none for a node not in the table: a trace).
void LadderNodeManager_fn_SetNodeOccupant(OBJ_tdst_GameObject *manager, NET_tdst_Network *network,
                                          OBJ_tdst_GameObject *node, int32_t occupy, OBJ_tdst_GameObject *occupant);
inline constexpr auto &NodeRegistry_fn_SetOccupant = LadderNodeManager_fn_SetNodeOccupant;

void VellKomodo_RegisterTracks();
