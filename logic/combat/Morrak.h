// The antagonist's answers to the actor dispatchers, called with the antagonist as object.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Whether it takes the interaction: types 1, 2 and 9; 6 only in its state 8 (word 7); 7 never; any other
// type is refused with a trace.
void Morrak_fni_Action_ActionInterraction(OBJ_tdst_GameObject *morrak, int32_t *out, int32_t type);

// The antagonist's answers to what his doubles do (stub rows until the antagonist's model): a double starts a
// close attack, a counter or riposte, its sword meets the hero, it is hurt, it guards, it dies.
void Morrak_fn_OnDoubleAttack(OBJ_tdst_GameObject *morrak);
void Morrak_fn_OnDoubleCounter(OBJ_tdst_GameObject *morrak);
void Morrak_fn_OnDoubleStrike(OBJ_tdst_GameObject *morrak);
void Morrak_fn_OnDoubleHurt(OBJ_tdst_GameObject *morrak, OBJ_tdst_GameObject *boss);
void Morrak_fn_StartEffectG(OBJ_tdst_GameObject *morrak);
void Morrak_fn_OnDoubleDeath(OBJ_tdst_GameObject *morrak, OBJ_tdst_GameObject *boss);
// The names the doubles' hurt handling gives two of them.
inline constexpr auto &Creator_fn_NotifyHit = Morrak_fn_OnDoubleHurt;
inline constexpr auto &Creator_fn_NotifyGuard = Morrak_fn_StartEffectG;
