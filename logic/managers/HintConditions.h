// The hint conditions: procedures run on the hint manager's object that read
// the hero's words (mode 302, state 301, action, health 103/1150, the power
// words 491/555/810/841, sword 27) and answer what the hint triggers and the
// monitor test. fni_IsMainActorInCombat and fni_IsSwordCombatActive compute
// once a frame into manager words 141 and 127 (the manager clears them at
// the end of its frame) and keep the combat counters: words 11 (hits, hero
// word 378 becoming positive) and 111 (guards, state 1120 or 1121 entered),
// reset when a combat starts. While the combat manager's word 75 is 0 the
// combat answer stays the -1 "not computed" mark, which callers testing
// for non-zero take as in combat. Each takes the manager first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void fni_IsMainActorInMode4State1042(OBJ_tdst_GameObject *manager, int32_t *out);
// 1 in mode 5 state 1052, 2 in mode 5 state 1056, else 0.
void fni_GetMainActorActionState(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInMode9State1091(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInMode9State1092(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInMode9State1093(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInMode16States1601To1603(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInMode18States1803To1806(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInMode25State2501(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInState1501(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInMode8(OBJ_tdst_GameObject *manager, int32_t *out);
// 0 unless mode 7 outside state 1071; then 3 in control mode 2, else 2 with word 284 set, else 1.
void fni_GetMainActorEngageState(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInAction42(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInAction382Or383(OBJ_tdst_GameObject *manager, int32_t *out);
// 0 while 0 < health < maximum health, else 1.
void fni_IsMainActorHealthFullOrNone(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_GetMainActorSlot555(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_GetMainActorPowerUnits(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_GetMainActorPowerSlots(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_GetMainActorPowerCharges(OBJ_tdst_GameObject *manager, int32_t *out);
// 1 when the charges equal the slots and the units are twice the slots.
void fni_IsMainActorPowerFull(OBJ_tdst_GameObject *manager, int32_t *out);
// 1 while the sword is drawn; a put-away sword clears the manager's combat-seen word.
void fni_IsMainActorSwordDrawn(OBJ_tdst_GameObject *manager, int32_t *out);
// 1 when a listed object of key 10 lies within 3 of the hero, in a band from 0.3 below to 0.7 above him.
void fni_IsListObjectNearMainActor(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsMainActorInCombat(OBJ_tdst_GameObject *manager, int32_t *out);
void fni_IsSwordCombatActive(OBJ_tdst_GameObject *manager, int32_t *out);

// The same answers as plain values, for the triggers and the monitor.
int32_t Hint_Condition(void (*condition)(OBJ_tdst_GameObject *, int32_t *));
