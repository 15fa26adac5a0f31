// The hero clinging to a column (o_LinkedObject) with both arms: holding and
// climbing it (state 1093), leaving it at the top or the ground (1095), and
// attacking from it (1094). Every climbing action has a version per hand
// phase, chosen by the current action's flag 64 or 128.
#pragma once

// Row 381: the column hold and its leaving.
int Vantor_trk_Column();
// Key 0x33000b82: the attack combo from the column, back to the hold.
int Vantor_trk_ColumnAttack();
