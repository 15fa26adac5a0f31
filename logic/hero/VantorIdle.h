// The hero's idle sequences and random reactions. Each procedure takes the hero first and gives its results through
// addresses.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Fills the idle tables, once at start-up.
void Vantor_fn_InitIdleTables(OBJ_tdst_GameObject *hero);
// Fills the reaction tables, once at start-up.
void Vantor_fn_InitReactionTables(OBJ_tdst_GameObject *hero);
// Steps the idle variations of the wait class, once a frame while the hero stands.
void Vantor_fn_UpdateIdleSequence(OBJ_tdst_GameObject *hero);
// Idle step, repeat count and first-variation flag 0; idle start time now.
void Vantor_fn_ResetIdleSequence(OBJ_tdst_GameObject *hero);
// Only 1..10: the idle set, the sequence restarted.
void Vantor_fn_SetIdleSet(OBJ_tdst_GameObject *hero, int32_t set);
// Starts a random entry of the reaction row on the reaction object.
void Vantor_fn_PlayRandomReaction(OBJ_tdst_GameObject *hero, int32_t row, float value);
// The same after a random delay when play is not 0.
void Vantor_fn_PlayRandomReactionTimed(OBJ_tdst_GameObject *hero, int32_t row, int32_t play, float value);
// The reactions' per-frame upkeep.
void Vantor_fn_UpdateReactions(OBJ_tdst_GameObject *hero);

// The same procedures under the names the other families give them.
inline void Vantor_fn_UpdateIdle(OBJ_tdst_GameObject *hero) { Vantor_fn_UpdateIdleSequence(hero); }
inline void Vantor_fn_ResetIdle(OBJ_tdst_GameObject *hero) { Vantor_fn_ResetIdleSequence(hero); }
inline void Vantor_fn_InitActionTablesA(OBJ_tdst_GameObject *hero) { Vantor_fn_InitIdleTables(hero); }
inline void Vantor_fn_InitActionTablesB(OBJ_tdst_GameObject *hero) { Vantor_fn_InitReactionTables(hero); }
