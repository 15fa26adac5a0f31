// The hero's sword, second hand-held item and weapon sets. Each item hangs
// either in its sheathed place (the sword on entry 0 of the scabbard
// 0x3f000e2f, the second item on the hero's entry 18) or in a hand
// (o_HandB, o_HandA); i_DrawnItems (bit 1 sword, bit 2 second item) and
// b_CombatStance record the last snap. A weapon set is up to six objects and
// two visuals a holder object provides, hung on the hero's gizmos, with the
// body modifiers of entries 50 to 57 switched by its kind.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Position 0 sheathed, 1 in hand; draw type bit 1 the sword, bit 2 the second item.
void Vantor_fn_SnapSword(OBJ_tdst_GameObject *hero, int32_t position, int32_t drawType);
// Makes the object (not 0) the current sword of index 0..3 and shows it where the old one was.
void Vantor_fn_SetSword(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *sword, int32_t index);
void Vantor_fn_iGetWeaponIndex(OBJ_tdst_GameObject *hero, int32_t *out);
// holder (an object code; the world's own instance stands for itself) gives
// its set; 0 takes the equipped set away when kindToRemove is -1 or its kind.
void Vantor_fn_EquipWeaponSet(OBJ_tdst_GameObject *hero, uint32_t holder, int32_t kindToRemove);

// The same procedure under the camera cinematics' name: the item of the variant.
inline void Vantor_fn_SetItem(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *item, int32_t variant) {
    Vantor_fn_SetSword(hero, item, variant);
}
// The same procedure under the name of the behaviour families.
inline void Vantor_fn_EquipSword(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *sword, int32_t kind) {
    Vantor_fn_SetSword(hero, sword, kind);
}

namespace Vantor {

// The exchange itself, also for no sword (0): the old sword hidden and
// disabled, the index and the three sword references taken, the new sword
// shown, both snapped by the stance, the scabbard's action the index.
void ExchangeSword(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *sword, int32_t index);

} // namespace Vantor
