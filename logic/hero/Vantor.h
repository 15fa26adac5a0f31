// The hero model's procedures that are not built yet, which other models and
// the hero's built families call: the stub table records the calls.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Enables (1) or disables (0) the player's control of the hero.
void Vantor_fn_EnableControls(OBJ_tdst_GameObject *hero, int32_t enable);
// 1 when the hero wants the HUD shown for a while.
void Vantor_fn_bWantsHUD(OBJ_tdst_GameObject *hero, int32_t *out);
// The hero's reset after a death restart.
void Vantor_fn_Reset(OBJ_tdst_GameObject *hero);
// Copies the target list of source from index into the hero's (null and -1 clear it).
void Vantor_fn_CopyTargetList(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *source, int32_t index);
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
// Hands mo_LinkObject back to its owner, clears it and returns to movement.
void Vantor_fn_DropLinkedObject(OBJ_tdst_GameObject *hero);
// A line within 0.7 m starts a hang, a beam walk or a balance walk; 1 when one started.
void Vantor_fn_bTryEdgeEntry(OBJ_tdst_GameObject *hero, int32_t *out, int32_t force);
// Resets the hero's blend words, ends the combat manager's ownership of slow
// motion, sets the time factor back to 1.0 and, unless keepBlend, fades the
// global sound level back in.
void Vantor_fn_ResetBlendState(OBJ_tdst_GameObject *hero, int32_t keepBlend);
// The hero's stored reference point.
void Vantor_fn_GetReferencePoint(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out);
// The hero's consent to the camera's special view of kind 8.
void Vantor_fn_CanTakeSpecialView(OBJ_tdst_GameObject *hero, int32_t *out);
// Turns the hero to the horizontal part of the camera's sight (modes 3 and 10).
void Vantor_fn_AlignToCameraSight(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *sight);
// Stores the hero's visibility flag; hiding also runs the hero's hide procedure.
void Vantor_fn_SetVisible(OBJ_tdst_GameObject *hero, int32_t visible);
// The hero's consent to the camera's recentre view.
void Vantor_fn_CanRecentre(OBJ_tdst_GameObject *hero, int32_t *out);

// The same procedures under the names of the behaviour families.
inline void Vantor_fn_HurtAndFall(OBJ_tdst_GameObject *hero, float damage) { Vantor_fn_KnockOffHold(hero, damage); }
