// What a trap of each type is made of and how it hurts, for the trap
// controller's cycle (IOTraps.cpp): its parts and effect objects, the attack
// start and end per type, the slide, the hero's reach, the blade wall's side,
// the hit memory and the particle effects. Each runs on the current instance,
// the trap's, inside a track or a procedure's context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

namespace TrapParts {

// The blade wall's type.
constexpr int32_t C_BladeWall = 6;

// Per-type parts, effect objects and hurt kind; an unknown type traces.
void SetUp(OBJ_tdst_GameObject *trap);
// The attack's start (run mode 4) and its end check (run mode 5).
void StartAttack(OBJ_tdst_GameObject *trap);
bool AttackDone(OBJ_tdst_GameObject *trap);
// The warm-up's effects of types 1, 4 and 8 (the others trace).
void WarmUp(OBJ_tdst_GameObject *trap);
// The effect objects of types 5 and 9 on or off.
void ShowEffects(bool on);
// The effect objects of type 9 (its one) and type 5 (its three) put at the
// trap's position; with switchEmission, their emission stopped while the
// type-15 modifiers are wanted on, running otherwise.
void FollowEffects(OBJ_tdst_GameObject *trap, bool switchEmission);
// Slide target and distance 0, the trap back at its start position.
void ResetSlide(OBJ_tdst_GameObject *trap);
// The type-1 reach: the hero within 3 units touching the trap and able to be hurt.
bool HeroInReach(OBJ_tdst_GameObject *trap);
// The blade wall's side from its activator's position.
void ChooseSide(OBJ_tdst_GameObject *trap);
// Message 750: actors held by the trap or its parts are let go.
void ReleaseHeld(OBJ_tdst_GameObject *trap);
void ClearHits();
// Clears the remembered hits older than the memory.
void ExpireHits();
// Message 753: the type's strike effects (channel selects the blade wall's channel).
void StrikeEffects(OBJ_tdst_GameObject *trap, int32_t channel);
// Destroys the effect objects and parts; the first destruction result other than 1000.
int32_t Destroy();
// The hit test of the trap (Trap_fn_CheckHit without its context).
void CheckHit(OBJ_tdst_GameObject *trap);
// Collision-object flag 8 and both armed words.
void SetArmed(OBJ_tdst_GameObject *trap, bool armed);
// Start position and sight, slide reset and aimed at the slide length.
void Record(OBJ_tdst_GameObject *trap);

} // namespace TrapParts
