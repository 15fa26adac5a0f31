// The hero's button sequences and test buttons: five sequences entered with
// button 11 held run the stats commands, and with the global test switch on
// single buttons change the hit points, cycle the sword or message the
// companion.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Steps the five sequences by the button pressed this frame.
void Vantor_fn_RecognizeButtonSequences(OBJ_tdst_GameObject *hero);
// With the test switch on, the first test button that acts; 1 when one did.
void Vantor_fn_bTestButtons(OBJ_tdst_GameObject *hero, int32_t *out);
// The next of the four swords (3 wraps to 0), shown on the indicator. An
// empty slot is taken as it is: the old sword is put away, the index moves
// on and the hero holds no sword until the next press, so the cycle passes
// the slots a level leaves empty instead of stopping before the first one
// (the sword exchange proper, Vantor_fn_SetSword, leaves the hero as he is
// when given no sword).
void Vantor_fn_NextSword(OBJ_tdst_GameObject *hero);

// The frame control's names: the five-button table into the combo input,
// and the health buttons under the debug flag.
inline void Vantor_fn_UpdateComboInput(OBJ_tdst_GameObject *hero) { Vantor_fn_RecognizeButtonSequences(hero); }
inline void Vantor_fn_DebugKeys(OBJ_tdst_GameObject *hero) {
    int32_t acted = 0;
    Vantor_fn_bTestButtons(hero, &acted);
}
