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
// The next of the four swords (3 wraps to 0), shown on the indicator.
void Vantor_fn_NextSword(OBJ_tdst_GameObject *hero);

// The frame control's names: the five-button table into the combo input,
// and the health buttons under the debug flag.
inline void Vantor_fn_UpdateComboInput(OBJ_tdst_GameObject *hero) { Vantor_fn_RecognizeButtonSequences(hero); }
inline void Vantor_fn_DebugKeys(OBJ_tdst_GameObject *hero) {
    int32_t acted = 0;
    Vantor_fn_bTestButtons(hero, &acted);
}
