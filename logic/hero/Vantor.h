// The hero model's procedures that other models call, some under the names
// those models give procedures of the hero's families (forwarded below);
// those that are stub-table rows record the calls and give the row's answer.
#pragma once

#include <cstdint>

#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorPad.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Enables (1) or disables (0) the player's control of the hero.
void Vantor_fn_EnableControls(OBJ_tdst_GameObject *hero, int32_t enable);
// 1 when the hero wants the HUD shown for a while.
void Vantor_fn_bWantsHUD(OBJ_tdst_GameObject *hero, int32_t *out);
// Vantor_fn_EquipWeaponSet under the name other models call it by: the hero
// takes the weapon set the source holds or, without a source, drops the set
// he borrowed when the set is -1 or the kind he wears.
void Vantor_fn_CopyTargetList(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *source, int32_t set);
// Switches the modifiers of weapon slot 0..2 (-1: all three) on or off.
void Vantor_fn_SetWeaponModifiers(OBJ_tdst_GameObject *hero, int32_t slot, int32_t on);
// Makes weapon slot 0..2 (-1: all three) a hit source (on) or not.
void Vantor_fn_SetWeaponActivation(OBJ_tdst_GameObject *hero, int32_t slot, int32_t on);
// Hurt while on a line or a wall: the hero falls, or dies at 0 hit points.
void Vantor_fn_KnockOffHold(OBJ_tdst_GameObject *hero, float damage);
// When the sword is drawn, plays the player action and clears mb_WeaponDrawn.
void Vantor_fn_SheatheSword(OBJ_tdst_GameObject *hero, int32_t playerAction);
// Releases mo_LinkObject (detached, told by message 103) and clears the box-grab entry.
void Vantor_fn_ResetLinkedObject(OBJ_tdst_GameObject *hero);
// The hero's block word 463 (the sword kind), as other models read it; 0 without a hero.
void Vantor_fn_GetWord463(OBJ_tdst_GameObject *hero, int32_t *out);
// Hands mo_LinkObject back to its owner, clears it and returns to movement.
void Vantor_fn_DropLinkedObject(OBJ_tdst_GameObject *hero);
// A line within 0.7 m starts a hang, a beam walk or a balance walk; 1 when one started.
void Vantor_fn_bTryEdgeEntry(OBJ_tdst_GameObject *hero, int32_t *out, int32_t force);

// The same procedures under the names of the behaviour families.
inline void Vantor_fn_HurtAndFall(OBJ_tdst_GameObject *hero, float damage) { Vantor_fn_KnockOffHold(hero, damage); }
// The checkpoint death's reset and the hero's reset procedure are the checkpoint reset.
inline void Vantor_fn_Reset(OBJ_tdst_GameObject *hero) { Vantor_fn_ResetForCheckpoint(hero); }
inline void Vantor_fn_ResetLinked(OBJ_tdst_GameObject *hero) { Vantor_fn_ResetForCheckpoint(hero); }
// The forwards below take a missing hero (a map without him) as the
// neutral case: nothing done, 0 or the zero vector answered.
// The blend words (0 and 1.0), the combat manager's owner, the time factor,
// the effect's end and, unless bKeepBlend, the sound level: the time power's reset.
inline void Vantor_fn_ResetBlendState(OBJ_tdst_GameObject *hero, int32_t bKeepBlend) {
    if (hero) Vantor_fn_ResetTimePower(hero, bKeepBlend);
}
// The hero's stored reference point (words 208-210) is the camera hint.
inline void Vantor_fn_GetReferencePoint(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out) {
    if (hero)
        Vantor_fn_GetCameraHint(hero, out);
    else
        *out = {0.0f, 0.0f, 0.0f};
}
// The camera's special view of kind 8 needs the sword ready in the combat stance.
inline void Vantor_fn_CanTakeSpecialView(OBJ_tdst_GameObject *hero, int32_t *out) {
    if (hero)
        Vantor_fn_bIsSwordReady(hero, out);
    else
        *out = 0;
}
// Turns the hero to the camera's sight (modes 3 and 10), resuming standing movement in mode 3.
inline void Vantor_fn_AlignToCameraSight(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *sight) {
    if (hero)
        Vantor_fn_bFaceAndResume(hero, out, sight);
    else
        *out = 0;
}
// Word 414 is the glow switch: hiding sets the glow level 0 as well.
inline void Vantor_fn_SetVisible(OBJ_tdst_GameObject *hero, int32_t visible) {
    if (hero) Vantor_fn_EnableGlow(hero, visible);
}
// The camera's recentre view needs the hero's free control.
inline void Vantor_fn_CanRecentre(OBJ_tdst_GameObject *hero, int32_t *out) {
    if (hero)
        Vantor_fn_bHasFreeControl(hero, out);
    else
        *out = 0;
}
